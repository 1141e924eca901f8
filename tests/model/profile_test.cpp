// Profiles as files: the exact text written, loading it back, and files that are damaged or
// made to hurt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "CKeyboardModel.h"
#include "CXmlDocument.h"
#include "model_test_util.h"

namespace {

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string U(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string Attr(const char* name, int value)
{
    return u" " + U(name) + u"=\"" + U(std::to_string(value)) + u"\"";
}

std::u16string Escaped(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// The element "List" as the profile layout has it: one element per line, CR LF, no indent.
void ExpectedList(std::u16string& out, const CKeyList& list)
{
    std::u16string attrs = Attr("SizeOfView", list.m_sizeOfView) + Attr("ViewStartAt", list.m_viewStartAt) +
                           Attr("CursorPos", list.m_cursorPos) + Attr("Cycles", list.m_cycles) +
                           Attr("IsAutoInterval", list.m_isAutoInterval ? 1 : 0) + Attr("Delay", list.m_delay) +
                           Attr("PlayMode", list.m_playMode);
    if (list.m_items.empty()) {
        out += u"<List" + attrs + u"/>\r\n";
        return;
    }
    out += u"<List" + attrs + u">\r\n";
    for (size_t i = 0; i < list.m_items.size(); ++i) {
        out += u"<x" + Attr("ID", int(i)) + u" t1=\"" + Escaped(S(list.m_items[i])) + u"\">\r\n";
        ExpectedList(out, list.childAt(int(i) - list.m_viewStartAt));
        out += u"</x>\r\n";
    }
    out += u"</List>\r\n";
}

std::string ExpectedProfile(const CKeyboardModel& m)
{
    std::u16string out = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tarvik>\r\n";
    const std::pair<const char*, const CKeyList*> sections[] = {
        {"PredefinedCombo", &m.m_predefinedCombo},
        {"PredefinedMacro", &m.m_predefinedMacro},
        {"PredefinedEmu", &m.m_predefinedEmu},
    };
    for (const auto& s : sections) {
        out += u"<" + U(s.first) + u">\r\n";
        ExpectedList(out, *s.second);
        out += u"</" + U(s.first) + u">\r\n";
    }
    int n = layoutKeyCount(m.m_deviceType);
    if (n == 0) {
        out += u"<BackgroundLightSettings/>\r\n<CurrentSettings/>\r\n";
    } else {
        out += u"<BackgroundLightSettings>\r\n";
        for (int key = 1; key <= n; ++key)
            out += u"<AREA" + Attr("ID", key) + Attr("Red", m.m_areaColors[key][0]) +
                   Attr("Green", m.m_areaColors[key][1]) + Attr("Blue", m.m_areaColors[key][2]) + u"/>\r\n";
        out += u"</BackgroundLightSettings>\r\n<CurrentSettings>\r\n";
        for (int key = 1; key <= n; ++key) {
            for (int level = 0; level < 2; ++level) {
                int s = 2 * key + level;
                out += u"<KEY" + Attr("ID", key) + Attr("Level", level) + Attr("Mode", m.m_keyMode[s]) +
                       Attr("HWCode", m.m_hwCode[s]) + u">\r\n<ComboKey>\r\n";
                ExpectedList(out, m.m_comboKeys[s]);
                out += u"</ComboKey>\r\n</KEY>\r\n";
            }
        }
        out += u"</CurrentSettings>\r\n";
    }
    out += u"</Tarvik>\r\n";
    return Utf8(out);
}

class Profiles : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tarvik-model-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string PathOf(const std::string& name) const { return dir + "/" + name; }
    static CString Wide(const std::string& path) { return CString(path.c_str()); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static std::unique_ptr<CKeyboardModel> Model(int deviceType)
    {
        auto model = std::make_unique<CKeyboardModel>();
        model->m_deviceType = deviceType;
        model->initTables();
        model->resetToDefaults();
        return model;
    }

    // A configuration that uses every kind of field.
    static void Fill(CKeyboardModel& m)
    {
        m.m_predefinedCombo = MakeList({u"copy", u"paste"}, 6);
        m.m_predefinedCombo.m_children[0] = MakeList({u"LCTRL", u"C"}, 6);
        m.m_predefinedCombo.m_children[1] = MakeList({u"LCTRL", u"V"}, 6);
        m.m_predefinedCombo.m_viewStartAt = 1;
        m.m_predefinedCombo.m_cursorPos = 0;
        m.m_predefinedMacro = MakeList({u"매크로 <1> & \"2\" 'x'"}, 9);
        CKeyList macro = MakeList({u"A Down", u"<120 ms>", u"A UP"}, 9);
        macro.m_cycles = 3;
        m.m_predefinedMacro.m_children[0] = macro;
        m.m_predefinedEmu.m_sizeOfView = 9;
        m.m_predefinedEmu.m_delay = 75;
        m.m_predefinedEmu.m_playMode = 2;
        m.m_predefinedEmu.m_isAutoInterval = true;
        for (int key = 1; key <= kMaxKeyId; ++key) {
            m.m_areaColors[key][0] = key;
            m.m_areaColors[key][1] = 255 - key;
            m.m_areaColors[key][2] = (key * 7) % 256;
        }
        m.m_keyMode[2 * 3] = KeyMode::Combo;
        m.m_comboKeys[2 * 3] = MakeList({u"LSHIFT", u"\\"}, 6);
        m.m_keyMode[2 * 4 + 1] = KeyMode::Macro;
        m.m_comboKeys[2 * 4 + 1] = macro;
        m.m_keyMode[2 * 5] = KeyMode::Emulation;
        m.m_comboKeys[2 * 5] = MakeList({u"A", u"B"}, 9);
        m.m_comboKeys[2 * 5].m_delay = 12;
        m.m_keyMode[2 * 6 + 1] = KeyMode::Mouse;
        m.m_hwCode[2 * 6 + 1] = 199;
        m.m_keyMode[2 * 7] = KeyMode::NotSet;
        m.m_hwCode[2 * 7] = 66;
        m.m_keyMode[2 * 68 + 1] = KeyMode::Power;
        m.m_hwCode[2 * 68 + 1] = 75;
    }

    static void ExpectSameList(const CKeyList& a, const CKeyList& b)
    {
        EXPECT_TRUE(a.equals(b));
        EXPECT_EQ(a.m_sizeOfView, b.m_sizeOfView);
        EXPECT_EQ(a.m_viewStartAt, b.m_viewStartAt);
        EXPECT_EQ(a.m_cursorPos, b.m_cursorPos);
        for (int i = 0; i < int(a.m_items.size()); ++i)
            ExpectSameList(a.childAt(i - a.m_viewStartAt), b.childAt(i - b.m_viewStartAt));
    }

    static void ExpectSameKeys(const CKeyboardModel& a, const CKeyboardModel& b, int firstKey, int lastKey)
    {
        for (int key = firstKey; key <= lastKey; ++key) {
            SCOPED_TRACE(key);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(a.m_areaColors[key][c], b.m_areaColors[key][c]);
            for (int level = 0; level < 2; ++level) {
                int s = 2 * key + level;
                EXPECT_EQ(a.m_keyMode[s], b.m_keyMode[s]);
                EXPECT_EQ(a.m_hwCode[s], b.m_hwCode[s]);
                ExpectSameList(a.m_comboKeys[s], b.m_comboKeys[s]);
            }
        }
    }

    static void ExpectBlankKeys(const CKeyboardModel& m, int firstKey, int lastKey)
    {
        for (int key = firstKey; key <= lastKey; ++key) {
            SCOPED_TRACE(key);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m_areaColors[key][c], 0);
            for (int level = 0; level < 2; ++level) {
                EXPECT_EQ(m.m_keyMode[2 * key + level], KeyMode::NotSet);
                EXPECT_EQ(m.m_hwCode[2 * key + level], 0);
                EXPECT_TRUE(m.m_comboKeys[2 * key + level].m_items.empty());
                EXPECT_EQ(m.m_comboKeys[2 * key + level].m_sizeOfView, 0);
            }
        }
    }

    std::string dir;
};

TEST(ListElement, WriteThenRead)
{
    CKeyList list = MakeList({u"A", u"B & <C>"}, 6);
    list.m_viewStartAt = 1;
    list.m_cursorPos = 1;
    list.m_cycles = 4;
    list.m_isAutoInterval = true;
    list.m_delay = -3;
    list.m_playMode = 2;
    list.m_children[1] = MakeList({u"inner"}, 9);
    CXmlDocument doc(u"<?xml version=\"1.0\"?>\r\n");
    doc.appendElement(u"Root");
    doc.enterElement();
    EXPECT_TRUE(list.writeXml(doc));
    doc.appendElement(u"After");  // the writer leaves the List current, so siblings follow it
    doc.leaveElement();
    std::u16string want = u"<?xml version=\"1.0\"?>\r\n<Root>\r\n";
    ExpectedList(want, list);
    want += u"<After/>\r\n</Root>\r\n";
    EXPECT_EQ(S(doc.m_text), want);

    CXmlDocument parsed(doc.m_text.GetString());
    parsed.rewindLevel();
    ASSERT_TRUE(parsed.findChild(u"Root"));
    parsed.enterElement();
    CKeyList back = MakeList({u"old"}, 2);
    EXPECT_TRUE(back.readXml(parsed));
    EXPECT_TRUE(back.equals(list));
    EXPECT_EQ(back.m_sizeOfView, 6);
    EXPECT_EQ(back.m_viewStartAt, 1);
    EXPECT_EQ(back.m_cursorPos, 1);
    EXPECT_EQ(Items(back.m_children[1]), std::vector<std::u16string>{u"inner"});
    EXPECT_EQ(back.m_children[1].m_sizeOfView, 9);
    EXPECT_TRUE(parsed.findChild(u"After"));
}

TEST(ListElement, ReadForms)
{
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<std::u16string> items;
        int32_t cycles, delay;
    };
    const Case kCases[] = {
        {"items by ID", u"<R><List Cycles=\"2\" Delay=\"5\"><x ID=\"1\" t1=\"b\"/><x ID=\"0\" t1=\"a\"/></List></R>",
         {u"a", u"b"}, 2, 5},
        {"no attributes", u"<R><List><x ID=\"2\" t1=\"c\"/></List></R>", {u"", u"", u"c"}, 0, 0},
        {"no List", u"<R><Other/></R>", {}, 1, 30},
        {"later ID wins", u"<R><List><x ID=\"0\" t1=\"a\"/><x ID=\"0\" t1=\"z\"/></List></R>", {u"z"}, 0, 0},
        {"escaped text", u"<R><List><x ID=\"0\" t1=\"&lt;5 ms&gt; &amp;\"/></List></R>", {u"<5 ms> &"}, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc(c.text);
        doc.rewindLevel();
        ASSERT_TRUE(doc.findChild(u"R"));
        doc.enterElement();
        CKeyList list = MakeList({u"old"}, 4);
        EXPECT_TRUE(list.readXml(doc));
        EXPECT_EQ(Items(list), c.items);
        for (size_t i = 0; i < c.items.size(); ++i) EXPECT_TRUE(list.childAt(int(i)).m_items.empty());
        EXPECT_EQ(list.m_cycles, c.cycles);
        EXPECT_EQ(list.m_delay, c.delay);
        EXPECT_FALSE(list.m_isAutoInterval);
    }
}

TEST_F(Profiles, SavedTextIsExact)
{
    for (int type : {50, 31, 1, 11}) {
        SCOPED_TRACE(type);
        auto model = Model(type);
        Fill(*model);
        ASSERT_TRUE(model->saveProfile(Wide(PathOf("p.pro"))));
        EXPECT_EQ(Read("p.pro"), ExpectedProfile(*model));
    }
}

// The file of a model without a layout (device type 50: no keys), written out by hand from the format.
const char kSmallProfile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Tarvik>\r\n"
    "<PredefinedCombo>\r\n"
    "<List SizeOfView=\"6\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"1\" IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\">\r\n"
    "<x ID=\"0\" t1=\"copy\">\r\n"
    "<List SizeOfView=\"6\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"1\" IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\">\r\n"
    "<x ID=\"0\" t1=\"LCTRL\">\r\n"
    "<List SizeOfView=\"0\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"1\" IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\"/>\r\n"
    "</x>\r\n"
    "<x ID=\"1\" t1=\"C\">\r\n"
    "<List SizeOfView=\"0\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"1\" IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\"/>\r\n"
    "</x>\r\n"
    "</List>\r\n"
    "</x>\r\n"
    "</List>\r\n"
    "</PredefinedCombo>\r\n"
    "<PredefinedMacro>\r\n"
    "<List SizeOfView=\"9\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"1\" IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\">\r\n"
    "<x ID=\"0\" t1=\"A &amp; &lt;\xEB\xA7\xA4&gt;\">\r\n"
    "<List SizeOfView=\"0\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"3\" IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"0\"/>\r\n"
    "</x>\r\n"
    "</List>\r\n"
    "</PredefinedMacro>\r\n"
    "<PredefinedEmu>\r\n"
    "<List SizeOfView=\"9\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"1\" IsAutoInterval=\"0\" Delay=\"30\" PlayMode=\"2\"/>\r\n"
    "</PredefinedEmu>\r\n"
    "<BackgroundLightSettings/>\r\n"
    "<CurrentSettings/>\r\n"
    "</Tarvik>\r\n";

TEST_F(Profiles, SmallModelFileByteForByte)
{
    auto model = Model(50);
    model->m_predefinedCombo = MakeList({u"copy"}, 6);
    model->m_predefinedCombo.m_children[0] = MakeList({u"LCTRL", u"C"}, 6);
    model->m_predefinedMacro = MakeList({u"A & <\uB9E4>"}, 9);
    model->m_predefinedMacro.m_children[0].m_cycles = 3;
    model->m_predefinedEmu.m_sizeOfView = 9;
    model->m_predefinedEmu.m_playMode = 2;
    ASSERT_TRUE(model->saveProfile(Wide(PathOf("p.pro"))));
    EXPECT_EQ(Read("p.pro"), std::string(kSmallProfile));
}

TEST_F(Profiles, Layout82HoldsItsKeys)
{
    auto model = Model(1);
    ASSERT_TRUE(model->saveProfile(Wide(PathOf("p.pro"))));
    std::string text = Read("p.pro");
    size_t areas = 0, keys = 0;
    for (size_t at = text.find("<AREA "); at != std::string::npos; at = text.find("<AREA ", at + 1)) ++areas;
    for (size_t at = text.find("<KEY "); at != std::string::npos; at = text.find("<KEY ", at + 1)) ++keys;
    EXPECT_EQ(areas, 82u);
    EXPECT_EQ(keys, 164u);
    EXPECT_LT(text.find("<KEY ID=\"1\" Level=\"0\""), text.find("<KEY ID=\"1\" Level=\"1\""));
    EXPECT_NE(text.find("<KEY ID=\"82\" Level=\"1\""), std::string::npos);
    EXPECT_EQ(text.find("<KEY ID=\"83\""), std::string::npos);
    EXPECT_EQ(text.compare(0, 3, "<?x"), 0) << "no byte-order mark";
}

TEST_F(Profiles, RoundTrip)
{
    for (int type : {1, 11, 21, 31, 41}) {
        SCOPED_TRACE(type);
        auto saved = Model(type);
        Fill(*saved);
        ASSERT_TRUE(saved->saveProfile(Wide(PathOf("p.pro"))));

        auto loaded = Model(type);
        loaded->m_pressCount[5] = 12;
        loaded->m_mostPressedKey = 5;
        loaded->m_leastPressedKey = 5;
        loaded->m_keyMode[2 * 100] = KeyMode::Combo;  // beyond every family but Layout108: blank after
        ASSERT_TRUE(loaded->loadProfile(Wide(PathOf("p.pro"))));
        ExpectSameList(loaded->m_predefinedCombo, saved->m_predefinedCombo);
        ExpectSameList(loaded->m_predefinedMacro, saved->m_predefinedMacro);
        ExpectSameList(loaded->m_predefinedEmu, saved->m_predefinedEmu);
        int n = layoutKeyCount(type);
        ExpectSameKeys(*loaded, *saved, 1, n);
        ExpectBlankKeys(*loaded, n + 1, kMaxKeyId);
        EXPECT_EQ(loaded->m_pressCount[5], -926365496);
        EXPECT_EQ(loaded->m_mostPressedKey, -1);
        EXPECT_EQ(loaded->m_leastPressedKey, -1);

        // Saving what was loaded gives the same bytes.
        std::string first = Read("p.pro");
        ASSERT_TRUE(loaded->saveProfile(Wide(PathOf("again.pro"))));
        EXPECT_EQ(Read("again.pro"), first);
    }
}

TEST_F(Profiles, BetweenFamilies)
{
    auto small = Model(1);
    Fill(*small);
    ASSERT_TRUE(small->saveProfile(Wide(PathOf("82.pro"))));
    auto big = Model(11);
    ASSERT_TRUE(big->loadProfile(Wide(PathOf("82.pro"))));
    ExpectSameKeys(*big, *small, 1, 82);
    ExpectBlankKeys(*big, 83, 108);

    auto full = Model(11);
    Fill(*full);
    full->m_keyMode[2 * 100] = KeyMode::Single;
    full->m_hwCode[2 * 100] = 100;
    ASSERT_TRUE(full->saveProfile(Wide(PathOf("108.pro"))));
    auto narrow = Model(1);
    ASSERT_TRUE(narrow->loadProfile(Wide(PathOf("108.pro"))));
    ExpectSameKeys(*narrow, *full, 1, 108);
    ASSERT_TRUE(narrow->saveProfile(Wide(PathOf("again.pro"))));
    EXPECT_EQ(Read("again.pro").find("<KEY ID=\"83\""), std::string::npos);
}

const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Loads a profile text into a model with a configuration, and returns the model.
std::unique_ptr<CKeyboardModel> LoadText(const std::string& dir, const std::string& text, bool* result)
{
    std::string path = dir + "/t.pro";
    std::ofstream(path, std::ios::binary) << text;
    auto model = std::make_unique<CKeyboardModel>();
    model->m_deviceType = 1;
    model->initTables();
    model->resetToDefaults();
    *result = model->loadProfile(CString(path.c_str()));
    return model;
}

TEST_F(Profiles, SectionsAndElementsAsFound)
{
    bool ok = false;
    auto swapped = LoadText(dir,
                            std::string(kHead) +
                                "<Tarvik><PredefinedMacro><List Cycles=\"4\"><x ID=\"0\" t1=\"m\"/></List></PredefinedMacro>"
                                "<PredefinedCombo><List><x ID=\"0\" t1=\"c\"/></List></PredefinedCombo></Tarvik>",
                            &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Items(swapped->m_predefinedCombo), std::vector<std::u16string>{u"c"});
    EXPECT_TRUE(swapped->m_predefinedMacro.m_items.empty());
    EXPECT_EQ(swapped->m_predefinedCombo.m_cycles, 0) << "an absent attribute reads 0";
    EXPECT_EQ(swapped->m_predefinedCombo.m_delay, 0);

    auto keys = LoadText(dir,
                         std::string(kHead) +
                             "<Tarvik><BackgroundLightSettings><AREA ID=\"1\" Red=\"9\"/></BackgroundLightSettings>"
                             "<CurrentSettings>"
                             "<KEY ID=\"0\" Level=\"0\" Mode=\"1\" HWCode=\"5\"/>"
                             "<KEY ID=\"109\" Level=\"0\" Mode=\"1\" HWCode=\"5\"/>"
                             "<KEY ID=\"2\" Level=\"2\" Mode=\"1\" HWCode=\"5\"/>"
                             "<KEY ID=\"3\" Level=\"1\" Mode=\"5\" HWCode=\"112\"/>"
                             "<Other/>"
                             "<KEY ID=\"4\" Level=\"0\" Mode=\"2\" HWCode=\"0\"><ComboKey><List SizeOfView=\"6\">"
                             "<x ID=\"3\" t1=\"D\"/><x ID=\"0\" t1=\"A\"><List Delay=\"9\"/></x></List></ComboKey></KEY>"
                             "<KEY ID=\" 5\" Level=\"+1\" Mode=\"1\" HWCode=\"43xyz\"/>"
                             "</CurrentSettings></Tarvik>",
                         &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(keys->m_keyMode[0], KeyMode::NotSet);
    EXPECT_EQ(keys->m_keyMode[2 * 2 + 0], KeyMode::NotSet);
    EXPECT_EQ(keys->m_keyMode[2 * 3 + 1], KeyMode::Multimedia);
    EXPECT_EQ(keys->m_hwCode[2 * 3 + 1], 112);
    EXPECT_TRUE(keys->m_comboKeys[2 * 3 + 1].m_items.empty());
    EXPECT_EQ(keys->m_keyMode[2 * 4], KeyMode::Combo);
    ASSERT_EQ(Items(keys->m_comboKeys[2 * 4]), (std::vector<std::u16string>{u"A", u"", u"", u"D"}));
    EXPECT_EQ(keys->m_comboKeys[2 * 4].m_children[0].m_delay, 9);
    EXPECT_EQ(keys->m_comboKeys[2 * 4].m_children[1].m_delay, 30);
    EXPECT_EQ(keys->m_comboKeys[2 * 4].m_children[1].m_sizeOfView, 0);
    EXPECT_EQ(keys->m_keyMode[2 * 5 + 1], KeyMode::Single);
    EXPECT_EQ(keys->m_hwCode[2 * 5 + 1], 43);
    EXPECT_EQ(keys->m_areaColors[1][0], 9);

    // Sections are searched forward: keys standing before the lights are not found.
    auto late = LoadText(dir,
                         std::string(kHead) +
                             "<Tarvik><CurrentSettings><KEY ID=\"3\" Level=\"1\" Mode=\"5\" HWCode=\"112\"/>"
                             "</CurrentSettings><BackgroundLightSettings><AREA ID=\"1\" Red=\"9\"/>"
                             "</BackgroundLightSettings></Tarvik>",
                         &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(late->m_areaColors[1][0], 9);
    EXPECT_EQ(late->m_keyMode[2 * 3 + 1], KeyMode::NotSet);
}

TEST_F(Profiles, AreaValues)
{
    bool ok = false;
    auto model = LoadText(dir,
                          std::string(kHead) +
                              "<Tarvik><BackgroundLightSettings>"
                              "<AREA ID=\"1\" Red=\"255x\" Green=\"7\"/>"
                              "<AREA ID=\"2\" Red=\"300\" Green=\"-5\" Blue=\"99999999999999\"/>"
                              "<AREA ID=\"109\" Red=\"1\"/><AREA ID=\"0\" Red=\"1\"/>"
                              "<AREA ID=\"3\" Red=\"1\"/><AREA ID=\"3\" Red=\"2\"/>"
                              "</BackgroundLightSettings></Tarvik>",
                          &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(model->m_areaColors[1][0], 255);
    EXPECT_EQ(model->m_areaColors[1][1], 7);
    EXPECT_EQ(model->m_areaColors[1][2], 0);
    EXPECT_EQ(model->m_areaColors[2][0], 255);
    EXPECT_EQ(model->m_areaColors[2][1], 0);
    EXPECT_EQ(model->m_areaColors[2][2], 255);
    EXPECT_EQ(model->m_areaColors[0][0], 0);
    EXPECT_EQ(model->m_areaColors[3][0], 2);
}

TEST_F(Profiles, NotAProfileChangesNothing)
{
    struct Case {
        const char* name;
        std::string text;  // nullptr-like "<missing>" for no file
    };
    const Case kCases[] = {
        {"missing file", "<missing>"},
        {"empty file", ""},
        {"other root", std::string(kHead) + "<Profile><CurrentSettings/></Profile>"},
        {"root in other case", std::string(kHead) + "<tarvik/>"},
        {"not XML", "\x01\x02 this is not a profile \xff\xfe"},
        {"binary", std::string("\0\0\0\0PK\x03\x04", 8)},
        {"mismatched tags", std::string(kHead) + "<Tarvik><CurrentSettings><KEY ID=\"1\"></CurrentSettings></Tarvik>"},
        {"two roots", std::string(kHead) + "<Tarvik/><Tarvik/>"},
        {"directory", "<dir>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto model = Model(1);
        Fill(*model);
        model->m_pressCount[4] = 8;
        std::string path = PathOf("t.pro");
        std::filesystem::remove_all(path);
        if (c.text == "<dir>")
            std::filesystem::create_directory(path);
        else if (c.text != "<missing>")
            Write("t.pro", c.text);
        auto before = Model(1);
        Fill(*before);
        EXPECT_FALSE(model->loadProfile(Wide(path)));
        ExpectSameKeys(*model, *before, 1, kMaxKeyId);
        ExpectSameList(model->m_predefinedCombo, before->m_predefinedCombo);
        ExpectSameList(model->m_predefinedMacro, before->m_predefinedMacro);
        EXPECT_EQ(model->m_pressCount[4], 8);
        std::filesystem::remove_all(path);
    }
}

TEST_F(Profiles, BrokenProfileChangesNothing)
{
    // A profile cut short is not well-formed: loading it must not wipe what the user has.
    auto saved = Model(1);
    Fill(*saved);
    saved->m_keyMode[2 * 9] = KeyMode::Combo;
    ASSERT_TRUE(saved->saveProfile(Wide(PathOf("p.pro"))));
    std::string text = Read("p.pro");
    size_t cut = text.find("<KEY ID=\"5\"");
    ASSERT_NE(cut, std::string::npos);
    Write("cut.pro", text.substr(0, cut));
    auto model = Model(1);
    EXPECT_FALSE(model->loadProfile(Wide(PathOf("cut.pro"))));
    ExpectSameKeys(*model, *Model(1), 1, kMaxKeyId);
}

TEST_F(Profiles, HostileValuesAreBounded)
{
    bool ok = false;
    auto model = LoadText(dir,
                          std::string(kHead) +
                              "<Tarvik><PredefinedCombo><List SizeOfView=\"99999999999\" ViewStartAt=\"2147483647\" "
                              "CursorPos=\"-2147483648\" Cycles=\"-7\" Delay=\"99999999999\" PlayMode=\"12\">"
                              "<x ID=\"0\" t1=\"a\"/><x ID=\"-1\" t1=\"neg\"/><x ID=\"2000000000\" t1=\"far\"/>"
                              "<x ID=\"99999999999999999999\" t1=\"overflow\"/></List></PredefinedCombo>"
                              "<CurrentSettings>"
                              "<KEY ID=\"1\" Level=\"0\" Mode=\"9\" HWCode=\"1024\"/>"
                              "<KEY ID=\"1\" Level=\"1\" Mode=\"-1\" HWCode=\"-1\"/>"
                              "<KEY ID=\"2\" Level=\"0\" Mode=\"99999999999\" HWCode=\"1023\"/>"
                              "<KEY ID=\"2\" Level=\"1\" Mode=\"8\" HWCode=\"4294967373\"/>"
                              "<KEY ID=\"4294967299\" Level=\"0\" Mode=\"1\" HWCode=\"1\"/>"
                              "</CurrentSettings></Tarvik>",
                          &ok);
    EXPECT_TRUE(ok);
    const CKeyList& combo = model->m_predefinedCombo;
    EXPECT_EQ(Items(combo), std::vector<std::u16string>{u"a"});
    EXPECT_GE(combo.m_sizeOfView, 0);
    EXPECT_LE(combo.m_sizeOfView, CKeyList::kMaxReadItemId + 1);
    EXPECT_LE(combo.m_viewStartAt, CKeyList::kMaxReadItemId + 1);
    EXPECT_GE(combo.m_cursorPos, 0);
    EXPECT_EQ(combo.m_delay, INT32_MAX);
    EXPECT_EQ(model->m_keyMode[2], KeyMode::NotSet);
    EXPECT_EQ(model->m_hwCode[2], 0);
    EXPECT_EQ(model->m_keyMode[3], KeyMode::NotSet);
    EXPECT_EQ(model->m_hwCode[3], 0);
    EXPECT_EQ(model->m_keyMode[4], KeyMode::NotSet);
    EXPECT_EQ(model->m_hwCode[4], 1023);
    EXPECT_EQ(model->m_keyMode[5], KeyMode::Power);
    EXPECT_EQ(model->m_hwCode[5], 0);
    EXPECT_EQ(model->m_keyMode[2 * 3], KeyMode::NotSet);
    // The bounded values are safe for everything that indexes with them.
    EXPECT_EQ(S(model->assignmentSummary(2, 0)), u"");
    EXPECT_EQ(S(model->assignmentSummary(2, 1)), u"-- --");
    // The list with far view fields still edits safely.
    CKeyList copy = combo;
    copy.setItem(20000, CString(u"b"));
    copy.insertItem(0, CString(u"c"));
    copy.removeItem(3);  // no item there: nothing goes
    copy.moveCursor(1);
    EXPECT_EQ(copy.m_items.size(), 3u);
}

TEST_F(Profiles, GiantListsAreCapped)
{
    // Every list asks for ten thousand items through one far ID; together they would take
    // gigabytes. One load creates a bounded number of items.
    std::string text = std::string(kHead) + "<Tarvik><CurrentSettings>";
    for (int key = 1; key <= 108; ++key)
        for (int level = 0; level < 2; ++level)
            text += "<KEY ID=\"" + std::to_string(key) + "\" Level=\"" + std::to_string(level) +
                    "\" Mode=\"2\"><ComboKey><List><x ID=\"9999\" t1=\"z\"><List><x ID=\"9999\"/></List></x>"
                    "<x ID=\"10000\" t1=\"over\"/></List></ComboKey></KEY>";
    text += "</CurrentSettings></Tarvik>";
    bool ok = false;
    auto model = LoadText(dir, text, &ok);
    EXPECT_TRUE(ok);
    int64_t total = 0;
    for (const CKeyList& list : model->m_comboKeys) {
        total += int64_t(list.m_items.size());
        for (const CKeyList& child : list.m_children) total += int64_t(child.m_items.size());
    }
    EXPECT_LE(total, CKeyList::kMaxReadItems);
    EXPECT_GT(total, 0);
    EXPECT_EQ(model->m_comboKeys[2].m_items.size(), 10000u);
    EXPECT_EQ(S(model->m_comboKeys[2].m_items[9999]), u"z");
    EXPECT_EQ(model->m_comboKeys[2].m_children.size(), 10000u);
}

TEST_F(Profiles, DeepNestingIsCapped)
{
    const int depth = 20000;
    std::string text = std::string(kHead) + "<Tarvik><PredefinedCombo>";
    for (int i = 0; i < depth; ++i) text += "<List Delay=\"" + std::to_string(i) + "\"><x ID=\"0\" t1=\"d\">";
    for (int i = 0; i < depth; ++i) text += "</x></List>";
    text += "</PredefinedCombo></Tarvik>";
    bool ok = false;
    auto model = LoadText(dir, text, &ok);
    EXPECT_TRUE(ok);
    int levels = 0;
    CKeyList list = model->m_predefinedCombo;
    while (!list.m_items.empty()) {
        EXPECT_EQ(list.m_delay, levels);
        ++levels;
        CKeyList child = list.childAt(0);
        list = std::move(child);
    }
    EXPECT_EQ(levels, CKeyList::kMaxReadDepth);
}

TEST_F(Profiles, SaveReportsFailure)
{
    auto model = Model(1);
    Fill(*model);
    EXPECT_FALSE(model->saveProfile(Wide(PathOf("no/such/dir/p.pro"))));
    std::filesystem::create_directory(PathOf("isdir"));
    EXPECT_FALSE(model->saveProfile(Wide(PathOf("isdir"))));
}

TEST_F(Profiles, FailedSaveKeepsTheOldFile)
{
    // A write that runs out of room (here: the file-size limit) fails, and the profile that
    // was there stays whole.
    Write("p.pro", "old profile");
    auto model = Model(11);
    Fill(*model);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = model->saveProfile(Wide(PathOf("p.pro")));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Read("p.pro"), "old profile");
}

// A child process that runs a body once told to go. Where the tests run as root, it runs as the plain user nobody:
// root opens every file whatever its mode, a user does not.
class Child {
public:
    explicit Child(const std::function<int()>& body)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(fds[1]);
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(User()) != 0 || setuid(User()) != 0))
                _exit(120);
            umask(022);
            char go;
            if (read(fds[0], &go, 1) != 1) _exit(121);
            _exit(body());
        }
        ::close(fds[0]);
        m_go = fds[1];
    }
    ~Child()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_go >= 0) ::close(m_go);
    }

    static uid_t User()
    {
        const passwd* nobody = getpwnam("nobody");
        return nobody ? nobody->pw_uid : 65534;
    }
    // What the child needs is made: it may start.
    void Go()
    {
        EXPECT_EQ(write(m_go, "g", 1), 1);
        ::close(m_go);
        m_go = -1;
    }
    // The body's return, or -1 when the child has not ended within the limit (it is killed then: a call that
    // waits for ever fails the test in seconds).
    int Wait(std::chrono::seconds limit)
    {
        if (m_pid <= 0) return -2;
        const int fd = int(syscall(SYS_pidfd_open, m_pid, 0));
        pollfd ended = {fd, POLLIN, 0};
        const bool inTime = fd >= 0 && poll(&ended, 1, int(std::chrono::milliseconds(limit).count())) == 1;
        if (fd >= 0) ::close(fd);
        if (!inTime) kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_reaped = true;
        if (!inTime) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_reaped = false;
};

// Every file below a folder: its type, its mode, and the bytes of a regular file or where a link leads.
struct Entry {
    char type;
    unsigned mode;
    std::string data;
    bool operator==(const Entry& o) const { return type == o.type && mode == o.mode && data == o.data; }
};
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << e.type << ' ' << std::oct << e.mode << std::dec << ' ' << e.data.size() << " bytes";
}

std::map<std::string, Entry> Snapshot(const std::string& dir)
{
    std::map<std::string, Entry> out;
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string path = item.path().string();
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        Entry e{'?', unsigned(st.st_mode & 07777), ""};
        if (S_ISREG(st.st_mode)) {
            e.type = 'f';
            std::ifstream in(path, std::ios::binary);
            e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else if (S_ISLNK(st.st_mode)) {
            e.type = 'l';
            e.data = std::filesystem::read_symlink(path).string();
            e.mode = 0;
        } else if (S_ISDIR(st.st_mode)) {
            e.type = 'd';
        } else if (S_ISFIFO(st.st_mode)) {
            e.type = 'p';
        }
        out[path.substr(dir.size() + 1)] = e;
    }
    return out;
}

// Hands a folder and everything in it to the child's user.
void GiveToChild(const std::string& dir)
{
    if (geteuid() != 0) return;
    ASSERT_EQ(lchown(dir.c_str(), Child::User(), Child::User()), 0);
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir))
        ASSERT_EQ(lchown(item.path().c_str(), Child::User(), Child::User()), 0) << item.path();
}

// 83 Hangul syllables and ".pro": 253 bytes, a name the file system still takes.
const std::u16string kLongName = std::u16string(83, u'\uD55C') + u".pro";

struct TargetCase {
    const char* name;
    std::function<void(const std::string& dir, pid_t saver)> make;
    std::u16string target;    // what Save and Open are given, in the case's folder
    bool saves;
    bool loads;               // after the save
    std::string written;      // the file that holds the new profile after the save; none when empty
    unsigned mode;            // its mode then
};

// Save, then Open, of every kind of file the file dialogs let a user pick, by a user. A save that fails leaves
// every file as it was; one that succeeds changes only the file the name leads to; none leaves a new file
// behind; none waits.
TEST_F(Profiles, SaveAndOpenOnEveryKindOfTarget)
{
    const std::string old = ExpectedProfile(*Model(1));
    auto file = [&](const std::string& path, mode_t mode) {
        std::ofstream(path, std::ios::binary) << old;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    };
    // The names the saving program would try for its new file, each with the count of saves it made before.
    auto takeNames = [](const std::string& target, pid_t saver, bool leaveGaps) {
        for (int n = 0; n < 1000; ++n)
            if (!leaveGaps || n % 10 != 9)
                std::ofstream(target + "." + std::to_string(saver) + "-" + std::to_string(n) + ".tmp") << "taken";
    };
    const TargetCase cases[] = {
        {"regular file", [&](const std::string& d, pid_t) { file(d + "/p.pro", 0640); }, u"p.pro", true, true,
         "p.pro", 0640},
        {"symbolic link",
         [&](const std::string& d, pid_t) {
             std::filesystem::create_directory(d + "/real");
             file(d + "/real/p.pro", 0600);
             std::filesystem::create_symlink("real/p.pro", d + "/link.pro");
         },
         u"link.pro", true, true, "real/p.pro", 0600},
        {"link to a file still to be made",
         [&](const std::string& d, pid_t) {
             std::filesystem::create_directory(d + "/real");
             std::filesystem::create_symlink("real/new.pro", d + "/new.pro");
         },
         u"new.pro", true, true, "real/new.pro", 0644},
        {"link into a missing folder",
         [&](const std::string& d, pid_t) { std::filesystem::create_symlink("gone/p.pro", d + "/lost.pro"); },
         u"lost.pro", false, false, "", 0},
        {"FIFO", [&](const std::string& d, pid_t) { ASSERT_EQ(mkfifo((d + "/p.pro").c_str(), 0644), 0); }, u"p.pro",
         false, false, "", 0},
        {"link to a FIFO",
         [&](const std::string& d, pid_t) {
             std::filesystem::create_directory(d + "/real");
             ASSERT_EQ(mkfifo((d + "/real/fifo").c_str(), 0644), 0);
             std::filesystem::create_symlink("real/fifo", d + "/p.pro");
         },
         u"p.pro", false, false, "", 0},
        {"socket",
         [&](const std::string& d, pid_t) {
             const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr = {};
             addr.sun_family = AF_UNIX;
             std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s/p.pro", d.c_str());
             ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
             ::close(sock);
         },
         u"p.pro", false, false, "", 0},
        {"link to a device",
         [&](const std::string& d, pid_t) { std::filesystem::create_symlink("/dev/null", d + "/p.pro"); }, u"p.pro",
         false, false, "", 0},
        {"folder", [&](const std::string& d, pid_t) { std::filesystem::create_directory(d + "/p.pro"); }, u"p.pro",
         false, false, "", 0},
        {"read-only file", [&](const std::string& d, pid_t) { file(d + "/p.pro", 0444); }, u"p.pro", false, true, "",
         0},
        {"write-only file", [&](const std::string& d, pid_t) { file(d + "/p.pro", 0200); }, u"p.pro", true, false,
         "p.pro", 0200},
        {"253-byte name", [&](const std::string&, pid_t) {}, kLongName, true, true, Utf8(kLongName), 0644},
        {"new file names taken but a few",
         [&](const std::string& d, pid_t saver) {
             file(d + "/p.pro", 0600);
             takeNames(d + "/p.pro", saver, true);
         },
         u"p.pro", true, true, "p.pro", 0600},
        {"new name, every new file name taken",
         [&](const std::string& d, pid_t saver) { takeNames(d + "/p.pro", saver, false); }, u"p.pro", false, false,
         "", 0},
        {"every new file name taken",
         [&](const std::string& d, pid_t saver) {
             file(d + "/p.pro", 0600);
             takeNames(d + "/p.pro", saver, false);
         },
         u"p.pro", false, true, "", 0},
    };
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    auto model = Model(11);
    Fill(*model);
    const std::string profile = ExpectedProfile(*model);
    int index = 0;
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caseDir = PathOf("case" + std::to_string(index++));
        ASSERT_TRUE(std::filesystem::create_directory(caseDir));
        const CString target((U(caseDir) + u"/" + c.target).c_str());
        Child saver([&] {
            const bool saved = model->saveProfile(target);
            const bool loaded = Model(11)->loadProfile(target);
            return (saved ? 1 : 0) | (loaded ? 2 : 0);
        });
        c.make(caseDir, saver.Pid());
        GiveToChild(caseDir);
        std::map<std::string, Entry> expected = Snapshot(caseDir);
        saver.Go();
        const int result = saver.Wait(std::chrono::seconds(20));
        EXPECT_NE(result, -1) << "the save or the open still waits";
        EXPECT_EQ(result & 1, c.saves ? 1 : 0) << result;
        EXPECT_EQ(result & 2, c.loads ? 2 : 0) << result;
        if (!c.written.empty()) expected[c.written] = Entry{'f', c.mode, profile};
        EXPECT_EQ(Snapshot(caseDir), expected);
    }
}

// Two programs save one profile at the same time, again and again. Each save replaces the file whole: every save
// succeeds, the file is one of the two profiles, and nothing else in the folder changes, also a file named as the
// system marks a file that went.
TEST_F(Profiles, TwoProgramsSavingOneFile)
{
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string caseDir = PathOf("race");
    ASSERT_TRUE(std::filesystem::create_directory(caseDir));
    auto first = Model(11), second = Model(11);
    Fill(*first);
    second->m_areaColors[1][0] = 7;
    const std::string profiles[] = {ExpectedProfile(*first), ExpectedProfile(*second)};
    const CString target((U(caseDir) + u"/p.pro").c_str());
    std::ofstream(caseDir + "/p.pro") << profiles[1];
    std::ofstream(caseDir + "/p.pro (deleted)") << "another file";
    GiveToChild(caseDir);
    const int kSaves = 200;
    auto saves = [&](const CKeyboardModel& model) {
        int failed = 0;
        for (int i = 0; i < kSaves; ++i)
            if (!model.saveProfile(target)) ++failed;
        return failed;
    };
    Child one([&] { return saves(*first); });
    Child two([&] { return saves(*second); });
    one.Go();
    two.Go();
    EXPECT_EQ(one.Wait(std::chrono::seconds(120)), 0);
    EXPECT_EQ(two.Wait(std::chrono::seconds(120)), 0);
    const std::map<std::string, Entry> after = Snapshot(caseDir);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after.at("p.pro (deleted)").data == "another file") << "the other file was written over";
    const std::string& saved = after.at("p.pro").data;
    EXPECT_TRUE(saved == profiles[0] || saved == profiles[1]) << "neither profile: " << saved.size() << " bytes";
    EXPECT_TRUE(Model(11)->loadProfile(target));
}

}  // namespace
