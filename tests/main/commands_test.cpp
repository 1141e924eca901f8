// The main window's commands through the test driver against the simulated keyboard: writing, reading and the
// counters from the buttons, failures and an unplugged keyboard, profiles and the input block, the exit
// questions, language and layer, the tray with and without a notification area, help.
#include "CQL60App.h"
#include "CQL60Dlg.h"
#include "CQL60DialogKeyMapSettings.h"
#include "DeviceOps.h"
#include "DeviceWorkers.h"
#include "MainInfoText.h"
#include "main_test_util.h"
#include "../support/driver_script.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace driver = winport::driver;

namespace {

constexpr int kType = 21;  // Layout87
constexpr int kKeys = 87;
const std::u16string kCaption = u"Tarvik";
const std::u16string kDone = u"OK!!";
constexpr UINT kDoneType = MB_OK | MB_ICONEXCLAMATION;
constexpr UINT kQuestionType = MB_YESNO | MB_ICONQUESTION;

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

std::vector<std::u16string> box_texts()
{
    std::vector<std::u16string> out;
    for (const auto& b : driver::message_boxes()) out.push_back(b.text);
    return out;
}

std::vector<uint8_t> commands(const std::vector<kbsim::Report>& log)
{
    std::vector<uint8_t> out;
    for (const kbsim::Report& r : log) out.push_back(r[2]);
    return out;
}

// A directory of its own, removed at the end.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-commands-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A step that may have to wait: false means "not yet", and it runs again when the window is next idle.
using Step = std::function<bool(CQL60Dlg&)>;

// Steps that act and are done at once.
Step act(std::function<void(CQL60Dlg&)> fn)
{
    return [fn](CQL60Dlg& dlg) {
        fn(dlg);
        return true;
    };
}

// Waits until every dialog above the main window has ended and no worker runs.
Step settled()
{
    return [](CQL60Dlg& dlg) { return ::IsWindowEnabled(dlg.m_hWnd) && DeviceWorkersRunning() == 0; };
}

Step click(int id)
{
    return act([id](CQL60Dlg& dlg) {
        const int i = dlg.findCellById(id);
        ASSERT_GE(i, 0) << "no cell " << id;
        const CRect& r = dlg.m_cells[i].m_rect;
        driver::click(dlg.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
}

// A click on a command that opens the progress dialog, and the wait for its end.
std::vector<Step> run_command(int id) { return {click(id), settled()}; }

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The steps run by the shared script, each given the main window.
class Script : public testscript::Script {
public:
    Script(CQL60Dlg& dlg, const std::vector<Step>& steps) : testscript::Script(bind(dlg, steps)) {}

private:
    static std::vector<testscript::Step> bind(CQL60Dlg& dlg, const std::vector<Step>& steps)
    {
        std::vector<testscript::Step> bound;
        for (const Step& s : steps) bound.push_back([&dlg, s] { return s(dlg); });
        return bound;
    }
};
class Commands : public ::testing::Test {
protected:
    void SetUp() override { m_keyboard = start_keyboard(options()); }
    void TearDown() override { end_app_test(m_keyboard); }
    virtual kbsim::Options options()
    {
        kbsim::Options o;
        o.type = kType;
        return o;
    }

    // Opens the main window, runs the steps, returns what DoModal returned. The steps end the window
    // themselves (Esc, the exit button, a quit).
    INT_PTR run(std::vector<Step> steps)
    {
        prepare_app(kType);
        driver::clear_records();
        CQL60Dlg dlg;
        theApp.m_pMainWnd = &dlg;
        m_hwnd = nullptr;
        driver::step([&] { m_hwnd = dlg.m_hWnd; });
        Script script(dlg, std::move(steps));
        script.start();
        const INT_PTR result = dlg.DoModal();
        theApp.m_pMainWnd = nullptr;
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        // Nothing of the program may still use theModel or the device.
        EXPECT_EQ(DeviceWorkersRunning(), 0);
        return result;
    }

    // Discards what the keyboard received so far. Writes are not acknowledged, but the keyboard takes the
    // reports of a connection in order: once it has answered a version request sent after them, it has
    // received them all.
    void clear_keyboard_log()
    {
        WCHAR version[64];
        ASSERT_TRUE(theModel.m_hwi.ReadKeyboardVersion(version));
        m_keyboard->clear_log();
    }

    std::unique_ptr<kbsim::Keyboard> m_keyboard;
    HWND m_hwnd = nullptr;
};

Step escape() { return act([](CQL60Dlg&) { driver::key(VK_ESCAPE); }); }

// Assignments of several kinds on keys every family has.
void fill_assignments(CKeyboardModel& m)
{
    CKeyList combo;
    combo.m_sizeOfView = 6;
    for (const char16_t* item : {u"LCTRL", u"LALT", u"DEL"}) combo.setItem(1000, CString(item));
    m.m_keyMode[2 * 3] = KeyMode::Combo;
    m.m_comboKeys[2 * 3] = combo;
    m.m_keyMode[2 * 9 + 1] = KeyMode::Power;
    m.m_hwCode[2 * 9 + 1] = 76;
}

void fill_colours(CKeyboardModel& m)
{
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c) m.m_areaColors[key][c] = (key * 7 + c * 50) % 256;
}

std::vector<int32_t> colours(const CKeyboardModel& m)
{
    std::vector<int32_t> out;
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c) out.push_back(m.m_areaColors[key][c]);
    return out;
}

TEST_F(Commands, WriteKeysSendsEveryKeyClearsTheFlagThenSaysOk)
{
    std::vector<uint8_t> expected = {kbsim::kCmdKeysBegin};
    expected.insert(expected.end(), 2 * kKeys, kbsim::kCmdKeyRecord);
    expected.push_back(kbsim::kCmdKeysEnd);
    const INT_PTR result = run(std::vector<Step>{act([this](CQL60Dlg&) {
                                   fill_assignments(theModel);
                                   theModel.m_configDirty = 1;
                                   clear_keyboard_log();
                               })} +
                               run_command(93) + std::vector<Step>{escape()});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(theModel.m_configDirty, 0);
    ASSERT_EQ(driver::message_boxes().size(), 1u);
    const auto& box = driver::message_boxes()[0];
    EXPECT_EQ(box.text, kDone);
    EXPECT_EQ(box.caption, kCaption);
    EXPECT_EQ(box.type, kDoneType);
    EXPECT_TRUE(m_keyboard->wait_for_reports(expected.size(), std::chrono::seconds(5)));
    EXPECT_EQ(commands(m_keyboard->log()), expected);
    const kbsim::Memory memory = m_keyboard->memory();
    EXPECT_EQ(memory.key_writes_ended, 1);
    // The combination of key 3 on the top layer: slot (layer 1, key 3).
    ASSERT_TRUE(memory.key_records.count(2));
}

// Written keys and colours come back from the keyboard after the defaults replaced them; the flag stays.
TEST_F(Commands, ReadAllBringsBackKeysAndLightsAndSaysOk)
{
    CKeyboardModel expected;
    fill_colours(expected);
    const INT_PTR result = run(std::vector<Step>{act([](CQL60Dlg&) {
                                   fill_assignments(theModel);
                                   fill_colours(theModel);
                                   ASSERT_TRUE(theModel.writeLightToDevice());
                                   for (auto& rgb : theModel.m_areaColors)
                                       for (int& v : rgb) v = 0;
                               })} +
                               run_command(93) + std::vector<Step>{click(92), act([this](CQL60Dlg&) {
                                                                      EXPECT_EQ(theModel.m_keyMode[2 * 3], KeyMode::Single);
                                                                      theModel.m_configDirty = 1;
                                                                      clear_keyboard_log();
                                                                      driver::clear_records();
                                                                  })} +
                               run_command(95) + std::vector<Step>{escape()});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>({kDone}));
    EXPECT_EQ(driver::message_boxes()[0].type, kDoneType);
    EXPECT_EQ(commands(m_keyboard->log()), std::vector<uint8_t>({kbsim::kCmdKeysRead, kbsim::kCmdLightRead}));
    EXPECT_EQ(theModel.m_keyMode[2 * 3], KeyMode::Combo);
    EXPECT_EQ(theModel.m_keyMode[2 * 9 + 1], KeyMode::Power);
    EXPECT_EQ(theModel.m_hwCode[2 * 9 + 1], 76);
    EXPECT_EQ(colours(theModel), colours(expected));
    // Reading the keyboard is not writing it.
    EXPECT_EQ(theModel.m_configDirty, 1);
}

class CounterCommands : public Commands {
protected:
    kbsim::Options options() override
    {
        kbsim::Options o = Commands::options();
        for (int key = 1; key <= kMaxKeyId; ++key) o.counters.push_back(key == 40 ? 9000 : 100 + key);
        return o;
    }
};

TEST_F(CounterCommands, ReadCountersFillsTheInfoTextSilently)
{
    const INT_PTR result = run(std::vector<Step>{act([this](CQL60Dlg&) { clear_keyboard_log(); })} +
                               run_command(86) + std::vector<Step>{escape()});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(driver::message_boxes().empty());
    EXPECT_EQ(commands(m_keyboard->log()), std::vector<uint8_t>({kbsim::kCmdCounterRead}));
    EXPECT_EQ(theModel.m_pressCount[5], 105);
    EXPECT_EQ(theModel.m_mostPressedKey, 40);
    EXPECT_EQ(theModel.m_leastPressedKey, 1);
}

// A transfer that fails is said, never "OK!!", and a failed write keeps the flag that the keys are not written.
struct FailureCase {
    const char* name;
    int cell;
    int32_t op;
};
const FailureCase kFailureCases[] = {
    {"write keys", 93, ProgressOp::WriteKeys},
    {"read all", 95, ProgressOp::ReadKeysAndLight},
    {"read counters", 86, ProgressOp::ReadPressCounter},
};

TEST_F(Commands, FailedTransferIsSaidAndKeepsTheFlag)
{
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        const INT_PTR result = run(std::vector<Step>{act([](CQL60Dlg&) {
                                       theModel.m_language = "en-US";
                                       theModel.m_configDirty = 1;
                                       // The keyboard stays; the connection to it does not.
                                       theModel.m_hwi.__closeDev();
                                   })} +
                                   run_command(c.cell) + std::vector<Step>{escape()});
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(driver::message_boxes().size(), 1u);
        const auto& box = driver::message_boxes()[0];
        EXPECT_EQ(box.text, str(ProgressFailureText(c.op, "en-US")));
        EXPECT_EQ(box.caption, kCaption);
        EXPECT_EQ(box.type, kDoneType);
        EXPECT_EQ(theModel.m_configDirty, 1);
        release_app();
    }
}

// Macros with delays on every key of both layers: more reports than the socket holds, so the write is still
// running when the keyboard goes.
void fill_long_macros(CKeyboardModel& m)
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

// Unplugged during a write: the removal is said, the quit unwinds the progress dialog and the main window,
// the worker has ended before the program goes on, and nothing claims success.
TEST_F(Commands, UnplugDuringAWriteEndsTheProgramSafely)
{
    const INT_PTR result = run({act([this](CQL60Dlg&) {
                                    fill_long_macros(theModel);
                                    theModel.m_configDirty = 1;
                                    clear_keyboard_log();
                                    m_keyboard->set_unplug_after(20);
                                }),
                                click(93)});
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(m_keyboard->present());
    // The write had begun under the progress dialog when the keyboard went.
    const std::vector<uint8_t> received = commands(m_keyboard->log());
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0], kbsim::kCmdKeysBegin);
    EXPECT_LT(received.size(), size_t(2 * kKeys));
    EXPECT_NE(theModel.m_progressWnd, nullptr);
    EXPECT_NE(theModel.m_progressWnd, m_hwnd);
    ASSERT_FALSE(driver::message_boxes().empty());
    EXPECT_EQ(driver::message_boxes()[0].text, u"Keyboard is not connected!");
    EXPECT_EQ(driver::message_boxes()[0].type, UINT(MB_OK));
    for (const auto& box : driver::message_boxes()) EXPECT_NE(box.text, kDone);
    EXPECT_EQ(theModel.m_configDirty, 1);
    EXPECT_TRUE(driver::visible_windows().empty());
}

// Device changes: the keyboard's absence ends the program (once, whatever else comes), another device's
// coming and going changes nothing.
TEST_F(Commands, DeviceChangeEndsTheProgramOnlyWhenTheKeyboardIsGone)
{
    // Another device comes and goes (a keyboard in Mac mode is not ours).
    std::unique_ptr<kbsim::Keyboard> other;
    EXPECT_EQ(run({act([&](CQL60Dlg&) {
                       kbsim::Options o;
                       o.mac = true;
                       other = start_keyboard(o);
                   }),
                   act([&](CQL60Dlg&) { other->unplug(); }),
                   act([](CQL60Dlg& dlg) {
                       EXPECT_EQ(dlg.SendMessage(WM_DEVICECHANGE, 0x8004 /* DBT_DEVICEREMOVECOMPLETE */, 0), 0);
                       EXPECT_TRUE(driver::message_boxes().empty());
                   }),
                   escape()}),
              IDCANCEL);
    EXPECT_TRUE(driver::message_boxes().empty());
    release_app();

    // The keyboard goes while the window is idle; more changes arrive before the quit is taken.
    EXPECT_EQ(run({act([this](CQL60Dlg& dlg) {
              m_keyboard->unplug();
              dlg.PostMessage(WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0);
              dlg.PostMessage(WM_DEVICECHANGE, 0x0007, 0);
          })}),
              -1);
    ASSERT_EQ(driver::message_boxes().size(), 1u);
    EXPECT_EQ(driver::message_boxes()[0].text, u"Keyboard is not connected!");
    EXPECT_EQ(driver::message_boxes()[0].caption, std::u16string(AfxGetAppName()));
}

// Two keyboards attached: the one not in use may come and go; the loss of the one in use ends the program
// although the other stays.
TEST_F(Commands, LossOfTheKeyboardInUseEndsTheProgramWhileAnotherStays)
{
    kbsim::Options o;
    o.type = kType;
    std::unique_ptr<kbsim::Keyboard> second = start_keyboard(o), third;
    kbsim::Keyboard* inUse = nullptr;
    kbsim::Keyboard* spare = nullptr;
    EXPECT_EQ(run({act([&](CQL60Dlg&) {
                       // The one the program opened is the one it asked for its version.
                       const bool first = !m_keyboard->log().empty();
                       ASSERT_NE(first, !second->log().empty());
                       inUse = first ? m_keyboard.get() : second.get();
                       spare = first ? second.get() : m_keyboard.get();
                       spare->unplug();
                   }),
                   act([](CQL60Dlg& dlg) {
                       EXPECT_EQ(dlg.SendMessage(WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0), 0);
                       EXPECT_TRUE(driver::message_boxes().empty());
                       EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
                   }),
                   act([&](CQL60Dlg& dlg) {
                       // Another keyboard comes, then the keyboard in use goes.
                       third = start_keyboard(o);
                       inUse->unplug();
                       dlg.PostMessage(WM_DEVICECHANGE, 0x0007, 0);
                   })}),
              -1);
    ASSERT_EQ(driver::message_boxes().size(), 1u);
    EXPECT_EQ(driver::message_boxes()[0].text, u"Keyboard is not connected!");
}

TEST_F(Commands, SaveOpenAndDefaultsFollowTheFileDialogs)
{
    TempDir dir;
    const std::string saved = dir.file("mine.pro");
    run({act([&](CQL60Dlg&) {
             fill_assignments(theModel);
             theModel.m_configDirty = 1;
             driver::answer_file_dialog(u16(dir.file("mine")));  // the default extension is added
         }),
         click(90),
         act([&](CQL60Dlg&) {
             EXPECT_TRUE(std::filesystem::exists(saved));
             ASSERT_EQ(driver::file_dialogs().size(), 1u);
             EXPECT_FALSE(driver::file_dialogs()[0].open);
             EXPECT_EQ(driver::file_dialogs()[0].filter, u"pro(*.pro)|*.pro|All Files(*.*)|*.*||");
         }),
         click(92),
         act([&](CQL60Dlg&) {
             // The factory map, without a question; the flag is left as it was.
             EXPECT_EQ(theModel.m_keyMode[2 * 3], KeyMode::Single);
             EXPECT_EQ(theModel.m_configDirty, 1);
             EXPECT_TRUE(driver::message_boxes().empty());
             driver::answer_file_dialog(u16(saved));
         }),
         click(91),
         act([](CQL60Dlg&) {
             EXPECT_TRUE(driver::file_dialogs().back().open);
             EXPECT_EQ(theModel.m_keyMode[2 * 3], KeyMode::Combo);
             EXPECT_EQ(theModel.m_keyMode[2 * 9 + 1], KeyMode::Power);
             EXPECT_EQ(theModel.m_configDirty, 1);
         }),
         escape()});
    EXPECT_TRUE(driver::message_boxes().empty());
}

TEST_F(Commands, FailedSaveIsSaid)
{
    TempDir dir;
    const std::string nowhere = dir.file("missing/folder/mine.pro");
    run({act([&](CQL60Dlg&) {
             theModel.m_language = "en-US";
             driver::answer_file_dialog(u16(nowhere));
         }),
         click(90), escape()});
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    ASSERT_EQ(driver::message_boxes().size(), 1u);
    const auto& box = driver::message_boxes()[0];
    EXPECT_EQ(box.text, u"The profile could not be saved.\r\n" + u16(nowhere));
    EXPECT_EQ(box.caption, kCaption);
    EXPECT_EQ(box.type, kDoneType);
}

// A file that cannot be loaded is said, in the current language, and the configuration stays as it was.
TEST_F(Commands, FailedOpenIsSaid)
{
    TempDir dir;
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const struct {
        const char* name;
        std::string bytes;  // none: the file does not exist
        bool exists;
    } files[] = {
        {"missing", "", false},
        {"not a profile", head + "<Other/>\r\n", true},
        {"cut short", head + "<Tarvik>\r\n<PredefinedCombo>\r\n<List SizeOfView=\"6\" ViewStartAt=\"0\"", true},
        {"not XML", "\x89PNG\r\n\x1a\n", true},
    };
    const struct {
        const char* language;
        std::u16string text;
    } languages[] = {
        {"KOREA", u"설정 파일을 불러오지 못했습니다."},
        {"zh-CN", u"配置文件加载失败。"},
        {"en-US", u"The profile could not be loaded."},
    };
    // Each file once, the languages in turn.
    for (size_t i = 0; i < std::size(files); ++i) {
        const auto& f = files[i];
        const auto& l = languages[i % std::size(languages)];
        {
            SCOPED_TRACE(std::string(f.name) + " " + l.language);
            const std::string path = dir.file("p.pro");
            std::filesystem::remove(path);
            if (f.exists) std::ofstream(path, std::ios::binary) << f.bytes;
            run({act([&](CQL60Dlg&) {
                     theModel.m_language = l.language;
                     fill_assignments(theModel);
                     driver::answer_file_dialog(u16(path));
                 }),
                 click(91), escape()});
            ASSERT_EQ(driver::message_boxes().size(), 1u);
            const auto& box = driver::message_boxes()[0];
            EXPECT_EQ(box.text, l.text + u"\r\n" + u16(path));
            EXPECT_EQ(box.caption, kCaption);
            EXPECT_EQ(box.type, kDoneType);
            EXPECT_EQ(theModel.m_keyMode[2 * 3], KeyMode::Combo);
            EXPECT_EQ(theModel.m_comboKeys[2 * 3].m_items.size(), 3u);
            EXPECT_EQ(theModel.m_hwCode[2 * 9 + 1], 76);
        }
    }
}

// For 500 ms after the open dialog has closed (also when it was cancelled), clicks do nothing: on the fake
// clock, a click 499 ms after it is dropped and one at 500 ms acts.
TEST_F(Commands, ClicksBlockedForHalfASecondAfterTheOpenDialog)
{
    // A button-up on the language button, handled at once.
    auto language_click = [](CQL60Dlg& dlg) {
        const CRect& r = dlg.m_cells[dlg.findCellById(85)].m_rect;
        dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    run({act([&](CQL60Dlg&) {
             driver::use_fake_clock();
             driver::cancel_file_dialog();
         }),
         click(91),
         act([&](CQL60Dlg& dlg) {
             EXPECT_EQ(theModel.m_inputBlocked, 1);
             language_click(dlg);
             EXPECT_EQ(theModel.m_language, "KOREA");
             driver::advance_clock(499);
         }),
         act([&](CQL60Dlg& dlg) {
             EXPECT_EQ(theModel.m_inputBlocked, 1);
             language_click(dlg);
             EXPECT_EQ(theModel.m_language, "KOREA");
             driver::advance_clock(1);
         }),
         act([&](CQL60Dlg& dlg) {
             EXPECT_EQ(theModel.m_inputBlocked, 0);
             language_click(dlg);
             EXPECT_EQ(theModel.m_language, "en-US");
         }),
         escape()});
    driver::use_real_clock();
    EXPECT_TRUE(driver::file_dialogs().at(0).open);
}

TEST_F(Commands, LanguageCyclesKoreanEnglishChinese)
{
    std::vector<std::string> seen;
    std::vector<Step> steps;
    for (int i = 0; i < 3; ++i) {
        steps.push_back(click(85));
        steps.push_back(act([&](CQL60Dlg&) { seen.push_back(theModel.m_language); }));
    }
    steps.push_back(escape());
    run(steps);
    EXPECT_EQ(seen, std::vector<std::string>({"en-US", "zh-CN", "KOREA"}));
}

TEST_F(Commands, LayerButtonSwitchesLevelAndLabels)
{
    struct Look {
        int32_t level;
        bool button, top, fn;
    };
    std::vector<Look> seen;
    auto look = act([&](CQL60Dlg& dlg) {
        seen.push_back({theModel.m_currentLevel, dlg.m_cells[dlg.findCellById(97)].m_selected,
                        dlg.m_cells[dlg.findCellById(77)].m_selected, dlg.m_cells[dlg.findCellById(78)].m_selected});
    });
    run({look, click(97), look, click(97), look, escape()});
    ASSERT_EQ(seen.size(), 3u);
    const Look want[] = {{0, false, true, false}, {1, true, false, true}, {0, false, true, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].level, want[i].level);
        EXPECT_EQ(seen[i].button, want[i].button);
        EXPECT_EQ(seen[i].top, want[i].top);
        EXPECT_EQ(seen[i].fn, want[i].fn);
    }
}

// The exit button's questions follow the flag; No to the first keeps the window; a failed save too.
struct ExitCase {
    const char* name;
    const char* language;
    int32_t dirty;
    std::vector<int> answers;  // message boxes in order
    enum { NoFile, SaveFile, CancelFile, BadFile } file;
    std::vector<std::u16string> boxes;
    bool closes;
};

const std::u16string kDirtyKo = u"해당 설정을 저장하지 않고 종료하시겠습니까?";
const std::u16string kSaveKo = u"설정한 키를 저장하시겠습니까?";
const std::u16string kDirtyZh = u"配置未写入，是否继续退出?";
const std::u16string kSaveZh = u"是否保存按键配置文件?";
const std::u16string kDirtyEn = u"Configuration don't be writted,continue to exit?";
const std::u16string kSaveEn = u"Save configuration file of key?";

const ExitCase kExitCases[] = {
    {"clean, no save", "KOREA", 0, {IDNO}, ExitCase::NoFile, {kSaveKo}, true},
    {"clean, save", "en-US", 0, {IDYES}, ExitCase::SaveFile, {kSaveEn}, true},
    {"dirty, stay", "zh-CN", 1, {IDNO}, ExitCase::NoFile, {kDirtyZh}, false},
    {"dirty, go, no save", "KOREA", 1, {IDYES, IDNO}, ExitCase::NoFile, {kDirtyKo, kSaveKo}, true},
    {"dirty, go, save", "zh-CN", 1, {IDYES, IDYES}, ExitCase::SaveFile, {kDirtyZh, kSaveZh}, true},
    {"dirty in English", "en-US", 1, {IDNO}, ExitCase::NoFile, {kDirtyEn}, false},
    // Cancelling the file dialog does not stop the exit.
    {"save cancelled", "KOREA", 0, {IDYES}, ExitCase::CancelFile, {kSaveKo}, true},
    // The user wanted the configuration kept: a failed save keeps the window.
    {"save failed", "en-US", 0, {IDYES}, ExitCase::BadFile,
     {kSaveEn, u"The profile could not be saved.\r\n"}, false},
};

TEST_F(Commands, ExitAsksFollowingTheFlag)
{
    for (const ExitCase& c : kExitCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = c.file == ExitCase::BadFile ? dir.file("no/such/exit.pro") : dir.file("exit.pro");
        bool stayed = false;
        std::vector<Step> steps = {act([&](CQL60Dlg&) {
                                       theModel.m_language = c.language;
                                       theModel.m_configDirty = c.dirty;
                                       for (int a : c.answers) driver::answer_message_box(a);
                                       if (c.file == ExitCase::CancelFile) driver::cancel_file_dialog();
                                       if (c.file == ExitCase::SaveFile || c.file == ExitCase::BadFile)
                                           driver::answer_file_dialog(u16(file));
                                   }),
                                   click(89)};
        if (!c.closes)
            steps.push_back(act([&](CQL60Dlg& dlg) {
                stayed = dlg.IsWindowVisible() != FALSE;
                driver::key(VK_ESCAPE);
            }));
        const INT_PTR result = run(steps);
        EXPECT_EQ(stayed, !c.closes);
        // Destroyed by the exit button: the modal loop ends without a result.
        EXPECT_EQ(result, c.closes ? -1 : IDCANCEL);
        std::vector<std::u16string> texts = box_texts();
        if (c.file == ExitCase::BadFile && texts.size() == 2) texts[1] = texts[1].substr(0, c.boxes[1].size());
        EXPECT_EQ(texts, c.boxes);
        for (size_t i = 0; i < driver::message_boxes().size() && i < c.answers.size(); ++i) {
            EXPECT_EQ(driver::message_boxes()[i].caption, kCaption);
            EXPECT_EQ(driver::message_boxes()[i].type, kQuestionType);
        }
        EXPECT_EQ(std::filesystem::exists(file), c.file == ExitCase::SaveFile);
        release_app();
    }
}

// After a write that ended well only the save question is left; a read does not clear the flag.
TEST_F(Commands, ExitAfterWritingAsksOnlyToSave)
{
    run(std::vector<Step>{act([](CQL60Dlg&) { theModel.m_configDirty = 1; })} + run_command(93) +
        std::vector<Step>{act([](CQL60Dlg&) {
                              driver::clear_records();
                              driver::answer_message_box(IDNO);
                          }),
                          click(89)});
    EXPECT_EQ(box_texts(), std::vector<std::u16string>({kSaveKo}));
}

// Enter and Esc close at once, without questions, whatever the flag.
TEST_F(Commands, EnterClosesWithoutQuestions)
{
    EXPECT_EQ(run({act([](CQL60Dlg&) {
                  theModel.m_configDirty = 1;
                  driver::key(VK_RETURN);
              })}),
              IDOK);
    EXPECT_TRUE(driver::message_boxes().empty());
}

TEST_F(Commands, TrayHidesAndDoubleClickRestores)
{
    run({click(88),
         act([](CQL60Dlg& dlg) {
             EXPECT_TRUE(driver::tray_icon_shown(dlg.m_hWnd, kTrayIconId));
             EXPECT_FALSE(dlg.IsWindowVisible());
             // Callbacks of another icon are not ours.
             EXPECT_EQ(dlg.SendMessage(WM_TRAY_NOTIFY, 5, WM_LBUTTONDBLCLK), 1);
             EXPECT_FALSE(dlg.IsWindowVisible());
             driver::tray_event(dlg.m_hWnd, kTrayIconId, WM_LBUTTONDBLCLK);
         }),
         act([](CQL60Dlg& dlg) {
             EXPECT_TRUE(dlg.IsWindowVisible());
             EXPECT_FALSE(driver::tray_icon_shown(dlg.m_hWnd, kTrayIconId));
         }),
         escape()});
    EXPECT_TRUE(driver::message_boxes().empty());
}

// The icon's menu has one item that closes the window as Esc does; the icon goes with the window.
TEST_F(Commands, TrayMenuExitsWithoutQuestions)
{
    struct MenuCase {
        const char* language;
        const char16_t* item;
    };
    const MenuCase kCases[] = {{"KOREA", u"Exit"}, {"en-US", u"Exit"}, {"zh-CN", u"关闭"}};
    for (const MenuCase& c : kCases) {
        SCOPED_TRACE(c.language);
        std::vector<driver::MenuItemShown> items;
        const INT_PTR result = run({act([&](CQL60Dlg&) {
                                        theModel.m_language = c.language;
                                        theModel.m_configDirty = 1;
                                    }),
                                    click(88),
                                    act([&](CQL60Dlg& dlg) {
                                        driver::answer_popup_menu(0);
                                        driver::tray_event(dlg.m_hWnd, kTrayIconId, WM_RBUTTONUP);
                                    }),
                                    act([&](CQL60Dlg& dlg) {
                                        items = driver::last_popup_menu();
                                        EXPECT_FALSE(dlg.IsWindowVisible());
                                        driver::answer_popup_menu(IDCANCEL);
                                        driver::tray_event(dlg.m_hWnd, kTrayIconId, WM_RBUTTONUP);
                                    })});
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, UINT_PTR(IDCANCEL));
        EXPECT_EQ(items[0].text, c.item);
        EXPECT_TRUE(driver::message_boxes().empty());
        EXPECT_FALSE(driver::tray_icon_shown(m_hwnd, kTrayIconId));
        release_app();
    }
}

// Without a notification area the window is minimised, not lost, and comes back as from the tray.
TEST_F(Commands, WithoutATrayMinimisingKeepsTheWindowReachable)
{
    run({act([](CQL60Dlg&) { driver::set_tray_available(false); }), click(88),
         act([](CQL60Dlg& dlg) {
             EXPECT_TRUE(dlg.IsWindowVisible());
             EXPECT_TRUE(dlg.IsIconic());
             // Restored from the taskbar; the layer then posts what a double click on the icon would.
             dlg.ShowWindow(SW_RESTORE);
             driver::tray_event(dlg.m_hWnd, kTrayIconId, WM_LBUTTONDBLCLK);
         }),
         act([](CQL60Dlg& dlg) {
             EXPECT_TRUE(dlg.IsWindowVisible());
             EXPECT_FALSE(dlg.IsIconic());
             EXPECT_FALSE(driver::tray_icon_shown(dlg.m_hWnd, kTrayIconId));
         }),
         // And again: still minimised, never hidden.
         click(88), act([](CQL60Dlg& dlg) {
             EXPECT_TRUE(dlg.IsWindowVisible());
             EXPECT_TRUE(dlg.IsIconic());
             dlg.ShowWindow(SW_RESTORE);
         }),
         escape()});
}

// Unplugged while hidden in the tray: the program ends and the icon goes with it.
TEST_F(Commands, UnplugWhileInTheTrayRemovesTheIcon)
{
    EXPECT_EQ(run({click(88), act([this](CQL60Dlg&) { m_keyboard->unplug(); })}), -1);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>({u"Keyboard is not connected!"}));
    EXPECT_FALSE(driver::tray_icon_shown(m_hwnd, kTrayIconId));
}

TEST_F(Commands, HelpOpensTheFileBesideTheProgram)
{
    run({click(87), escape()});
    WCHAR program[4096] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, program, 4096), 0u);
    std::u16string folder(program);
    folder = folder.substr(0, folder.find_last_of(u"/\\"));
    ASSERT_EQ(driver::shell_executes().size(), 1u);
    EXPECT_EQ(driver::shell_executes()[0].first, u"open");
    EXPECT_EQ(driver::shell_executes()[0].second, folder + u"\\Tarvik.chm");
    EXPECT_TRUE(driver::message_boxes().empty());
}

// A key cell, the backlight button and the firmware button each open their dialog above the window; Esc closes
// it and nothing is marked changed.
TEST_F(Commands, KeyCellsBacklightAndFirmware)
{
    run({act([](CQL60Dlg& dlg) {
             const int key = dlg.findCellById(99 + 5);
             ASSERT_GE(key, 0);
             const CRect& r = dlg.m_cells[key].m_rect;
             driver::click(dlg.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
         }),
         act([](CQL60Dlg& dlg) {
             EXPECT_FALSE(dlg.IsWindowEnabled());
             EXPECT_EQ(driver::visible_windows().size(), 2u);
             driver::key(VK_ESCAPE);
         }),
         settled(),
         act([](CQL60Dlg&) { EXPECT_EQ(theModel.m_configDirty, 0); }),
         // The backlight panel opens above the window; Esc closes it.
         click(94),
         act([](CQL60Dlg& dlg) {
             EXPECT_FALSE(dlg.IsWindowEnabled());
             EXPECT_EQ(driver::visible_windows().size(), 2u);
             driver::key(VK_ESCAPE);
         }),
         settled(),
         click(96),
         act([](CQL60Dlg& dlg) {
             EXPECT_FALSE(dlg.IsWindowEnabled());
             EXPECT_EQ(driver::visible_windows().size(), 2u);
             driver::key(VK_ESCAPE);
         }),
         settled(), escape()});
    EXPECT_TRUE(driver::message_boxes().empty());
}

// A key clicked on the picture opens the panel for that key on the layer shown; OK marks the configuration
// changed and draws the key's bar; the main window's write then sends the key's record.
TEST_F(Commands, KeyAssignedInThePanelReachesTheKeyboard)
{
    constexpr int kKey = 5;
    CQL60DialogKeyMapSettings* panel = nullptr;
    auto panelClick = [&panel](int id) {
        return act([&panel, id](CQL60Dlg&) {
            ASSERT_NE(panel, nullptr);
            const int i = panel->findCellById(id);
            ASSERT_GE(i, 0) << "no cell " << id;
            const CRect& r = panel->m_cells[i].m_rect;
            driver::click(panel->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        });
    };
    auto until = [](std::function<bool()> done) { return Step([done](CQL60Dlg&) { return done(); }); };
    int keyIndex = -1;
    const INT_PTR result = run(std::vector<Step>{
        act([&](CQL60Dlg& dlg) {
            theModel.m_configDirty = 0;
            theModel.m_currentLevel = 0;
            for (int i = 0; i < kMainCellCount; ++i)
                if (dlg.m_cells[i].m_id >= 100 && dlg.m_cells[i].m_keyId == kKey) keyIndex = i;
            ASSERT_GE(keyIndex, 0);
            const CRect& r = dlg.m_cells[keyIndex].m_rect;
            driver::click(dlg.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }),
        // The panel is up above the main window.
        until([&] {
            for (HWND h : driver::visible_windows())
                if (auto* p = dynamic_cast<CQL60DialogKeyMapSettings*>(CWnd::FromHandlePermanent(h))) panel = p;
            return panel != nullptr;
        }),
        act([&](CQL60Dlg&) {
            EXPECT_EQ(theModel.m_currentKey, kKey);
            EXPECT_EQ(panel->m_page, 1);
        }),
        panelClick(93), until([&] { return panel->m_page == 4; }),
        panelClick(403), until([&] { return panel->m_chosenMedia == 110; }),
        panelClick(88), settled(),
        act([&](CQL60Dlg& dlg) {
            EXPECT_EQ(theModel.m_configDirty, 1);
            EXPECT_EQ(theModel.m_keyMode[2 * kKey], KeyMode::Multimedia);
            EXPECT_EQ(theModel.m_hwCode[2 * kKey], 110);
            // The key's bar in the multimedia colour, in the middle of the bar on the screen.
            const CRect bar = modeBarRect(dlg.m_cells[keyIndex].m_rect, 1.5f);
            const COLORREF seen = driver::pixel(dlg.m_hWnd, int((bar.left + bar.Width() / 2) * 1.5),
                                                int((bar.top + bar.Height() / 2) * 1.5));
            const COLORREF want = kModeColors[KeyMode::Multimedia];
            EXPECT_LE(std::abs(int(GetRValue(seen)) - int(GetRValue(want))), 3);
            EXPECT_LE(std::abs(int(GetGValue(seen)) - int(GetGValue(want))), 3);
            EXPECT_LE(std::abs(int(GetBValue(seen)) - int(GetBValue(want))), 3);
            clear_keyboard_log();
        })} +
        run_command(93) + std::vector<Step>{escape()});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(theModel.m_configDirty, 0);
    EXPECT_TRUE(m_keyboard->wait_for_reports(2 * kKeys + 2, std::chrono::seconds(5)));
    const kbsim::Memory memory = m_keyboard->memory();
    // Top layer, key 5: a normal record of one code, multimedia Stop (110).
    ASSERT_TRUE(memory.key_records.count(kKey - 1));
    const kbsim::Packet& p = memory.key_records.at(kKey - 1).at(0);
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 7), (std::vector<uint8_t>{0x00, 0xF0, 1, kKey, 0, 1, 110}));
}

}  // namespace
