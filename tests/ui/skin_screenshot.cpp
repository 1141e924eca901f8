// Under X (xvfb-run), shows a skinned dialog with Korean, Chinese and English captions above a striped
// window and saves a screenshot of that part of the screen: the colour-keyed areas must show the stripes.
//     xvfb-run -s "-screen 0 1280x800x24" build/bin/skin_screenshot docs/screenshots/skinned-dialog.png
#include "SkinDialog.h"

#include "CKeyboardModel.h"

#include <winport_driver.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <string>

CKeyboardModel theModel;

namespace {

constexpr int kW = 240, kH = 120;
constexpr COLORREF kKey = RGB(0, 0, 255);

class ShotApp : public CWinApp {
public:
    ShotApp() : CWinApp(u"Tarvik") {}
    CFont m_fonts[50];
    SkinPictureSet m_pictures;
} theApp;

void make_picture(CBitmap& b, COLORREF face, COLORREF button)
{
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    b.CreateCompatibleBitmap(&screen, kW, kH);
    ::ReleaseDC(nullptr, screen.Detach());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&b);
    dc.FillSolidRect(0, 0, kW, kH, kKey);              // transparent around the body
    dc.FillSolidRect(6, 6, kW - 12, kH - 12, face);    // the body
    dc.FillSolidRect(100, 90, 40, 24, kKey);           // a hole through it
    dc.FillSolidRect(14, 84, 70, 26, button);          // a button face
    dc.FillSolidRect(156, 84, 70, 26, button);
    dc.SelectObject(old);
}

class ShotDialog : public CSkinDialog {
public:
    ShotDialog()
        : CSkinDialog(0, nullptr, m_cells, 5,
                      Parameters{kKey, true, SkinCaptionScaling::Labels, SkinRectScaling::All})
    {
    }
    CSkinCell m_cells[5];

protected:
    const SkinPictureSet& pictures() const override { return theApp.m_pictures; }
    void BuildCells() override
    {
        const struct {
            int id;
            CRect rect;
            bool label;
            const char16_t* text;
        } kRows[] = {
            {1, CRect(14, 84, 84, 110), false, nullptr},
            {2, CRect(156, 84, 226, 110), false, nullptr},
            {3, CRect(10, 10, 230, 34), true, u"키보드 설정 프로그램"},
            {4, CRect(10, 36, 230, 58), true, u"键盘编程软件 高频键"},
            {5, CRect(10, 58, 230, 80), true, u"Programming Software"},
        };
        int i = 0;
        for (const auto& r : kRows) {
            CSkinCell& c = m_cells[i++];
            c.m_id = r.id;
            c.m_rect = r.rect;
            c.m_isLabel = r.label;
            if (r.text) c.m_caption["KOREA"] = CString(r.text);
            c.m_textColor = RGB(255, 111, 0);
            c.m_fontSize = 14;
            c.m_textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        }
        m_cells[1].m_selected = true;
    }
    void OnCellClicked(int, int) override {}
};

// A plain window with diagonal stripes behind the dialog.
LRESULT CALLBACK stripes_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH light = CreateSolidBrush(RGB(235, 235, 210)), dark = CreateSolidBrush(RGB(40, 120, 160));
    FillRect(dc, &r, light);
    for (int x = -r.bottom; x < r.right; x += 24)
        for (int y = 0; y < r.bottom; ++y) {
            RECT s{x + y, y, x + y + 10, y + 1};
            FillRect(dc, &s, dark);
        }
    DeleteObject(light);
    DeleteObject(dark);
    EndPaint(hwnd, &ps);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out = argc > 1 ? argv[1] : "skinned-dialog.png";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    winport::driver::init();
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    winport::driver::set_screen_size(sw, sh);
    QSize real = QGuiApplication::primaryScreen()->size();
    winport::driver::set_screen_size(real.width(), real.height());
    theModel.m_uiScale = 1.5f;
    theModel.m_language = "KOREA";
    for (int i = 0; i < 50; ++i) theApp.m_fonts[i].CreateFont(-i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"");
    SkinSetFonts(theApp.m_fonts, 50);
    make_picture(theApp.m_pictures.m_base, RGB(50, 50, 56), RGB(90, 90, 100));
    make_picture(theApp.m_pictures.m_hover, RGB(50, 50, 56), RGB(0, 150, 0));
    make_picture(theApp.m_pictures.m_selected, RGB(50, 50, 56), RGB(190, 20, 20));

    WNDCLASSW wc{};
    wc.lpfnWndProc = stripes_proc;
    wc.lpszClassName = u"Stripes";
    RegisterClassW(&wc);
    const int bw = 480, bh = 260;
    HWND back = CreateWindowExW(0, u"Stripes", u"", WS_POPUP | WS_VISIBLE, (real.width() - bw) / 2,
                                (real.height() - bh) / 2, bw, bh, nullptr, nullptr, nullptr, nullptr);

    ShotDialog dlg;
    bool saved = false;
    // Let the X server map the windows and apply the shape before the picture is taken.
    for (int i = 0; i < 20; ++i) winport::driver::step([] { ::Sleep(25); QCoreApplication::processEvents(); });
    winport::driver::step([&] {
        QCoreApplication::processEvents();
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, (real.width() - bw) / 2,
                                                                     (real.height() - bh) / 2, bw, bh);
        saved = shot.save(QString::fromStdString(out), "PNG");
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    DestroyWindow(back);
    std::printf("%s %s\n", saved ? "saved" : "could not save", out.c_str());
    return saved ? 0 : 1;
}
