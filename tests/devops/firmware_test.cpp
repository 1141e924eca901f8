// The firmware update dialog through the test driver, against the in-process simulated keyboard: the version,
// the file checks, downloads that succeed, fail or are refused, input while downloading, a quit.
#include "CQL60DialogFirmwareUpdate.h"
#include "DeviceWorkers.h"
#include "devops_test_app.h"
#include "../support/call_watchdog.h"
#include "firmware_samples.h"

#include <winport_driver.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace drv = winport::driver;

namespace {

constexpr int kType = 21;  // its row accepts "FW8721_"
const char16_t kDisplayName[] = u"FW8721";
const char kVersionText[] = "Simulated keyboard;V1.2.3;build 7";

const std::u16string kSuccess =
    u"The Firmware is downloaded successfully.\r\nPlease keep the USB plug in until Update complete\r\nKeyboard will "
    u"be restarted.";
const std::u16string kDownloadFailed = u"Firmware download failed.";
const std::u16string kOpenFailed = u"Can't open firmware file";
const std::u16string kLower =
    u"The updated version is lower than the local version,and there is a risk of mismatch.Please update the "
    u"version higher than the local verion.";

std::u16string U16(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string EditText(CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    return U16(text);
}

struct Box {
    std::u16string caption;
    std::u16string text;
    UINT type;
    bool operator==(const Box& o) const { return caption == o.caption && text == o.text && type == o.type; }
};

void PrintTo(const Box& b, std::ostream* os)
{
    *os << "{" << std::string(b.caption.begin(), b.caption.end()) << ": "
        << std::string(b.text.begin(), b.text.end()) << " (" << b.type << ")}";
}

size_t FirmwareRecordsSent(const kbsim::Keyboard& keyboard)
{
    std::vector<uint8_t> c = Commands(keyboard.log());
    return size_t(std::count(c.begin(), c.end(), kbsim::kCmdFirmwareRecord));
}

std::vector<Box> Boxes()
{
    std::vector<Box> out;
    for (const auto& b : drv::message_boxes()) out.push_back({b.caption, b.text, b.type});
    return out;
}

const UINT kExclamation = MB_OK | MB_ICONEXCLAMATION;

class FirmwareTest : public DevopsTest {
protected:
    void StartKeyboard21(kbsim::Options o = kbsim::Options())
    {
        o.type = kType;
        o.version_text = kVersionText;
        StartKeyboard(o);
        drv::clear_records();
        theModel.m_firmwarePath = CString();  // an earlier test's download leaves its path
    }

    // Writes a firmware file in the test's own directory.
    std::u16string WriteFile(const std::string& name, const std::string& content)
    {
        std::string path = dir.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return U16(path);
    }

    void Click(CQL60DialogFirmwareUpdate& dlg, int index)
    {
        CPoint p = ScaledCentre(kFirmwareCells[index].rect);
        drv::click(dlg, p.x, p.y);
    }

    // Steps: choose `path` with Open (clicked), then Update when asked.
    void OpenFile(CQL60DialogFirmwareUpdate& dlg, const std::u16string& path)
    {
        drv::step([this, &dlg, path] {
            drv::answer_file_dialog(path);
            Click(dlg, 2);
        });
    }

    // Runs `then` as a step once the download has ended; the steps queued after it run only then.
    void AfterDownload(CQL60DialogFirmwareUpdate& dlg, std::function<void()> then)
    {
        StepWhen([&dlg] { return !dlg.m_downloading; }, [&dlg, then] {
            EXPECT_FALSE(dlg.m_downloading) << "the download never ended";
            then();
        });
    }
    // Runs `then` as a step once the download has shown progress or ended.
    void UntilProgress(CQL60DialogFirmwareUpdate& dlg, std::function<void()> then)
    {
        StepWhen([&dlg] { return !dlg.m_downloading || dlg.m_progress >= 1; }, std::move(then));
    }

    // Runs `then` as a step once `ready` holds, or after 20 seconds; it is asked in steps so the dialog runs.
    static void StepWhen(std::function<bool()> ready, std::function<void()> then)
    {
        Poll(std::move(ready), std::move(then), std::chrono::steady_clock::now() + std::chrono::seconds(20));
    }
    static void Poll(std::function<bool()> ready, std::function<void()> then,
                     std::chrono::steady_clock::time_point deadline)
    {
        drv::step([ready, then, deadline] {
            if (!ready() && std::chrono::steady_clock::now() < deadline) {
                ::Sleep(5);
                Poll(ready, then, deadline);
                return;
            }
            then();
        });
    }

    TempDir dir;
};

TEST_F(FirmwareTest, VersionAtOpeningAndGetVersion)
{
    StartKeyboard21();
    CQL60DialogFirmwareUpdate dlg;
    std::u16string shown, afterUnplug;
    CRect window, versionEdit;
    COLORREF editBack = 0;
    drv::step([&] {
        shown = EditText(dlg.m_versionEdit);
        dlg.GetWindowRect(&window);
        dlg.m_versionEdit.GetWindowRect(&versionEdit);
        dlg.ScreenToClient(&versionEdit);
        editBack = drv::pixel(dlg, versionEdit.right - 3, versionEdit.top + 3);
        keyboard->unplug();
        Click(dlg, 1);  // Get Version: the read fails, the edit keeps its text
    });
    drv::step([&] {
        afterUnplug = EditText(dlg.m_versionEdit);
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, u"Simulated keyboard;V1.2.3;build 7");
    EXPECT_EQ(afterUnplug, shown);
    EXPECT_EQ(dlg.m_versionMajor, 1);
    EXPECT_EQ(dlg.m_versionMinor, 2);
    EXPECT_EQ(dlg.m_versionPatch, 3);
    EXPECT_EQ(window.Size(), CSize(553, 376));
    EXPECT_EQ(versionEdit, CRect(66, 117, 66 + 243, 117 + 27));
    EXPECT_EQ(editBack, RGB(20, 20, 20));
    EXPECT_EQ(Boxes(), std::vector<Box>({{u"Tarvik", u"Failed on reading keyboard version infomation", kExclamation}}));
}

TEST_F(FirmwareTest, VersionReadFailsAtOpening)
{
    StartKeyboard21();
    keyboard->unplug();
    CQL60DialogFirmwareUpdate dlg;
    std::u16string shown = u"?";
    // Nothing is lower than 0.0.0: the file is accepted.
    OpenFile(dlg, u"/fw/FW8721_V0.0.1_.bin");
    drv::step([&] {
        shown = EditText(dlg.m_versionEdit);
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, u"");
    EXPECT_EQ(dlg.m_versionMajor, 0);
    EXPECT_EQ(U16(dlg.m_filePath), u"/fw/FW8721_V0.0.1_.bin");
    EXPECT_EQ(Boxes(), std::vector<Box>({{u"Tarvik", u"Failed on reading keyboard version infomation", kExclamation}}));
}

// The version is read on the user-interface thread: a keyboard that does not answer holds the dialog's opening
// a few seconds at most, then the failure is told. The seconds are the program's, on a clock that only its
// time-outs move.
TEST_F(FirmwareTest, SilentKeyboardAtOpeningHoldsTheWindowSecondsAtMost)
{
    kbsim::Options o;
    o.silent = true;
    StartKeyboard21(o);
    CQL60DialogFirmwareUpdate dlg;
    ULONGLONG shown = 0;
    drv::step([&] {
        shown = ::GetTickCount64();
        drv::key(VK_ESCAPE);
    });
    ClockKeeper clock;
    CallWatchdog opening("the opening", std::chrono::seconds(20));  // only a wait with no time-out gets here
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    opening.stop();
    EXPECT_LT(shown - start, 4000u);  // ms
    EXPECT_EQ(Boxes(), std::vector<Box>({{u"Tarvik", u"Failed on reading keyboard version infomation", kExclamation}}));
}

// A keyboard that stops taking reports in the middle of a download: the download fails within seconds (of the
// program's clock, which only its time-outs move) and says so, instead of holding the dialog for good.
TEST_F(FirmwareTest, KeyboardThatStopsTakingReportsFailsTheDownload)
{
    StartKeyboard21();
    std::vector<std::string> records;
    for (int i = 0; i < 3000; ++i) records.push_back(hwitest::record(i * 16, 0, {1, 2, 3, 4}));
    records.push_back(hwitest::kEof);
    const std::u16string path = WriteFile("FW8721_V1.3.0_.bin", hwitest::join(records, "\r\n"));
    CQL60DialogFirmwareUpdate dlg;
    OpenFile(dlg, path);
    std::unique_ptr<ClockKeeper> clock;
    std::unique_ptr<CallWatchdog> download;  // on the real clock: only a wait with no time-out outlives it
    ULONGLONG started = 0, ended = 0;
    drv::step([&] {
        keyboard->set_stall(true);
        clock = std::make_unique<ClockKeeper>();
        download.reset(new CallWatchdog("the download", std::chrono::seconds(20)));
        started = ::GetTickCount64();
        Click(dlg, 3);
    });
    AfterDownload(dlg, [&] {
        ended = ::GetTickCount64();
        download->stop();
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    clock.reset();
    ASSERT_TRUE(download) << "the download never started";
    EXPECT_LT(ended - started, 10000u);  // ms
    EXPECT_EQ(Boxes(), std::vector<Box>({{u"Tarvik", kDownloadFailed, kExclamation}}));
    EXPECT_LT(FirmwareRecordsSent(*keyboard), records.size());
}

// Open with the keyboard at 1.2.3 and the "FW8721_" row.
struct OpenCase {
    const char16_t* title;
    bool accepted;
    std::vector<Box> boxes;
};

TEST_F(FirmwareTest, OpenChecksTheTitle)
{
    StartKeyboard21();
    const OpenCase kCases[] = {
        {u"FW8721_V1.2.3_", true, {}},
        {u"FW8721_V1.3.0_rc", true, {}},
        {u"FW8721_V1.2", true, {}},    // no separator after the minor part: no version
        {u"FW8721_V2.0", true, {}},    // higher at the major part
        {u"FW8721_V1.2.2_", false, {{u"Tarvik", kLower, MB_OK | MB_ICONERROR}}},
        {u"FW8721_V0.9.9_", false, {{u"Tarvik", kLower, MB_OK | MB_ICONERROR}}},
        {u"FW8721_build", true, {}},   // no marker
        {u"KB99-42 V1.3.0_", false,
         {{kDisplayName, u"The firmware does not match,please select FW8721", kExclamation}}},
        {u"KB99-42 V1.2.2_", false, {{u"Tarvik", kLower, MB_OK | MB_ICONERROR}}},  // only the lower version
        {u"fw8721_V1.3.0_", false,
         {{kDisplayName, u"The firmware does not match,please select FW8721", kExclamation}}},
    };
    for (const OpenCase& c : kCases) {
        std::u16string title(c.title);
        SCOPED_TRACE(std::string(title.begin(), title.end()));
        drv::clear_records();
        const std::u16string path = u"/firmware/" + title + u".bin";
        CQL60DialogFirmwareUpdate dlg;
        std::u16string pathShown;
        int32_t ready = -1;
        OpenFile(dlg, path);
        drv::step([&] {
            pathShown = EditText(dlg.m_pathEdit);
            ready = dlg.m_ready;
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(U16(dlg.m_fileTitle), title);  // kept whether accepted or not
        EXPECT_EQ(U16(dlg.m_filePath), c.accepted ? path : u"");
        EXPECT_EQ(pathShown, c.accepted ? path : u"");
        EXPECT_EQ(ready, c.accepted ? 1 : 0);
        EXPECT_EQ(Boxes(), c.boxes);
        ASSERT_EQ(drv::file_dialogs().size(), 1u);
        EXPECT_TRUE(drv::file_dialogs()[0].open);
        EXPECT_EQ(drv::file_dialogs()[0].filter, u"bin(*.bin)|*.bin||");
    }
}

TEST_F(FirmwareTest, DeviceTypesWithoutARowAcceptNothing)
{
    StartKeyboard21();
    struct Case {
        int type;
        const char* language;
        std::u16string openText;
    };
    const Case kCases[] = {
        {15, "en-US", u"The firmware does not match,please select the matching firmware"},
        {41, "KOREA", u"The firmware does not match,please select the matching firmware"},
        {43, "zh-CN", u"固件不匹配，请选择匹配的固件"},
        {44, "en-US", u"The firmware does not match,please select the matching firmware"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        theModel.m_deviceType = c.type;
        theModel.m_language = c.language;
        drv::clear_records();
        CQL60DialogFirmwareUpdate dlg;
        OpenFile(dlg, u"/firmware/FW8721_V1.3.0_.bin");
        drv::step([&] { Click(dlg, 3); });  // Update
        drv::step([] { drv::key(VK_ESCAPE); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(U16(dlg.m_filePath), u"");
        EXPECT_EQ(Boxes(), std::vector<Box>({{u"Tarvik", c.openText, kExclamation},
                                             {u"Tarvik", u"The firmware does not match", kExclamation}}));
    }
    EXPECT_EQ(DeviceWorkersRunning(), 0);
}

TEST_F(FirmwareTest, UpdateDownloadsOnlyAnAcceptedFile)
{
    StartKeyboard21();
    keyboard->clear_log();
    CQL60DialogFirmwareUpdate dlg;
    drv::step([&] { Click(dlg, 3); });  // before any file: an empty title matches nothing
    // A refused file with an accepted prefix, and no file accepted before: Update does nothing.
    OpenFile(dlg, u"/firmware/FW8721_V1.0.0_.bin");
    drv::step([&] { Click(dlg, 3); });
    drv::step([] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Boxes(), std::vector<Box>({{kDisplayName, u"The firmware does not match", kExclamation},
                                         {u"Tarvik", kLower, MB_OK | MB_ICONERROR}}));
    EXPECT_FALSE(dlg.m_downloading);
    EXPECT_TRUE(theModel.m_firmwarePath.IsEmpty());
    EXPECT_EQ(FirmwareRecordsSent(*keyboard), 0u);
}

TEST_F(FirmwareTest, DownloadSendsEveryRecord)
{
    StartKeyboard21();
    const std::vector<std::string> records = hwitest::sample_records();
    const std::u16string path = WriteFile("FW8721_V1.3.0_.bin", hwitest::join(records, "\r\n"));
    keyboard->clear_log();
    CQL60DialogFirmwareUpdate dlg;
    OpenFile(dlg, path);
    drv::step([&] { Click(dlg, 3); });
    int32_t progress = -1, ready = -1;
    AfterDownload(dlg, [&] {
        progress = dlg.m_progress;
        ready = dlg.m_ready;
        drv::key(VK_RETURN);  // Enter ends it with IDOK once the download is over
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(U16(theModel.m_firmwarePath), path);
    EXPECT_EQ(Boxes(), std::vector<Box>({{u"Tarvik", kSuccess, kExclamation}}));
    // The version request of the dialog's opening, then every record.
    std::vector<uint8_t> commands(1 + records.size(), kbsim::kCmdFirmwareRecord);
    commands[0] = kbsim::kCmdVersion;
    EXPECT_EQ(Commands(LogOfAllTaken()), commands);
    const kbsim::Memory memory = keyboard->memory();
    ASSERT_EQ(memory.firmware_records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i]);
        const kbsim::Packet& p = memory.firmware_records[i];
        EXPECT_EQ(p[1], kbsim::kCmdFirmwareRecord);
        for (size_t b = 0; b + 1 < records[i].size() / 2; ++b)
            EXPECT_EQ(p[2 + b], std::stoi(records[i].substr(1 + 2 * b, 2), nullptr, 16));
    }
}

TEST_F(FirmwareTest, FaultyFilesSendNothing)
{
    StartKeyboard21();
    struct Case {
        const char* name;
        std::string content;   // written as FW8721_V1.3.0_.bin
        bool remove;           // deleted after Open accepted it
        bool directory;        // a folder of that name
        std::u16string text;
        int32_t readyAfter;
    };
    const std::vector<std::string> good = hwitest::sample_records();
    std::vector<std::string> badMiddle = good;
    badMiddle.insert(badMiddle.begin() + 2, "0400000000");  // no ":"
    const Case kCases[] = {
        {"not hex", "hello\r\n", false, false, kDownloadFailed, 1},
        {"bad line after good ones", hwitest::join(badMiddle, "\r\n"), false, false, kDownloadFailed, 1},
        {"empty", "", false, false, kDownloadFailed, 1},
        {"removed", hwitest::join(good, "\r\n"), true, false, kOpenFailed, 0},
        {"a folder", "", false, true, kOpenFailed, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        drv::clear_records();
        keyboard->clear_log();
        TempDir own;
        std::string file = own.path() + "/FW8721_V1.3.0_.bin";
        if (c.directory)
            std::filesystem::create_directory(file);
        else
            std::ofstream(file, std::ios::binary) << c.content;
        CQL60DialogFirmwareUpdate dlg;
        OpenFile(dlg, U16(file));
        drv::step([&] {
            if (c.remove) std::filesystem::remove(file);
            Click(dlg, 3);
        });
        int32_t ready = -1;
        AfterDownload(dlg, [&] {
            ready = dlg.m_ready;
            Click(dlg, 3);  // after OpenFailed Update does nothing until Open accepts a file
            // The second download (after a failed write) ends before Esc is handled: Esc is ignored until then.
            AfterDownload(dlg, [] { drv::key(VK_ESCAPE); });
        });
        INT_PTR result = dlg.DoModal();
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(ready, c.readyAfter);
        std::vector<Box> boxes = {{u"Tarvik", c.text, kExclamation}};
        if (c.readyAfter) boxes.push_back({u"Tarvik", c.text, kExclamation});  // Update downloads it again
        EXPECT_EQ(Boxes(), boxes);
        EXPECT_EQ(FirmwareRecordsSent(*keyboard), 0u);
    }
}

TEST_F(FirmwareTest, NothingButProgressWhileDownloading)
{
    StartKeyboard21();
    // More records than the socket to the keyboard holds.
    std::vector<std::string> records;
    for (int i = 0; i < 3000; ++i) records.push_back(hwitest::record(i * 16, 0, {i & 0xff, 1, 2, 3, 4, 5, 6, 7}));
    records.push_back(hwitest::kEof);
    const std::u16string path = WriteFile("FW8721_V1.3.0_.bin", hwitest::join(records, "\r\n"));
    keyboard->clear_log();
    CQL60DialogFirmwareUpdate dlg;
    OpenFile(dlg, path);
    // The keyboard takes no record, and the write time-out does not pass, until the input has been tried: the
    // download is under way, its writes waiting, however slowly the machine runs.
    drv::step([&] {
        keyboard->set_stall(true);
        drv::use_fake_clock();
        Click(dlg, 3);
    });
    bool downloadingBefore = false, downloadingAfter = false, visibleAfter = false;
    int32_t progressAfter = 0;
    drv::step([&] {
        downloadingBefore = dlg.m_downloading;
        drv::key(VK_RETURN);
        drv::key(VK_ESCAPE);
        for (int cell : {0, 1, 2, 3, 4}) Click(dlg, cell);  // close, Get Version, Open, Update, Cancel
        ::PostMessageW(dlg, WM_CLOSE, 0, 0);
        drv::key_down(VK_LMENU);
        drv::key(VK_F4);
        drv::key_up(VK_LMENU);
    });
    drv::step([&] {
        downloadingAfter = dlg.m_downloading;
        visibleAfter = ::IsWindowVisible(dlg) != FALSE;
        keyboard->set_stall(false);
        drv::use_real_clock();
    });
    UntilProgress(dlg, [&] { progressAfter = dlg.m_progress; });
    AfterDownload(dlg, [] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(downloadingBefore);
    EXPECT_TRUE(downloadingAfter);
    EXPECT_TRUE(visibleAfter);
    EXPECT_GE(progressAfter, 1);
    EXPECT_EQ(dlg.m_progress, 100);
    EXPECT_EQ(drv::file_dialogs().size(), 1u);  // only the first Open
    EXPECT_EQ(Boxes(), std::vector<Box>({{u"Tarvik", kSuccess, kExclamation}}));
    // The keyboard was asked for its version when the dialog opened, then sent the records and nothing else.
    std::vector<uint8_t> expected(records.size() + 1, kbsim::kCmdFirmwareRecord);
    expected[0] = kbsim::kCmdVersion;
    EXPECT_EQ(Commands(LogOfAllTaken()), expected);
}

TEST_F(FirmwareTest, UnplugAndQuitDuringADownload)
{
    kbsim::Options o;
    o.report_delay = std::chrono::milliseconds(1);
    o.unplug_after = 400;
    StartKeyboard21(o);
    std::vector<std::string> records;
    for (int i = 0; i < 3000; ++i) records.push_back(hwitest::record(i * 16, 0, {1, 2, 3, 4}));
    records.push_back(hwitest::kEof);
    const std::u16string path = WriteFile("FW8721_V1.3.0_.bin", hwitest::join(records, "\r\n"));

    // Unplugged: the download fails and says so.
    {
        CQL60DialogFirmwareUpdate dlg;
        OpenFile(dlg, path);
        drv::step([&] { Click(dlg, 3); });
        AfterDownload(dlg, [] { drv::key(VK_ESCAPE); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(Boxes(), std::vector<Box>({{u"Tarvik", kDownloadFailed, kExclamation}}));
    }
    // Unplugged with the main window's quit: the loop unwinds, and DoModal returns once the thread has ended.
    keyboard->stop();
    o.unplug_after = 400;
    StartKeyboard21(o);
    CQL60DialogFirmwareUpdate dlg;
    OpenFile(dlg, path);
    drv::step([&] { Click(dlg, 3); });
    WhenUnplugged([] { ::PostQuitMessage(0); });
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(DeviceWorkersRunning(), 0);
}

}  // namespace

// A long path shows its end, the file's name: the caret goes to the end of the chosen path.
TEST_F(FirmwareTest, LongPathShowsTheFileName)
{
    StartKeyboard21();
    std::u16string path = u"/home/user";
    for (int i = 0; i < 12; ++i) path += u"/downloads-and-more-folders";
    path += u"/FW8721_V1.3.0_.bin";
    CQL60DialogFirmwareUpdate dlg;
    int start = -1, end = -1;
    std::u16string shown;
    OpenFile(dlg, path);
    drv::step([&] {
        shown = EditText(dlg.m_pathEdit);
        dlg.m_pathEdit.GetSel(start, end);
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, path);
    EXPECT_EQ(start, int(path.size()));
    EXPECT_EQ(end, int(path.size()));
}
