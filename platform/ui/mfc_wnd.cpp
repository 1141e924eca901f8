// CWnd and the window procedure behind every MFC window: the handle map, message-map dispatch, default
// processing, subclassing and creation.
#include <afxwin.h>

#include "window_internal.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex g_map_mu;
std::map<HWND, CWnd*> g_permanent;
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_temporary;
thread_local CWnd* t_creating = nullptr;
thread_local std::vector<MSG> t_current;

struct CurrentMessage {
    CurrentMessage(HWND h, UINT m, WPARAM w, LPARAM l) { t_current.push_back(MSG{h, m, w, l, 0, {0, 0}}); }
    ~CurrentMessage() { t_current.pop_back(); }
};

void map_permanent(HWND hwnd, CWnd* wnd)
{
    std::lock_guard<std::mutex> g(g_map_mu);
    if (wnd)
        g_permanent[hwnd] = wnd;
    else
        g_permanent.erase(hwnd);
}

void register_afx_class()
{
    static std::once_flag once;
    std::call_once(once, [] {
        winport::ui::ensure_gui_thread();
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = AfxWndProc;
        wc.lpszClassName = u"AfxWnd";
        RegisterClassW(&wc);
    });
}

// Finds the handler of a message in the map chain of the object.
const AFX_MSGMAP_ENTRY* find_entry(const AFX_MSGMAP* map, UINT msg, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage != msg) continue;
            if (msg == WM_COMMAND && (e->nCode != code || id < e->nID || id > e->nLastID)) continue;
            return e;
        }
    }
    return nullptr;
}

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void*, void*)
{
    const AFX_MSGMAP_ENTRY* e = find_entry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(code), id);
    if (!e) return FALSE;
    LRESULT r = 0;
    e->pfn(this, WM_COMMAND, MAKEWPARAM(id, code), 0, &r);
    return TRUE;
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd && t_creating) {
        // The first message of a window that CreateEx is making: it belongs to that object.
        wnd = t_creating;
        t_creating = nullptr;
        wnd->m_hWnd = hwnd;
        map_permanent(hwnd, wnd);
    }
    if (!wnd) return ::DefWindowProcW(hwnd, msg, wp, lp);
    CurrentMessage current(hwnd, msg, wp, lp);
    LRESULT r = wnd->WindowProc(msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        map_permanent(hwnd, nullptr);
        wnd->m_hWnd = nullptr;
        wnd->m_pfnSuper = nullptr;
        wnd->PostNcDestroy();
    }
    return r;
}

CWnd::~CWnd()
{
    if (m_hWnd && !m_temporary && FromHandlePermanent(m_hWnd) == this) {
        // MFC destroys a window whose object goes first; the window must not outlive it.
        HWND h = m_hWnd;
        if (::IsWindow(h) && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) {
            if (m_pfnSuper) UnsubclassWindow();
            else ::DestroyWindow(h);
        }
        map_permanent(h, nullptr);
        m_hWnd = nullptr;
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd) return nullptr;
    std::lock_guard<std::mutex> g(g_map_mu);
    auto it = g_permanent.find(hwnd);
    return it == g_permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd) return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd)) return w;
    auto& slot = t_temporary[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd;
        slot->m_temporary = true;
    }
    return slot.get();
}

BOOL CWnd::Attach(HWND hwnd)
{
    if (!hwnd || m_hWnd) return FALSE;
    m_hWnd = hwnd;
    map_permanent(hwnd, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && FromHandlePermanent(h) == this) map_permanent(h, nullptr);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd)) return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND h = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    register_afx_class();
    if (!className) className = u"AfxWnd";
    t_creating = this;
    HWND h = ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, idOrMenu, nullptr, param);
    bool attached = t_creating == nullptr;
    t_creating = nullptr;
    if (!h) {
        if (attached) m_hWnd = nullptr;
        return FALSE;
    }
    // A class of the system (EDIT, SCROLLBAR, ...) has its own procedure: subclass it now.
    if (!attached) SubclassWindow(h);
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& r, CWnd* parent,
                    UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    HWND h = m_hWnd;
    BOOL ok = ::DestroyWindow(h);
    // A subclassed system window whose WM_NCDESTROY we did not see.
    if (FromHandlePermanent(h) == this && !::IsWindow(h)) Detach();
    return ok;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT r = 0;
    if (!OnWndMsg(msg, wp, lp, &r)) r = DefWindowProc(msg, wp, lp);
    return r;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, msg, wp, lp);
    return ::DefWindowProcW(m_hWnd, msg, wp, lp);
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (msg == WM_COMMAND) {
        if (!OnCommand(wp, lp)) return FALSE;
        *result = 0;
        return TRUE;
    }
    UINT key = (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) ? WM_CTLCOLOR : msg;
    const AFX_MSGMAP_ENTRY* e = find_entry(GetMessageMap(), key, 0, 0);
    if (!e) return FALSE;
    return e->pfn(this, msg, wp, lp, result) ? TRUE : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wp, LPARAM)
{
    return OnCmdMsg(LOWORD(wp), HIWORD(wp), nullptr, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::UpdateData(BOOL save)
{
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return TRUE;
}

LRESULT CWnd::Default()
{
    if (t_current.empty()) return 0;
    const MSG& m = t_current.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() { return t_current.empty() ? nullptr : &t_current.back(); }

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    // Over the owner when it is visible and not minimised, else on the screen; kept on the screen.
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    if (!owner && (GetStyle() & WS_CHILD)) owner = ::GetParent(m_hWnd);
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT center = area;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &center);
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    int w = me.right - me.left, h = me.bottom - me.top;
    int x = (center.left + center.right) / 2 - w / 2;
    int y = (center.top + center.bottom) / 2 - h / 2;
    if (x + w > area.right) x = area.right - w;
    if (x < area.left) x = area.left;
    if (y + h > area.bottom) y = area.bottom - h;
    if (y < area.top) y = area.top;
    if (GetStyle() & WS_CHILD) {
        POINT p{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::GetWindowText(CString& text) const
{
    int n = GetWindowTextLength();
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    ::GetWindowTextW(m_hWnd, &s[0], n + 1);
    text = s.c_str();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    DWORD old = GetStyle(), now = (old & ~remove) | add;
    if (old == now) return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    DWORD old = GetExStyle(), now = (old & ~remove) | add;
    if (old == now) return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(now));
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

CDC* CWnd::GetDC()
{
    HDC h = ::GetDC(m_hWnd);
    if (!h) return nullptr;
    CDC* dc = new CDC;
    dc->Attach(h);
    return dc;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc) return 0;
    int r = ::ReleaseDC(m_hWnd, dc->Detach());
    delete dc;
    return r;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    return ::MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(*font) : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.m_hWnd || !dx || !dx->m_pDlgWnd) return;
    HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (h) control.SubclassWindow(h);
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        CWnd::FromHandle(h)->GetWindowText(value);
    else
        ::SetWindowTextW(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    CString s;
    if (dx->m_bSaveAndValidate) {
        DDX_Text(dx, id, s);
        value = 0;
        int sign = 1, i = 0;
        if (s.GetLength() && s[0] == u'-') sign = -1, i = 1;
        for (; i < s.GetLength() && s[i] >= u'0' && s[i] <= u'9'; ++i) value = value * 10 + (s[i] - u'0');
        value *= sign;
    } else {
        s.Format(u"%d", value);
        DDX_Text(dx, id, s);
    }
}
