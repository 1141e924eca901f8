// Controls and common dialogs through the test driver: the EDIT control and its notifications and colours,
// scroll information and WM_VSCROLL, popup menus, the file and colour dialogs and message boxes.
#include "ui_test_dialog.h"

#include "window_internal.h"

#include <winport_driver.h>

#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace drv = winport::driver;

namespace {

class UiControlsTest : public ::testing::Test {
protected:
    void SetUp() override { start_ui_test(); }
    void TearDown() override { finish_ui_test(); }
};

const AFX_DLGTEMPLATE kPlainDialog = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"plain", nullptr, 0};

const AFX_DLGITEM kEditItems[] = {
    {u"EDIT", u"", kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 10, 10, 100, 20},
    {u"EDIT", u"fixed", kReadOnlyEdit, WS_VISIBLE | ES_READONLY, 0, 10, 40, 100, 20},
};
const AFX_DLGTEMPLATE kEditDialog = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"edits", kEditItems, 2};

std::u16string item_text(HWND dlg, int id)
{
    WCHAR buf[64] = {};
    GetDlgItemTextW(dlg, id, buf, 64);
    return buf;
}

// Text in and out, the read-only edit refusing typing, and the notifications each step sends to the
// parent's ON_EN_* handlers, in order.
TEST_F(UiControlsTest, EditTextFocusAndNotifications)
{
    CTestDialog dlg(kEditDialog);
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        std::vector<Note> notes;
        std::u16string edit, read_only;  // texts afterwards
    };
    const Case cases[] = {
        {"set text", [](HWND d) { SetDlgItemTextW(d, kEdit, u"키보드"); },
         {{kEdit, EN_CHANGE}}, u"키보드", u"fixed"},
        {"set text of the read-only edit", [](HWND d) { SetDlgItemTextW(d, kReadOnlyEdit, u"shown"); },
         {{kReadOnlyEdit, EN_CHANGE}}, u"키보드", u"shown"},
        // The first tab stop has had the focus since the dialog opened.
        {"focus", [](HWND d) {
             ::SetFocus(nullptr);
             ::SetFocus(GetDlgItem(d, kEdit));
         }, {{kEdit, EN_KILLFOCUS}, {kEdit, EN_SETFOCUS}}, u"키보드", u"shown"},
        {"click into the other edit", [](HWND d) { drv::click(d, 50, 50); },
         {{kEdit, EN_KILLFOCUS}, {kReadOnlyEdit, EN_SETFOCUS}}, u"키보드", u"shown"},
        {"typing into the read-only edit", [](HWND) { drv::key('X'); }, {}, u"키보드", u"shown"},
        {"click back", [](HWND d) { drv::click(d, 50, 20); },
         {{kReadOnlyEdit, EN_KILLFOCUS}, {kEdit, EN_SETFOCUS}}, u"키보드", u"shown"},
        {"typing at the end",
         [](HWND d) {
             SendDlgItemMessageW(d, kEdit, EM_SETSEL, 0, -1);
             SendDlgItemMessageW(d, kEdit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
             SendDlgItemMessageW(d, kEdit, EM_SETSEL, 3, 3);
             drv::key('A');
             drv::key('1');
         },
         {{kEdit, EN_CHANGE}, {kEdit, EN_CHANGE}}, u"키보드a1", u"shown"},
        {"read-only set by message", [](HWND d) {
             SendDlgItemMessageW(d, kEdit, EM_SETREADONLY, TRUE, 0);
             drv::key('B');
         }, {}, u"키보드a1", u"shown"},
    };
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            dlg.m_notes.clear();
            c.act(dlg.m_hWnd);
            drv::run_until_idle();
            EXPECT_EQ(dlg.m_notes, c.notes);
            EXPECT_EQ(item_text(dlg.m_hWnd, kEdit), c.edit);
            EXPECT_EQ(item_text(dlg.m_hWnd, kReadOnlyEdit), c.read_only);
        }
        EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(dlg.m_hWnd, kEdit)), 5);
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// New text shows from its start: the caret goes to 0, so a long read-only text is not scrolled to its end.
TEST_F(UiControlsTest, SetTextPutsTheCaretAtTheStart)
{
    CTestDialog dlg(kEditDialog);
    drv::step([&] {
        for (int id : {kEdit, kReadOnlyEdit}) {
            SCOPED_TRACE(id);
            SetDlgItemTextW(dlg.m_hWnd, id, u"a text much longer than the edit control is wide;V1.2.3;");
            drv::run_until_idle();
            DWORD start = 99, end = 99;
            SendDlgItemMessageW(dlg.m_hWnd, id, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 0u);
        }
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

const AFX_DLGITEM kMultiLineItems[] = {
    {u"EDIT", u"one\r\ntwo", kEdit, WS_VISIBLE | WS_BORDER | ES_MULTILINE | WS_VSCROLL, 0, 10, 10, 150, 60},
};
const AFX_DLGTEMPLATE kMultiLineDialog = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"lines", kMultiLineItems, 1};

std::u16string window_text(HWND hwnd)
{
    int n = GetWindowTextLengthW(hwnd);
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(hwnd, &s[0], n + 1)));
    return s;
}

// A multi-line edit gives its text back exactly as set, line ends "\r\n" included; a line break typed or
// inserted becomes "\r\n", and caret positions count a line end as two characters.
TEST_F(UiControlsTest, MultiLineEditKeepsCarriageReturns)
{
    CTestDialog dlg(kMultiLineDialog);
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        std::u16string text;  // afterwards
    };
    const Case cases[] = {
        {"created with two lines", [](HWND) {}, u"one\r\ntwo"},
        {"set with line ends", [](HWND e) { SetWindowTextW(e, u"키보드\r\nline 2\r\n\r\nlast"); },
         u"키보드\r\nline 2\r\n\r\nlast"},
        {"set with a trailing line end", [](HWND e) { SetWindowTextW(e, u"a\r\n"); }, u"a\r\n"},
        {"set empty", [](HWND e) { SetWindowTextW(e, u""); }, u""},
        {"typed line break",
         [](HWND e) {
             SetWindowTextW(e, u"ab");
             SendMessageW(e, EM_SETSEL, 1, 1);
             SendMessageW(e, WM_CHAR, u'\r', 0);
         },
         u"a\r\nb"},
        {"insertion after a line end",
         [](HWND e) {
             SetWindowTextW(e, u"ab\r\ncd");
             SendMessageW(e, EM_SETSEL, 4, 4);  // before "c"
             SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"X\r\nY"));
         },
         u"ab\r\nX\r\nYcd"},
    };
    drv::step([&] {
        HWND edit = GetDlgItem(dlg.m_hWnd, kEdit);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.act(edit);
            drv::run_until_idle();
            EXPECT_EQ(window_text(edit), c.text);
            EXPECT_EQ(GetWindowTextLengthW(edit), static_cast<int>(c.text.size()));
        }
        // The caret after the insertion above: "ab\r\nX\r\nY|cd".
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 8u);
        EXPECT_EQ(end, 8u);
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The parent colours an edit with WM_CTLCOLOREDIT, a read-only one with WM_CTLCOLORSTATIC: the brush fills
// the field and the text colour is the one set on the DC.
TEST_F(UiControlsTest, EditColoursComeFromTheParent)
{
    CTestDialog dlg(kEditDialog);
    drv::step([&] {
        EXPECT_NE(std::find(dlg.m_ctlColors.begin(), dlg.m_ctlColors.end(), UINT(CTLCOLOR_EDIT)), dlg.m_ctlColors.end());
        EXPECT_NE(std::find(dlg.m_ctlColors.begin(), dlg.m_ctlColors.end(), UINT(CTLCOLOR_STATIC)), dlg.m_ctlColors.end());
        struct Case {
            const char* name;
            UINT id;
            POINT blank;  // a dialog point inside the field where no text is
            COLORREF back, text;
        };
        const Case cases[] = {
            {"edit", kEdit, {100, 20}, RGB(10, 20, 120), dlg.m_editText},
            {"read-only edit", kReadOnlyEdit, {100, 50}, RGB(120, 20, 10), dlg.m_readOnlyText},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(drv::pixel(dlg.m_hWnd, c.blank.x, c.blank.y), c.back);
            QWidget* w = winport::ui::window_widget(GetDlgItem(dlg.m_hWnd, c.id));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->palette().color(QPalette::Text).rgb() & 0xFFFFFF,
                      qRgb(GetRValue(c.text), GetGValue(c.text), GetBValue(c.text)) & 0xFFFFFF);
        }
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// An edit whose font was chosen for Latin text draws the Hangul or Chinese text set later in the program's own
// faces for that script, not in a face the font configuration would load besides them.
TEST_F(UiControlsTest, EditDrawsOtherScriptsInTheProgramsFaces)
{
    CTestDialog dlg(kEditDialog);
    drv::step([&] {
        LOGFONTW lf{};
        lf.lfHeight = -13;
        HFONT font = CreateFontIndirectW(&lf);
        HWND edit = GetDlgItem(dlg.m_hWnd, kEdit);
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        QWidget* w = winport::ui::window_widget(edit);
        ASSERT_NE(w, nullptr);
        struct Case {
            const char16_t* text;
            const char* face;  // of the first glyph
        };
        const Case cases[] = {
            {u"입력 횟수", "NanumBarunGothic"},
            {u"中文", "WenQuanYi Micro Hei"},  // ideographs the Hangul face has too
            {u"Count", "Liberation Sans"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.face);
            SetWindowTextW(edit, c.text);
            QTextLayout layout(QString::fromUtf16(c.text), w->font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns(0, 1);
            ASSERT_FALSE(runs.isEmpty());
            EXPECT_EQ(runs.first().rawFont().familyName().toStdString(), c.face);
        }
        SendMessageW(edit, WM_SETFONT, 0, 0);
        DeleteObject(font);
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

constexpr UINT kLongWordEdit = 1010, kManyLinesEdit = 1011;
const AFX_DLGITEM kShownTextItems[] = {
    {u"EDIT", u"", kEdit, WS_VISIBLE | ES_MULTILINE, 0, 10, 10, 120, 70},
    {u"EDIT", u"", kReadOnlyEdit, WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 150, 10, 120, 70},
    {u"EDIT", u"", kLongWordEdit, WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 10, 90, 120, 70},
    {u"EDIT", u"", kManyLinesEdit, WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 150, 90, 120, 70},
};
const AFX_DLGTEMPLATE kShownTextDialog = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 300, 180, u"shown", kShownTextItems, 4};

// The window's pixels of a control, row by row.
std::vector<COLORREF> control_pixels(HWND dlg, UINT id)
{
    std::vector<COLORREF> all;
    int w = 0, h = 0;
    EXPECT_TRUE(drv::capture(dlg, &all, &w, &h));
    RECT r;
    HWND c = GetDlgItem(dlg, id);
    GetWindowRect(c, &r);
    POINT at{r.left, r.top};
    ScreenToClient(dlg, &at);
    std::vector<COLORREF> out;
    for (int y = at.y; y < at.y + (r.bottom - r.top) && y < h; ++y)
        for (int x = at.x; x < at.x + (r.right - r.left) && x < w; ++x) out.push_back(all[size_t(y) * size_t(w) + size_t(x)]);
    return out;
}

// A read-only multi-line edit shows its text as the editable one does: the same lines, wrapped at the same
// words, markup shown as it is written; a word wider than the edit broken and lines past its bottom cut as
// the editor does. Given the caret, the selection or typing, it keeps its text, font, colours, place and the
// selection made with the mouse, and does them as an editable edit does.
TEST_F(UiControlsTest, ReadOnlyMultiLineEditShowsAndEditsLikeTheEditor)
{
    CTestDialog dlg(kShownTextDialog);
    // All in one set of colours.
    dlg.m_readOnlyText = dlg.m_editText;
    dlg.m_readOnlyBrush.DeleteObject();
    dlg.m_readOnlyBrush.CreateSolidBrush(RGB(10, 20, 120));
    LOGFONTW lf{};
    lf.lfHeight = -13;
    HFONT font = CreateFontIndirectW(&lf);
    struct Case {
        UINT id;
        std::u16string text;
    };
    const Case cases[] = {
        {kReadOnlyEdit, u"<b>one</b>\r\ntwo words that wrap\r\n키보드 입력"},
        {kLongWordEdit, u"Keyboard_configuration_profile_2026.cfg"},
        {kManyLinesEdit, u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"},
    };
    drv::step([&] {
        for (UINT id : {UINT(kEdit), UINT(kReadOnlyEdit), kLongWordEdit, kManyLinesEdit})
            SendDlgItemMessageW(dlg.m_hWnd, int(id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        for (const Case& c : cases) SetDlgItemTextW(dlg.m_hWnd, int(c.id), c.text.c_str());
        // The one that fits is shown by the light label (the comparison below is not between two editors).
        EXPECT_NE(qobject_cast<QLabel*>(winport::ui::window_widget(GetDlgItem(dlg.m_hWnd, kReadOnlyEdit))), nullptr);
    });
    for (const Case& c : cases) {
        drv::step([&] { SetDlgItemTextW(dlg.m_hWnd, kEdit, c.text.c_str()); });
        drv::step([&] {
            SCOPED_TRACE(::testing::Message() << "edit " << c.id);
            const std::vector<COLORREF> editable = control_pixels(dlg.m_hWnd, kEdit);
            ASSERT_FALSE(editable.empty());
            EXPECT_NE(std::count(editable.begin(), editable.end(), dlg.m_editText), 0);
            EXPECT_EQ(control_pixels(dlg.m_hWnd, c.id), editable);
        });
    }
    HWND ro = nullptr;
    RECT placed{};
    drv::step([&] {
        ro = GetDlgItem(dlg.m_hWnd, kReadOnlyEdit);
        GetWindowRect(ro, &placed);
        // A selection made with the mouse in the label.
        auto* label = qobject_cast<QLabel*>(winport::ui::window_widget(ro));
        ASSERT_NE(label, nullptr);
        label->setSelection(3, 3);
        DWORD start = 0, end = 0;
        SendMessageW(ro, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 3u);
        EXPECT_EQ(end, 6u);
        SendMessageW(ro, EM_SETSEL, 0, 0);
    });
    drv::step([&] {
        // The editor in the label's place has the parent's colours: a blank corner shows its brush.
        POINT corner{placed.right - 3, placed.bottom - 3};
        ScreenToClient(dlg.m_hWnd, &corner);
        EXPECT_EQ(drv::pixel(dlg.m_hWnd, corner.x, corner.y), RGB(10, 20, 120));
        SendMessageW(ro, EM_SETSEL, 3, 6);
        SendMessageW(ro, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"ONE"));
        EXPECT_EQ(window_text(ro), u"<b>ONE</b>\r\ntwo words that wrap\r\n키보드 입력");
        // Still read-only: typing changes nothing until that ends.
        SendMessageW(ro, WM_CHAR, u'x', 0);
        EXPECT_EQ(window_text(ro).substr(0, 10), u"<b>ONE</b>");
        SendMessageW(ro, EM_SETREADONLY, FALSE, 0);
        SendMessageW(ro, EM_SETSEL, 0, 0);
        SendMessageW(ro, WM_CHAR, u'x', 0);
        EXPECT_EQ(window_text(ro).substr(0, 11), u"x<b>ONE</b>");
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(ro, WM_GETFONT, 0, 0)), font);
    });
    drv::step([&] {
        RECT now{};
        GetWindowRect(ro, &now);
        EXPECT_TRUE(EqualRect(&now, &placed));
        EXPECT_TRUE(IsWindowVisible(ro));
        // Now editable, it shows its text as the other edit would.
        SetDlgItemTextW(dlg.m_hWnd, kEdit, window_text(ro).c_str());
    });
    drv::step([&] {
        EXPECT_EQ(control_pixels(dlg.m_hWnd, kReadOnlyEdit), control_pixels(dlg.m_hWnd, kEdit));
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    DeleteObject(font);
}

constexpr UINT kHiddenReadOnlyLines = 1012, kHiddenLines = 1013;
const AFX_DLGITEM kHiddenEditItems[] = {
    {u"EDIT", u"first", kEdit, ES_CENTER, 0, 10, 10, 100, 20},
    {u"EDIT", u"", kReadOnlyEdit, WS_DISABLED, 0, 10, 40, 100, 20},
    {u"EDIT", u"ab\r\ncd", kHiddenReadOnlyLines, ES_MULTILINE | ES_READONLY, 0, 120, 10, 60, 40},
    {u"EDIT", u"ab", kHiddenLines, ES_MULTILINE, 0, 120, 60, 60, 30},
};
const AFX_DLGTEMPLATE kHiddenEditDialog = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"hidden", kHiddenEditItems, 4};

// Edits hidden when the dialog opens: what they are given while hidden (text, font, place, enabled state)
// is what they show when they appear; the parent hears of a text change while hidden, and of nothing when
// they appear. The selection and typing work on them before they ever show.
TEST_F(UiControlsTest, HiddenEditShowsWhatItWasGiven)
{
    CTestDialog dlg(kHiddenEditDialog);
    LOGFONTW lf{};
    lf.lfHeight = -17;
    HFONT font = CreateFontIndirectW(&lf);
    drv::step([&] {
        QWidget* top = winport::ui::window_widget(dlg.m_hWnd);
        ASSERT_NE(top, nullptr);
        // Nothing is made for an edit no one has seen.
        EXPECT_TRUE(top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
        HWND edit = GetDlgItem(dlg.m_hWnd, kEdit);
        EXPECT_EQ(window_text(edit), u"first");
        dlg.m_notes.clear();
        SetWindowTextW(edit, u"given while hidden");
        SetWindowTextW(edit, u"given while hidden");
        EXPECT_EQ(dlg.m_notes, (std::vector<Note>{{kEdit, EN_CHANGE}}));
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        MoveWindow(edit, 20, 50, 150, 30, FALSE);
        EXPECT_EQ(window_text(edit), u"given while hidden");
        HWND lines = GetDlgItem(dlg.m_hWnd, kHiddenReadOnlyLines);
        SendMessageW(lines, EM_SETSEL, 1, 5);
        DWORD start = 0, end = 0;
        SendMessageW(lines, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 1u);
        EXPECT_EQ(end, 5u);
        EXPECT_EQ(SendMessageW(lines, EM_GETLINECOUNT, 0, 0), 2);
        HWND typed = GetDlgItem(dlg.m_hWnd, kHiddenLines);
        SendMessageW(typed, EM_SETSEL, 2, 2);
        SendMessageW(typed, WM_CHAR, u'\r', 0);
        SendMessageW(typed, WM_CHAR, u'x', 0);
        EXPECT_EQ(window_text(typed), u"ab\r\nx");
        ShowWindow(edit, SW_SHOW);
        ShowWindow(GetDlgItem(dlg.m_hWnd, kReadOnlyEdit), SW_SHOW);
    });
    drv::step([&] {
        auto* line = qobject_cast<QLineEdit*>(winport::ui::window_widget(GetDlgItem(dlg.m_hWnd, kEdit)));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text().toStdU16String(), u"given while hidden");
        EXPECT_EQ(line->font().pixelSize(), 17);
        EXPECT_EQ(line->geometry(), QRect(20, 50, 150, 30));
        EXPECT_EQ(line->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QWidget* disabled = winport::ui::window_widget(GetDlgItem(dlg.m_hWnd, kReadOnlyEdit));
        ASSERT_NE(disabled, nullptr);
        EXPECT_FALSE(disabled->isEnabled());
        EXPECT_EQ(dlg.m_notes, (std::vector<Note>{{kEdit, EN_CHANGE}}));
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    DeleteObject(font);
}

// A scroll bar that keeps its own scroll information, as a skinned bar does: SetScrollInfo and GetScrollInfo
// reach it as SBM_SETSCROLLINFO/SBM_GETSCROLLINFO, and its clicks become WM_VSCROLL to its parent.
class CSelfBar : public CScrollBar {
public:
    SCROLLINFO m_info{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, -1};
    int m_sets = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == SBM_SETSCROLLINFO) {
            auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
            ++m_sets;
            if (si->fMask & SIF_RANGE) m_info.nMin = si->nMin, m_info.nMax = si->nMax;
            if (si->fMask & SIF_PAGE) m_info.nPage = si->nPage;
            if (si->fMask & SIF_POS) m_info.nPos = si->nPos;
            return 1;
        }
        if (msg == SBM_GETSCROLLINFO) {
            auto* si = reinterpret_cast<SCROLLINFO*>(lp);
            UINT mask = si->fMask;
            *si = m_info;
            si->fMask = mask;
            return 1;
        }
        return CScrollBar::WindowProc(msg, wp, lp);
    }
    // Arrows at both ends, the thumb between: line up, line down, or a track position.
    afx_msg void OnLButtonDown(UINT, CPoint p)
    {
        CRect r;
        GetClientRect(&r);
        WORD code = p.y < 17 ? SB_LINEUP : p.y >= r.bottom - 17 ? SB_LINEDOWN : SB_THUMBTRACK;
        WORD pos = code == SB_THUMBTRACK ? static_cast<WORD>(p.y) : 0;
        GetParent()->SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(m_hWnd));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfBar, CScrollBar)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

const AFX_DLGITEM kBarItems[] = {
    {u"SCROLLBAR", nullptr, kScrollBar, WS_VISIBLE | SBS_VERT, 0, 150, 10, 17, 80},
    {u"SCROLLBAR", nullptr, kSkinBar, WS_VISIBLE | SBS_VERT, 0, 175, 10, 17, 80},
};
const AFX_DLGTEMPLATE kBarDialog = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"bars", kBarItems, 2};

// The system bar keeps the page inside the range and the position inside what the page leaves.
TEST_F(UiControlsTest, ScrollInfoIsClamped)
{
    struct Case {
        const char* name;
        UINT mask;
        int min, max;
        UINT page;
        int pos;
        int want_min, want_max;
        UINT want_page;
        int want_pos;
    };
    const Case cases[] = {
        {"inside", SIF_ALL, 0, 99, 10, 40, 0, 99, 10, 40},
        {"position past what the page leaves", SIF_ALL, 0, 99, 10, 95, 0, 99, 10, 90},
        {"position below the minimum", SIF_ALL, 10, 20, 0, -5, 10, 20, 0, 10},
        {"page larger than the range", SIF_ALL, 0, 9, 50, 3, 0, 9, 10, 0},
        {"position only, kept by the earlier range", SIF_POS, 0, 0, 0, 7, 0, 9, 10, 0},
        {"range shrinks under the position", SIF_RANGE, 0, 4, 0, 0, 0, 4, 5, 0},
        {"empty range", SIF_RANGE | SIF_POS, 5, 4, 0, 9, 5, 4, 0, 5},
    };
    CTestDialog dlg(kBarDialog);
    CScrollBar bar;
    dlg.m_onInit = [&](CTestDialog& d) { bar.SubclassDlgItem(kScrollBar, &d); };
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCROLLINFO in{sizeof(SCROLLINFO), c.mask, c.min, c.max, c.page, c.pos, 0};
            EXPECT_EQ(::SetScrollInfo(bar.m_hWnd, SB_CTL, &in, TRUE), c.want_pos);
            SCROLLINFO out{};
            ASSERT_TRUE(bar.GetScrollInfo(&out, SIF_ALL));
            EXPECT_EQ(out.nMin, c.want_min);
            EXPECT_EQ(out.nMax, c.want_max);
            EXPECT_EQ(out.nPage, c.want_page);
            EXPECT_EQ(out.nPos, c.want_pos);
            EXPECT_EQ(bar.GetScrollPos(), c.want_pos);
        }
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(UiControlsTest, ScrollBarWithItsOwnInformationAndClicks)
{
    CTestDialog dlg(kBarDialog);
    CSelfBar bar;
    dlg.m_onInit = [&](CTestDialog& d) { bar.SubclassDlgItem(kSkinBar, &d); };
    drv::step([&] {
        // Nothing is clamped: the bar answers itself and the system's state is not used.
        SCROLLINFO in{sizeof(SCROLLINFO), SIF_ALL, 0, 9, 50, 30, 0};
        EXPECT_EQ(::SetScrollInfo(bar.m_hWnd, SB_CTL, &in, FALSE), 1);
        EXPECT_EQ(bar.m_sets, 1);
        SCROLLINFO out{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(::GetScrollInfo(bar.m_hWnd, SB_CTL, &out));
        EXPECT_EQ(out.nPage, 50u);
        EXPECT_EQ(out.nPos, 30);
        EXPECT_EQ(out.nTrackPos, -1);
        EXPECT_EQ(out.fMask, UINT(SIF_ALL));
        bar.SetScrollPos(4);
        EXPECT_EQ(bar.m_info.nPos, 4);
        EXPECT_EQ(bar.m_sets, 2);
        drv::click(bar.m_hWnd, 8, 5);
        drv::click(bar.m_hWnd, 8, 75);
        drv::click(bar.m_hWnd, 8, 40);
    });
    drv::step([&] {
        std::vector<Scroll> want = {{SB_LINEUP, 0, &bar}, {SB_LINEDOWN, 0, &bar}, {SB_THUMBTRACK, 40, &bar}};
        EXPECT_EQ(dlg.m_scrolls, want);
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// TrackPopupMenu answered by the driver: TPM_RETURNCMD gives the command back and posts nothing; without
// it the command reaches the owner's ON_COMMAND handler; a dismissed menu does neither.
TEST_F(UiControlsTest, PopupMenuCommands)
{
    struct Case {
        const char* name;
        UINT flags;
        UINT_PTR answer;
        BOOL result;
        std::vector<Note> notes;
    };
    const Case cases[] = {
        {"returned", TPM_RETURNCMD | TPM_LEFTALIGN, kCmdFirst + 1, BOOL(kCmdFirst + 1), {}},
        {"sent to the owner", TPM_LEFTALIGN, kCmdFirst + 2, TRUE, {{kCmdFirst + 2, 0}}},
        {"dismissed", TPM_LEFTALIGN, 0, FALSE, {}},
        {"dismissed, returning", TPM_RETURNCMD, 0, 0, {}},
        {"no notification", TPM_NONOTIFY, kCmdFirst, TRUE, {}},
    };
    CTestDialog dlg(kPlainDialog);
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            dlg.m_notes.clear();
            CMenu menu;
            ASSERT_TRUE(menu.CreatePopupMenu());
            menu.AppendMenu(MF_STRING, kCmdFirst, u"복사");
            menu.AppendMenu(MF_SEPARATOR);
            menu.AppendMenu(MF_STRING | MF_GRAYED, kCmdFirst + 1, u"Paste");
            menu.AppendMenu(MF_STRING | MF_CHECKED, kCmdFirst + 2, u"Keep");
            EXPECT_EQ(menu.GetMenuItemCount(), 4u);
            drv::answer_popup_menu(c.answer);
            EXPECT_EQ(menu.TrackPopupMenu(c.flags, 300, 200, &dlg), c.result);
            drv::run_until_idle();
            EXPECT_EQ(dlg.m_notes, c.notes);
            POINT at{};
            auto items = drv::last_popup_menu(&at);
            ASSERT_EQ(items.size(), 4u);
            EXPECT_EQ(items[0].text, u"복사");
            EXPECT_TRUE(items[1].flags & MF_SEPARATOR);
            EXPECT_TRUE(items[2].flags & MF_GRAYED);
            EXPECT_TRUE(items[3].flags & MF_CHECKED);
            EXPECT_EQ(at.x, 300);
            EXPECT_EQ(at.y, 200);
        }
        // A destroyed menu is refused.
        HMENU h = CreatePopupMenu();
        DestroyMenu(h);
        SetLastError(0);
        EXPECT_FALSE(TrackPopupMenu(h, 0, 0, 0, 0, dlg.m_hWnd, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The file dialog answered by the driver: the chosen path, the default extension added to a saved name
// without one, and Cancel.
TEST_F(UiControlsTest, FileDialog)
{
    struct Case {
        const char* name;
        BOOL open;
        const char16_t* def_ext;
        std::optional<std::u16string> answer;
        INT_PTR result;
        std::u16string path, name_part, ext, title, folder;
    };
    const Case cases[] = {
        {"open", TRUE, u"pro", u"/tmp/p/my keys.pro", IDOK, u"/tmp/p/my keys.pro", u"my keys.pro", u"pro", u"my keys", u"/tmp/p"},
        {"save adds the extension", FALSE, u"pro", u"/tmp/p/키보드", IDOK, u"/tmp/p/키보드.pro", u"키보드.pro", u"pro", u"키보드", u"/tmp/p"},
        {"save keeps a given extension", FALSE, u"pro", u"/tmp/p/a.txt", IDOK, u"/tmp/p/a.txt", u"a.txt", u"txt", u"a", u"/tmp/p"},
        {"cancel", TRUE, u"pro", std::nullopt, IDCANCEL, u"", u"", u"", u"", u""},
    };
    const char16_t* filter = u"pro(*.pro)|*.pro|All Files(*.*)|*.*||";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drv::clear_records();
        if (c.answer)
            drv::answer_file_dialog(*c.answer);
        else
            drv::cancel_file_dialog();
        CFileDialog dlg(c.open, c.def_ext, nullptr, OFN_HIDEREADONLY, filter);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(std::u16string(dlg.GetPathName().GetString()), c.path);
        EXPECT_EQ(std::u16string(dlg.GetFileName().GetString()), c.name_part);
        EXPECT_EQ(std::u16string(dlg.GetFileExt().GetString()), c.ext);
        EXPECT_EQ(std::u16string(dlg.GetFileTitle().GetString()), c.title);
        EXPECT_EQ(std::u16string(dlg.GetFolderPath().GetString()), c.folder);
        ASSERT_EQ(drv::file_dialogs().size(), 1u);
        EXPECT_EQ(drv::file_dialogs()[0].open, c.open != FALSE);
        EXPECT_EQ(drv::file_dialogs()[0].filter, filter);
    }
    // Nothing queued: the user cancels.
    CFileDialog dlg(TRUE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(UiControlsTest, ColorDialog)
{
    struct Case {
        const char* name;
        std::optional<COLORREF> answer;
        INT_PTR result;
        COLORREF color;
    };
    const Case cases[] = {
        {"chosen", RGB(12, 34, 56), IDOK, RGB(12, 34, 56)},
        {"cancel keeps the initial colour", std::nullopt, IDCANCEL, RGB(200, 100, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            drv::answer_color_dialog(*c.answer);
        else
            drv::cancel_color_dialog();
        CColorDialog dlg(RGB(200, 100, 0), CC_FULLOPEN);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.GetColor(), c.color);
    }
}

// AfxMessageBox: the application's name as caption, the style as given, the default button (or the queued
// answer) as result, the active dialog as owner.
TEST_F(UiControlsTest, MessageBoxes)
{
    struct Case {
        const char* name;
        UINT type;
        std::optional<int> answer;
        int result;
    };
    const Case cases[] = {
        {"ok", MB_OK, std::nullopt, IDOK},
        {"yes/no", MB_YESNO | MB_ICONQUESTION, std::nullopt, IDYES},
        {"yes/no, second default", MB_YESNO | MB_DEFBUTTON2, std::nullopt, IDNO},
        {"yes/no/cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, std::nullopt, IDCANCEL},
        {"ok/cancel answered", MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL, IDCANCEL},
        {"retry/cancel", MB_RETRYCANCEL | MB_ICONHAND, std::nullopt, IDRETRY},
    };
    CTestDialog dlg(kPlainDialog);
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            drv::clear_records();
            if (c.answer) drv::answer_message_box(*c.answer);
            EXPECT_EQ(AfxMessageBox(u"키보드를 찾을 수 없습니다.", c.type), c.result);
            ASSERT_EQ(drv::message_boxes().size(), 1u);
            const auto& box = drv::message_boxes()[0];
            EXPECT_EQ(box.caption, u"Tarvik");
            EXPECT_EQ(box.text, u"키보드를 찾을 수 없습니다.");
            EXPECT_EQ(box.type, c.type);
            EXPECT_EQ(box.result, c.result);
            EXPECT_EQ(box.owner, dlg.m_hWnd);
        }
        // CWnd::MessageBox: the window as owner, the application's name unless a caption is given.
        drv::clear_records();
        dlg.MessageBox(u"a");
        dlg.MessageBox(u"b", u"Firmware");
        ::MessageBoxW(nullptr, u"c", nullptr, MB_OK);
        ASSERT_EQ(drv::message_boxes().size(), 3u);
        EXPECT_EQ(drv::message_boxes()[0].caption, u"Tarvik");
        EXPECT_EQ(drv::message_boxes()[0].owner, dlg.m_hWnd);
        EXPECT_EQ(drv::message_boxes()[1].caption, u"Firmware");
        EXPECT_EQ(drv::message_boxes()[2].caption, u"Error");  // Windows' caption when none is given
        EXPECT_EQ(drv::message_boxes()[2].owner, nullptr);
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
