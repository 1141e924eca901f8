#pragma once
// The test program's application object and model, and a small skinned dialog built on the shared skin
// code: five cells over a 120 x 80 picture with a colour-keyed corner.
#include "SkinDialog.h"

#include <afxwin.h>

#include <functional>
#include <vector>

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(u"Tarvik") {}
    // Fonts, pictures and brush, made once on the GUI thread.
    void prepare();
    CFont m_fonts[50];
    SkinPictureSet m_pictures;
    CBrush m_editBrush;
};
extern CTestApp theApp;

// Picture colours of the test skin.
constexpr COLORREF kBaseColor = RGB(80, 80, 80);
constexpr COLORREF kHoverColor = RGB(0, 160, 0);
constexpr COLORREF kSelectedColor = RGB(200, 0, 0);
constexpr COLORREF kKeyColor = RGB(0, 0, 255);
constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 80;

// Cell ids of the test dialog.
enum TestCell { kCellToggle = 1, kCellOk = 2, kCellNested = 3, kCellLabel = 4, kCellInner = 5 };

constexpr UINT WM_TEST_PROGRESS = WM_APP + 1;
constexpr UINT WM_TEST_DONE = WM_APP + 2;

class CTestSkinDialog : public CSkinDialog {
public:
    explicit CTestSkinDialog(CWnd* parent = nullptr);
    CSkinCell m_cells[6];
    std::vector<int> m_clicks;
    std::function<void(CTestSkinDialog&, int id)> m_onClick;
    std::function<void(CTestSkinDialog&)> m_onInit;
    std::vector<WPARAM> m_progress;
    int m_paints = 0;

protected:
    const SkinPictureSet& pictures() const override { return theApp.m_pictures; }
    void BuildCells() override;
    void OnCellClicked(int index, int id) override;
    void OnSkinInit() override
    {
        if (m_onInit) m_onInit(*this);
    }
    afx_msg void OnPaint();
    afx_msg LRESULT OnProgress(WPARAM wp, LPARAM lp);
    afx_msg LRESULT OnDone(WPARAM wp, LPARAM lp);
    DECLARE_MESSAGE_MAP()
};

// Turns the driver on, prepares the application and sets the model's scale for a 1920 x 1080 screen.
void start_ui_test();
// Consumes a WM_QUIT left pending by a test that ended its loops with PostQuitMessage.
void drop_pending_quit();
