// Reading and writing XML files: marks, declared encodings, UTF-8 detection, and the exact result log.
#include "CXmlDocument.h"
#include "xml_test_util.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using xmltest::narrow;

namespace {

class XmlFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarvik-xml-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        m_dir = tmpl;
    }
    void TearDown() override
    {
        for (const std::string& name : files()) std::remove((m_dir + "/" + name).c_str());
        rmdir(m_dir.c_str());
    }

    std::string path(const char* name) const { return m_dir + "/" + name; }
    static std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
    std::u16string wpath(const char* name) const { return wide(path(name)); }

    void put(const char* name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string get(const char* name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> files(const char* sub = nullptr) const
    {
        std::vector<std::string> out;
        if (DIR* d = opendir(sub ? path(sub).c_str() : m_dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }

    static std::vector<std::string> sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    std::string m_dir;
};

std::string utf16le(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xff);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string utf16be(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xff);
    }
    return out;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    uint32_t flagsIn;
    std::u16string text;
    std::string log;
    uint32_t flagsOut;
};

TEST_F(XmlFile, ReadEncodings)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string distant = "<?xml version=\"1.0\"" + std::string(1000, ' ') + " encoding=\"windows-1251\"?><a/>";
    const ReadCase cases[] = {
        {"empty file", "", 0x100, u"", "<read encoding=\"\" length=\"0\"/>", 0x100},
        {"only the UTF-8 mark", "\xEF\xBB\xBF", 0, u"", "<bom/><read encoding=\"UTF-8\" length=\"0\"/>", DocFlagUtf8Bom},
        {"UTF-8 with mark", "\xEF\xBB\xBF<a t=\"\xC3\xA9\"/>", 0, u"<a t=\"\u00e9\"/>",
         "<bom/><read encoding=\"UTF-8\" length=\"11\"/><converted_to encoding=\"UTF-16\" length=\"10\"/>",
         DocFlagUtf8Bom},
        {"mark found clears a stale one", "\xEF\xBB\xBF<a/>", DocFlagUtf16BE, u"<a/>",
         "<bom/><read encoding=\"UTF-8\" length=\"4\"/><converted_to encoding=\"UTF-16\" length=\"4\"/>",
         DocFlagUtf8Bom},
        {"declared UTF-8", decl + "<a/>", 0, u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
         "<read encoding=\"UTF-8\" length=\"42\"/><converted_to encoding=\"UTF-16\" length=\"42\"/>", 0},
        {"< first: UTF-8 whatever the bytes", "<a>\xE9</a>", 0, u"<a>\uFFFD</a>",
         "<read encoding=\"UTF-8\" length=\"8\"/><converted_to encoding=\"UTF-16\" length=\"8\"/>", 0},
        {"detected UTF-8", "\r\n" + decl + "<a>\xC3\xA9</a>", 0, u"\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\u00e9</a>",
         "<read encoding=\"UTF-8\" length=\"49\"/><utf8_detection/><converted_to encoding=\"UTF-16\" length=\"48\"/>",
         0},
        {"not UTF-8: ANSI", " <a>\xE9\x80</a>", 0, u" <a>\u00e9\u20ac</a>",
         "<read encoding=\"\" length=\"10\"/><utf8_detection/><converted_to encoding=\"UTF-16\" length=\"10\"/>", 0},
        {"surrogate pair from UTF-8", "<a>\xF0\x9F\x98\x80</a>", 0, u"<a>\U0001F600</a>",
         "<read encoding=\"UTF-8\" length=\"11\"/><converted_to encoding=\"UTF-16\" length=\"9\"/>", 0},
        {"declared UTF-32: whole 4-byte units, the rest dropped", "<?xml encoding=\"UTF-32\"?>", 0, u"??????",
         "<read encoding=\"UTF-32\" length=\"6\"/><converted_to encoding=\"UTF-16\" length=\"6\"/>", 0},
        {"declared windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC0\xC1</a>", 0,
         u"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\u0410\u0411</a>",
         "<read encoding=\"windows-1251\" length=\"54\"/><converted_to encoding=\"UTF-16\" length=\"54\"/>", 0},
        {"declared Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?><a>\x82\xA0</a>", 0,
         u"<?xml version='1.0' encoding='Shift_JIS'?><a>\u3042</a>",
         "<read encoding=\"Shift_JIS\" length=\"51\"/><converted_to encoding=\"UTF-16\" length=\"50\"/>", 0},
        {"declaration beyond 1024 bytes is not seen", distant, 0,
         std::u16string(distant.begin(), distant.end()),
         "<read encoding=\"UTF-8\" length=\"1049\"/><converted_to encoding=\"UTF-16\" length=\"1049\"/>", 0},
        {"HTML meta charset",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>\xC0</html>",
         0, u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>\u0410</html>",
         "<read encoding=\"windows-1251\" length=\"101\"/><converted_to encoding=\"UTF-16\" length=\"101\"/>", 0},
        {"UTF-16LE with mark", "\xFF\xFE" + utf16le(u"<a>\uac00</a>"), 0, u"<a>\uac00</a>",
         "<bom/><read encoding=\"UTF-16LE\" length=\"8\"/>", DocFlagUtf16LE},
        {"UTF-16LE zero units and an odd byte", "\xFF\xFE" + utf16le(std::u16string(u"<a/>\0", 5)) + "x", 0, u"<a/>",
         "<bom/><read encoding=\"UTF-16LE\" length=\"5\"/><nulls_removed count=\"1\"/>", DocFlagUtf16LE},
        {"UTF-16BE with mark", "\xFE\xFF" + utf16be(u"<a>\uac00</a>"), DocFlagUtf16LE, u"<a>\uac00</a>",
         "<bom/><read encoding=\"UTF-16BE\" length=\"8\"/><endian_swap/>", DocFlagUtf16BE},
        {"UTF-16 without mark, ASCII", utf16le(u"<a/>"), 0, u"<a/>",
         "<read encoding=\"UTF-8\" length=\"8\"/><nulls_removed count=\"4\"/><converted_to encoding=\"UTF-16\" length=\"4\"/>",
         0},
        {"zero bytes in an 8-bit file", std::string(" <a>\xC3\0\xA9</a>", 11), 0, u" <a>\u00e9</a>",
         "<read encoding=\"UTF-8\" length=\"11\"/><nulls_removed count=\"1\"/><utf8_detection/>"
         "<converted_to encoding=\"UTF-16\" length=\"9\"/>",
         0},
        {"declared UTF-16 without mark reads empty", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", 0, u"",
         "<read encoding=\"UTF-16\" length=\"43\"/><converted_to encoding=\"UTF-16\" length=\"0\"/>", 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        put("in.xml", c.bytes);
        CString text(u"old"), log(u"old");
        uint32_t flags = c.flagsIn;
        EXPECT_TRUE(CXmlDocument::readFile(wpath("in.xml").c_str(), text, &log, &flags));
        EXPECT_EQ(narrow(c.text.c_str(), static_cast<int>(c.text.size())), narrow(text));
        EXPECT_EQ(c.log, narrow(log));
        EXPECT_EQ(c.flagsOut, flags);
    }
}

TEST_F(XmlFile, ReadErrors)
{
    CString text(u"old"), log;
    uint32_t flags = 0x104;
    EXPECT_FALSE(CXmlDocument::readFile(wpath("missing.xml").c_str(), text, &log, &flags));
    EXPECT_EQ("<file_error msg=\"The system cannot find the file specified.\" n=\"2\"/>", narrow(log));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(0x104u, flags);
    EXPECT_FALSE(CXmlDocument::readFile(wpath("no-dir/x.xml").c_str(), text, &log, &flags));
    EXPECT_EQ("<file_error msg=\"The system cannot find the path specified.\" n=\"3\"/>", narrow(log));
    // Null log and flags are allowed.
    EXPECT_FALSE(CXmlDocument::readFile(wpath("missing.xml").c_str(), text, nullptr, nullptr));
}

// All counts are signed 32-bit: a file of 2 GiB or more is refused before anything is read.
TEST_F(XmlFile, TwoGigabyteFileRefused)
{
    const std::string big = path("big.xml");
    {
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
    }
    if (truncate(big.c_str(), 0x80000000LL) != 0) GTEST_SKIP() << "no sparse file here";
    CString text, log;
    uint32_t flags = 0;
    EXPECT_FALSE(CXmlDocument::readFile(wpath("big.xml").c_str(), text, &log, &flags));
    EXPECT_EQ("<file_error msg=\"The file size exceeds the limit allowed and cannot be saved.\" n=\"223\"/>",
              narrow(log));
    EXPECT_TRUE(text.IsEmpty());
}

struct WriteCase {
    const char* name;
    std::u16string text;
    uint32_t flags;
    std::string bytes;
    std::string log;
};

TEST_F(XmlFile, WriteEncodings)
{
    const std::u16string profile = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tarvik t=\"\u00e9\"/>\r\n";
    const WriteCase cases[] = {
        {"profile: UTF-8 without mark", profile, 0,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tarvik t=\"\xC3\xA9\"/>\r\n",
         "<converted_from encoding=\"UTF-16\" length=\"57\"/><write encoding=\"UTF-8\" length=\"58\"/>"},
        {"no declaration: UTF-8", u"<a>\u00e9</a>", 0, "<a>\xC3\xA9</a>",
         "<converted_from encoding=\"UTF-16\" length=\"8\"/><write encoding=\"UTF-8\" length=\"9\"/>"},
        {"surrogate pair to UTF-8", u"<a>\U0001F600</a>", 0, "<a>\xF0\x9F\x98\x80</a>",
         "<converted_from encoding=\"UTF-16\" length=\"9\"/><write encoding=\"UTF-8\" length=\"11\"/>"},
        {"UTF-16LE flag", u"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a/>", DocFlagUtf16LE,
         "\xFF\xFE" + utf16le(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a/>"),
         "<bom/><write encoding=\"UTF-16LE\" length=\"49\"/>"},
        {"UTF-16BE flag", u"<a>\uac00</a>", DocFlagUtf16BE, "\xFE\xFF" + utf16be(u"<a>\uac00</a>"),
         "<bom/><endian_swap/><write encoding=\"UTF-16BE\" length=\"8\"/>"},
        {"UTF-8 mark flag", u"<a/>", DocFlagUtf8Bom, "\xEF\xBB\xBF<a/>",
         "<bom/><converted_from encoding=\"UTF-16\" length=\"4\"/><write encoding=\"UTF-8\" length=\"4\"/>"},
        {"empty text", u"", 0, "", "<write encoding=\"\" length=\"0\"/>"},
        {"empty text with a mark", u"", DocFlagUtf16LE, "\xFF\xFE", "<bom/><write encoding=\"UTF-16LE\" length=\"0\"/>"},
        {"conversion loss", u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\u0416</a>", 0,
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>?</a>",
         "<converted_from encoding=\"UTF-16\" length=\"53\"/><conversion_loss/>"
         "<write encoding=\"windows-1252\" length=\"53\"/>"},
        {"UTF-32: four bytes per code point", u"<?xml encoding=\"UTF-32\"?>\U0001F600", 0,
         [] {
             std::string out;
             for (char c : std::string("<?xml encoding=\"UTF-32\"?>")) out += std::string(1, c) + std::string(3, '\0');
             return out + std::string("\x00\xF6\x01\x00", 4);
         }(),
         "<converted_from encoding=\"UTF-16\" length=\"27\"/><write encoding=\"UTF-32\" length=\"26\"/>"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        CString log(u"old");
        uint32_t flags = c.flags | 0x100;
        EXPECT_TRUE(CXmlDocument::writeFile(wpath("out.xml").c_str(), CString(c.text.c_str(), static_cast<int>(c.text.size())), &log, &flags));
        EXPECT_EQ(c.bytes, get("out.xml"));
        EXPECT_EQ(c.log, narrow(log));
        EXPECT_EQ(c.flags | 0x100, flags);
        EXPECT_EQ(std::vector<std::string>{"out.xml"}, files());   // no temporary file left behind
    }
}

TEST_F(XmlFile, RoundTripKeepsTheMark)
{
    put("in.xml", "\xFF\xFE" + utf16le(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\uac00</a>"));
    CXmlDocument doc;
    ASSERT_TRUE(CXmlDocument::readFile(wpath("in.xml").c_str(), doc.m_text, &doc.m_resultLog, &doc.m_flags));
    EXPECT_TRUE(doc.parse());
    ASSERT_TRUE(CXmlDocument::writeFile(wpath("out.xml").c_str(), doc.m_text, &doc.m_resultLog, &doc.m_flags));
    EXPECT_EQ(get("in.xml"), get("out.xml"));
    EXPECT_EQ("<bom/><write encoding=\"UTF-16LE\" length=\"48\"/>", narrow(doc.m_resultLog));
}

// A write that cannot succeed leaves the old file as it was and no temporary file behind.
TEST_F(XmlFile, FailedWriteKeepsTheOldFile)
{
    put("keep.xml", "old content");
    CString log;
    uint32_t flags = 0;
    // Declared UTF-16 without a mark flag: the system conversion gives no bytes.
    EXPECT_FALSE(CXmlDocument::writeFile(wpath("keep.xml").c_str(), u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
                                         &log, &flags));
    EXPECT_EQ("<converted_from encoding=\"UTF-16\" length=\"43\"/>"
              "<file_error msg=\"The parameter is incorrect.\" n=\"87\"/>",
              narrow(log));
    EXPECT_EQ("old content", get("keep.xml"));
    EXPECT_EQ(std::vector<std::string>{"keep.xml"}, files());

    chmod(path("keep.xml").c_str(), 0444);
    EXPECT_FALSE(CXmlDocument::writeFile(wpath("keep.xml").c_str(), u"<a/>", &log, &flags));
    EXPECT_EQ("<file_error msg=\"Access is denied.\" n=\"5\"/>", narrow(log));
    EXPECT_EQ("old content", get("keep.xml"));
    EXPECT_EQ(std::vector<std::string>{"keep.xml"}, files());
    chmod(path("keep.xml").c_str(), 0644);

    EXPECT_FALSE(CXmlDocument::writeFile(wpath("no-dir/x.xml").c_str(), u"<a/>", &log, &flags));
    EXPECT_EQ("<file_error msg=\"The system cannot find the path specified.\" n=\"3\"/>", narrow(log));
    EXPECT_EQ(0u, flags);
}

// Whatever writeFile makes of a text, readFile gives the same text back.
TEST_F(XmlFile, WrittenTextReadsBack)
{
    const std::u16string texts[] = {
        u"<?xml version=\"1.0\" encoding=\"UTF-32\"?>\r\n<a t=\"\u00e9\uac00\U0001F600\"/>\r\n",
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tarvik t=\"\u00e9\"/>\r\n",
    };
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(narrow(CString(text.c_str())));
        uint32_t flags = 0;
        CString log;
        ASSERT_TRUE(CXmlDocument::writeFile(wpath("x.xml").c_str(), CString(text.c_str()), &log, &flags));
        CXmlDocument doc;
        ASSERT_TRUE(CXmlDocument::readFile(wpath("x.xml").c_str(), doc.m_text, &doc.m_resultLog, &doc.m_flags));
        EXPECT_EQ(text, std::u16string(doc.m_text.GetString()));
        EXPECT_TRUE(doc.parse());
    }
}

// Saving through a symbolic link replaces the file it leads to, in its own folder and with its own mode; the
// link stays a link.
TEST_F(XmlFile, SaveThroughSymbolicLink)
{
    ASSERT_EQ(0, mkdir(path("real").c_str(), 0700));
    put("real/p.pro", "old");
    ASSERT_EQ(0, chmod(path("real/p.pro").c_str(), 0600));
    ASSERT_EQ(0, symlink("real/p.pro", path("link.pro").c_str()));
    ASSERT_EQ(0, symlink("link.pro", path("link2.pro").c_str()));   // a link to a link

    for (const char* name : {"link.pro", "link2.pro", "real/p.pro"}) {
        SCOPED_TRACE(name);
        CString log;
        uint32_t flags = 0;
        const std::u16string text = u"<a n=\"" + wide(name) + u"\"/>";
        EXPECT_TRUE(CXmlDocument::writeFile(wpath(name).c_str(), CString(text.c_str()), &log, &flags));
        EXPECT_EQ("<a n=\"" + std::string(name) + "\"/>", get("real/p.pro"));
        struct stat st;
        ASSERT_EQ(0, lstat(path("link.pro").c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(0, lstat(path("link2.pro").c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(0, stat(path("real/p.pro").c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 07777);
        EXPECT_EQ((std::vector<std::string>{"link.pro", "link2.pro", "real"}), sorted(files()));
        EXPECT_EQ(std::vector<std::string>{"p.pro"}, files("real"));
    }
    std::remove(path("real/p.pro").c_str());
    std::remove(path("link2.pro").c_str());
    std::remove(path("link.pro").c_str());
    rmdir(path("real").c_str());
}

TEST(XmlDeclaration, EncodingFromDeclaration)
{
    struct Case { const char* name; const char16_t* text; const char* want; };
    const Case cases[] = {
        {"xml declaration", u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "ISO-8859-1"},
        {"any letter case", u"<?XML ENCODING='koi8-r'?>", "koi8-r"},
        {"without encoding", u"<?xml version=\"1.0\"?><a/>", ""},
        {"after a blank it does not count", u" <?xml encoding=\"koi8-r\"?>", ""},
        {"another target", u"<?xml-stylesheet encoding=\"koi8-r\"?>", ""},
        {"first tag not html", u"<a><meta http-equiv=\"Content-Type\" content=\"text/html; charset=x\"/></a>", ""},
        {"meta", u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">", "koi8-r"},
        {"meta, attributes swapped", u"<html><meta content=\"text/html;charset = big5\" HTTP-EQUIV=\"content-type\">",
         "big5"},
        {"meta without http-equiv passed over",
         u"<html><meta name=\"x\"><meta http-equiv=\"Content-Type\" content=\"charset=gbk\">", "gbk"},
        {"meta without charset ends the search",
         u"<html><meta http-equiv=\"Content-Type\" content=\"text/html\"><meta http-equiv=\"Content-Type\" content=\"charset=gbk\">",
         ""},
        {"head ends first", u"<html><head></head><meta http-equiv=\"Content-Type\" content=\"charset=gbk\">", ""},
        {"malformed node ends it", u"<html><!x><meta http-equiv=\"Content-Type\" content=\"charset=gbk\">", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, narrow(CXmlDocument::encodingFromDeclaration(c.text)));
    }
}

TEST(XmlDeclaration, LenientUtf8Check)
{
    struct Case { const char* name; std::string bytes; bool utf8; };
    const Case cases[] = {
        {"ASCII", "abc", true},
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"continuation as lead passes", "\x80\x80", true},
        {"overlong passes", "\xC0\x80", true},
        {"F8 fails", "\xF8\x80\x80\x80\x80", false},
        {"missing continuation", "\xC3" "a", false},
        {"cut at the end", "\xE2\x82", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.utf8, CXmlDocument::isUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                               static_cast<int32_t>(c.bytes.size())));
    }
}

} // namespace
