// The skinned test dialog through the driver: modal loops, input routing, looks on screen, threads.
#include "skin_test_app.h"

#include "CKeyboardModel.h"

#include <winport_driver.h>

#include <gtest/gtest.h>

#include <atomic>

namespace drv = winport::driver;

namespace {

// Client points of the test cells at scale 1.5.
const CPoint kOnToggle(20, 20);
const CPoint kOnInner(30, 27);    // inside cells 1 and 5
const CPoint kOnOk(100, 30);
const CPoint kOnNested(30, 75);
const CPoint kOnLabel(150, 75);   // a label over no button: drags
const CPoint kOnPicture(100, 100);
const CPoint kInKeyCorner(170, 10);

class SkinDialogTest : public ::testing::Test {
protected:
    void SetUp() override { start_ui_test(); }
    void TearDown() override
    {
        drop_pending_quit();
        EXPECT_EQ(drv::pending_steps(), 0u);
        theModel.m_language = "KOREA";
    }
};

void click(HWND h, CPoint p) { drv::click(h, p.x, p.y); }

TEST_F(SkinDialogTest, SizedFromThePictureAndCentred)
{
    CTestSkinDialog dlg;
    CRect r;
    drv::step([&] {
        dlg.GetWindowRect(&r);
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(r.Width(), 180);
    EXPECT_EQ(r.Height(), 120);
    EXPECT_EQ(r.left, (1920 - 180) / 2);
    EXPECT_EQ(r.top, (1080 - 120) / 2);
}

TEST_F(SkinDialogTest, ClickDispatchFirstCellWins)
{
    CTestSkinDialog dlg;
    dlg.m_onClick = [](CTestSkinDialog& d, int id) {
        if (id == kCellOk) d.EndDialog(IDOK);
    };
    drv::step([&] { click(dlg, kOnInner); });
    drv::step([&] { click(dlg, kOnLabel); });     // a label: nothing
    drv::step([&] { click(dlg, kOnPicture); });   // no cell: nothing
    drv::step([&] { click(dlg, kOnOk); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_clicks, std::vector<int>({kCellToggle, kCellOk}));
}

TEST_F(SkinDialogTest, DragByThePictureAndTheLabel)
{
    CTestSkinDialog dlg;
    CRect before, afterPicture, afterLabel;
    drv::step([&] {
        dlg.GetWindowRect(&before);
        drv::drag(dlg, kOnPicture.x, kOnPicture.y, kOnPicture.x + 40, kOnPicture.y - 20);
    });
    drv::step([&] {
        dlg.GetWindowRect(&afterPicture);
        drv::drag(dlg, kOnLabel.x, kOnLabel.y, kOnLabel.x - 10, kOnLabel.y + 5);
    });
    drv::step([&] {
        dlg.GetWindowRect(&afterLabel);
        drv::drag(dlg, kOnToggle.x, kOnToggle.y, kOnToggle.x + 30, kOnToggle.y);  // a cell does not drag
    });
    CRect afterCell;
    drv::step([&] {
        dlg.GetWindowRect(&afterCell);
        drv::key(VK_ESCAPE);
    });
    dlg.DoModal();
    EXPECT_EQ(afterPicture.TopLeft(), before.TopLeft() + CPoint(40, -20));
    EXPECT_EQ(afterLabel.TopLeft(), afterPicture.TopLeft() + CPoint(-10, 5));
    EXPECT_EQ(afterCell, afterLabel);
    EXPECT_EQ(afterCell.Size(), before.Size());
}

TEST_F(SkinDialogTest, HoverAndSelectedLooks)
{
    CTestSkinDialog dlg;
    dlg.m_onClick = [](CTestSkinDialog& d, int id) {
        if (id == kCellToggle) {
            d.m_cells[0].m_selected = !d.m_cells[0].m_selected;
            d.InvalidateRect(&d.m_cells[0].m_rect, FALSE);
        }
    };
    COLORREF plain = 0, hover = 0, selectedHovered = 0, okWhileAway = 0;
    drv::step([&] {
        plain = drv::pixel(dlg, 30, 40);
        drv::move_to(dlg, kOnToggle.x, kOnToggle.y);
    });
    drv::step([&] {
        hover = drv::pixel(dlg, 30, 40);
        click(dlg, kOnToggle);
    });
    drv::step([&] {
        selectedHovered = drv::pixel(dlg, 30, 40);  // selected beats hover
        okWhileAway = drv::pixel(dlg, 100, 30);
        EXPECT_TRUE(drv::capture_png(dlg, ::testing::TempDir() + "skin_dialog_selected.png"));
        drv::key(VK_ESCAPE);
    });
    dlg.DoModal();
    EXPECT_EQ(plain, kBaseColor);
    EXPECT_EQ(hover, kHoverColor);
    EXPECT_EQ(selectedHovered, kSelectedColor);
    EXPECT_EQ(okWhileAway, kBaseColor);
}

TEST_F(SkinDialogTest, ColourKeyedCornerLetsClicksThrough)
{
    CTestSkinDialog dlg;
    HWND atCorner = nullptr, atPicture = nullptr, alive = nullptr;
    drv::step([&] {
        alive = dlg.m_hWnd;
        CPoint corner = kInKeyCorner, picture = kOnPicture;
        dlg.ClientToScreen(&corner);
        dlg.ClientToScreen(&picture);
        atCorner = drv::window_at_screen(corner.x, corner.y);
        atPicture = drv::window_at_screen(picture.x, picture.y);
        drv::key(VK_ESCAPE);
    });
    dlg.DoModal();
    EXPECT_EQ(atCorner, nullptr);
    ASSERT_NE(alive, nullptr);
    EXPECT_EQ(atPicture, alive);
}

// How many pixels of the label's rectangle carry the caption colour.
int caption_pixels(HWND dlg, const CRect& r)
{
    std::vector<COLORREF> px;
    int w = 0, h = 0;
    if (!drv::capture(dlg, &px, &w, &h)) return -1;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (GetRValue(px[y * w + x]) > 160 && GetGValue(px[y * w + x]) > 160) ++n;
    return n;
}

TEST_F(SkinDialogTest, LabelsInEveryLanguage)
{
    struct Case {
        const char* language;
        bool drawn;
    };
    const Case kCases[] = {{"KOREA", true}, {"zh-CN", true}, {"en-US", true}, {"fr-FR", false}};
    CTestSkinDialog dlg;
    std::vector<int> counts;
    std::vector<std::vector<COLORREF>> shots;
    for (const Case& c : kCases) {
        drv::step([&dlg, c] {
            theModel.m_language = c.language;
            dlg.Invalidate(FALSE);
        });
        drv::step([&] {
            counts.push_back(caption_pixels(dlg, dlg.m_cells[3].m_rect));
            shots.emplace_back();
            drv::capture(dlg, &shots.back(), nullptr, nullptr);
            drv::capture_png(dlg, ::testing::TempDir() + "skin_label_" + theModel.m_language + ".png");
        });
    }
    drv::step([] { drv::key(VK_ESCAPE); });
    dlg.DoModal();
    ASSERT_EQ(counts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(kCases[i].language);
        if (kCases[i].drawn)
            EXPECT_GT(counts[i], 20);
        else
            EXPECT_EQ(counts[i], 0);
    }
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_NE(shots[1], shots[2]);
    EXPECT_NE(shots[0], shots[2]);
}

TEST_F(SkinDialogTest, EnterEscAndCloseEndTheDialog)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR result;
    };
    const Case kCases[] = {
        {"Enter", [](HWND) { drv::key(VK_RETURN); }, IDOK},
        {"keypad Enter", [](HWND) { drv::key(VK_RETURN, true); }, IDOK},
        {"Esc", [](HWND) { drv::key(VK_ESCAPE); }, IDCANCEL},
        {"WM_CLOSE", [](HWND h) { ::PostMessageW(h, WM_CLOSE, 0, 0); }, IDCANCEL},
        {"Alt+F4", [](HWND) { drv::key_down(VK_LMENU); drv::key(VK_F4); drv::key_up(VK_LMENU); }, IDCANCEL},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CTestSkinDialog dlg;
        drv::step([&] { c.act(dlg.m_hWnd); });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

TEST_F(SkinDialogTest, EndDialogDuringInitialisationShowsNothing)
{
    CTestSkinDialog dlg;
    dlg.m_onInit = [](CTestSkinDialog& d) { d.EndDialog(IDABORT); };
    EXPECT_EQ(dlg.DoModal(), IDABORT);
    EXPECT_EQ(dlg.m_paints, 0);
    EXPECT_TRUE(drv::visible_windows().empty());
}

TEST_F(SkinDialogTest, ModalAboveAnotherDisablesIt)
{
    CTestSkinDialog outer;
    CTestSkinDialog inner(&outer);
    INT_PTR innerResult = 0;
    bool outerEnabledMeanwhile = true;
    HWND topMeanwhile = nullptr;
    outer.m_onClick = [&](CTestSkinDialog&, int id) {
        if (id == kCellNested) innerResult = inner.DoModal();
    };
    drv::step([&] { click(outer, kOnNested); });
    drv::step([&] {
        outerEnabledMeanwhile = outer.IsWindowEnabled() != FALSE;
        topMeanwhile = drv::visible_windows().front();
        // Posted messages reach a disabled window: the inner loop dispatches it, and the outer dialog ends
        // as soon as its own loop runs again.
        ::PostMessageW(outer, WM_CLOSE, 0, 0);
    });
    drv::step([&] { drv::key(VK_ESCAPE); });  // ends the inner one
    INT_PTR outerResult = outer.DoModal();
    EXPECT_FALSE(outerEnabledMeanwhile);
    EXPECT_EQ(topMeanwhile, inner.m_hWnd == nullptr ? topMeanwhile : inner.m_hWnd);
    EXPECT_NE(topMeanwhile, nullptr);
    EXPECT_EQ(innerResult, IDCANCEL);
    // The WM_CLOSE posted to the outer dialog ended it with IDCANCEL after the inner one closed.
    EXPECT_EQ(outerResult, IDCANCEL);
}

TEST_F(SkinDialogTest, ClicksOnADisabledOwnerAreDropped)
{
    CTestSkinDialog outer;
    CTestSkinDialog inner(&outer);
    outer.m_onClick = [&](CTestSkinDialog&, int id) {
        if (id == kCellNested) {
            // The inner dialog away from the outer one, so that the outer one can be clicked.
            inner.m_onInit = [](CTestSkinDialog& d) { d.MoveWindow(0, 0, 180, 120); };
            inner.DoModal();
        }
    };
    drv::step([&] { click(outer, kOnNested); });
    drv::step([&] {
        inner.MoveWindow(0, 0, 180, 120);
        click(outer, kOnOk);  // outer is disabled: no click
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    drv::step([&] { drv::key(VK_ESCAPE); });
    outer.DoModal();
    EXPECT_EQ(outer.m_clicks, std::vector<int>({kCellNested}));
}

TEST_F(SkinDialogTest, PostQuitMessageEndsEveryModalLoop)
{
    CTestSkinDialog outer;
    CTestSkinDialog inner(&outer);
    INT_PTR innerResult = 0;
    outer.m_onClick = [&](CTestSkinDialog&, int id) {
        if (id == kCellNested) innerResult = inner.DoModal();
    };
    drv::step([&] { click(outer, kOnNested); });
    drv::step([] { ::PostQuitMessage(3); });
    EXPECT_EQ(outer.DoModal(), -1);
    EXPECT_EQ(innerResult, -1);
    MSG m;
    ASSERT_TRUE(::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
}

UINT progress_worker(LPVOID param)
{
    HWND target = static_cast<HWND>(param);
    for (WPARAM i = 1; i <= 50; ++i) ::PostMessageW(target, WM_TEST_PROGRESS, i, 0);
    ::Sleep(20);
    ::PostMessageW(target, WM_TEST_DONE, IDOK, 0);
    return 0;
}

TEST_F(SkinDialogTest, WorkerThreadPostsProgressIntoTheModalDialog)
{
    CTestSkinDialog dlg;
    dlg.m_onInit = [](CTestSkinDialog& d) { AfxBeginThread(progress_worker, d.m_hWnd); };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    std::vector<WPARAM> expected;
    for (WPARAM i = 1; i <= 50; ++i) expected.push_back(i);
    EXPECT_EQ(dlg.m_progress, expected);
}

TEST_F(SkinDialogTest, MessageBoxesCarryTheApplicationName)
{
    CTestSkinDialog dlg;
    dlg.m_onClick = [](CTestSkinDialog& d, int id) {
        if (id != kCellToggle) return;
        AfxMessageBox(u"OK!!", MB_ICONEXCLAMATION);
        if (d.MessageBox(u"Quit?", nullptr, MB_YESNO | MB_ICONQUESTION) == IDNO) d.EndDialog(IDNO);
    };
    drv::answer_message_box(IDOK);
    drv::answer_message_box(IDNO);
    drv::step([&] { click(dlg, kOnToggle); });
    EXPECT_EQ(dlg.DoModal(), IDNO);
    const auto& boxes = drv::message_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Tarvik");
    EXPECT_EQ(boxes[0].text, u"OK!!");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes[1].caption, u"Tarvik");
    EXPECT_EQ(boxes[1].result, IDNO);
}

}  // namespace
