// The progress dialog through the test driver, against the in-process simulated keyboard: every operation end
// to end, input while busy, unknown operations, an unplugged keyboard, a quit during a transfer.
#include "CQL60DialogProgress.h"
#include "DeviceWorkers.h"
#include "devops_test_app.h"
#include "../support/call_watchdog.h"

#include <winport_driver.h>

#include <algorithm>
#include <chrono>

namespace drv = winport::driver;

namespace {

constexpr int kType = 21;   // Layout87: 87 keys, bar base width 290
constexpr int kKeys = 87;

// Assignments of several kinds on keys every family has.
void FillAssignments(CKeyboardModel& m)
{
    auto list = [](std::initializer_list<const char16_t*> items, int view) {
        CKeyList l;
        l.m_sizeOfView = view;
        for (const char16_t* item : items) l.setItem(1000, CString(item));
        return l;
    };
    m.m_keyMode[2 * 3] = KeyMode::Combo;
    m.m_comboKeys[2 * 3] = list({u"LCTRL", u"LALT", u"DEL"}, 6);
    m.m_keyMode[2 * 4 + 1] = KeyMode::Macro;
    m.m_comboKeys[2 * 4 + 1] = list({u"A Down", u"<120 ms>", u"A UP"}, 9);
    m.m_keyMode[2 * 6] = KeyMode::Emulation;
    m.m_comboKeys[2 * 6] = list({u"H", u"I"}, 9);
    m.m_comboKeys[2 * 6].m_delay = 40;
    m.m_keyMode[2 * 9 + 1] = KeyMode::Power;
    m.m_hwCode[2 * 9 + 1] = 76;
}

// A macro of 60 steps with delays on every key of both layers: several reports per key, more than the socket
// to the keyboard holds, so a write cannot finish ahead of a keyboard that goes away.
void FillLongMacros(CKeyboardModel& m)
{
    CKeyList macro;
    macro.m_sizeOfView = 9;
    for (int i = 0; i < 30; ++i) {
        macro.setItem(1000, CString(i % 2 ? u"B Down" : u"B UP"));
        macro.setItem(1000, CString(u"<5 ms>"));
    }
    for (int key = 1; key <= kKeys; ++key)
        for (int level = 0; level < 2; ++level) {
            m.m_keyMode[2 * key + level] = KeyMode::Macro;
            m.m_comboKeys[2 * key + level] = macro;
        }
}

void FillColours(CKeyboardModel& m)
{
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c) m.m_areaColors[key][c] = (key * 7 + c * 50) % 256;
}

void ClearColours(CKeyboardModel& m)
{
    for (auto& rgb : m.m_areaColors)
        for (int& v : rgb) v = 0;
}

// What an operation leaves in the model, to compare before and after.
struct Snapshot {
    std::vector<int32_t> modes, codes, colours, counts;
    std::vector<std::vector<std::u16string>> lists;
    int32_t most, least;
    bool operator==(const Snapshot& o) const
    {
        return modes == o.modes && codes == o.codes && colours == o.colours && counts == o.counts &&
               lists == o.lists && most == o.most && least == o.least;
    }
};

Snapshot Take(const CKeyboardModel& m)
{
    Snapshot s;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        s.modes.push_back(m.m_keyMode[slot]);
        s.codes.push_back(m.m_hwCode[slot]);
        std::vector<std::u16string> items;
        for (const CString& item : m.m_comboKeys[slot].m_items)
            items.emplace_back(item.GetString(), size_t(item.GetLength()));
        s.lists.push_back(items);
    }
    for (int key = 1; key <= kMaxKeyId; ++key) {
        for (int c = 0; c < 3; ++c) s.colours.push_back(m.m_areaColors[key][c]);
        s.counts.push_back(m.m_pressCount[key]);
    }
    s.most = m.m_mostPressedKey;
    s.least = m.m_leastPressedKey;
    return s;
}

std::vector<int32_t> Counters()
{
    std::vector<int32_t> c;
    for (int key = 1; key <= kMaxKeyId; ++key) c.push_back(key == 40 ? 9000 : (key % 3 == 0 ? 0 : 100 + key));
    return c;
}

kbsim::Options KeyboardOptions()
{
    kbsim::Options o;
    o.type = kType;
    o.counters = Counters();
    return o;
}

struct DialogRun {
    INT_PTR result = 0;
    int32_t barWidth = 0;
    HWND hwnd = nullptr;
};

// Runs the dialog for op; `during` (may be empty) runs as the first step, while the worker is busy: every worker
// pauses before it ends the dialog, and the clock stands still until that step has run.
DialogRun RunProgress(int32_t op, const std::function<void(CQL60DialogProgress&)>& during = nullptr)
{
    CQL60DialogProgress dlg;
    dlg.m_op = op;
    DialogRun run;
    drv::use_fake_clock();
    drv::step([&] {
        run.hwnd = dlg.m_hWnd;
        if (during) during(dlg);
        drv::use_real_clock();
    });
    run.result = dlg.DoModal();
    run.barWidth = dlg.m_barWidth;
    if (!run.hwnd) {  // the step never ran: the window was never shown
        drv::use_real_clock();
        drv::run_until_idle();
    }
    return run;
}

class ProgressTest : public DevopsTest {};

// One operation end to end: what the keyboard received, what the model holds, the bar, the result.
struct OpCase {
    const char* name;
    int32_t op;
    // Prepares the keyboard and the model; returns the commands the dialog's operation must send.
    std::function<std::vector<uint8_t>(ProgressTest&, kbsim::Keyboard&)> prepare;
    std::function<void(kbsim::Keyboard&)> check;
    int32_t barWidth;
};

void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

class ProgressOperation : public ProgressTest, public testing::WithParamInterface<OpCase> {};

std::vector<uint8_t> KeyWriteCommands()
{
    // Begin, one record per key and layer (the few macros of FillAssignments take one packet each), end.
    std::vector<uint8_t> c = {kbsim::kCmdKeysBegin};
    c.insert(c.end(), 2 * kKeys, kbsim::kCmdKeyRecord);
    c.push_back(kbsim::kCmdKeysEnd);
    return c;
}

std::vector<uint8_t> LightWriteCommands()
{
    std::vector<uint8_t> c = {kbsim::kCmdLightBegin};
    c.insert(c.end(), 6, kbsim::kCmdLightChunk);  // 324 bytes in chunks of 61
    c.push_back(kbsim::kCmdDataEnd);
    return c;
}

const OpCase kOpCases[] = {
    {"WriteKeys", ProgressOp::WriteKeys,
     [](ProgressTest&, kbsim::Keyboard&) {
         FillAssignments(theModel);
         return KeyWriteCommands();
     },
     [](kbsim::Keyboard& kb) {
         kbsim::Memory m = kb.memory();
         EXPECT_EQ(m.key_writes_ended, 1);
         // The combination of key 3 on the top layer, slot (layer 1, key 3).
         ASSERT_TRUE(m.key_records.count(2));
         EXPECT_EQ(m.key_records.at(2).size(), 1u);
         // Nothing of the model changes; nothing beyond the family's keys is sent.
         EXPECT_EQ(m.key_records.count(kKeys), 0u);
         EXPECT_EQ(theModel.m_keyMode[2 * 3], KeyMode::Combo);
     },
     // The last Fn-layer slot 108 + 86: trunc(194 * 290 / 150).
     375},
    {"ReadKeysAndLight", ProgressOp::ReadKeysAndLight,
     [](ProgressTest&, kbsim::Keyboard&) {
         // The keyboard holds what a previous write gave it; the model is reset before reading it back.
         FillAssignments(theModel);
         FillColours(theModel);
         EXPECT_TRUE(theModel.writeKeysToDevice(nullptr, kKeys));
         EXPECT_TRUE(theModel.writeLightToDevice());
         theModel.resetToDefaults();
         ClearColours(theModel);
         return std::vector<uint8_t>{kbsim::kCmdKeysRead, kbsim::kCmdLightRead};
     },
     [](kbsim::Keyboard&) {
         CKeyboardModel expected;
         expected.initTables();
         expected.m_deviceType = kType;
         FillAssignments(expected);
         FillColours(expected);
         Snapshot got = Take(theModel), want = Take(expected);
         EXPECT_EQ(got.colours, want.colours);
         for (int slot : {2 * 3, 2 * 4 + 1, 2 * 6, 2 * 9 + 1}) {
             SCOPED_TRACE(slot);
             EXPECT_EQ(got.modes[size_t(slot)], want.modes[size_t(slot)]);
         }
         // Combinations and emulations come back as they were; macro steps come back as bare names.
         EXPECT_EQ(got.lists[2 * 3], want.lists[2 * 3]);
         EXPECT_EQ(got.lists[2 * 6], want.lists[2 * 6]);
         EXPECT_EQ(got.lists[2 * 4 + 1], std::vector<std::u16string>({u"A", u"<120 ms>", u"A"}));
         EXPECT_EQ(got.codes[2 * 9 + 1], 76);
     },
     375},
    {"WriteLight", ProgressOp::WriteLight,
     [](ProgressTest&, kbsim::Keyboard&) {
         FillColours(theModel);
         return LightWriteCommands();
     },
     [](kbsim::Keyboard& kb) {
         kbsim::Memory m = kb.memory();
         EXPECT_EQ(m.light_writes_ended, 1);
         EXPECT_TRUE(std::any_of(m.lights.begin(), m.lights.end(), [](uint8_t b) { return b != 0; }));
     },
     // The one value 150 of the light and counter workers: twice the base width.
     580},
    {"ReadPressCounter", ProgressOp::ReadPressCounter,
     [](ProgressTest&, kbsim::Keyboard&) { return std::vector<uint8_t>{kbsim::kCmdCounterRead}; },
     [](kbsim::Keyboard&) {
         std::vector<int32_t> want = Counters();
         for (int key = 1; key <= kMaxKeyId; ++key) EXPECT_EQ(theModel.m_pressCount[key], want[size_t(key - 1)]);
         EXPECT_EQ(theModel.m_mostPressedKey, 40);
         EXPECT_EQ(theModel.m_leastPressedKey, 1);
     },
     580},
    {"ReadLight", ProgressOp::ReadLight,
     [](ProgressTest&, kbsim::Keyboard&) {
         FillColours(theModel);
         EXPECT_TRUE(theModel.writeLightToDevice());
         ClearColours(theModel);
         return std::vector<uint8_t>{kbsim::kCmdLightRead};
     },
     [](kbsim::Keyboard&) {
         CKeyboardModel expected;
         FillColours(expected);
         EXPECT_EQ(Take(theModel).colours, Take(expected).colours);
     },
     580},
};

TEST_P(ProgressOperation, EndToEnd)
{
    const OpCase& c = GetParam();
    StartKeyboard(KeyboardOptions());
    std::vector<uint8_t> expected = c.prepare(*this, *keyboard);
    // What the preparation wrote reaches the keyboard before the log is cleared.
    LogOfAllTaken();
    keyboard->clear_log();
    drv::clear_records();

    DialogRun run = RunProgress(c.op);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(run.barWidth, c.barWidth);
    EXPECT_EQ(theModel.m_progressWnd, run.hwnd);
    EXPECT_NE(run.hwnd, nullptr);
    EXPECT_TRUE(drv::message_boxes().empty());
    EXPECT_EQ(DeviceWorkersRunning(), 0);
    EXPECT_EQ(Commands(LogOfAllTaken()), expected);
    c.check(*keyboard);
}

INSTANTIATE_TEST_SUITE_P(Operations, ProgressOperation, testing::ValuesIn(kOpCases),
                         [](const testing::TestParamInfo<OpCase>& i) { return std::string(i.param.name); });

TEST(ProgressBar, WidthByOperationAndDeviceType)
{
    struct Case {
        int32_t op, type, value, width;
    };
    const Case kCases[] = {
        {ProgressOp::WriteKeys, 1, 0, 0},
        {ProgressOp::WriteKeys, 1, 81, 151},
        {ProgressOp::WriteKeys, 1, 108, 201},
        {ProgressOp::WriteKeys, 1, 189, 352},
        {ProgressOp::WriteKeys, 11, 215, 415},
        {ProgressOp::ReadKeysAndLight, 21, 194, 375},
        {ProgressOp::WriteKeys, 31, 175, 396},
        {ProgressOp::WriteKeys, 41, 206, 398},
        {ProgressOp::WriteKeys, 60, 10, 19},
        // The base width (150 of a key transfer) on each side of each family boundary.
        {ProgressOp::WriteKeys, 9, 150, 280},
        {ProgressOp::WriteKeys, 10, 150, 290},
        {ProgressOp::WriteKeys, 29, 150, 290},
        {ProgressOp::WriteKeys, 30, 150, 340},
        {ProgressOp::WriteKeys, 39, 150, 340},
        {ProgressOp::WriteKeys, 40, 150, 290},
        {ProgressOp::WriteLight, 1, 150, 560},
        {ProgressOp::ReadPressCounter, 11, 150, 580},
        {ProgressOp::ReadLight, 31, 150, 680},
        {ProgressOp::ReadLight, 44, 150, 580},
        {ProgressOp::WriteKeys, 0, -150, -280},
        // Values far out of range neither overflow nor wrap to a wide bar.
        {ProgressOp::ReadLight, 31, INT32_MAX, INT32_MAX},
        {ProgressOp::ReadLight, 31, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.op << " " << c.type << " " << c.value);
        EXPECT_EQ(CQL60DialogProgress::BarWidth(c.op, c.type, c.value), c.width);
    }
}

TEST_F(ProgressTest, ScaledWindowAndCells)
{
    StartKeyboard(KeyboardOptions());
    CRect window, cancel, close, warning;
    DialogRun run = RunProgress(ProgressOp::WriteLight, [&](CQL60DialogProgress& d) {
        d.GetWindowRect(&window);
        cancel = d.m_cells[1].m_rect;
        close = d.m_cells[0].m_rect;
        warning = d.m_cells[2].m_rect;
    });
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(window.Size(), CSize(553, 376));
    EXPECT_EQ(window.TopLeft(), CPoint(1920 / 2 - 553 / 2, 1080 / 2 - 376 / 2));  // centred as MFC does
    EXPECT_EQ(cancel, CRect(355, 301, 491, 353));
    EXPECT_EQ(close, CRect(498, 13, 533, 68));
    EXPECT_EQ(warning, CRect(42, 116, 333, 135));  // text cells keep their rectangles
}

TEST_F(ProgressTest, NothingEndsTheDialogWhileBusy)
{
    StartKeyboard(KeyboardOptions());
    const CPoint cancel = ScaledCentre(kProgressCells[1].rect), close = ScaledCentre(kProgressCells[0].rect);
    bool aliveAfterInput = false;
    int32_t busyAfterInput = 0;
    CQL60DialogProgress dlg;
    dlg.m_op = ProgressOp::WriteLight;
    // The worker's pause before it ends the dialog lasts while the clock stands still: the dialog is busy until
    // the second step has looked at it.
    drv::use_fake_clock();
    drv::step([&] {
        drv::key(VK_RETURN);
        drv::key(VK_ESCAPE);
        drv::key(VK_RETURN, true);
        drv::click(dlg, cancel.x, cancel.y);
        drv::click(dlg, close.x, close.y);
        ::PostMessageW(dlg, WM_CLOSE, 0, 0);
        drv::key_down(VK_LMENU);
        drv::key(VK_F4);
        drv::key_up(VK_LMENU);
    });
    drv::step([&] {
        aliveAfterInput = ::IsWindowVisible(dlg) != FALSE;
        busyAfterInput = dlg.m_busy;
        drv::use_real_clock();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(aliveAfterInput);
    EXPECT_EQ(busyAfterInput, 1);
    EXPECT_EQ(dlg.m_busy, 0);
}

TEST_F(ProgressTest, BarGrowsNeverShrinksAndIsPainted)
{
    StartKeyboard(KeyboardOptions());
    // The light read's request waits unread, and its time-out does not pass, until the third step: the
    // worker's own progress comes only after the test's.
    keyboard->set_stall(true);
    drv::use_fake_clock();
    const CPoint inBar(static_cast<int>((kProgressBarLeft + 10) * kTestScale),
                       static_cast<int>((kProgressBarTop + kProgressBarHeight / 2) * kTestScale));
    std::vector<int32_t> widths;
    COLORREF before = 0, after = 0;
    CQL60DialogProgress dlg;
    dlg.m_op = ProgressOp::ReadLight;
    drv::step([&] {
        before = drv::pixel(dlg, inBar.x, inBar.y);
        ::PostMessageW(dlg, WM_HWI_PROGRESS, 30, 0);
    });
    drv::step([&] {
        widths.push_back(dlg.m_barWidth);
        after = drv::pixel(dlg, inBar.x, inBar.y);
        ::PostMessageW(dlg, WM_HWI_PROGRESS, 10, 0);  // out of order: no change
    });
    drv::step([&] {
        widths.push_back(dlg.m_barWidth);
        keyboard->set_stall(false);
        drv::use_real_clock();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    widths.push_back(dlg.m_barWidth);
    EXPECT_EQ(widths, std::vector<int32_t>({116, 116, 580}));
    // The empty track is dark; the bar is the accent colour of the third picture.
    EXPECT_LT(GetRValue(before), 100);
    EXPECT_GT(GetRValue(after), 180);
    EXPECT_LT(GetBValue(after), 120);
}

TEST_F(ProgressTest, UnknownOperationEndsAtOnce)
{
    StartKeyboard(KeyboardOptions());
    keyboard->clear_log();
    HWND sentinel = reinterpret_cast<HWND>(0x1234);
    for (int32_t op : {0, 2, 7, -1, 150}) {
        SCOPED_TRACE(op);
        theModel.m_progressWnd = sentinel;
        CQL60DialogProgress dlg;
        dlg.m_op = op;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(DeviceWorkersRunning(), 0);
        EXPECT_EQ(dlg.m_busy, 0);
        EXPECT_EQ(theModel.m_progressWnd, sentinel);
    }
    EXPECT_TRUE(drv::visible_windows().empty());
    EXPECT_TRUE(LogOfAllTaken().empty());
    theModel.m_progressWnd = nullptr;
}

// A keyboard that is there but does not answer, or takes no report: the dialog, which nothing can end while
// its worker runs, fails within seconds (each of the worker's reads and writes gives up after its time-out,
// the pauses between them included; seconds of the program's clock, which only those move) and the model
// keeps what it held.
TEST_F(ProgressTest, UnansweringKeyboardFailsWithinSeconds)
{
    struct Case {
        const char* name;
        int32_t op;
        bool stall;
    };
    const Case kCases[] = {
        {"silent: read keys and light", ProgressOp::ReadKeysAndLight, false},
        {"silent: read counters", ProgressOp::ReadPressCounter, false},
        {"stalled: write keys", ProgressOp::WriteKeys, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StartKeyboard(KeyboardOptions());
        keyboard->set_silent(true);
        keyboard->set_stall(c.stall);
        FillAssignments(theModel);
        FillColours(theModel);
        const Snapshot before = Take(theModel);
        ULONGLONG start = 0, end = 0;
        {
            ClockKeeper clock;
            CallWatchdog watch(c.name, std::chrono::seconds(20));  // on the real clock: only a wait with no time-out outlives it
            start = ::GetTickCount64();
            CQL60DialogProgress dlg;
            dlg.m_op = c.op;
            EXPECT_EQ(dlg.DoModal(), IDPROGRESS_FAILED);
            end = ::GetTickCount64();
            watch.stop();
        }
        EXPECT_LT(end - start, 10000u);  // ms
        EXPECT_TRUE(Take(theModel) == before);
        EXPECT_EQ(DeviceWorkersRunning(), 0);
    }
}

// The keyboard goes away during the operation: the dialog ends with IDPROGRESS_FAILED and the model keeps what
// it held.
struct UnplugCase {
    const char* name;
    int32_t op;
    int unplugAfter;  // reports received; 0: gone before the operation starts
};

void PrintTo(const UnplugCase& c, std::ostream* os) { *os << c.name; }

class ProgressUnplug : public ProgressTest, public testing::WithParamInterface<UnplugCase> {};

TEST_P(ProgressUnplug, FailureIsReportedAndTheModelKept)
{
    const UnplugCase& c = GetParam();
    kbsim::Options o = KeyboardOptions();
    o.unplug_after = c.unplugAfter;
    StartKeyboard(o);
    FillAssignments(theModel);
    if (c.op == ProgressOp::WriteKeys) FillLongMacros(theModel);
    FillColours(theModel);
    const Snapshot before = Take(theModel);
    // Writes are never acknowledged: a short one is in the socket before the keyboard goes.
    if (c.unplugAfter == 0) keyboard->unplug();
    DialogRun run = RunProgress(c.op);
    EXPECT_EQ(run.result, IDPROGRESS_FAILED);
    EXPECT_FALSE(keyboard->present());
    EXPECT_TRUE(Take(theModel) == before);
    EXPECT_FALSE(ProgressFailureText(c.op, theModel.m_language).IsEmpty());
}

const UnplugCase kUnplugCases[] = {
    {"WriteKeysMidway", ProgressOp::WriteKeys, 20},
    {"ReadKeysAndLight", ProgressOp::ReadKeysAndLight, 1},
    {"ReadKeysThenLightFails", ProgressOp::ReadKeysAndLight, 2},  // keys read whole, none of them applied
    {"WriteLight", ProgressOp::WriteLight, 0},
    {"ReadPressCounter", ProgressOp::ReadPressCounter, 1},
    {"ReadLight", ProgressOp::ReadLight, 1},
};
INSTANTIATE_TEST_SUITE_P(Operations, ProgressUnplug, testing::ValuesIn(kUnplugCases),
                         [](const testing::TestParamInfo<UnplugCase>& i) { return std::string(i.param.name); });

TEST_F(ProgressTest, QuitAfterAnUnplugUnwindsAndWaitsForTheWorker)
{
    // As the main window does when the keyboard goes: a quit message, which ends every modal loop.
    kbsim::Options o = KeyboardOptions();
    o.unplug_after = 20;
    StartKeyboard(o);
    FillLongMacros(theModel);
    const Snapshot before = Take(theModel);
    CQL60DialogProgress dlg;
    dlg.m_op = ProgressOp::WriteKeys;
    // The worker's pause after its failed write lasts while the clock stands still: the quit comes first.
    drv::use_fake_clock();
    WhenUnplugged([] { ::PostQuitMessage(0); });
    EXPECT_EQ(dlg.DoModal(), -1);
    drv::use_real_clock();
    // The worker has ended before DoModal returned: the program may now destroy theModel and the device.
    EXPECT_EQ(DeviceWorkersRunning(), 0);
    EXPECT_TRUE(Take(theModel) == before);
    MSG m;
    EXPECT_TRUE(::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ProgressTest, QuitDuringAReadKeepsTheModel)
{
    kbsim::Options o = KeyboardOptions();
    StartKeyboard(o);
    FillColours(theModel);
    theModel.resetToDefaults();
    const Snapshot before = Take(theModel);
    CQL60DialogProgress dlg;
    dlg.m_op = ProgressOp::ReadKeysAndLight;
    // Its pause between the key read and the light read lasts while the clock stands still: the quit comes first.
    drv::use_fake_clock();
    drv::step([] { ::PostQuitMessage(0); });
    EXPECT_EQ(dlg.DoModal(), -1);
    drv::use_real_clock();
    EXPECT_EQ(DeviceWorkersRunning(), 0);
    // What the worker read never reached the model, and the light read after the pause never ran.
    EXPECT_TRUE(Take(theModel) == before);
    EXPECT_EQ(Commands(LogOfAllTaken()), std::vector<uint8_t>({kbsim::kCmdKeysRead}));
}

}  // namespace
