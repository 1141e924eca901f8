// A short seeded random pass over the fuzz driver: no crash, no hang, no sanitizer report, and every tree
// still consistent after parsing and editing.
#include "xml_fuzz_common.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Pieces that reach the interesting paths quickly; random bytes between them reach the rest.
const char* const kPieces[] = {
    "<", ">", "/", "</", "/>", "<?", "?>", "<!", "<!--", "-->", "<![CDATA[", "]]>", "<!DOCTYPE r [", "]>",
    "<!ELEMENT r ANY>", "=", "\"", "'", " ", "\r\n", "a", "b", "List", "x=", "&amp;", "&#x1F600;", "&#1114112;",
    "&rArr;", "&", ";", "<?xml version=\"1.0\" encoding=\"", "UTF-8", "windows-1251", "UTF-32", "utf-16",
    "\"?>", "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=", "\xEF\xBB\xBF", "\xFF\xFE",
    "\xFE\xFF", "\xC3\xA9", std::string("\0", 1).c_str(),
};

std::vector<uint8_t> random_input(std::mt19937& rng)
{
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(rng()));
    const int pieces = static_cast<int>(rng() % 40);
    for (int i = 0; i < pieces; ++i) {
        if (rng() % 4 == 0) {
            out.push_back(static_cast<uint8_t>(rng()));
        } else {
            const char* p = kPieces[rng() % (sizeof(kPieces) / sizeof(kPieces[0]))];
            size_t n = std::char_traits<char>::length(p);
            out.insert(out.end(), p, p + (n ? n : 1));
        }
    }
    return out;
}

TEST(XmlFuzz, SeededRandomPass)
{
    char dir[] = "/tmp/tarvik-xmlfuzz-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string file = std::string(dir) + "/f.xml";
    std::mt19937 rng(20240611);
    // A fixed number of inputs: the same inputs on every run, however loaded the machine is.
    constexpr int kRuns = 3000;
    for (int runs = 0; runs < kRuns; ++runs) {
        const std::vector<uint8_t> input = random_input(rng);
        SCOPED_TRACE(runs);
        xmlfuzz::run_one(input.data(), input.size(), runs % 8 == 0 ? file.c_str() : nullptr);
        const std::u16string text = xmlfuzz::text_of(input.data(), input.size());
        CXmlDocument doc(text.c_str());
        ASSERT_TRUE(xmltest::treeIsConsistent(doc));
        xmlfuzz::drive_edits(doc, input.data(), input.size());
        ASSERT_TRUE(xmltest::treeIsConsistent(doc));
    }
    std::remove(file.c_str());
    rmdir(dir);
}

} // namespace
