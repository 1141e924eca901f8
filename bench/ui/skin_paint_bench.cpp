// Whole-window repaints of a 1199 x 701 skinned dialog with 143 cells (a key cell grid, some selected, the
// mouse over one, 20 labels) at scale 1.5: WM_PAINT composes, stretches and draws the captions. The picture
// does not change between these repaints (the stretch still scales the whole window each time, as its clip
// is the whole window): the figures are for an unchanged repaint and for one where the hover look moved
// between two cells. The paints a user causes on the real main window (and a repaint whose picture
// changed) are in bench/main; the stretch alone is bench/ui/stretch_bench.
#include "SkinDialog.h"

#include "CKeyboardModel.h"

#include <winport_driver.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

CKeyboardModel theModel;

namespace {

constexpr int kWidth = 1199, kHeight = 701, kCells = 143;

class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp(u"Tarvik") {}
    CFont m_fonts[50];
    SkinPictureSet m_pictures;
} theApp;

void make_picture(CBitmap& b, COLORREF c)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    b.CreateCompatibleBitmap(&screen, kWidth, kHeight);
    ::ReleaseDC(nullptr, screen.Detach());
    CBitmap* old = dc.SelectObject(&b);
    dc.FillSolidRect(0, 0, kWidth, kHeight, c);
    for (int y = 0; y < kHeight; y += 7) dc.FillSolidRect(0, y, kWidth, 2, RGB(GetRValue(c) / 2, 40, 60));
    dc.FillSolidRect(0, 0, 40, kHeight, RGB(0, 0, 255));
    dc.SelectObject(old);
}

class BenchDialog : public CSkinDialog {
public:
    BenchDialog()
        : CSkinDialog(0, nullptr, m_cells, kCells,
                      Parameters{RGB(0, 0, 255), false, SkinCaptionScaling::LabelsPlusOne, SkinRectScaling::All})
    {
    }
    CSkinCell m_cells[kCells];

protected:
    const SkinPictureSet& pictures() const override { return theApp.m_pictures; }
    void BuildCells() override
    {
        for (int i = 0; i < kCells; ++i) {
            CSkinCell& c = m_cells[i];
            c.m_id = i < 123 ? 100 + i : 55 + (i - 123);
            int col = i % 18, row = i / 18;
            c.m_rect = CRect(50 + col * 62, 40 + row * 80, 50 + col * 62 + 56, 40 + row * 80 + 56);
            c.m_selected = i % 3 == 0;
            c.m_isLabel = i >= 123;
            c.m_caption["KOREA"] = CString(u"설정 키");
            c.m_textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        }
    }
    void OnCellClicked(int, int) override {}
};

}  // namespace

int main()
{
    winport::driver::init();
    theModel.m_uiScale = SkinScaleFactor(1080);
    theModel.m_language = "KOREA";
    for (int i = 0; i < 50; ++i) theApp.m_fonts[i].CreateFont(-i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"");
    SkinSetFonts(theApp.m_fonts, 50);
    make_picture(theApp.m_pictures.m_base, RGB(60, 60, 60));
    make_picture(theApp.m_pictures.m_hover, RGB(0, 150, 0));
    make_picture(theApp.m_pictures.m_selected, RGB(180, 0, 0));

    BenchDialog dlg;
    // Full repaints of an unchanged dialog (the first one starts from nothing), then repaints while the
    // hover look moves between two cells.
    std::vector<double> paint_ms, hover_ms;
    constexpr int kRounds = 60;
    for (int i = 0; i < 2 * kRounds; ++i) {
        winport::driver::step([&, i] {
            const bool hovering = i >= kRounds;
            dlg.m_mousePoint = !hovering ? CPoint(120, 100) : i % 2 ? CPoint(140, 68) : CPoint(202, 68);
            dlg.Invalidate(FALSE);
            auto t0 = std::chrono::steady_clock::now();
            dlg.UpdateWindow();
            auto t1 = std::chrono::steady_clock::now();
            (hovering ? hover_ms : paint_ms).push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        });
    }
    winport::driver::step([&] { dlg.EndDialog(IDOK); });
    dlg.DoModal();

    const double first = paint_ms.front();
    std::sort(paint_ms.begin(), paint_ms.end());
    std::sort(hover_ms.begin(), hover_ms.end());
    double median = paint_ms[paint_ms.size() / 2];
    std::printf("skinned dialog %dx%d, %d cells, scale 1.5: unchanged whole-window repaint median %.2f ms (min %.2f, max %.2f) over %zu\n",
                kWidth, kHeight, kCells, median, paint_ms.front(), paint_ms.back(), paint_ms.size());
    std::printf("first repaint %.2f ms; whole-window repaint with the hover look moved: median %.2f ms over %zu\n", first,
                hover_ms[hover_ms.size() / 2], hover_ms.size());
    std::printf("budget 5 ms: %s (ratio %.2f)\n", median < 5.0 ? "met" : "NOT met", median / 5.0);
    return 0;
}
