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

void clickCell(CQL60DialogKeyMapSettings& dlg, int id)
{
    const CPoint p = dlg.m_cells[dlg.findCellById(id)].m_rect.CenterPoint();
    drv::click(dlg.m_hWnd, p.x, p.y);
}

TEST_F(RealCapture, KeysGoToTheRecordingAndBackToOthersAfterwards)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    theModel.m_predefinedMacro = Entries({u"M"}, 9, {{}});
    CKeyList steps = theModel.m_predefinedMacro.childAt(0);
    steps.m_isAutoInterval = true;
    theModel.m_predefinedMacro.setChild(0, steps);

    std::atomic<bool> recording{false}, typed{false}, ended{false};
    std::atomic<int> pressesDuring{-1}, pressesAfter{-1};
    std::thread user([&] {
        x11user::User keys;
        x11user::OtherClient other;
        if (!keys.connected() || !other.connected()) return;
        if (!x11user::User::wait_until([&] { return recording.load(); }, 20000)) return;
        // The other program takes the focus: the grab still brings every key to the recording.
        other.take_focus();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        keys.type_letter_a();
        const char* const b[] = {"b"};
        keys.press_keys(b, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pressesDuring = other.key_presses();
        typed = true;
        if (!x11user::User::wait_until([&] { return ended.load(); }, 20000)) return;
        other.take_focus();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        keys.type_letter_a();
        x11user::User::wait_until([&] { return other.key_presses() > 0; }, 3000);
        pressesAfter = other.key_presses();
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
                clickCell(dlg, 89);  // stops the recording
                when([&] { return !dlg.m_recordingMacro; }, [&] {
                    EXPECT_FALSE(winport::keyboard_hook_installed());
                    ::Sleep(600);  // no double-click with the next
                    clickCell(dlg, 89);
                });
            });
        });
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ended = true;
    // Keep the GUI thread's queue served while the other program checks its keys.
    while (pressesAfter.load() < 0 && user.joinable()) {
        drv::run_until_idle();
        ::Sleep(10);
        if (pressesAfter.load() >= 0) break;
        static int rounds = 0;
        if (++rounds > 500) break;
    }
    user.join();
    EXPECT_EQ(pressesDuring.load(), 0);
    EXPECT_GT(pressesAfter.load(), 0);
}

}  // namespace
