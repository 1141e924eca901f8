// Under Xvfb: while the key assignment panel records a macro, real key presses (XTest) reach the recording
// and no other program, even one holding the input focus; once the dialog has ended, that program gets its
// keys again.
#include "keymap_panel_fixture.h"
#include "x11_other_client.h"
#include "x11_user.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace drv = winport::driver;

namespace {

class RealCapture : public KeymapPanelTest {
protected:
    void SetUp() override
    {
        KeymapPanelTest::SetUp();
        winport::use_real_clock();  // real input carries real times
    }
};

// Runs then() once cond() holds, checking again whenever the GUI thread is idle; gives up after 20 s.
void when(std::function<bool()> cond, std::function<void()> then,
          std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20))
{
    drv::step([=] {
        // Queued steps keep the GUI thread from waiting for the display: take its events here.
        drv::run_until_idle();
        if (cond()) {
            then();
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "waited in vain";
            ::PostQuitMessage(0);
            return;
        }
        ::Sleep(5);
        when(cond, then, deadline);
    });
}

void clickCell(CQL60DialogKeyMapSettings& dlg, int id, int right = 0)
{
    const CPoint p = dlg.m_cells[dlg.findCellById(id)].m_rect.CenterPoint();
    drv::click(dlg.m_hWnd, p.x + right, p.y);
}

TEST_F(RealCapture, KeysGoToTheRecordingAndBackToOthersAfterwards)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    theModel.m_predefinedMacro = Entries({u"M"}, 9, {{}});
    CKeyList steps = theModel.m_predefinedMacro.childAt(0);
    steps.m_isAutoInterval = true;
    theModel.m_predefinedMacro.setChild(0, steps);

    std::atomic<bool> recording{false}, typed{false}, recorded{false}, ended{false}, userDone{false};
    std::atomic<int> pressesDuring{-1}, pressesAfter{-1};
    std::thread user([&] {
        x11user::User keys;
        x11user::OtherClient other;
        if (keys.connected() && other.connected() &&
            x11user::User::wait_until([&] { return recording.load(); }, 20000)) {
            // The other program takes the focus (done once the server has answered): the grab still brings
            // every key to the recording.
            other.take_focus();
            keys.type_letter_a();
            const char* const b[] = {"b"};
            keys.press_keys(b, 1);
            typed = true;
            // Each key goes to one program: once the recording holds all four, none of them can still come here.
            if (x11user::User::wait_until([&] { return recorded.load(); }, 20000)) pressesDuring = other.key_presses();
            // Once the program has let the keyboard go, the focused program gets the keys again.
            if (x11user::User::wait_until([&] { return ended.load(); }, 20000) &&
                x11user::User::wait_until([&] { return other.keyboard_free(); }, 20000)) {
                other.take_focus();
                keys.type_letter_a();
                x11user::User::wait_until([&] { return other.key_presses() > 0; }, 20000);
                pressesAfter = other.key_presses();
            }
        }
        userDone = true;
    });

    CQL60DialogKeyMapSettings dlg;
    drv::step([&] { clickCell(dlg, 91); });
    when([&] { return dlg.m_page == KeyMapPage::Macro; }, [&] {
        clickCell(dlg, 207);
        when([&] { return dlg.m_recordingMacro != 0; }, [&] {
            recording = true;
            when([&] { return typed.load() && dlg.m_macroStepList.m_items.size() >= 4; }, [&] {
                EXPECT_EQ((std::vector<std::u16string>{u"A Down", u"A UP", u"B Down", u"B UP"}),
                          Rows(dlg.m_macroStepList));
                recorded = true;
                clickCell(dlg, 89);  // stops the recording
                when([&] { return !dlg.m_recordingMacro; }, [&] {
                    EXPECT_FALSE(winport::keyboard_hook_installed());
                    clickCell(dlg, 89, 10);  // away from the last click: never a double-click with it
                });
            });
        });
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ended = true;
    // Keep the GUI thread's queue served while the other program checks its keys (the user gives up in time).
    while (!userDone.load()) {
        drv::run_until_idle();
        ::Sleep(10);
    }
    user.join();
    EXPECT_EQ(pressesDuring.load(), 0);
    EXPECT_GT(pressesAfter.load(), 0);
}

}  // namespace
