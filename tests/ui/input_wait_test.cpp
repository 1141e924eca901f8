// A click handler that polls the queue for a while to see whether a double-click follows, headless under
// the driver's fake clock: the wait ends after its time of fake clock, a double-click inside it is seen and
// the click acts once, and a WM_QUIT taken off the queue meanwhile reaches the modal loops. What makes two
// clicks a double-click: the times the window system gives the presses, not when they are handled.
#include "ui_test_dialog.h"
#include "window_internal.h"

#include <winport_driver.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drv = winport::driver;

namespace {

class UiInputWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_ui_test();
        drv::use_fake_clock(500000);
    }
    void TearDown() override { finish_ui_test(); }
};

const AFX_DLGTEMPLATE kPanel = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"panel", nullptr, 0};

// Every button-up waits up to 200 ms, dispatching what arrives; a double-click meanwhile drops the click.
class CWaitingPanel : public CTestDialog {
public:
    CWaitingPanel() : CTestDialog(kPanel) {}
    std::vector<std::string> m_trace;
    DWORD m_waited = 0;          // tick count spent in the last complete wait
    LONGLONG m_waitedCounts = 0;  // the same in performance-counter counts

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case WM_LBUTTONDOWN: m_trace.push_back("down"); break;
        case WM_LBUTTONDBLCLK: m_trace.push_back("dblclk"); break;
        case WM_LBUTTONUP:
            m_trace.push_back("up");
            if (waitForDoubleClick())
                m_trace.push_back("dropped");
            else
                m_trace.push_back("act");
            break;
        default: break;
        }
        return CTestDialog::WindowProc(msg, wp, lp);
    }

private:
    bool waitForDoubleClick()
    {
        DWORD t0 = ::GetTickCount();
        LARGE_INTEGER c0, c1;
        ::QueryPerformanceCounter(&c0);
        while (::GetTickCount() - t0 <= 200) {
            MSG m;
            if (!::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) continue;
            if (m.message == WM_QUIT) {
                // Taken off the queue here, it must still end the loops around us.
                ::PostQuitMessage(static_cast<int>(m.wParam));
                m_trace.push_back("quit");
                return true;
            }
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
            if (m.message == WM_LBUTTONDBLCLK) return true;
        }
        m_waited = ::GetTickCount() - t0;
        ::QueryPerformanceCounter(&c1);
        m_waitedCounts = c1.QuadPart - c0.QuadPart;
        return false;
    }
};

TEST_F(UiInputWaitTest, DoubleClickWithinTheWaitActsOnce)
{
    struct Case {
        const char* name;
        std::vector<std::function<void(HWND)>> steps;
        std::vector<std::string> trace;
    };
    auto click = [](HWND h) { drv::click(h, 50, 50); };
    const Case cases[] = {
        {"single click acts after the wait", {click}, {"down", "up", "act"}},
        {"double click: the first up is dropped, the second acts",
         {[](HWND h) { drv::double_click(h, 50, 50); }},
         {"down", "up", "dblclk", "dropped", "up", "act"}},
        // The second press is still a double-click to the system, but the first click has acted by then.
        {"second click after the wait", {click, click}, {"down", "up", "act", "dblclk", "up", "act"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWaitingPanel panel;
        for (const auto& s : c.steps) drv::step([&panel, s] { s(panel.m_hWnd); });
        drv::step([&] {
            EXPECT_EQ(panel.m_trace, c.trace);
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(panel.DoModal(), IDCANCEL);
        // Fake time passed only while the queue was empty: a little over the 200 ms.
        EXPECT_GT(panel.m_waited, 200u);
        EXPECT_LT(panel.m_waited, 210u);
        EXPECT_EQ(panel.m_waitedCounts, LONGLONG(panel.m_waited) * 10000);
    }
}

TEST_F(UiInputWaitTest, QuitTakenByTheWaitEndsTheModalLoop)
{
    CWaitingPanel panel;
    drv::step([&] {
        drv::click(panel.m_hWnd, 50, 50);
        ::PostQuitMessage(7);
    });
    EXPECT_EQ(panel.DoModal(), -1);
    EXPECT_EQ(panel.m_trace, (std::vector<std::string>{"down", "up", "quit", "dropped"}));
    MSG m;
    ASSERT_TRUE(::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 7u);
}

// Timers keep running during the wait: the fake time it lets pass makes them due.
TEST_F(UiInputWaitTest, TimersFireDuringTheWait)
{
    CWaitingPanel panel;
    drv::step([&] {
        panel.SetTimer(5, 50, nullptr);
        drv::click(panel.m_hWnd, 50, 50);
    });
    drv::step([&] {
        panel.KillTimer(5);
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(panel.DoModal(), IDCANCEL);
    std::vector<MSG> timers = panel.logged(WM_TIMER);
    EXPECT_GE(timers.size(), 3u);
    EXPECT_LE(timers.size(), 4u);
}

// The window system's clicks: a double-click is decided by the times the presses happened (the events'
// times), not by when a busy program got to them, as Windows compares message times.
TEST_F(UiInputWaitTest, DoubleClickFollowsTheEventTimes)
{
    struct Case {
        const char* name;
        DWORD first;  // event time of the first press
        DWORD gap;    // event time from the first press to the second
        DWORD late;   // user clock passing between handling the two clicks
        UINT second;
    };
    const Case cases[] = {
        {"quick pair handled late", 7000, 100, 900, WM_LBUTTONDBLCLK},
        {"far apart, handled together", 7000, 900, 0, WM_LBUTTONDOWN},
        {"at the double-click time", 7000, 500, 0, WM_LBUTTONDBLCLK},
        {"just past it", 7000, 501, 0, WM_LBUTTONDOWN},
        {"across the wrap of the event time", 0xFFFFFFC0u, 100, 0, WM_LBUTTONDBLCLK},
    };
    const AFX_DLGTEMPLATE plain = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"plain", nullptr, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDialog dlg(plain);
        drv::step([&] {
            QWidget* w = winport::ui::window_widget(dlg.m_hWnd);
            ASSERT_NE(w, nullptr);
            POINT screen{50, 50};
            ::ClientToScreen(dlg.m_hWnd, &screen);
            auto click = [&](DWORD time) {
                for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent e(type, QPointF(50, 50), QPointF(screen.x, screen.y), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                    e.setTimestamp(time);
                    QCoreApplication::sendEvent(w, &e);
                }
            };
            click(c.first);
            drv::run_until_idle();
            drv::advance_clock(c.late);
            click(c.first + c.gap);
        });
        drv::step([&] {
            std::vector<UINT> presses;
            for (const MSG& m : dlg.m_log)
                if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK) presses.push_back(m.message);
            EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, c.second}));
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

}  // namespace
