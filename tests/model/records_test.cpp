// The conversion between key slots and the device library's KeyConfigRecord ints, without a
// keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CKeyboardModel.h"
#include "model_test_util.h"

namespace {

class Records : public testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<CKeyboardModel>();
        model->m_deviceType = 21;
        model->initTables();
    }
    std::vector<int32_t> Build(int slot)
    {
        std::vector<int32_t> buf(kRecordBufferInts, -7);
        int n = model->buildKeyRecord(slot, buf.data(), kRecordBufferInts);
        buf.resize(size_t(n));
        return buf;
    }
    void Apply(int slot, std::vector<int32_t> record)
    {
        record.resize(kRecordBufferInts, 0);
        model->applyKeyRecord(slot, record.data(), kRecordBufferInts);
    }
    std::unique_ptr<CKeyboardModel> model;
};

TEST_F(Records, ItemToHardwareCode)
{
    struct Case {
        const char16_t* row;
        int32_t value;
    };
    const Case kCases[] = {
        {u"A", 43},
        {u"A Down", 43},
        {u"A UP", 43},
        {u"A Up", 0},                      // case counts
        {u"Mouse Key Left Down", 130},
        {u"<250 ms>", 250},
        {u"<-5 ms>", -5},
        {u"<abc ms>", 0},
        {u"ms>", 0},                       // too short to hold a number
        {u"<ms>", 0},
        {u"x ms>", 0},
        {u"Sleep", 0},                     // lowest code with that name: 95, no hardware code
        {u"Power", 77},
        {u"-- --", 0},
        {u"", 0},
        {u"CLEAR", 0},
        {u"(Enter)", 107},
        {u"ENTER", 54},
        {u"\\", 41},
        {u"Next Track", 0},
        {u"Next track", 108},
        {u"<99999999999 ms>", INT32_MAX},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - kCases));
        EXPECT_EQ(model->itemToHardwareCode(CString(c.row)), c.value);
    }
}

TEST_F(Records, BuildPerMode)
{
    struct Case {
        const char* name;
        int mode, hw;
        std::initializer_list<const char16_t*> rows;
        bool autoInterval;
        int delay, playMode, cycles;
        std::vector<int32_t> record;
    };
    const Case kCases[] = {
        {"not set", KeyMode::NotSet, 43, {}, false, 30, 0, 1, {}},
        {"negative mode", -2, 43, {}, false, 30, 0, 1, {}},
        {"single", KeyMode::Single, 43, {}, false, 30, 0, 1, {0, 1, 43}},
        {"function Fn", KeyMode::Function, 156, {}, false, 30, 0, 1, {0, 1, 156}},
        {"power", KeyMode::Power, 77, {}, false, 30, 0, 1, {0, 1, 77}},
        {"double click", KeyMode::Mouse, 199, {}, false, 30, 0, 1, {0, 2, 130, 130}},
        {"double click as single", KeyMode::Single, 199, {}, false, 30, 0, 1, {0, 2, 130, 130}},
        {"combo", KeyMode::Combo, 5, {u"LCTRL", u"C"}, false, 30, 0, 1, {0, 2, 67, 58}},
        {"empty combo", KeyMode::Combo, 5, {}, false, 30, 0, 1, {0, 0}},
        {"emulation", KeyMode::Emulation, 0, {u"A", u"B", u"nothing"}, false, 45, 0, 1, {1, 45, 3, 43, 60, 0}},
        {"recorded macro", KeyMode::Macro, 0, {u"A Down", u"<120 ms>", u"A UP"}, false, 30, 0, 3,
         {2, 0, 3, 1, 0, 2, 43, 120, 43}},
        {"recorded macro, play while held", KeyMode::Macro, 0, {u"A Down", u"<120 ms>", u"A UP"}, false, 30, 1, 3,
         {2, 1, 0, 1, 0, 2, 43, 120, 43}},
        {"recorded macro ending in a delay", KeyMode::Macro, 0, {u"A Down", u"<10 ms>"}, false, 30, 0, 1,
         {2, 0, 1, 1, 0, 1, 43, 10}},
        {"auto interval macro", KeyMode::Macro, 0, {u"A Down", u"B Down"}, true, 50, 2, 4, {2, 2, 0, 0, 50, 2, 43, 60}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int s = 2 * 7 + 1;
        model->m_keyMode[s] = c.mode;
        model->m_hwCode[s] = c.hw;
        CKeyList list = MakeList(c.rows);
        list.m_isAutoInterval = c.autoInterval;
        list.m_delay = c.delay;
        list.m_playMode = c.playMode;
        list.m_cycles = c.cycles;
        model->m_comboKeys[s] = list;
        EXPECT_EQ(Build(s), c.record);
    }
}

TEST_F(Records, BuildCutsListsToTheBuffer)
{
    int s = 2 * 3;
    model->m_keyMode[s] = KeyMode::Combo;
    CKeyList list;
    for (int i = 0; i < 20; ++i) list.setItem(20000, CString(u"A"));
    model->m_comboKeys[s] = list;
    std::vector<int32_t> buf(10, -7);
    EXPECT_EQ(model->buildKeyRecord(s, buf.data(), 10), 10);
    EXPECT_EQ(buf[1], 8);
    EXPECT_EQ(model->buildKeyRecord(-1, buf.data(), 10), 0);
    EXPECT_EQ(model->buildKeyRecord(kSlotCount, buf.data(), 10), 0);
}

TEST_F(Records, ApplySingleCodes)
{
    struct Case {
        int32_t hw;
        int mode;
    };
    const Case kCases[] = {
        {0, KeyMode::Single},      {43, KeyMode::Single},    {74, KeyMode::Single},     {75, KeyMode::Power},
        {77, KeyMode::Power},      {78, KeyMode::Single},    {107, KeyMode::Single},    {108, KeyMode::Multimedia},
        {125, KeyMode::Multimedia}, {126, KeyMode::Mouse},   {134, KeyMode::Mouse},     {135, KeyMode::Function},
        {156, KeyMode::Function},  {157, KeyMode::Mouse},    {158, KeyMode::Mouse},     {173, KeyMode::Mouse},
        {198, KeyMode::Function},  {199, KeyMode::Single},   {204, KeyMode::Single},    {205, KeyMode::Function},
        {207, KeyMode::Function},  {209, KeyMode::Function}, {210, KeyMode::Single},    {221, KeyMode::Single},
        {250, KeyMode::Single},    {-4, KeyMode::Single},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hw);
        int s = 2 * 9;
        model->m_comboKeys[s] = MakeList({u"keep"});
        Apply(s, {0, 1, c.hw});
        EXPECT_EQ(model->m_keyMode[s], c.mode);
        EXPECT_EQ(model->m_hwCode[s], c.hw);
        EXPECT_EQ(Items(model->m_comboKeys[s]), std::vector<std::u16string>{u"keep"});
    }
}

TEST_F(Records, ApplyLists)
{
    int s = 2 * 4 + 1;
    model->m_hwCode[s] = 33;

    Apply(s, {0, 2, 130, 130});
    EXPECT_EQ(model->m_keyMode[s], KeyMode::Mouse);
    EXPECT_EQ(model->m_hwCode[s], 199);

    model->m_hwCode[s] = 33;
    Apply(s, {0, 2, 130, 131});
    EXPECT_EQ(model->m_keyMode[s], KeyMode::Combo);
    EXPECT_EQ(model->m_hwCode[s], 33);
    EXPECT_EQ(Items(model->m_comboKeys[s]), (std::vector<std::u16string>{u"Mouse Key Left", u"Mouse Key Right"}));

    Apply(s, {0, 3, 67, 58, 190});
    EXPECT_EQ(Items(model->m_comboKeys[s]), (std::vector<std::u16string>{u"LCTRL", u"C", u"-- --"}));
    EXPECT_EQ(model->m_comboKeys[s].m_sizeOfView, 6);
    EXPECT_EQ(model->m_comboKeys[s].m_cycles, 1);
    EXPECT_EQ(model->m_comboKeys[s].m_delay, 30);
    EXPECT_EQ(model->m_comboKeys[s].m_viewStartAt + model->m_comboKeys[s].m_cursorPos, 2);

    Apply(s, {1, 70, 2, 43, 60});
    EXPECT_EQ(model->m_keyMode[s], KeyMode::Emulation);
    EXPECT_EQ(Items(model->m_comboKeys[s]), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(model->m_comboKeys[s].m_sizeOfView, 9);
    EXPECT_EQ(model->m_comboKeys[s].m_delay, 70);

    Apply(s, {2, 0, 3, 1, 0, 3, 43, 120, 60, 15, 43});
    EXPECT_EQ(model->m_keyMode[s], KeyMode::Macro);
    const CKeyList& macro = model->m_comboKeys[s];
    EXPECT_EQ(Items(macro), (std::vector<std::u16string>{u"A", u"<120 ms>", u"B", u"<15 ms>", u"A"}));
    EXPECT_EQ(macro.m_cycles, 3);
    EXPECT_FALSE(macro.m_isAutoInterval);
    EXPECT_EQ(macro.m_delay, 0);
    EXPECT_EQ(macro.m_sizeOfView, 9);

    Apply(s, {2, 2, 0, 0, 50, 2, 43, 60});
    EXPECT_TRUE(model->m_comboKeys[s].m_isAutoInterval);
    EXPECT_EQ(model->m_comboKeys[s].m_delay, 50);
    EXPECT_EQ(model->m_comboKeys[s].m_playMode, 2);
    EXPECT_EQ(model->m_comboKeys[s].m_cycles, 0);
    EXPECT_EQ(Items(model->m_comboKeys[s]), (std::vector<std::u16string>{u"A", u"B"}));
}

TEST_F(Records, ApplyEmptyAndUnknown)
{
    const std::vector<std::vector<int32_t>> kRecords = {
        {0, 0}, {1, 30, 0}, {2, 0, 1, 1, 0, 0}, {3, 1, 43}, {-1, 0}, {0, -2, 43},
    };
    for (const auto& record : kRecords) {
        SCOPED_TRACE(record[0]);
        int s = 2 * 2;
        model->m_keyMode[s] = KeyMode::Combo;
        model->m_hwCode[s] = 12;
        model->m_comboKeys[s] = MakeList({u"keep"});
        Apply(s, record);
        EXPECT_EQ(model->m_keyMode[s], KeyMode::NotSet);
        EXPECT_EQ(model->m_hwCode[s], 12);
        EXPECT_EQ(Items(model->m_comboKeys[s]), std::vector<std::u16string>{u"keep"});
    }
    // Counts that run past the ints given are not read.
    int32_t shortRecord[] = {0, 5, 43};
    model->applyKeyRecord(4, shortRecord, 3);
    EXPECT_EQ(model->m_keyMode[4], KeyMode::NotSet);
    int32_t shortMacro[] = {2, 0, 1, 1, 0, 3, 43, 10};
    model->applyKeyRecord(4, shortMacro, 8);
    EXPECT_EQ(model->m_keyMode[4], KeyMode::NotSet);
}

TEST_F(Records, RoundTrip)
{
    // Every kind of slot survives build then apply (key rows lose their direction suffix).
    int s = 2 * 10;
    model->m_keyMode[s] = KeyMode::Macro;
    CKeyList macro = MakeList({u"LSHIFT Down", u"<7 ms>", u"Z Down", u"<8 ms>", u"Z UP", u"<9 ms>", u"LSHIFT UP"});
    macro.m_cycles = 2;
    model->m_comboKeys[s] = macro;
    std::vector<int32_t> record = Build(s);
    model->m_comboKeys[s].clear();
    model->m_keyMode[s] = KeyMode::NotSet;
    Apply(s, record);
    EXPECT_EQ(model->m_keyMode[s], KeyMode::Macro);
    EXPECT_EQ(Items(model->m_comboKeys[s]),
              (std::vector<std::u16string>{u"LSHIFT", u"<7 ms>", u"Z", u"<8 ms>", u"Z", u"<9 ms>", u"LSHIFT"}));
    EXPECT_EQ(model->m_comboKeys[s].m_cycles, 2);
    EXPECT_EQ(Build(s), record);
}

// The longest lists this program writes read back whole; longer records, which only a keyboard sending junk
// has, are cut to that length from the end.
TEST_F(Records, LongestListsReadBackWholeLongerOnesAreCut)
{
    const int32_t rows = CKeyList::kMaxRows;
    int s = 2 * 5;
    auto longList = [&](int n, bool delays) {
        CKeyList list;
        list.m_sizeOfView = 9;
        list.m_isAutoInterval = !delays;
        for (int i = 0; i < n; ++i) list.setItem(20000, CString(delays && i % 2 ? u"<65535 ms>" : u"A Down"));
        return list;
    };
    const struct {
        const char* name;
        CKeyList list;
    } written[] = {
        {"macro, automatic delay", longList(rows, false)},
        {"macro, recorded delays", longList(rows - 1, true)},
    };
    for (const auto& w : written) {
        SCOPED_TRACE(w.name);
        model->m_keyMode[s] = KeyMode::Macro;
        model->m_comboKeys[s] = w.list;
        const std::vector<int32_t> record = Build(s);
        model->m_comboKeys[s].clear();
        Apply(s, record);
        EXPECT_EQ(model->m_comboKeys[s].m_items.size(), w.list.m_items.size());
        EXPECT_TRUE(model->m_comboKeys[s].m_children.empty());
        EXPECT_EQ(Build(s), record);
    }

    // What the protocol allows at most, in a full buffer.
    auto fullRecord = [](std::vector<int32_t> head, int32_t code) {
        head.resize(kRecordBufferInts, code);
        return head;
    };
    const struct {
        const char* name;
        std::vector<int32_t> record;
        int mode;
        size_t rows;
    } junk[] = {
        {"65535 events", fullRecord({2, 0, 1, 0, 0, 65535}, 43), KeyMode::Macro, size_t(rows)},
        {"16383 events with delays", fullRecord({2, 0, 1, 1, 0, 16383}, 43), KeyMode::Macro, size_t(rows - 1)},
        {"combination of 65534 codes", fullRecord({0, 65534}, 43), KeyMode::Combo, size_t(rows)},
        {"emulation of 65533 codes", fullRecord({1, 30, 65533}, 43), KeyMode::Emulation, size_t(rows)},
    };
    for (const auto& j : junk) {
        SCOPED_TRACE(j.name);
        Apply(s, j.record);
        EXPECT_EQ(model->m_keyMode[s], j.mode);
        EXPECT_EQ(model->m_comboKeys[s].m_items.size(), j.rows);
        EXPECT_EQ(S(model->m_comboKeys[s].m_items.front()), u"A");
        EXPECT_TRUE(model->m_comboKeys[s].m_children.empty());
    }
}

// One read puts at most kMaxReadRows rows into all slots together: the slots past that budget keep no list.
TEST_F(Records, OneReadHoldsABoundedNumberOfRows)
{
    std::vector<int32_t> record = {2, 0, 1, 0, 0, CKeyList::kMaxRows};
    record.resize(kRecordBufferInts, 43);
    int64_t left = CKeyboardModel::kMaxReadRows;
    int64_t held = 0;
    int listed = 0;
    for (int s = 2; s < kSlotCount; ++s) {
        left -= model->applyKeyRecord(s, record.data(), kRecordBufferInts,
                                      int32_t(std::min<int64_t>(left, CKeyList::kMaxRows)));
        if (model->m_keyMode[s] == KeyMode::Macro) ++listed;
        held += int64_t(model->m_comboKeys[s].m_items.size());
    }
    EXPECT_EQ(held, CKeyboardModel::kMaxReadRows);
    EXPECT_EQ(listed, int((CKeyboardModel::kMaxReadRows + CKeyList::kMaxRows - 1) / CKeyList::kMaxRows));
    EXPECT_EQ(model->m_keyMode[kSlotCount - 1], KeyMode::NotSet);
    // Every slot holding the longest recording of the dialog fits.
    EXPECT_GE(CKeyboardModel::kMaxReadRows, int64_t(kSlotCount - 2) * 1600);
}

TEST_F(Records, MostAndLeastPressed)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int32_t>> counts;  // key ID, count; others 0
        int most, least;
    };
    const Case kCases[] = {
        {"all zero", {}, -1, -1},
        {"two fives", {{7, 5}, {9, 5}}, 7, 7},
        {"spread", {{1, 3}, {2, 9}, {50, 1}, {108, 9}}, 2, 50},
        {"negative only", {{3, -4}}, -1, -1},
        {"key 1 zero", {{1, 0}, {108, 2}}, 108, 108},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int key = 1; key <= kMaxKeyId; ++key) model->m_pressCount[key] = 0;
        for (const auto& p : c.counts) model->m_pressCount[p.first] = p.second;
        model->findMostAndLeastPressed();
        EXPECT_EQ(model->m_mostPressedKey, c.most);
        EXPECT_EQ(model->m_leastPressedKey, c.least);
    }
}

}  // namespace
