// Dragging the main window by its picture: a move follows the pointer while the button is held and ends on
// the release, however short the press; a press and release taken in together (a tap, synthetic input)
// moves nothing.
#include "CQL60App.h"
#include "CQL60Dlg.h"
#include "main_test_util.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <functional>
#include <vector>

namespace driver = winport::driver;

namespace {

// A spot of the picture outside every cell: the window's drag area.
constexpr int kDragX = 900, kDragY = 225;

struct MoveCase {
    const char* name;
    std::function<void(HWND)> input;  // from the drag spot, the loop run after it
    int dx, dy;                       // where the window ends, relative to where it was
};

const MoveCase kMoveCases[] = {
    {"held, moved, released", [](HWND w) {
         driver::mouse_down(w, kDragX, kDragY);
         driver::run_until_idle();
         CRect r;
         ::GetWindowRect(w, &r);
         driver::move_to_screen(r.left + kDragX + 40, r.top + kDragY + 30);
         driver::run_until_idle();
         driver::mouse_up(nullptr, r.left + kDragX + 40, r.top + kDragY + 30);
         driver::run_until_idle();
         driver::move_to_screen(r.left + kDragX + 200, r.top + kDragY + 200);
     }, 40, 30},
    {"press and release taken in together", [](HWND w) {
         driver::click(w, kDragX, kDragY);
         driver::run_until_idle();
         CRect r;
         ::GetWindowRect(w, &r);
         driver::move_to_screen(r.left + kDragX + 100, r.top + kDragY + 80);
     }, 0, 0},
    {"three quick pairs", [](HWND w) {
         for (int i = 0; i < 3; ++i) driver::click(w, kDragX, kDragY);
         driver::run_until_idle();
         CRect r;
         ::GetWindowRect(w, &r);
         driver::move_to_screen(r.left + kDragX - 60, r.top + kDragY - 50);
     }, 0, 0},
};

class WindowMove : public ::testing::Test {
protected:
    void TearDown() override
    {
        release_app();
        driver::clear_records();
    }
};

TEST_F(WindowMove, EndsOnReleaseHoweverShortThePress)
{
    auto keyboard = start_keyboard(21);
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.name);
        prepare_app(21);
        CQL60Dlg dlg;
        theApp.m_pMainWnd = &dlg;
        CRect before, after;
        driver::step([&] {
            ::GetWindowRect(dlg.m_hWnd, &before);
            c.input(dlg.m_hWnd);
        });
        driver::step([&] {
            ::GetWindowRect(dlg.m_hWnd, &after);
            driver::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        theApp.m_pMainWnd = nullptr;
        EXPECT_EQ(after.left - before.left, c.dx);
        EXPECT_EQ(after.top - before.top, c.dy);
        EXPECT_EQ(after.Width(), before.Width());
        release_app();
    }
}

}  // namespace
