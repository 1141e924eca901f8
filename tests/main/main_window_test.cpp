// The main window through the test driver against the simulated keyboard: the failed openings, the layouts
// of every family and variant, selected looks and colour bars, the info text in the three languages, hover
// and the edit control's place, and a key assigned on the Fn layer.
#include "CQL60App.h"
#include "CQL60DialogKeyMapSettings.h"
#include "CQL60Dlg.h"
#include "MainLayout.h"
#include "main_test_util.h"
#include "../support/driver_script.h"
#include "../support/call_watchdog.h"
#include "../support/sim_runtime_dir.h"
#include "../support/time_out_passer.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace driver = winport::driver;

namespace {

constexpr float kScale = 1.5f;  // the driver's 1920 x 1080 screen

int scaled(int v) { return static_cast<int>(static_cast<long double>(v) * kScale); }

std::u16string str(const CString& s) { return std::u16string(s.GetString(), s.GetLength()); }

// The edit's text with line ends as "\r\n": the layer's multi-line edit gives its lines back with "\n" alone.
std::u16string edit_text(CQL60Dlg& dlg)
{
    CString text;
    dlg.m_infoEdit.GetWindowText(text);
    std::u16string s = str(text), out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\n' && (i == 0 || s[i - 1] != u'\r')) out += u'\r';
        out += s[i];
    }
    return out;
}

int key_cell(const CQL60Dlg& dlg, int keyId)
{
    for (int i = 0; i < kMainCellCount; ++i)
        if (dlg.m_cells[i].m_id >= 100 && dlg.m_cells[i].m_keyId == keyId) return i;
    return -1;
}

CPoint centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

bool near_colour(COLORREF a, COLORREF b)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 3 && std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 3 &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 3;
}

// Repaints the window after the test changed the model behind it.
void repaint(CQL60Dlg& dlg)
{
    dlg.Invalidate(FALSE);
    dlg.UpdateWindow();
}

class MainWindow : public ::testing::Test {
protected:
    void TearDown() override
    {
        release_app();
        m_keyboard.reset();
        driver::clear_records();
    }

    // Opens the main window for a device type, runs the steps one by one once the window is idle, then closes
    // it with Esc.
    void run(int type, std::vector<std::function<void(CQL60Dlg&)>> steps)
    {
        if (!m_keyboard) m_keyboard = start_keyboard(type);
        prepare_app(type);
        CQL60Dlg dlg;
        theApp.m_pMainWnd = &dlg;
        int ran = 0;
        for (auto& s : steps)
            driver::step([&dlg, &ran, s] {
                s(dlg);
                ++ran;
            });
        driver::step([] { driver::key(VK_ESCAPE); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        theApp.m_pMainWnd = nullptr;
        EXPECT_EQ(ran, int(steps.size()));
    }

    std::unique_ptr<kbsim::Keyboard> m_keyboard;
};

// A hidraw node of the keyboard in the test's fake sysfs and /dev trees that this process may not open for
// writing: a file without permissions, or, for root, a read-only sysfs attribute (which refuses root too).
class RefusedHidrawNode {
public:
    RefusedHidrawNode()
    {
        const std::string sys = SimRuntimeDir::s_root + "/sys", dev = SimRuntimeDir::s_root + "/dev";
        const std::string iface = sys + "/devices/1-1:1.1", hid = iface + "/0003:0483:5131.0001";
        for (const std::string& d : {iface, hid, sys + "/class/hidraw/hidraw7"})
            std::filesystem::create_directories(d);
        std::ofstream(hid + "/uevent") << "HID_ID=0003:00000483:00005131\n";
        std::ofstream(iface + "/bInterfaceNumber") << "01\n";
        std::filesystem::create_directory_symlink(hid, sys + "/class/hidraw/hidraw7/device");
        if (::geteuid() == 0) {
            std::filesystem::create_symlink("/sys/kernel/uevent_seqnum", dev + "/hidraw7");
        } else {
            std::ofstream{dev + "/hidraw7"};
            std::filesystem::permissions(dev + "/hidraw7", std::filesystem::perms::none);
        }
        int fd = ::open((dev + "/hidraw7").c_str(), O_RDWR);
        m_refused = fd < 0 && errno == EACCES;
        if (fd >= 0) ::close(fd);
    }
    ~RefusedHidrawNode()
    {
        std::error_code ec;
        std::filesystem::remove_all(SimRuntimeDir::s_root + "/sys/devices", ec);
        std::filesystem::remove_all(SimRuntimeDir::s_root + "/sys/class", ec);
        std::filesystem::remove(SimRuntimeDir::s_root + "/dev/hidraw7", ec);
    }
    bool refused() const { return m_refused; }

private:
    bool m_refused = false;
};

// The ways the opening fails, and a keyboard that opens although start-up found no picture for it.
struct OpeningCase {
    const char* name;
    bool keyboard;
    bool mac;
    bool busy;
    bool refused;  // a hidraw node this user may not open
    int detectedType;  // what start-up found
    const char* language;
    const char16_t* text;
};

const OpeningCase kOpeningCases[] = {
    {"no keyboard", false, false, false, false, 0, "KOREA", u"Keyboard is not connected!"},
    {"keyboard in Mac mode", true, true, false, false, 0, "KOREA",
     u"Keyboard is not connected;Keyboard may be in Mac system mode, please switch to Win system mode and reopen the "
     u"programming software (Switching operation:Fn+LAlt long pressed for 3 seconds,Windows/indicator flashes once, "
     u"Mac/indicator flashes twice)"},
    // Unplugged after start-up found it: the Mac hint is only for a start that found nothing.
    {"Mac mode but a type was found", true, true, false, false, 21, "KOREA", u"Keyboard is not connected!"},
    {"held by another program", true, false, true, false, 21, "en-US",
     u"The keyboard is occupied by other software. Please close other software first and then open it again."},
    {"plugged in after the retries", true, false, false, false, 0, "KOREA",
     u"The keyboard was not recognised when the program started. Please start the program again."},
    // Refused for want of permission: not "occupied", but what to do, in the current language.
    {"not permitted, Korean", false, false, false, true, 21, "KOREA",
     u"키보드 설정 인터페이스를 열 권한이 없습니다. 키보드용 udev 규칙(70-tarvik-keyboard.rules)을 "
     u"/etc/udev/rules.d/에 설치한 뒤 키보드를 다시 연결하고 프로그램을 다시 실행하십시오."},
    {"not permitted, Chinese", false, false, false, true, 21, "zh-CN",
     u"没有打开键盘配置接口的权限。请将键盘的 udev 规则 (70-tarvik-keyboard.rules) 安装到 /etc/udev/rules.d/，"
     u"然后重新连接键盘并重新打开程序。"},
    {"not permitted, English", false, false, false, true, 21, "en-US",
     u"You are not permitted to open the keyboard's configuration interface. Install the keyboard's udev rule "
     u"(70-tarvik-keyboard.rules) in /etc/udev/rules.d/, then reconnect the keyboard and start the program again."},
};

TEST_F(MainWindow, FailedOpeningSaysWhyAndCloses)
{
    for (const OpeningCase& c : kOpeningCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<kbsim::Keyboard> keyboard;
        if (c.keyboard) {
            kbsim::Options o;
            o.type = 21;
            o.mac = c.mac;
            o.busy = c.busy;
            keyboard = start_keyboard(o);
        }
        std::unique_ptr<RefusedHidrawNode> node;
        if (c.refused) {
            node = std::make_unique<RefusedHidrawNode>();
            if (!node->refused()) {
                ADD_FAILURE() << "this system opens the refused node";
                continue;
            }
        }
        prepare_app(c.detectedType);
        theModel.m_language = c.language;
        driver::clear_records();
        CQL60Dlg dlg;
        theApp.m_pMainWnd = &dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        theApp.m_pMainWnd = nullptr;
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        ASSERT_EQ(driver::message_boxes().size(), 1u);
        const auto& box = driver::message_boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, std::u16string(AfxGetAppName()));
        EXPECT_EQ(box.type, UINT(MB_OK));
        EXPECT_TRUE(driver::visible_windows().empty());
        release_app();
        theModel.m_language = "KOREA";
    }
}

// The version is read on the user-interface thread as the window opens: a keyboard that is there but does not
// answer holds the opening a few seconds at most, then the opening fails with one message.
TEST_F(MainWindow, SilentKeyboardHoldsTheOpeningSecondsAtMost)
{
    kbsim::Options o;
    o.type = 21;
    o.silent = true;
    std::unique_ptr<kbsim::Keyboard> keyboard = start_keyboard(o);
    prepare_app(21);
    driver::clear_records();
    CQL60Dlg dlg;
    theApp.m_pMainWnd = &dlg;
    {
        // Measured on the program's clock, whose time-outs pass however slowly the machine runs; the watchdog
        // on the real clock catches a wait with no time-out.
        ClockKeeper clock;
        CallWatchdog watch("the opening", std::chrono::seconds(20));
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_LT(::GetTickCount64() - start, 4000u);  // ms
    }
    theApp.m_pMainWnd = nullptr;
    EXPECT_EQ(driver::message_boxes().size(), 1u);
    EXPECT_TRUE(driver::visible_windows().empty());
    release_app();
}

// Every family and its variant without the backlight button.
struct LayoutCase {
    int type;
    int firstButton;  // id at index 0
    int key1Index;
    bool backlight;
};

const LayoutCase kLayoutCases[] = {
    {1, 85, 13, true},  {2, 85, 13, false},  {11, 85, 13, true}, {12, 85, 13, false}, {21, 85, 13, true},
    {26, 85, 13, false}, {31, 85, 13, true}, {33, 85, 13, false}, {44, 87, 13, true}, {42, 87, 12, false},
};

TEST_F(MainWindow, CellsOfEveryFamilyAndVariantInOrderAndScaled)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.type);
        m_keyboard = start_keyboard(c.type);
        MainLayout layout;
        ASSERT_TRUE(buildMainLayout(c.type, layout));
        run(c.type, {[&](CQL60Dlg& dlg) {
                EXPECT_EQ(dlg.m_cells[0].m_id, c.firstButton);
                EXPECT_EQ(dlg.m_cells[c.key1Index].m_id, 100);
                EXPECT_EQ(dlg.m_cells[c.key1Index].m_keyId, 1);
                EXPECT_EQ(dlg.findCellById(94) >= 0, c.backlight);
                EXPECT_EQ(dlg.findCellById(74) >= 0, c.backlight);
                // The families other than Layout99 keep the backlight button's place empty.
                if (!c.backlight && c.type < 40) {
                    EXPECT_EQ(dlg.m_cells[9].m_id, -1);
                }
                for (int i = 0; i < kMainCellCount; ++i) {
                    const MainCell& want = layout.cells[i];
                    const CSkinCell& got = dlg.m_cells[i];
                    SCOPED_TRACE(i);
                    ASSERT_EQ(got.m_id, want.id);
                    if (want.id <= 0) continue;
                    EXPECT_EQ(got.m_keyId, want.keyId);
                    EXPECT_EQ(got.m_isLabel, want.isLabel);
                    EXPECT_EQ(got.m_rect, CRect(scaled(want.rect.left), scaled(want.rect.top), scaled(want.rect.right),
                                                scaled(want.rect.bottom)));
                    // Labels: truncate(13 x 1.5 + 1); other cells keep 13.
                    EXPECT_EQ(got.m_fontSize, want.isLabel ? 20 : 13);
                }
                EXPECT_TRUE(dlg.m_cells[dlg.findCellById(77)].m_selected);
                EXPECT_FALSE(dlg.m_cells[dlg.findCellById(78)].m_selected);
                EXPECT_FALSE(dlg.m_cells[dlg.findCellById(97)].m_selected);
                EXPECT_EQ(theModel.m_currentLevel, 0);
            }});
        release_app();
        m_keyboard.reset();
    }
}

TEST_F(MainWindow, WindowSizedFromThePictureAndCentred)
{
    run(21, {[](CQL60Dlg& dlg) {
            BITMAP bm{};
            ASSERT_TRUE(theApp.m_mainSkin.m_base.GetBitmap(&bm));
            CRect w;
            dlg.GetWindowRect(&w);
            EXPECT_EQ(w.Width(), scaled(bm.bmWidth));
            EXPECT_EQ(w.Height(), scaled(bm.bmHeight));
            EXPECT_EQ(w.left, static_cast<int>((1920 - bm.bmWidth * 1.5) * 0.5));
            EXPECT_EQ(w.top, static_cast<int>((1080 - bm.bmHeight * 1.5) * 0.5));
            EXPECT_FLOAT_EQ(theModel.m_uiScale, 1.5f);
            EXPECT_TRUE(dlg.IsWindowVisible());
        }});
}

struct EditCase {
    int type;
    CRect rect;  // client pixels at scale 1.5
    int font;
};

const EditCase kEditCases[] = {
    {1, CRect(CPoint(70, 759), CSize(1370, 216)), 19},
    {31, CRect(CPoint(70, 759), CSize(1370, 216)), 19},
    {11, CRect(CPoint(40, 759), CSize(1400, 216)), 19},
    {41, CRect(CPoint(40, 796), CSize(1835, 187)), 19},
};

TEST_F(MainWindow, InfoEditPlacedAndFontedAtScale)
{
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.type);
        m_keyboard = start_keyboard(c.type);
        run(c.type, {[&](CQL60Dlg& dlg) {
                CRect r;
                dlg.m_infoEdit.GetWindowRect(&r);
                dlg.ScreenToClient(&r);
                EXPECT_EQ(r, c.rect);
                auto font = reinterpret_cast<HFONT>(dlg.m_infoEdit.SendMessage(WM_GETFONT));
                EXPECT_EQ(font, static_cast<HFONT>(theApp.m_fonts[c.font]));
            }});
        release_app();
        m_keyboard.reset();
    }
}

// The selected look follows the assignments of the shown layer, exactly; a mode outside 0-8 counts as not set.
TEST_F(MainWindow, SelectedLookExactlyForAssignedKeysOfTheShownLayer)
{
    run(21, {[](CQL60Dlg&) {
                 const int32_t modes[] = {KeyMode::NotSet, KeyMode::Single, KeyMode::Macro, 9, -1, KeyMode::Power};
                 for (int key = 1; key <= 87; ++key) {
                     theModel.m_keyMode[key * 2] = modes[key % 6];
                     theModel.m_keyMode[key * 2 + 1] = modes[(key + 1) % 6];
                 }
             },
             [](CQL60Dlg& dlg) { repaint(dlg); },
             [](CQL60Dlg& dlg) {
                 for (int level : {0, 1}) {
                     SCOPED_TRACE(level);
                     theModel.m_currentLevel = level;
                     repaint(dlg);
                     for (const CSkinCell& c : dlg.m_cells) {
                         if (c.m_id < 100) continue;
                         const int32_t mode = theModel.m_keyMode[c.m_keyId * 2 + level];
                         EXPECT_EQ(c.m_selected, mode >= 1 && mode <= 8) << "key " << c.m_keyId;
                     }
                 }
                 theModel.m_currentLevel = 0;
             }});
}

TEST_F(MainWindow, ColourBarOnlyForCombinationToPowerOnTheShownLayer)
{
    const int key = 5;
    run(21, {[&](CQL60Dlg& dlg) {
        const CSkinCell& cell = dlg.m_cells[key_cell(dlg, key)];
        const CRect bar = modeBarRect(cell.m_rect, kScale);
        // The middle of the bar on the screen: the picture is stretched by 1.5.
        const int x = scaled(bar.left + bar.Width() / 2), y = scaled(bar.top + bar.Height() / 2);
        struct ModeCase {
            int32_t mode;
            bool bar;
        };
        const ModeCase kModes[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, true},
                                   {6, true},  {7, true},  {8, true}, {9, false}, {-1, false}, {1000, false}};
        for (const ModeCase& m : kModes) {
            SCOPED_TRACE(m.mode);
            theModel.m_keyMode[key * 2] = m.mode;
            repaint(dlg);
            const COLORREF seen = driver::pixel(dlg.m_hWnd, x, y);
            if (m.bar) {
                EXPECT_TRUE(near_colour(seen, kModeColors[m.mode])) << std::hex << seen;
            } else {
                for (int other = 2; other <= 8; ++other) EXPECT_FALSE(near_colour(seen, kModeColors[other]));
            }
        }
        // Macro on the top layer, nothing on the Fn layer: after switching, no bar and no selected look.
        theModel.m_keyMode[key * 2] = KeyMode::Macro;
        theModel.m_keyMode[key * 2 + 1] = KeyMode::NotSet;
        theModel.m_currentLevel = 1;
        repaint(dlg);
        EXPECT_FALSE(near_colour(driver::pixel(dlg.m_hWnd, x, y), kModeColors[KeyMode::Macro]));
        EXPECT_FALSE(dlg.m_cells[key_cell(dlg, key)].m_selected);
        theModel.m_currentLevel = 0;
        repaint(dlg);
        EXPECT_TRUE(near_colour(driver::pixel(dlg.m_hWnd, x, y), kModeColors[KeyMode::Macro]));
        EXPECT_TRUE(dlg.m_cells[key_cell(dlg, key)].m_selected);
    }});
}

// Expected info texts, spelled out per language.
struct InfoCase {
    const char* language;
    const char16_t* unreadHeader;  // no counters read: two five-blank names
    const char16_t* readHeader;    // most pressed F2, least pressed F6
    const char16_t* top;           // before the top layer's mode name
    const char16_t* fn;            // before the Fn layer's mode name
};

const InfoCase kInfoCases[] = {
    {"KOREA",
     u"Tarvik 설정 프로그램 [Ver. 1.3.0]\r\n\r\n사용 빈도가 가장 높은 키：      사용 빈도가 가장 낮은 키：     \r\n입력 횟수：",
     u"Tarvik 설정 프로그램 [Ver. 1.3.0]\r\n\r\n사용 빈도가 가장 높은 키：F2  사용 빈도가 가장 낮은 키：F6 \r\n입력 횟수：",
     u"\r\n\r\n기본키 설정：", u"\r\n\r\nFN조합키 설정："},
    {"en-US", u"Tarvik Programming Software [Ver. 1.3.0]\r\n\r\nHighest:       Lowest:      \r\nCounter: ",
     u"Tarvik Programming Software [Ver. 1.3.0]\r\n\r\nHighest: F2  Lowest: F6 \r\nCounter: ", u"\r\n\r\nTop layer Key: ",
     u"\r\n\r\nFn layer Key: "},
    {"zh-CN", u"Tarvik 编程软件 [版本 1.3.0]\r\n\r\n高频键：      低频键：     \r\n敲击次数：",
     u"Tarvik 编程软件 [版本 1.3.0]\r\n\r\n高频键：F2  低频键：F6 \r\n敲击次数：", u"\r\n\r\n顶层键：", u"\r\n\r\nFN组合键："},
};

const CString* mode_names(const std::string& language)
{
    if (language == "zh-CN") return theModel.m_modeNamesZh;
    if (language == "en-US") return theModel.m_modeNamesEn;
    return theModel.m_modeNamesKo;
}

std::u16string key_part(const InfoCase& c, int key)
{
    const CString* names = mode_names(c.language);
    auto name = [&](int level) {
        int32_t mode = theModel.m_keyMode[key * 2 + level];
        return str(names[mode >= 0 && mode <= 8 ? mode : 0]);
    };
    return c.top + name(0) + u" " + str(theModel.assignmentSummary(key, 0)) + c.fn + name(1) + u" " +
           str(theModel.assignmentSummary(key, 1)) + u"\r\n";
}

TEST_F(MainWindow, InfoTextInEveryLanguage)
{
    const int key = 5;  // F4 of the 87-key family
    run(21, {[&](CQL60Dlg& dlg) {
                 // The first paint is in Korean, with no counters read and the mouse over no key.
                 EXPECT_EQ(theModel.m_language, "KOREA");
                 EXPECT_EQ(edit_text(dlg), kInfoCases[0].unreadHeader);
                 driver::move_to(dlg.m_hWnd, centre(dlg.m_cells[key_cell(dlg, key)].m_rect).x,
                                 centre(dlg.m_cells[key_cell(dlg, key)].m_rect).y);
             },
             [&](CQL60Dlg& dlg) {
                 theModel.m_keyMode[key * 2 + 1] = 42;  // corrupt: read as not set
                 for (const InfoCase& c : kInfoCases) {
                     SCOPED_TRACE(c.language);
                     theModel.m_language = c.language;
                     repaint(dlg);
                     // Unread counters are negative and show nothing after the counter label.
                     EXPECT_EQ(edit_text(dlg), c.unreadHeader + key_part(c, key));
                 }
                 for (int k = 1; k <= kMaxKeyId; ++k) theModel.m_pressCount[k] = 0;
                 theModel.m_pressCount[3] = 50;
                 theModel.m_pressCount[7] = 2;
                 theModel.findMostAndLeastPressed();
                 for (const InfoCase& c : kInfoCases) {
                     SCOPED_TRACE(c.language);
                     theModel.m_language = c.language;
                     repaint(dlg);
                     EXPECT_EQ(edit_text(dlg), c.readHeader + std::u16string(u"0") + key_part(c, key));
                 }
                 // A most pressed key outside the family gives five blanks.
                 theModel.m_mostPressedKey = 88;
                 theModel.m_language = "en-US";
                 repaint(dlg);
                 const std::u16string want = u"Tarvik Programming Software [Ver. 1.3.0]\r\n\r\nHighest:       Lowest: F6 ";
                 EXPECT_EQ(edit_text(dlg).substr(0, want.size()), want);
             }});
}

// Hover follows the mouse, and a point on the edge two keys share belongs to the key to its right or below.
COLORREF s_hovered = 0;

TEST_F(MainWindow, HoverAndSharedEdges)
{
    run(21, {[](CQL60Dlg& dlg) {
                 const CRect f3 = dlg.m_cells[key_cell(dlg, 4)].m_rect, f4 = dlg.m_cells[key_cell(dlg, 5)].m_rect;
                 ASSERT_EQ(f3.right, f4.left);
                 driver::move_to(dlg.m_hWnd, f4.left, centre(f4).y);
             },
             [](CQL60Dlg& dlg) {
                 EXPECT_TRUE(dlg.m_cells[key_cell(dlg, 5)].m_hover);
                 EXPECT_FALSE(dlg.m_cells[key_cell(dlg, 4)].m_hover);
                 // The info text speaks of the hovered key: its name is in the summary of both layers.
                 EXPECT_NE(edit_text(dlg).find(str(theModel.assignmentSummary(5, 0))), std::u16string::npos);
                 // A key without assignment shows the hover look where the mouse is.
                 theModel.m_keyMode[5 * 2] = KeyMode::NotSet;
                 repaint(dlg);
                 const CPoint p = centre(dlg.m_cells[key_cell(dlg, 5)].m_rect);
                 s_hovered = driver::pixel(dlg.m_hWnd, p.x, p.y + 8);
                 // Onto the picture between the buttons and the keys (a colour-keyed point would not reach the window).
                 driver::move_to(dlg.m_hWnd, scaled(600), scaled(150));
             },
             [](CQL60Dlg& dlg) {
                 const CPoint p = centre(dlg.m_cells[key_cell(dlg, 5)].m_rect);
                 EXPECT_FALSE(dlg.m_cells[key_cell(dlg, 5)].m_hover);
                 EXPECT_NE(driver::pixel(dlg.m_hWnd, p.x, p.y + 8), s_hovered);
                 if (const char* out = std::getenv("MAIN_TEST_PNG")) driver::capture_png(dlg.m_hWnd, out);
             }});

    // Every shared edge of every family, vertical and horizontal, on the scaled cells.
    for (int type : {1, 11, 21, 31, 41}) {
        SCOPED_TRACE(type);
        m_keyboard.reset();
        release_app();
        m_keyboard = start_keyboard(type);
        run(type, {[](CQL60Dlg& dlg) {
                int shared = 0;
                for (const CSkinCell& a : dlg.m_cells) {
                    if (a.m_id < 100) continue;
                    for (int j = 0; j < kMainCellCount; ++j) {
                        const CSkinCell& b = dlg.m_cells[j];
                        if (b.m_id < 100 || &a == &b) continue;
                        CPoint p;
                        if (a.m_rect.right == b.m_rect.left && a.m_rect.top < b.m_rect.bottom &&
                            b.m_rect.top < a.m_rect.bottom)
                            p = CPoint(b.m_rect.left, (std::max(a.m_rect.top, b.m_rect.top) +
                                                       std::min(a.m_rect.bottom, b.m_rect.bottom)) / 2);
                        else if (a.m_rect.bottom == b.m_rect.top && a.m_rect.left < b.m_rect.right &&
                                 b.m_rect.left < a.m_rect.right)
                            p = CPoint((std::max(a.m_rect.left, b.m_rect.left) +
                                        std::min(a.m_rect.right, b.m_rect.right)) / 2, b.m_rect.top);
                        else
                            continue;
                        ++shared;
                        EXPECT_EQ(SkinFindCell(dlg.m_cells, kMainCellCount, p), j)
                            << "keys " << a.m_keyId << " and " << b.m_keyId;
                    }
                }
                EXPECT_GT(shared, 0);
            }});
    }
}

// A key clicked while the window shows the Fn layer opens the panel on that layer; OK stores the choice in
// the key's Fn slot and leaves its top slot as it was.
TEST_F(MainWindow, KeyAssignedOnTheFnLayerGoesToItsSlot)
{
    constexpr int kKey = 5;
    m_keyboard = start_keyboard(21);
    prepare_app(21);
    CQL60Dlg dlg;
    theApp.m_pMainWnd = &dlg;
    CQL60DialogKeyMapSettings* panel = nullptr;
    int32_t topMode = -1, topCode = -1;
    CKeyList topList;
    auto click = [](HWND hwnd, const CRect& r) { driver::click(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    auto panelClick = [&](int id) {
        return testscript::act([&panel, click, id] {
            ASSERT_NE(panel, nullptr);
            const int i = panel->findCellById(id);
            ASSERT_GE(i, 0) << "no cell " << id;
            click(panel->m_hWnd, panel->m_cells[i].m_rect);
        });
    };
    testscript::Script script({
        testscript::act([&] {
            // Start-up left the factory assignments: the top slot holds one, the Fn slot not yet Stop.
            topMode = theModel.m_keyMode[2 * kKey];
            topCode = theModel.m_hwCode[2 * kKey];
            topList = theModel.m_comboKeys[2 * kKey];
            ASSERT_NE(theModel.m_hwCode[2 * kKey + 1], 110);
            click(dlg.m_hWnd, dlg.m_cells[dlg.findCellById(97)].m_rect);  // the layer button
        }),
        [&] { return theModel.m_currentLevel == 1; },
        testscript::act([&] { click(dlg.m_hWnd, dlg.m_cells[key_cell(dlg, kKey)].m_rect); }),
        [&] {
            for (HWND h : driver::visible_windows())
                if (auto* p = dynamic_cast<CQL60DialogKeyMapSettings*>(CWnd::FromHandlePermanent(h))) panel = p;
            return panel != nullptr;
        },
        testscript::act([&] {
            EXPECT_EQ(theModel.m_currentKey, kKey);
            EXPECT_EQ(theModel.m_currentLevel, 1);
        }),
        panelClick(93),
        [&] { return panel->m_page == 4; },
        panelClick(403),  // Stop
        [&] { return panel->m_chosenMedia == 110; },
        panelClick(88),
        [&] { return ::IsWindowEnabled(dlg.m_hWnd) && driver::visible_windows().size() == 1; },
        testscript::act([&] {
            // The window still shows the Fn layer, with the key's new assignment.
            EXPECT_EQ(theModel.m_currentLevel, 1);
            EXPECT_TRUE(dlg.m_cells[key_cell(dlg, kKey)].m_selected);
            driver::key(VK_ESCAPE);
        }),
    });
    script.start();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    theApp.m_pMainWnd = nullptr;
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(theModel.m_keyMode[2 * kKey + 1], KeyMode::Multimedia);
    EXPECT_EQ(theModel.m_hwCode[2 * kKey + 1], 110);
    EXPECT_EQ(theModel.m_keyMode[2 * kKey], topMode);
    EXPECT_EQ(theModel.m_hwCode[2 * kKey], topCode);
    EXPECT_TRUE(theModel.m_comboKeys[2 * kKey].equals(topList));
}

}  // namespace
