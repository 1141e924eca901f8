// The main window's derived drawing data without a window: colour-bar geometry, which modes get a bar, the
// header's key names and the info text's edge cases.
#include "CQL60App.h"
#include "MainInfoText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string str(const CString& s) { return std::u16string(s.GetString(), s.GetLength()); }

}  // namespace

void PrintTo(const CRect& r, std::ostream* os) { *os << r.left << "," << r.top << "," << r.right << "," << r.bottom; }

namespace {

struct BarCase {
    const char* name;
    CRect cell;  // window pixels
    float scale;
    CRect bar;   // picture pixels
};

const BarCase kBarCases[] = {
    {"41 wide: X = 13, 15 wide", CRect(100, 50, 141, 90), 1.0f, CRect(113, 86, 128, 90)},
    {"40 wide: 14 wide", CRect(100, 50, 140, 90), 1.0f, CRect(113, 86, 127, 90)},
    // At 1.5 the window rectangle of a 46-pixel key goes back to picture pixels first.
    {"scale 1.5", CRect(678, 252, 747, 324), 1.5f, CRect(468, 212, 482, 216)},
    {"narrower than the bar", CRect(10, 10, 20, 20), 1.0f, CRect(8, 16, 22, 20)},
};

TEST(MainInfoText, BarGeometry)
{
    for (const BarCase& c : kBarCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modeBarRect(c.cell, c.scale), c.bar);
    }
    // Stretched with the picture, the bar of a key at 1.5 is about 21 x 6 screen pixels.
    const CRect bar = modeBarRect(CRect(678, 252, 747, 324), 1.5f);
    EXPECT_EQ(static_cast<int>(bar.Width() * 1.5), 21);
    EXPECT_EQ(static_cast<int>(bar.Height() * 1.5), 6);
}

TEST(MainInfoText, ModesThatGetBars)
{
    struct Case {
        int32_t mode;
        int32_t valid;
        bool bar;
    };
    const Case kCases[] = {{0, 0, false},  {1, 1, false}, {2, 2, true},  {3, 3, true},   {4, 4, true},
                           {5, 5, true},   {6, 6, true},  {7, 7, true},  {8, 8, true},   {9, 0, false},
                           {-1, 0, false}, {255, 0, false}, {INT32_MIN, 0, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(validKeyMode(c.mode), c.valid);
        EXPECT_EQ(modeHasBar(validKeyMode(c.mode)), c.bar);
    }
    EXPECT_EQ(kModeColors[KeyMode::Combo], RGB(255, 255, 0));
    EXPECT_EQ(kModeColors[KeyMode::Mouse], RGB(10, 10, 255));
    EXPECT_EQ(kModeColors[KeyMode::Power], RGB(255, 0, 0));
}

class InfoTextFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theModel.initTables();
        theModel.m_deviceType = 21;
        theModel.resetToDefaults();
        // Two key cells: key 1 "Esc" and key 2 "F1", side by side.
        m_cells[0].m_id = 100;
        m_cells[0].m_keyId = 1;
        m_cells[0].m_rect = CRect(0, 0, 40, 40);
        m_cells[0].m_caption = {{"KOREA", CString(u"Esc")}, {"zh-CN", CString(u"Esc")}, {"en-US", CString(u"Esc")}};
        m_cells[1].m_id = 101;
        m_cells[1].m_keyId = 2;
        m_cells[1].m_rect = CRect(40, 0, 80, 40);
        m_cells[1].m_caption = {{"KOREA", CString(u" ")}, {"en-US", CString(u"F1")}};
        // A label over the first key takes no part.
        m_cells[2].m_id = 65;
        m_cells[2].m_isLabel = true;
        m_cells[2].m_rect = CRect(0, 0, 80, 40);
    }
    CSkinCell m_cells[3];
};

TEST_F(InfoTextFixture, HeaderKeyNames)
{
    struct Case {
        int32_t key;
        int keyCount;
        const char16_t* name;
    };
    const Case kCases[] = {
        {1, 87, u"Esc "},  // the "en-US" caption and a blank, whatever the language
        {2, 87, u"F1 "},
        {0, 87, u"     "},
        {-1, 87, u"     "},
        {3, 87, u"     "},  // in range but no cell has it
        {2, 1, u"     "},   // outside the family
        {109, 200, u"     "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(str(headerKeyName(m_cells, 3, c.key, c.keyCount)), c.name);
    }
}

TEST_F(InfoTextFixture, CounterAndBothLayers)
{
    theModel.m_language = "en-US";
    theModel.m_keyMode[2 * 2] = KeyMode::Combo;
    theModel.m_keyMode[2 * 2 + 1] = -7;  // corrupt: named as not set
    const std::u16string header =
        u"Tarvik Programming Software [Ver. 1.3.0]\r\n\r\nHighest:       Lowest:      \r\nCounter: ";
    const std::u16string layers = u"\r\n\r\nTop layer Key: Combo " + str(theModel.assignmentSummary(2, 0)) +
                                  u"\r\n\r\nFn layer Key: Not set " + str(theModel.assignmentSummary(2, 1)) + u"\r\n";
    struct Case {
        const char* name;
        int32_t count;
        CPoint mouse;
        std::u16string text;
    };
    const Case kCases[] = {
        {"no key under the mouse", 5, CPoint(200, 10), header},
        {"unread counter shows blank", -1, CPoint(50, 10), header + layers},
        {"counter 0 shows 0", 0, CPoint(50, 10), header + u"0" + layers},
        {"counter", 1234, CPoint(50, 10), header + u"1234" + layers},
        // The edge the two keys share belongs to the right one.
        {"shared edge", 7, CPoint(40, 10), header + u"7" + layers},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theModel.m_pressCount[2] = c.count;
        EXPECT_EQ(str(infoText(m_cells, 3, 87, theModel, c.mouse)), c.text);
    }
}

TEST_F(InfoTextFixture, UnknownLanguageReadsKorean)
{
    theModel.m_language = "de-DE";
    const std::u16string text = str(infoText(m_cells, 3, 87, theModel, CPoint(200, 10)));
    EXPECT_EQ(text.rfind(u"Tarvik 설정 프로그램", 0), 0u);
}

}  // namespace
