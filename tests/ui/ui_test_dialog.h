#pragma once
// A plain dialog for the tests of the window layer: built from an in-memory template, it records the
// messages and notifications that reach it, so that tests compare them with expected sequences.
#include <afxdlgs.h>
#include <afxwin.h>

#include <functional>
#include <vector>

// Control ids of the test templates.
enum : UINT { kEdit = 1001, kReadOnlyEdit = 1002, kScrollBar = 1006, kSkinBar = 1007 };
constexpr UINT kCmdFirst = 32001;  // menu commands 32001..32009

struct Note {
    UINT id;
    UINT code;
    bool operator==(const Note& o) const { return id == o.id && code == o.code; }
};

struct Scroll {
    UINT code;
    int pos;
    CScrollBar* bar;
    bool operator==(const Scroll& o) const { return code == o.code && pos == o.pos && bar == o.bar; }
};

class CTestDialog : public CDialog {
public:
    // The template is registered under a fresh id for this dialog.
    explicit CTestDialog(const AFX_DLGTEMPLATE& t, CWnd* parent = nullptr);
    ~CTestDialog() override;

    std::function<void(CTestDialog&)> m_onInit;
    std::function<void(CDC&)> m_onPaint;
    std::vector<MSG> m_log;  // every message the window procedure saw, in order
    std::vector<Note> m_notes;     // EN_* of the two edits, menu commands (code 0)
    std::vector<Scroll> m_scrolls;
    std::vector<UINT> m_ctlColors;  // nCtlColor of each WM_CTLCOLOR* for an edit
    COLORREF m_editText = RGB(250, 250, 0);
    COLORREF m_readOnlyText = RGB(0, 250, 250);
    CBrush m_editBrush, m_readOnlyBrush;

    size_t count(UINT msg) const;
    // The logged messages of one kind.
    std::vector<MSG> logged(UINT msg) const;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnChange1() { m_notes.push_back({kEdit, EN_CHANGE}); }
    afx_msg void OnSetFocus1() { m_notes.push_back({kEdit, EN_SETFOCUS}); }
    afx_msg void OnKillFocus1() { m_notes.push_back({kEdit, EN_KILLFOCUS}); }
    afx_msg void OnChange2() { m_notes.push_back({kReadOnlyEdit, EN_CHANGE}); }
    afx_msg void OnSetFocus2() { m_notes.push_back({kReadOnlyEdit, EN_SETFOCUS}); }
    afx_msg void OnKillFocus2() { m_notes.push_back({kReadOnlyEdit, EN_KILLFOCUS}); }
    afx_msg void OnMenuCommand(UINT id) { m_notes.push_back({id, 0}); }
    DECLARE_MESSAGE_MAP()
};

// Turns the driver on for a test.
void start_ui_test();
// Ends a test: every step ran; a WM_QUIT a test left pending is consumed.
void finish_ui_test();
