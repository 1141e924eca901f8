// CDialog (templates, modal loop, Enter/Esc and WM_CLOSE routing), the application and thread objects,
// worker threads and the application's message box.
#include <afxwin.h>

#include "window_internal.h"

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

namespace {

CWinApp* g_app = nullptr;
HINSTANCE g_resource = nullptr;
std::mutex g_template_mu;
std::map<UINT, const AFX_DLGTEMPLATE*> g_templates;

void register_dialog_class()
{
    static std::once_flag once;
    std::call_once(once, [] {
        winport::ui::ensure_gui_thread();
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_SAVEBITS;
        wc.lpfnWndProc = AfxWndProc;
        wc.lpszClassName = u"#32770";
        RegisterClassW(&wc);
    });
}

const AFX_DLGTEMPLATE* find_template(UINT id)
{
    std::lock_guard<std::mutex> g(g_template_mu);
    auto it = g_templates.find(id);
    return it == g_templates.end() ? nullptr : it->second;
}

// Where MFC's modal dialogs and message boxes go without an explicit parent: the active window of the
// thread, else the main window.
HWND safe_owner(HWND self)
{
    HWND owner = ::GetActiveWindow();
    if (!owner || owner == self) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    if (owner == self) owner = nullptr;
    return owner && ::IsWindow(owner) ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

// MFC's pre-translation: the window the message is for and its parents, up to the top-level window.
BOOL pre_translate(MSG* msg)
{
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(msg)) return TRUE;
        if (!(::GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

// The control the dialog manager gives the focus to: the first visible, enabled tab stop, as the dialog
// stands after its initialisation.
HWND first_tab_stop(HWND dialog)
{
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        auto style = static_cast<DWORD>(::GetWindowLongW(c, GWL_STYLE));
        if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)) return c;
    }
    return nullptr;
}

void focus_first_tab_stop(HWND dialog)
{
    if (HWND first = first_tab_stop(dialog)) ::SetFocus(first);
}

}  // namespace

void AfxRegisterDialogTemplate(UINT id, const AFX_DLGTEMPLATE* t)
{
    std::lock_guard<std::mutex> g(g_template_mu);
    if (t)
        g_templates[id] = t;
    else
        g_templates.erase(id);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL CDialog::CreateFromTemplate(HWND owner, bool modal)
{
    register_dialog_class();
    const AFX_DLGTEMPLATE* t = find_template(m_nIDHelp);
    DWORD style = t ? t->style : (WS_POPUP | WS_VISIBLE);
    // A modal dialog appears only after its initialisation, when it has not ended in there.
    DWORD create_style = modal ? (style & ~WS_VISIBLE) : style;
    if (!CWnd::CreateEx(t ? t->exStyle : 0, u"#32770", t && t->caption ? t->caption : u"", create_style,
                        t ? t->x : 0, t ? t->y : 0, t ? t->cx : 0, t ? t->cy : 0, owner, nullptr))
        return FALSE;
    for (int i = 0; t && i < t->itemCount; ++i) {
        const AFX_DLGITEM& it = t->items[i];
        ::CreateWindowExW(it.exStyle, it.className, it.text ? it.text : u"", it.style | WS_CHILD, it.x, it.y, it.cx,
                          it.cy, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), nullptr, nullptr);
    }
    // wParam names the control that will get the focus; TRUE asks for it to get it. A modal dialog gets it
    // once shown (DoModal), so that showing still activates the window.
    m_bFocusFirst = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first_tab_stop(m_hWnd)), 0) != 0;
    if (!modal && m_hWnd && m_bFocusFirst && ::IsWindowVisible(m_hWnd)) focus_first_tab_stop(m_hWnd);
    return m_hWnd != nullptr;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    HWND owner = m_pParentWnd && m_pParentWnd->m_hWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : safe_owner(nullptr);
    bool reenable = owner && ::IsWindowEnabled(owner);
    if (reenable) ::EnableWindow(owner, FALSE);
    m_bModal = true;
    m_bEnded = false;
    m_nModalResult = -1;
    bool created = CreateFromTemplate(owner, true);
    const AFX_DLGTEMPLATE* t = find_template(m_nIDHelp);
    bool show = !t || (t->style & WS_VISIBLE);
    if (created && m_hWnd && !m_bEnded) {
        if (show) ShowWindow(SW_SHOWNORMAL);
        if (m_bFocusFirst && m_hWnd && !m_bEnded && ::IsWindowVisible(m_hWnd)) focus_first_tab_stop(m_hWnd);
        while (!m_bEnded) {
            MSG msg;
            BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
            if (r <= 0) {
                // WM_QUIT ends every modal loop: passed on to the enclosing one.
                if (r == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
                m_nModalResult = -1;
                break;
            }
            if (!pre_translate(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            if (!m_hWnd) break;  // destroyed under us
        }
    }
    if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    if (reenable && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        if (::IsWindowVisible(owner)) ::SetActiveWindow(owner);
    }
    if (m_hWnd) DestroyWindow();
    m_bModal = false;
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDHelp = templateId;
    m_pParentWnd = parent;
    m_bModal = false;
    return CreateFromTemplate(parent ? parent->m_hWnd : nullptr, false);
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result)
{
    if (m_bModal) {
        m_nModalResult = result;
        m_bEnded = true;
        if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && ::IsDialogMessageW(m_hWnd, msg)) return TRUE;
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (m_pfnSuper) return CWnd::DefWindowProc(msg, wp, lp);
    // What the dialog manager's own procedure does.
    switch (msg) {
    case WM_CLOSE:
        ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
        return 0;
    case WM_ERASEBKGND: {
        auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(m_hWnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(m_hWnd)));
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        if (brush) ::FillRect(reinterpret_cast<HDC>(wp), &r, brush);
        return 1;
    }
    case DM_GETDEFID:
        return 0;
    default:
        return ::DefWindowProcW(m_hWnd, msg, wp, lp);
    }
}

CWinThread::~CWinThread()
{
    if (m_hThread) ::CloseHandle(m_hThread);
}

int CWinThread::Run()
{
    MSG msg;
    for (;;) {
        BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
        if (r <= 0) break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return pre_translate(msg); }

namespace {

struct ThreadStart {
    CWinThread* thread;
    AFX_THREADPROC proc;
    LPVOID param;
    bool listed;  // in workers() since AfxBeginThread resumed it
};

// Threads of AfxBeginThread that have not ended. Never destroyed: workers end during exit.
struct Workers {
    std::mutex mu;
    std::condition_variable ended;
    std::set<DWORD> running;
};

Workers& workers()
{
    static Workers* w = new Workers;
    return *w;
}

void list_worker(DWORD id, bool running)
{
    Workers& w = workers();
    {
        std::lock_guard<std::mutex> g(w.mu);
        if (running)
            w.running.insert(id);
        else
            w.running.erase(id);
    }
    w.ended.notify_all();
}

// At exit, before the program's globals are destroyed: a worker still running a transfer on them (the program
// ended through exit() before WinMain returned, as Qt's X11 plugin does when the display goes) finishes first.
void wait_for_workers()
{
    Workers& w = workers();
    const DWORD self = ::GetCurrentThreadId();
    std::unique_lock<std::mutex> lk(w.mu);
    w.ended.wait(lk, [&] { return w.running.empty() || (w.running.size() == 1 && w.running.count(self)); });
}

DWORD WINAPI thread_entry(LPVOID p)
{
    ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    if (!start.listed) list_worker(::GetCurrentThreadId(), true);
    UINT code = start.proc(start.param);
    if (start.thread->m_bAutoDelete) delete start.thread;
    list_worker(::GetCurrentThreadId(), false);
    return code;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security)
{
    if (!proc) return nullptr;
    auto* thread = new CWinThread;
    const bool resume = !(createFlags & CREATE_SUSPENDED);
    auto* start = new ThreadStart{thread, proc, param, resume};
    // Suspended until the object is complete, so an auto-deleting thread cannot outrun it.
    DWORD id = 0;
    HANDLE h = ::CreateThread(security, stackSize, thread_entry, start, CREATE_SUSPENDED, &id);
    if (!h) {
        delete start;
        delete thread;
        return nullptr;
    }
    // The object keeps its own handle; an auto-deleting thread closes it when it ends.
    thread->m_hThread = h;
    thread->m_nThreadID = id;
    if (resume) {
        // Listed before it runs, so an exit from now on waits for it.
        list_worker(id, true);
        ::ResumeThread(h);
    }
    return thread;
}

CWinApp::CWinApp(LPCTSTR appName)
{
    g_app = this;
    if (appName) {
        m_appName = appName;
    } else {
        // The program file's name without folder and extension.
        WCHAR path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        CString p(path);
        int slash = std::max(p.ReverseFind(u'/'), p.ReverseFind(u'\\'));
        p = p.Mid(slash + 1);
        int dot = p.ReverseFind(u'.');
        if (dot > 0) p = p.Left(dot);
        m_appName = p;
    }
    m_pszAppName = m_appName.GetString();
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp()
{
    if (g_app == this) g_app = nullptr;
}

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    m_registryKey = key ? key : u"";
    m_pszRegistryKey = m_registryKey.GetString();
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }

HINSTANCE AfxGetResourceHandle() { return g_resource ? g_resource : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE module) { g_resource = module; }

LPCTSTR AfxGetAppName() { return g_app ? g_app->m_pszAppName : u""; }

BOOL AfxEnableControlContainer() { return TRUE; }

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    return ::MessageBoxW(safe_owner(nullptr), text, AfxGetAppName(), type);
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    winport::ui::start_gui_for_winmain();
    std::atexit(wait_for_workers);
    if (!app->m_hInstance) app->m_hInstance = ::GetModuleHandleW(nullptr);
    const int code = app->InitInstance() ? app->Run() : app->ExitInstance();
    winport::ui::shutdown_gui();
    return code;
}
