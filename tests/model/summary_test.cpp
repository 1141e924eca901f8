#include <gtest/gtest.h>

#include <memory>

#include "CKeyboardModel.h"
#include "model_test_util.h"

namespace {

class Summary : public testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<CKeyboardModel>();
        model->m_deviceType = 1;
        model->initTables();
    }
    std::u16string Of(int mode, int hw, std::initializer_list<const char16_t*> rows)
    {
        model->m_keyMode[2 * 5 + 1] = mode;
        model->m_hwCode[2 * 5 + 1] = hw;
        model->m_comboKeys[2 * 5 + 1] = MakeList(rows);
        return S(model->assignmentSummary(5, 1));
    }
    std::unique_ptr<CKeyboardModel> model;
};

TEST_F(Summary, PerMode)
{
    struct Case {
        const char* name;
        int mode, hw;
        std::initializer_list<const char16_t*> rows;
        const char16_t* text;
    };
    const Case kCases[] = {
        {"combo", KeyMode::Combo, 43, {u"LCTRL", u"LALT", u"DEL"}, u"LCTRL | LALT | DEL"},
        {"emulation", KeyMode::Emulation, 0, {u"A", u"B"}, u"A | B"},
        {"empty combo", KeyMode::Combo, 43, {}, u""},
        {"macro", KeyMode::Macro, 0, {u"A Down", u"<30 ms>", u"A UP"}, u"A,30,A"},
        {"unclosed delay", KeyMode::Macro, 0, {u"<5", u"x<5 ms>"}, u"<5,x<5 ms>"},
        {"name with Down", KeyMode::Macro, 0, {u"Volume Down Down", u"Volume Down UP"}, u"Volume Down Down,Volume Down"},
        {"single", KeyMode::Single, 43, {u"ignored"}, u"A"},
        {"multimedia", KeyMode::Multimedia, 112, {}, u"Mute"},
        {"mouse", KeyMode::Mouse, 199, {}, u"Left Double Click"},
        {"function", KeyMode::Function, 156, {}, u"Fn Key"},
        {"power 77", KeyMode::Power, 77, {}, u"-- --"},
        {"power 75", KeyMode::Power, 75, {}, u"Wake Up"},
        {"single without a name", KeyMode::Single, 5000, {}, u"-- --"},
        {"not set", KeyMode::NotSet, 43, {u"A"}, u""},
        {"unknown mode", 9, 43, {u"A"}, u""},
        {"negative mode", -1, 43, {u"A"}, u""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Of(c.mode, c.hw, c.rows), c.text);
    }
}

TEST_F(Summary, LongMacroIsCut)
{
    CKeyList list;
    for (int i = 0; i < 40; ++i) list.setItem(20000, CString(u"LSHIFT Down"));
    model->m_keyMode[2 * 3] = KeyMode::Macro;
    model->m_comboKeys[2 * 3] = list;
    std::u16string want;
    for (int i = 0; i < 18; ++i) want += (i ? u"," : u"") + std::u16string(u"LSHIFT");
    EXPECT_EQ(want.size(), 125u);
    EXPECT_EQ(S(model->assignmentSummary(3, 0)), want + u" ... ...");
}

TEST_F(Summary, OutOfRangeKeyIsEmpty)
{
    EXPECT_EQ(S(model->assignmentSummary(109, 0)), u"");
    EXPECT_EQ(S(model->assignmentSummary(-1, 1)), u"");
    EXPECT_EQ(S(model->assignmentSummary(1, 2)), u"");
}

}  // namespace
