// What a save puts on the disk before the new file takes the old one's place. fsync and fdatasync are defined
// here, so the layer's calls reach these first: each flush records the file flushed, its mode and its bytes, and
// what the target held at that moment.
#include "CXmlDocument.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Flush {
    std::string name;
    unsigned mode;
    std::string bytes;
    std::string target;   // the target's bytes at the flush
};

std::string g_dir;      // flushes of files in this folder are recorded
std::string g_target;
std::vector<Flush> g_flushes;

std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void record(int fd)
{
    char name[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof(name) - 1);
    struct stat st;
    if (n <= 0 || g_dir.empty() || fstat(fd, &st) != 0) return;
    const std::string path(name, size_t(n));
    if (path.compare(0, g_dir.size() + 1, g_dir + "/") != 0) return;
    g_flushes.push_back({path, unsigned(st.st_mode & 07777), bytes_of(path), bytes_of(g_target)});
}

template <class F>
int call_next(const char* name, int fd)
{
    static F* next = reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
    return next ? next(fd) : -1;
}

}  // namespace

extern "C" int fsync(int fd)
{
    record(fd);
    return call_next<int(int)>("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    record(fd);
    return call_next<int(int)>("fdatasync", fd);
}

namespace {

class SaveFlush : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarvik-flush-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        g_dir = tmpl;
        g_target = g_dir + "/p.pro";
        g_flushes.clear();
        m_mask = umask(022);
    }
    void TearDown() override
    {
        umask(m_mask);
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
        g_dir.clear();
    }
    mode_t m_mask = 0;
};

// The new text is whole on the disk, in a file beside the target that no one but those the target lets may read,
// while the target still holds the old text.
TEST_F(SaveFlush, NewTextIsOnTheDiskBeforeItReplacesTheOld)
{
    struct Case {
        const char* name;
        bool exists;
        mode_t mode;
    };
    const Case cases[] = {
        {"private profile", true, 0600},
        {"profile the group reads", true, 0640},
        {"write-only profile", true, 0200},
        {"new profile", false, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_flushes.clear();
        std::filesystem::remove(g_target);
        if (c.exists) {
            std::ofstream(g_target, std::ios::binary) << "old";
            ASSERT_EQ(chmod(g_target.c_str(), c.mode), 0);
        }
        const std::string text = std::string("<a n=\"") + c.name + "\"/>";
        CString log;
        uint32_t flags = 0;
        ASSERT_TRUE(CXmlDocument::writeFile(std::u16string(g_target.begin(), g_target.end()).c_str(),
                                            CString(std::u16string(text.begin(), text.end()).c_str()), &log, &flags));
        ASSERT_EQ(g_flushes.size(), 1u);
        const Flush& f = g_flushes[0];
        EXPECT_NE(f.name, g_target);
        EXPECT_EQ(std::filesystem::path(f.name).parent_path(), g_dir);
        EXPECT_EQ(f.mode, unsigned(c.mode));
        EXPECT_EQ(f.bytes, text);
        EXPECT_EQ(f.target, c.exists ? "old" : "");
        EXPECT_EQ(bytes_of(g_target), text);
        EXPECT_FALSE(std::filesystem::exists(f.name));
    }
}

}  // namespace
