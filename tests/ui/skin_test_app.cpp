#include "skin_test_app.h"

#include "CKeyboardModel.h"

#include <winport_driver.h>

CTestApp theApp;
CKeyboardModel theModel;

namespace {

void fill_picture(CBitmap& bitmap, COLORREF color)
{
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    bitmap.CreateCompatibleBitmap(&screen, kPictureWidth, kPictureHeight);
    ::ReleaseDC(nullptr, screen.Detach());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, kPictureWidth, kPictureHeight, color);
    // The transparent corner is in every picture, as the skin generator paints it.
    dc.FillSolidRect(kPictureWidth - 20, 0, 20, 20, kKeyColor);
    dc.SelectObject(old);
}

}  // namespace

void CTestApp::prepare()
{
    if (m_pictures.m_base.m_hObject) return;
    for (int i = 0; i < 50; ++i)
        m_fonts[i].CreateFont(-i, 0, 0, 0, FW_DONTCARE, 0, 0, 0, 0, 0, 0, 0, 0, u"");
    fill_picture(m_pictures.m_base, kBaseColor);
    fill_picture(m_pictures.m_hover, kHoverColor);
    fill_picture(m_pictures.m_selected, kSelectedColor);
    m_editBrush.CreateSolidBrush(RGB(20, 20, 20));
    SkinSetFonts(m_fonts, 50);
    SkinSetEditBrush(m_editBrush);
}

void start_ui_test()
{
    winport::driver::init();
    theApp.prepare();
    theModel.m_uiScale = SkinScaleFactor(1080);
    theModel.m_language = "KOREA";
}

void drop_pending_quit()
{
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

BEGIN_MESSAGE_MAP(CTestSkinDialog, CSkinDialog)
    ON_WM_PAINT()
    ON_MESSAGE(WM_TEST_PROGRESS, OnProgress)
    ON_MESSAGE(WM_TEST_DONE, OnDone)
END_MESSAGE_MAP()

CTestSkinDialog::CTestSkinDialog(CWnd* parent)
    : CSkinDialog(0, parent, m_cells, 6,
                  Parameters{kKeyColor, true, SkinCaptionScaling::Labels, SkinRectScaling::All})
{
}

void CTestSkinDialog::BuildCells()
{
    struct Row {
        int id;
        CRect rect;
        bool label;
    };
    // In picture pixels; cell 5 lies inside cell 1 (the earlier one wins), the label covers part of no button.
    const Row kRows[] = {
        {kCellToggle, CRect(10, 10, 40, 30), false},
        {kCellOk, CRect(50, 10, 80, 30), false},
        {kCellNested, CRect(10, 40, 40, 60), false},
        {kCellLabel, CRect(45, 40, 118, 70), true},
        {kCellInner, CRect(12, 12, 30, 25), false},
    };
    int i = 0;
    for (const Row& r : kRows) {
        CSkinCell& c = m_cells[i++];
        c.m_id = r.id;
        c.m_rect = r.rect;
        c.m_isLabel = r.label;
    }
    CSkinCell& label = m_cells[3];
    label.m_caption = {{"KOREA", CString(u"한국어")}, {"zh-CN", CString(u"中文字")}, {"en-US", CString(u"English")}};
    label.m_textColor = RGB(255, 255, 255);
    label.m_fontSize = 14;
    label.m_textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

void CTestSkinDialog::OnCellClicked(int, int id)
{
    m_clicks.push_back(id);
    if (m_onClick) m_onClick(*this, id);
}

void CTestSkinDialog::OnPaint()
{
    ++m_paints;
    CSkinDialog::OnPaint();
}

LRESULT CTestSkinDialog::OnProgress(WPARAM wp, LPARAM)
{
    m_progress.push_back(wp);
    return 0;
}

LRESULT CTestSkinDialog::OnDone(WPARAM wp, LPARAM)
{
    EndDialog(static_cast<int>(wp));
    return 0;
}
