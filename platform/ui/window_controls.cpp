// The system's control classes the program uses (EDIT over Qt's line and text editors, SCROLLBAR as scroll
// information only, STATIC, BUTTON, the tooltip window), the dialog manager's keyboard handling, scroll
// information and the rectangle helpers.
#include "gdi_internal.h"
#include "window_internal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace winport::ui {

namespace {

// A read-only multi-line edit's label. Where its text does not fit (a word wider than the edit, more lines
// than it shows) the editor, which breaks the one and scrolls the other, takes its place (control_placed).
class EditLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool fits() const
    {
        if (text().isEmpty()) return true;
        const QRect room = contentsRect();
        const QRect needed =
            fontMetrics().boundingRect(room, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), text());
        return needed.width() <= room.width() && needed.height() <= room.height();
    }
};


// An edit's Qt widget is made when the edit first shows or a message needs it (see make_control_widget).
// A read-only multi-line edit shows its text in a label, far cheaper to make than the full editor, until
// something only the editor does is asked of it.
struct EditData {
    QLineEdit* line = nullptr;
    QPlainTextEdit* text = nullptr;
    EditLabel* label = nullptr;
    bool multiline = false;
    bool full = false;   // the full editor even when read-only
    bool quiet = false;  // a change made by WM_SETTEXT of a multi-line edit: no EN_CHANGE, as on Windows
    HFONT font = nullptr;
    std::optional<QFont> qfont;  // what the widget shows the text in (or will), once a font was set
    COLORREF fg = CLR_INVALID, bg = CLR_INVALID;
};

std::map<HWND, EditData> g_edits;
std::mutex g_scroll_mu;
std::map<std::pair<HWND, int>, SCROLLINFO> g_scroll;

bool same_class(const std::u16string& a, const char16_t* b)
{
    if (a.size() != std::char_traits<char16_t>::length(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

EditData* edit_of(HWND hwnd)
{
    auto it = g_edits.find(hwnd);
    return it == g_edits.end() ? nullptr : &it->second;
}

void notify_parent(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Only for an edit that has its widget.
QString edit_text(const EditData& e)
{
    return e.line ? e.line->text() : e.text ? e.text->toPlainText() : e.label->text();
}

QWidget* edit_widget(const EditData& e)
{
    if (e.line) return e.line;
    if (e.text) return e.text;
    return e.label;
}

// Glyphs the edit's face lacks are drawn in the program's own faces (those the captions use), chosen for the
// script of the edit's text, not in whatever else the font configuration would load.
void set_fallback_faces(EditData& e, const QString& text)
{
    if (!e.qfont) return;
    QFont& f = *e.qfont;
    const QStringList families = QStringList{f.families().value(0, f.family())} + gdi::fallback_faces(text);
    if (f.families() == families) return;
    f.setFamilies(families);
    if (QWidget* w = edit_widget(e)) w->setFont(f);
}

// A multi-line edit's text has "\r\n" line ends (kept exactly as set); its editor holds paragraphs.
QString shown_text(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QString window_text(const QString& shown)
{
    QString t = shown;
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// Caret positions of a multi-line edit: Windows counts a line end as two characters, the editor as one.
int window_pos(const QString& shown, int pos)
{
    int n = pos;
    for (int i = 0; i < pos && i < shown.size(); ++i)
        if (shown[i] == QLatin1Char('\n')) ++n;
    return n;
}

int shown_pos(const QString& shown, int pos)
{
    int at = 0, i = 0;
    for (; i < shown.size(); ++i) {
        int step = shown[i] == QLatin1Char('\n') ? 2 : 1;
        if (at + step > pos) break;
        at += step;
    }
    return i;
}

// Keeps the window text (WM_GETTEXT) equal to what the editor shows.
void store_text(HWND hwnd, const QString& text)
{
    std::u16string s = from_qstring(text);
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

// The parent chooses the colours with WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC for a read-only edit).
void refresh_colors(HWND hwnd, EditData& e)
{
    HWND parent = GetParent(hwnd);
    if (!parent || !edit_widget(e)) return;
    bool ro = (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) || !IsWindowEnabled(hwnd);
    HDC dc = CreateCompatibleDC(nullptr);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, ro ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(hwnd)));
    COLORREF fg = GetTextColor(dc);
    DeleteDC(dc);
    LOGBRUSH lb{};
    COLORREF bg = brush && GetObjectW(brush, sizeof lb, &lb) ? lb.lbColor : RGB(255, 255, 255);
    if (fg == e.fg && bg == e.bg) return;
    e.fg = fg;
    e.bg = bg;
    QWidget* w = edit_widget(e);
    QPalette p = w->palette();
    for (auto role : {QPalette::Text, QPalette::WindowText}) p.setColor(role, QColor(gdi::to_qrgb(fg)));
    for (auto role : {QPalette::Base, QPalette::Window}) p.setColor(role, QColor(gdi::to_qrgb(bg)));
    w->setPalette(p);
    w->setAutoFillBackground(true);
    if (e.text) e.text->viewport()->setPalette(p);
}

// The face is chosen for the script of the text the edit holds when it is given the font.
void set_font(EditData& e, const QString& text)
{
    e.qfont = gdi::font_for_text(e.font, text);
    if (QWidget* w = edit_widget(e)) w->setFont(*e.qfont);
    set_fallback_faces(e, text);
}

void edit_insert(EditData& e, const QString& s)
{
    if (e.line)
        e.line->insert(s);
    else
        e.text->insertPlainText(shown_text(s));
}

// Shows `s` (the whole window text) in the edit's widget. Only a single-line edit given new text by
// WM_SETTEXT tells its parent (EN_CHANGE), as on Windows.
void show_text(EditData& e, const QString& s, bool notify)
{
    e.quiet = !notify || e.text != nullptr;
    if (e.line) {
        e.line->setText(s);
        e.line->setCursorPosition(0);  // Windows shows new text from its start, caret at 0
    } else if (e.text) {
        if (e.text->toPlainText() != shown_text(s)) e.text->setPlainText(shown_text(s));
    } else if (e.label) {
        e.label->setText(shown_text(s));
    }
    e.quiet = false;
}

QString window_text_of(HWND hwnd)
{
    int n = GetWindowTextLengthW(hwnd);
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(hwnd, &s[0], n + 1)));
    return to_qstring(s);
}

// The edit, with its widget made if it had none yet; nullptr for other windows.
EditData* with_widget(HWND hwnd)
{
    EditData* e = edit_of(hwnd);
    if (e && !edit_widget(*e)) {
        ensure_control_widget(hwnd);
        e = edit_of(hwnd);
    }
    return e && edit_widget(*e) ? e : nullptr;
}

// A label gives way to the full editor, which takes over its text, font and the selection made in it.
void give_way_to_editor(HWND hwnd)
{
    EditData* e = edit_of(hwnd);
    if (!e || !e->label) return;
    e->full = true;
    const int start = e->label->selectionStart();
    const int length = int(e->label->selectedText().size());
    remake_control_widget(hwnd);
    e = edit_of(hwnd);
    if (!e || !e->text || start < 0) return;
    QTextCursor c = e->text->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    e->text->setTextCursor(c);
}

// The edit with the widget a message needs: any widget for the focus; the full editor for typing, the
// caret, the selection and the rest, which a label does not do (the label gives way to it).
EditData* edit_for(HWND hwnd, UINT msg)
{
    EditData* e = edit_of(hwnd);
    if (!e) return nullptr;
    switch (msg) {
    case WM_SETFOCUS:
        break;
    case EM_LIMITTEXT:
        // Only a single-line edit keeps a limit.
        if (e->multiline) return e;
        break;
    case WM_CHAR:
    case WM_KEYDOWN:
        // A read-only multi-line edit takes no typing and moves no caret here.
        if (e->multiline && (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY)) return e;
        [[fallthrough]];
    case EM_SETSEL:
    case EM_GETSEL:
    case EM_REPLACESEL:
    case EM_SETREADONLY:
    case EM_GETLINECOUNT:
    case EM_LINESCROLL:
        if (e->multiline) e->full = true;
        if (e->label) give_way_to_editor(hwnd);
        break;
    default: return e;
    }
    return with_widget(hwnd);
}

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    EditData* e = edit_for(hwnd, msg);
    if (!e) return DefWindowProcW(hwnd, msg, wp, lp);
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    bool ro = style & ES_READONLY;
    switch (msg) {
    case WM_CREATE:
        if (edit_widget(*e)) show_text(*e, window_text_of(hwnd), false);
        return 0;
    case WM_SETTEXT: {
        QString s = to_qstring(reinterpret_cast<LPCWSTR>(lp));
        // Without its widget yet, a single-line edit tells its parent of the change itself.
        const bool tells = !e->multiline && !edit_widget(*e) && window_text_of(hwnd) != s;
        LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
        if (e->font) set_fallback_faces(*e, s);
        show_text(*e, s, true);
        if (tells) notify_parent(hwnd, EN_CHANGE);
        control_placed(hwnd);
        return r;
    }
    case WM_CHAR: {
        if (ro) return 0;
        auto c = static_cast<char16_t>(wp);
        if (c == 0x08) {
            if (e->line)
                e->line->backspace();
            else
                e->text->textCursor().deletePreviousChar();
        } else if (c == u'\r' && e->text) {
            edit_insert(*e, QStringLiteral("\n"));
        } else if ((style & ES_NUMBER) && c >= 0x20 && (c < u'0' || c > u'9')) {
            // Windows refuses the character; pasted text is not checked, as there.
        } else if (c >= 0x20) {
            edit_insert(*e, QString(QChar(c)));
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (e->line) {
            switch (wp) {
            case VK_LEFT: e->line->cursorBackward(false); break;
            case VK_RIGHT: e->line->cursorForward(false); break;
            case VK_HOME: e->line->home(false); break;
            case VK_END: e->line->end(false); break;
            case VK_DELETE:
                if (!ro) e->line->del();
                break;
            default: break;
            }
        } else if (wp == VK_DELETE && !ro) {
            e->text->textCursor().deleteChar();
        }
        return 0;
    case EM_SETSEL: {
        int start = static_cast<int>(wp), end = static_cast<int>(lp);
        const QString shown = edit_text(*e);
        int len = static_cast<int>(shown.size());
        if (e->text) {
            if (start > 0) start = shown_pos(shown, start);
            if (end > 0) end = shown_pos(shown, end);
        }
        if (start < 0) {  // removes the selection
            if (e->line) e->line->deselect();
            return 0;
        }
        if (end < 0 || end > len) end = len;
        start = std::min(start, len);
        if (e->line) {
            e->line->setSelection(start, end - start);
        } else {
            QTextCursor c = e->text->textCursor();
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            e->text->setTextCursor(c);
        }
        return 0;
    }
    case EM_GETSEL: {
        int s = 0, en = 0;
        if (e->line) {
            s = e->line->hasSelectedText() ? e->line->selectionStart() : e->line->cursorPosition();
            en = s + static_cast<int>(e->line->selectedText().size());
        } else {
            const QString shown = edit_text(*e);
            s = window_pos(shown, e->text->textCursor().selectionStart());
            en = window_pos(shown, e->text->textCursor().selectionEnd());
        }
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(s);
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(en);
        return MAKELRESULT(s, en);
    }
    case EM_REPLACESEL:
        edit_insert(*e, to_qstring(reinterpret_cast<LPCWSTR>(lp)));
        return 0;
    case EM_SETREADONLY:
        if (e->line)
            e->line->setReadOnly(wp != 0);
        else
            e->text->setReadOnly(wp != 0);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wp ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        e->fg = e->bg = CLR_INVALID;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_LIMITTEXT:
        if (e->line) e->line->setMaxLength(wp ? static_cast<int>(wp) : 0x7FFFFFFE);
        return 0;
    case EM_GETLINECOUNT:
        return e->text ? e->text->document()->blockCount() : 1;
    case EM_LINESCROLL:
        if (e->text) e->text->verticalScrollBar()->setValue(e->text->verticalScrollBar()->value() + static_cast<int>(lp));
        return TRUE;
    case WM_SETFOCUS:
        edit_widget(*e)->setFocus(Qt::OtherFocusReason);
        notify_parent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notify_parent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (e->multiline && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFONT:
        e->font = reinterpret_cast<HFONT>(wp);
        if (e->font) set_font(*e, window_text_of(hwnd));
        control_placed(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e->font);
    case WM_PAINT: {
        refresh_colors(hwnd, *e);
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_NCDESTROY:
        g_edits.erase(hwnd);
        return DefWindowProcW(hwnd, msg, wp, lp);
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Text of a STATIC or BUTTON control in the colours its parent gives.
void paint_text_control(HWND hwnd, UINT ctlcolor, UINT format)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HWND parent = GetParent(hwnd);
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, ctlcolor, reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(hwnd)))
                        : nullptr;
    if (brush) FillRect(dc, &r, brush);
    int n = GetWindowTextLengthW(hwnd);
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    GetWindowTextW(hwnd, &s[0], n + 1);
    SetBkMode(dc, TRANSPARENT);
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, s.c_str(), n, &r, format);
    if (old) SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

std::map<HWND, HFONT> g_control_fonts;

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: paint_text_control(hwnd, WM_CTLCOLORSTATIC, DT_LEFT | DT_WORDBREAK); return 0;
    case WM_SETFONT: g_control_fonts[hwnd] = reinterpret_cast<HFONT>(wp); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(g_control_fonts.count(hwnd) ? g_control_fonts[hwnd] : nullptr);
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_LBUTTONUP:
        if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) notify_parent(hwnd, STN_CLICKED);
        return 0;
    case WM_NCDESTROY: g_control_fonts.erase(hwnd); return DefWindowProcW(hwnd, msg, wp, lp);
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: paint_text_control(hwnd, WM_CTLCOLORBTN, DT_CENTER | DT_VCENTER | DT_SINGLELINE); return 0;
    case WM_LBUTTONDOWN: SetCapture(hwnd); return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        RECT r;
        GetClientRect(hwnd, &r);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (PtInRect(&r, p)) notify_parent(hwnd, BN_CLICKED);
        return 0;
    }
    case WM_GETDLGCODE:
        return (GetWindowLongW(hwnd, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON ? DLGC_BUTTON | DLGC_DEFPUSHBUTTON
                                                                          : DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    default: return static_proc(hwnd, msg, wp, lp);
    }
}

// What SetScrollInfo stores: the system scroll bar's own state, and a window's own bars.
int store_scroll_info(HWND hwnd, int bar, const SCROLLINFO& info)
{
    std::lock_guard<std::mutex> g(g_scroll_mu);
    SCROLLINFO& s = g_scroll[{hwnd, bar}];
    s.cbSize = sizeof(SCROLLINFO);
    if (info.fMask & SIF_RANGE) {
        s.nMin = info.nMin;
        s.nMax = info.nMax;
    }
    if (info.fMask & SIF_PAGE) s.nPage = info.nPage;
    if (info.fMask & SIF_POS) s.nPos = info.nPos;
    // Windows keeps the page within the range and the position within what the page leaves.
    UINT span = static_cast<UINT>(std::max(0, s.nMax - s.nMin + 1));
    if (s.nPage > span) s.nPage = span;
    int top = s.nMax - std::max<int>(static_cast<int>(s.nPage) - 1, 0);
    s.nPos = std::max(s.nMin, std::min(s.nPos, top));
    return s.nPos;
}

void read_scroll_info(HWND hwnd, int bar, SCROLLINFO& info)
{
    std::lock_guard<std::mutex> g(g_scroll_mu);
    auto it = g_scroll.find({hwnd, bar});
    SCROLLINFO s{};
    if (it != g_scroll.end()) s = it->second;
    if (info.fMask & SIF_RANGE) {
        info.nMin = s.nMin;
        info.nMax = s.nMax;
    }
    if (info.fMask & SIF_PAGE) info.nPage = s.nPage;
    if (info.fMask & SIF_POS) info.nPos = s.nPos;
    if (info.fMask & SIF_TRACKPOS) info.nTrackPos = s.nTrackPos;
}

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCDESTROY) {
        std::lock_guard<std::mutex> g(g_scroll_mu);
        for (int bar = SB_HORZ; bar <= SB_CTL; ++bar) g_scroll.erase({hwnd, bar});
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The system scroll bar keeps the scroll information it is sent (a subclass may answer these itself).
LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case SBM_SETSCROLLINFO: {
        if (!lp) return 0;
        int pos = store_scroll_info(hwnd, SB_CTL, *reinterpret_cast<const SCROLLINFO*>(lp));
        if (wp) InvalidateRect(hwnd, nullptr, TRUE);
        return pos;
    }
    case SBM_GETSCROLLINFO:
        if (!lp) return FALSE;
        read_scroll_info(hwnd, SB_CTL, *reinterpret_cast<SCROLLINFO*>(lp));
        return TRUE;
    default: return plain_proc(hwnd, msg, wp, lp);
    }
}

class EditFocusFilter : public QObject {
public:
    EditFocusFilter(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The user clicked into the editor: Windows moves the focus to the control.
        if (e->type() == QEvent::FocusIn && GetFocus() != hwnd_) SetFocus(hwnd_);
        return false;
    }

private:
    HWND hwnd_;
};

}  // namespace

void register_builtin_classes()
{
    struct Row {
        const char16_t* name;
        WNDPROC proc;
        UINT style;
    };
    const Row kClasses[] = {
        {u"EDIT", edit_proc, CS_DBLCLKS},         {u"SCROLLBAR", scrollbar_proc, CS_DBLCLKS},
        {u"STATIC", static_proc, 0},              {u"BUTTON", button_proc, CS_DBLCLKS},
        {u"tooltips_class32", plain_proc, 0},
    };
    for (const Row& r : kClasses) {
        WNDCLASSW wc{};
        wc.style = r.style;
        wc.lpfnWndProc = r.proc;
        wc.lpszClassName = r.name;
        RegisterClassW(&wc);
    }
}

bool register_control(HWND hwnd, const std::u16string& cls, DWORD style)
{
    if (!same_class(cls, u"EDIT")) return false;
    EditData e;
    e.multiline = style & ES_MULTILINE;
    g_edits[hwnd] = e;
    return true;
}

QWidget* make_control_widget(HWND hwnd, QWidget* parent)
{
    EditData* found = edit_of(hwnd);
    if (!found || edit_widget(*found)) return nullptr;
    EditData& e = *found;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const bool frame = style & WS_BORDER;
    QWidget* w;
    if (e.multiline && (style & ES_READONLY) && !(style & WS_VSCROLL) && !e.full) {
        e.label = new EditLabel(parent);
        // The text is never markup, whatever it holds.
        e.label->setTextFormat(Qt::PlainText);
        e.label->setWordWrap(true);
        e.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The editor's one-pixel document margin, except at the bottom, where it draws a cut line to the edge.
        e.label->setContentsMargins(1, 1, 1, 0);
        // Selected with the mouse, as a read-only editor's text is (no caret).
        e.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        e.label->setFrameShape(frame ? QFrame::Box : QFrame::NoFrame);
        w = e.label;
    } else if (e.multiline) {
        e.text = new QPlainTextEdit(parent);
        e.text->setReadOnly(style & ES_READONLY);
        e.text->setFrameShape(frame ? QFrame::Box : QFrame::NoFrame);
        e.text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e.text->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        e.text->document()->setDocumentMargin(1);
        QObject::connect(e.text, &QPlainTextEdit::textChanged, [hwnd] {
            EditData* d = edit_of(hwnd);
            // WM_SETTEXT has stored its text exactly as given.
            if (!d || d->quiet) return;
            store_text(hwnd, window_text(d->text->toPlainText()));
            notify_parent(hwnd, EN_CHANGE);
        });
        w = e.text;
    } else {
        e.line = new QLineEdit(parent);
        e.line->setReadOnly(style & ES_READONLY);
        e.line->setFrame(frame);
        e.line->setAlignment((style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
        if (style & ES_PASSWORD) e.line->setEchoMode(QLineEdit::Password);
        QObject::connect(e.line, &QLineEdit::textChanged, [hwnd](const QString& s) {
            EditData* d = edit_of(hwnd);
            if (!d) return;
            store_text(hwnd, s);
            if (!d->quiet) notify_parent(hwnd, EN_CHANGE);
        });
        w = e.line;
    }
    w->installEventFilter(new EditFocusFilter(hwnd, w));
    w->setFocusPolicy(Qt::ClickFocus);
    // What the edit was given before it had a widget; its colours come with its next paint.
    if (e.qfont) w->setFont(*e.qfont);
    show_text(e, window_text_of(hwnd), false);
    e.fg = e.bg = CLR_INVALID;
    return w;
}

void control_placed(HWND hwnd)
{
    EditData* e = edit_of(hwnd);
    if (e && e->label && !e->label->fits()) give_way_to_editor(hwnd);
}

void drop_control_widget(HWND hwnd)
{
    if (EditData* e = edit_of(hwnd)) {
        e->line = nullptr;
        e->text = nullptr;
        e->label = nullptr;
    }
}

}  // namespace winport::ui

using namespace winport::ui;

BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!dialog || !msg || !msg->hwnd) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        bool wants_all = code & DLGC_WANTALLKEYS;
        if (msg->message == WM_KEYDOWN && !wants_all && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
            int id = IDCANCEL;
            if (msg->wParam == VK_RETURN) {
                LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            }
            HWND ctl = GetDlgItem(dialog, id);
            SetLastError(0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
            return TRUE;
        }
        if (msg->message == WM_CHAR && !wants_all && (msg->wParam == u'\r' || msg->wParam == 0x1B)) return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND ctl = GetDlgItem(dialog, id);
    return ctl ? SendMessageW(ctl, msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND ctl = GetDlgItem(dialog, id);
    return ctl ? SetWindowTextW(ctl, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int max)
{
    HWND ctl = GetDlgItem(dialog, id);
    if (!ctl) {
        if (text && max > 0) text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(ctl, text, max));
}

BOOL WINAPI HideCaret(HWND hwnd)
{
    EditData* e = with_widget(hwnd);
    if (!e) return FALSE;
    if (e->text) e->text->setCursorWidth(0);
    if (e->line) e->line->setCursorMoveStyle(Qt::LogicalMoveStyle);
    return TRUE;
}

BOOL WINAPI ShowCaret(HWND hwnd)
{
    EditData* e = with_widget(hwnd);
    if (!e) return FALSE;
    if (e->text) e->text->setCursorWidth(1);
    return TRUE;
}

// Scroll information: of a SCROLLBAR control (SB_CTL) or of a window's own bars.

int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || !IsWindow(hwnd) || bar < SB_HORZ || bar > SB_CTL) {
        SetLastError(info ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A scroll-bar control is told with SBM_SETSCROLLINFO, so that a subclass can keep its own state.
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    int pos = store_scroll_info(hwnd, bar, *info);
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    return pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (!info || !IsWindow(hwnd)) return FALSE;
    if (bar == SB_CTL) return SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    read_scroll_info(hwnd, bar, *info);
    return TRUE;
}

int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &old);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old.nPos;
}

int WINAPI GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &si);
    return si.nPos;
}

BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    BOOL ok = GetScrollInfo(hwnd, bar, &si);
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
    return ok;
}

// Rectangles: right and bottom are outside, as everywhere in Windows.

BOOL WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom)
{
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE; }

BOOL WINAPI PtInRect(const RECT* r, POINT p)
{
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}

BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL WINAPI InflateRect(LPRECT r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        if (IsRectEmpty(b)) return SetRectEmpty(dst) && FALSE;
        *dst = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

// Cursors: the shape is Qt's business; the handles only need to be distinct and non-null.
HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    static HCURSOR current = nullptr;
    HCURSOR old = current;
    current = cursor;
    return old;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR name)
{
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x10000) + (reinterpret_cast<uintptr_t>(name) & 0xFFFF));
}
