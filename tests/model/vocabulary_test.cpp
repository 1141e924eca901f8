#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "CKeyboardModel.h"
#include "KeyCodeTable.h"
#include "model_test_util.h"

namespace {

std::unique_ptr<CKeyboardModel> ModelFor(int deviceType)
{
    auto model = std::make_unique<CKeyboardModel>();
    model->m_deviceType = deviceType;
    model->initTables();
    return model;
}

TEST(KeyCodeTable, EveryRow)
{
    std::set<int32_t> codes;
    std::map<int32_t, int32_t> hwOwners;
    int32_t previous = 0;
    for (size_t i = 0; i < kKeyCodeRowCount; ++i) {
        const KeyCodeRow& row = kKeyCodeRows[i];
        SCOPED_TRACE(row.keyCode);
        EXPECT_GT(row.keyCode, previous) << "rows ascend by key code";
        previous = row.keyCode;
        EXPECT_TRUE(codes.insert(row.keyCode).second);
        EXPECT_GE(row.keyCode, 1);
        EXPECT_LE(row.keyCode, 511) << "names are looked up with the code AND 511";
        EXPECT_GE(row.hwCode, 0);
        EXPECT_LE(row.hwCode, 255);
        if (row.name) {
            EXPECT_NE(row.name[0], u'\0');
        }
        if (row.hwCode) {
            EXPECT_TRUE(hwOwners.emplace(row.hwCode, row.keyCode).second) << "hardware code once";
        }
    }
    EXPECT_EQ(kKeyCodeRowCount, 260u);
    // Hardware codes in use: 1-181, 199, 203, 204, 207-221.
    std::set<int32_t> want;
    for (int h = 1; h <= 181; ++h) want.insert(h);
    for (int h : {199, 203, 204}) want.insert(h);
    for (int h = 207; h <= 221; ++h) want.insert(h);
    std::set<int32_t> got;
    for (const auto& p : hwOwners) got.insert(p.first);
    EXPECT_EQ(got, want);
    EXPECT_EQ(hwOwners.count(kUnnamedPowerHwCode), 1u);  // 333 "Power"; 999 shares it
}

TEST(KeyCodeTable, DeviceNameRowsCoverEveryType)
{
    for (int type = -5; type <= 120; ++type) {
        SCOPED_TRACE(type);
        int hits = 0;
        for (size_t i = 0; i < kTriggerLockNameCount; ++i)
            if (type >= kTriggerLockNames[i].firstType && type <= kTriggerLockNames[i].lastType) ++hits;
        EXPECT_EQ(hits, 1);
    }
}

TEST(KeyCodeTable, ModeNames)
{
    for (int m = 0; m < 9; ++m) EXPECT_EQ(kKeyModeNames[m].mode, m);
    auto model = ModelFor(1);
    EXPECT_EQ(S(model->m_modeNamesEn[KeyMode::Emulation]), u"Emulation");
    EXPECT_EQ(S(model->m_modeNamesZh[KeyMode::Function]), u"操控键");
    EXPECT_EQ(S(model->m_modeNamesKo[KeyMode::Emulation]), u"애뮬레이터");
    EXPECT_EQ(S(model->m_modeNamesKo[KeyMode::NotSet]), u"미설정");
}

TEST(CKeyboardModel, ConstructionState)
{
    auto model = std::make_unique<CKeyboardModel>();
    EXPECT_TRUE(model->m_language.empty());
    EXPECT_TRUE(model->m_keyCodeNames.empty());
    for (int i = 0; i < kCodeTableSize; ++i) {
        EXPECT_EQ(model->m_keyCodeToHw[i], 0);
        EXPECT_EQ(model->m_hwToKeyCode[i], 0);
    }
    for (int key = 0; key <= kMaxKeyId; ++key) EXPECT_EQ(model->m_pressCount[key], -926365496);
    EXPECT_EQ(model->m_mostPressedKey, -1);
    EXPECT_EQ(model->m_leastPressedKey, -1);
    EXPECT_EQ(model->m_predefinedMacro.m_sizeOfView, 0);
    EXPECT_EQ(model->m_progressWnd, nullptr);
    EXPECT_EQ(model->m_uiScale, 0.0f);
    EXPECT_EQ(S(model->keyCodeName(65, false)), u"-- --");
}

TEST(CKeyboardModel, InitTables)
{
    auto model = ModelFor(1);
    EXPECT_EQ(model->m_language, "KOREA");
    EXPECT_EQ(model->m_keyCodeNames.size(), 260u);
    EXPECT_EQ(model->m_keyCodeToHw[13], 54);
    EXPECT_EQ(model->m_keyCodeToHw[269], 107);
    EXPECT_EQ(model->m_keyCodeToHw[999], 77);
    EXPECT_EQ(model->m_hwToKeyCode[107], 269);
    EXPECT_EQ(model->m_hwToKeyCode[77], 999);
    EXPECT_EQ(model->m_hwToKeyCode[0], 1023);
    EXPECT_EQ(model->m_hwToKeyCode[190], 0);
    EXPECT_EQ(S(model->m_keyCodeNames[220]), u"\\");
    EXPECT_EQ(S(model->m_keyCodeNames[381]), u"WWW Favorities");
    EXPECT_EQ(S(model->m_keyCodeNames[226]), u"`(> Europe2)");
    // Every hardware code in use leads back to a key code that names it, except 77.
    for (size_t i = 0; i < kKeyCodeRowCount; ++i) {
        const KeyCodeRow& row = kKeyCodeRows[i];
        if (!row.hwCode || row.hwCode == kUnnamedPowerHwCode) continue;
        SCOPED_TRACE(row.keyCode);
        EXPECT_EQ(model->m_hwToKeyCode[row.hwCode], row.keyCode);
    }
}

TEST(CKeyboardModel, KeyCodeName)
{
    auto model = ModelFor(1);
    struct Case {
        int32_t code;
        bool suffix;
        const char16_t* name;
    };
    const Case kCases[] = {
        {65, true, u"A Down"},   {577, true, u"A UP"},   {577, false, u"A"},   {7, true, u"-- --"},
        {7, false, u"-- --"},    {269, false, u"(Enter)"}, {13, false, u"ENTER"}, {-447, true, u"A UP"},
        {999, false, u"-- --"},  {1023, false, u"-- --"}, {12, false, u"CLEAR"}, {254, false, u"Clear"},
        {176, false, u"Next Track"}, {364, false, u"Next track"}, {95, false, u"Sleep"}, {332, false, u"Sleep"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(S(model->keyCodeName(c.code, c.suffix)), c.name);
    }
}

TEST(CKeyboardModel, HardwareCodeName)
{
    auto model = ModelFor(1);
    struct Case {
        int32_t hw;
        const char16_t* name;
    };
    const Case kCases[] = {
        {1, u"ESC"},     {43, u"A"},         {130, u"Mouse Key Left"}, {199, u"Left Double Click"},
        {221, u"F24"},   {77, u"-- --"},     {75, u"Wake Up"},         {76, u"Sleep"},
        {0, u"-- --"},   {190, u"-- --"},    {-1, u"-- --"},           {1024, u"-- --"},
        {107, u"(Enter)"}, {156, u"Fn Key"}, {207, u"Mac fn"},         {204, u"`(> Europe2)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hw);
        EXPECT_EQ(S(model->hardwareCodeName(c.hw)), c.name);
    }
}

TEST(CKeyboardModel, NamesByDeviceType)
{
    struct Case {
        int type;
        const char16_t *n398, *n399, *n405, *n407, *n410;
    };
    const Case kCases[] = {
        {1, u"Frequence-/Indicator Lighteness-", u"Frequence+/Indicator Lighteness+", u"Adjust Trigger Point",
         u"Number Lock", u"MouseLock"},
        {3, u"Frequence-", u"Frequence+", u"Adjust Trigger Point", u"Number Lock", u"MouseLock"},
        {4, u"Frequence-/Indicator Lighteness-", u"Frequence+/Indicator Lighteness+", u"Adjust Trigger Point",
         u"Number Lock", u"MouseLock"},
        {12, u"Frequence-", u"Frequence+", u"Reserved", u"Adjust Trigger Point", u"Fn Lock"},
        {30, u"Frequence-", u"Frequence+", u"Reserved", u"Adjust Trigger Point", u"Fn Lock"},
        {31, u"Frequence-", u"Frequence+", u"Adjust Trigger Point", u"Number Lock", u"Fn Lock"},
        {40, u"Frequence-", u"Frequence+", u"Reserved", u"Adjust Trigger Point", u"Fn Lock"},
        {41, u"Frequence-", u"Frequence+", u"USB Report Rate", u"Adjust Trigger Point", u"Reserved"},
        {50, u"Frequence-", u"Frequence+", u"Reserved", u"Adjust Trigger Point", u"Fn Lock"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        auto model = ModelFor(c.type);
        EXPECT_EQ(model->m_keyCodeNames.size(), 260u);
        EXPECT_EQ(S(model->keyCodeName(398, false)), c.n398);
        EXPECT_EQ(S(model->keyCodeName(399, false)), c.n399);
        EXPECT_EQ(S(model->keyCodeName(405, false)), c.n405);
        EXPECT_EQ(S(model->keyCodeName(407, false)), c.n407);
        EXPECT_EQ(S(model->keyCodeName(410, false)), c.n410);
        EXPECT_EQ(model->m_keyCodeToHw[405], 149);
    }
}

}  // namespace
