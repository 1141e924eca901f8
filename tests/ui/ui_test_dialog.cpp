#include "ui_test_dialog.h"

#include <winport_driver.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CUiTestApp : public CWinApp {
public:
    CUiTestApp() : CWinApp(u"Tarvik") {}
} theApp;

UINT g_next_template = 9000;

}  // namespace

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_VSCROLL()
    ON_EN_CHANGE(kEdit, OnChange1)
    ON_EN_SETFOCUS(kEdit, OnSetFocus1)
    ON_EN_KILLFOCUS(kEdit, OnKillFocus1)
    ON_EN_CHANGE(kReadOnlyEdit, OnChange2)
    ON_EN_SETFOCUS(kReadOnlyEdit, OnSetFocus2)
    ON_EN_KILLFOCUS(kReadOnlyEdit, OnKillFocus2)
    ON_COMMAND_RANGE(kCmdFirst, kCmdFirst + 8, OnMenuCommand)
END_MESSAGE_MAP()

CTestDialog::CTestDialog(const AFX_DLGTEMPLATE& t, CWnd* parent) : CDialog(g_next_template++, parent)
{
    AfxRegisterDialogTemplate(m_nIDHelp, &t);
    m_editBrush.CreateSolidBrush(RGB(10, 20, 120));
    m_readOnlyBrush.CreateSolidBrush(RGB(120, 20, 10));
}

CTestDialog::~CTestDialog() { AfxRegisterDialogTemplate(m_nIDHelp, nullptr); }

size_t CTestDialog::count(UINT msg) const { return logged(msg).size(); }

std::vector<MSG> CTestDialog::logged(UINT msg) const
{
    std::vector<MSG> out;
    for (const MSG& m : m_log)
        if (m.message == msg) out.push_back(m);
    return out;
}

BOOL CTestDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_onInit) m_onInit(*this);
    return TRUE;
}

LRESULT CTestDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    m_log.push_back(MSG{m_hWnd, msg, wp, lp, 0, {0, 0}});
    return CDialog::WindowProc(msg, wp, lp);
}

void CTestDialog::OnPaint()
{
    CPaintDC dc(this);
    if (m_onPaint) m_onPaint(dc);
}

HBRUSH CTestDialog::OnCtlColor(CDC* dc, CWnd*, UINT ctlColor)
{
    if (ctlColor != CTLCOLOR_EDIT && ctlColor != CTLCOLOR_STATIC) return reinterpret_cast<HBRUSH>(Default());
    m_ctlColors.push_back(ctlColor);
    bool ro = ctlColor == CTLCOLOR_STATIC;
    dc->SetTextColor(ro ? m_readOnlyText : m_editText);
    return ro ? static_cast<HBRUSH>(m_readOnlyBrush.m_hObject) : static_cast<HBRUSH>(m_editBrush.m_hObject);
}

void CTestDialog::OnVScroll(UINT code, UINT pos, CScrollBar* bar) { m_scrolls.push_back({code, static_cast<int>(pos), bar}); }

void start_ui_test() { winport::driver::init(); }

void finish_ui_test()
{
    EXPECT_EQ(winport::driver::pending_steps(), 0u);
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}
