// Start-up: keyboard detection with retries on a fake clock, and the whole InitInstance against the simulated
// keyboard: skins of the device type, the main window run modally, everything released at the end; a
// missing TarvikRES or main picture gives a message and an orderly end.
#include "CQL60App.h"
#include "CQL60Dlg.h"
#include "main_test_util.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <functional>
#include <string>
#include <vector>

namespace driver = winport::driver;

namespace {

// A keyboard that appears at a given detection call, and a clock that only moves when start-up sleeps.
struct FakeStart {
    explicit FakeStart(int at) : appearsAtCall(at) {}
    int appearsAtCall;  // 1-based; 0: never
    int type = 21;
    int calls = 0;
    std::vector<DWORD> sleeps;
    int callsBeforeSleep = -1;  // detection calls made when the first sleep came

    std::function<int()> detect()
    {
        return [this] {
            ++calls;
            return appearsAtCall > 0 && calls >= appearsAtCall ? type : 0;
        };
    }
    std::function<void(DWORD)> sleep()
    {
        return [this](DWORD ms) {
            if (sleeps.empty()) callsBeforeSleep = calls;
            sleeps.push_back(ms);
        };
    }
};

TEST(StartUp, DetectionRetriesOnAFakeClock)
{
    struct Case {
        const char* name;
        int appearsAtCall;
        int result;
        int calls;
        int sleeps;
    };
    const Case kCases[] = {
        {"present at start: one call, no sleep", 1, 21, 1, 0},
        {"plugged in at the first retry", 2, 21, 2, 1},  // the sleep follows the successful retry too
        {"plugged in at retry 5", 6, 21, 6, 5},
        {"plugged in at the last retry", 12, 21, 12, 11},
        {"too late", 13, 0, 12, 11},
        {"never", 0, 0, 12, 11},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeStart f{c.appearsAtCall};
        EXPECT_EQ(DetectDeviceTypeWithRetries(f.detect(), f.sleep()), c.result);
        EXPECT_EQ(f.calls, c.calls);
        ASSERT_EQ(int(f.sleeps.size()), c.sleeps);
        for (DWORD ms : f.sleeps) EXPECT_EQ(ms, 1000u);
        // Each sleep comes after its retry's call: the first after the second call.
        if (c.sleeps) {
            EXPECT_EQ(f.callsBeforeSleep, 2);
        }
    }
}

class StartUpRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver::init();
        theApp.m_resLibraryName = u"TarvikRES.dll";
    }
    void TearDown() override
    {
        theApp.m_detectDeviceType = nullptr;
        theApp.m_sleep = nullptr;
        theModel.m_hwi.__closeDev();
        driver::clear_records();
    }
    FakeStart m_fake{1};
    void useFake(int type)
    {
        m_fake.type = type;
        theApp.m_detectDeviceType = m_fake.detect();
        theApp.m_sleep = m_fake.sleep();
    }
};

TEST_F(StartUpRun, KeyboardPresentRunsTheMainWindowThenReleasesEverything)
{
    auto keyboard = start_keyboard(14);
    useFake(14);
    theModel.m_language = "en-US";
    bool shown = false;
    driver::step([&] {
        CWnd* main = AfxGetMainWnd();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->IsWindowVisible());
        shown = true;
        EXPECT_EQ(theModel.m_deviceType, 14);
        EXPECT_EQ(theModel.m_language, "KOREA");
        EXPECT_NE(theApp.m_resModule, nullptr);
        EXPECT_NE(theApp.m_mainSkin.m_base.m_hObject, nullptr);
        EXPECT_NE(theApp.m_scrollBarSkin.m_hObject, nullptr);
        EXPECT_NE(theApp.m_editBrush, nullptr);
        // Type 14 has backlight and multi-key pictures of its own, all loaded.
        for (const SkinPictureSet* set : {&theApp.m_backlightSkin, &theApp.m_multiKeySkin, &theApp.m_firmwareSkin,
                                          &theApp.m_progressSkin, &theApp.m_virtualSkin, &theApp.m_keyMapPageSkins[5]})
            EXPECT_NE(set->m_selected.m_hObject, nullptr);
        for (int i = 1; i < kFontCount; ++i) {
            LOGFONTW lf{};
            ASSERT_TRUE(theApp.m_fonts[i].GetObject(sizeof(lf), &lf));
            EXPECT_EQ(lf.lfHeight, -i);
        }
        driver::key(VK_ESCAPE);
    });
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_fake.calls, 1);
    EXPECT_TRUE(m_fake.sleeps.empty());
    EXPECT_TRUE(driver::message_boxes().empty());
    // Released when the window closed: pictures, brush, library; the fonts stay with theApp.
    EXPECT_EQ(theApp.m_resModule, nullptr);
    EXPECT_EQ(theApp.m_mainSkin.m_base.m_hObject, nullptr);
    EXPECT_EQ(theApp.m_scrollBarSkin.m_hObject, nullptr);
    EXPECT_EQ(theApp.m_editBrush, nullptr);
    EXPECT_NE(theApp.m_fonts[13].m_hObject, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(driver::visible_windows().empty());
}

TEST_F(StartUpRun, NoKeyboardWaitsElevenSecondsThenSaysNotConnected)
{
    m_fake.appearsAtCall = 0;
    useFake(21);
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(m_fake.calls, 12);
    EXPECT_EQ(m_fake.sleeps.size(), 11u);
    EXPECT_EQ(theModel.m_deviceType, 0);
    ASSERT_EQ(driver::message_boxes().size(), 1u);
    EXPECT_EQ(driver::message_boxes()[0].text, kTextNotConnected);
    EXPECT_EQ(theApp.m_resModule, nullptr);
}

// Without TarvikRES, or without a picture the main window needs, the program says so and ends before any
// window exists, with nothing left loaded.
TEST_F(StartUpRun, MissingSkinsGiveAMessageAndAnOrderlyEnd)
{
    struct Case {
        const char* name;
        const char16_t* library;
        const char16_t* text;
    };
    const Case kCases[] = {
        {"no TarvikRES", u"NoSuchTarvikRES.dll", u"TarvikRES.dll could not be loaded. Please reinstall the program."},
        // A library that loads but holds no pictures.
        {"no main picture", u"libTarvikHWI.so",
         u"The keyboard pictures are missing from TarvikRES.dll. Please reinstall the program."},
    };
    auto keyboard = start_keyboard(21);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        driver::clear_records();
        useFake(21);
        theApp.m_resLibraryName = c.library;
        EXPECT_FALSE(theApp.InitInstance());
        ASSERT_EQ(driver::message_boxes().size(), 1u);
        EXPECT_EQ(driver::message_boxes()[0].text, c.text);
        EXPECT_EQ(driver::message_boxes()[0].caption, std::u16string(AfxGetAppName()));
        EXPECT_EQ(theApp.m_resModule, nullptr);
        EXPECT_EQ(theApp.m_firmwareSkin.m_base.m_hObject, nullptr);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        EXPECT_TRUE(driver::visible_windows().empty());
    }
}

}  // namespace
