// TarvikHWI exports its interface and nothing else: every dynamic symbol it defines is the facade class or one
// of the hook functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> defined_dynamic_symbols(const std::string& library)
{
    std::vector<std::string> out;
    std::unique_ptr<FILE, int (*)(FILE*)> nm(popen(("nm -D --defined-only -C '" + library + "'").c_str(), "r"),
                                             pclose);
    if (!nm) return out;
    char line[4096];
    while (fgets(line, sizeof line, nm.get())) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        // "<address> <type> <name>"
        size_t name = s.find(' ', s.find(' ') + 1);
        if (name != std::string::npos) out.push_back(s.substr(name + 1));
    }
    return out;
}

TEST(TarvikHwiExports, OnlyTheInterface)
{
    const std::vector<std::string> symbols = defined_dynamic_symbols(TARVIKHWI_LIBRARY);
    ASSERT_FALSE(symbols.empty()) << "nm gave nothing for " << TARVIKHWI_LIBRARY;
    int facade = 0;
    for (const std::string& s : symbols) {
        SCOPED_TRACE(s);
        if (s.rfind("CQL60HWI::", 0) == 0) {
            ++facade;
            continue;
        }
        EXPECT_TRUE(s == "InstallHook" || s == "UninstallHook" || s == "KeyBoardProc");
    }
    EXPECT_GE(facade, 20);
}

}  // namespace
