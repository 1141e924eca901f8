#pragma once
// The MFC subset the program uses: application and thread objects, windows with message maps, dialogs
// (modal loop, data exchange), device contexts and GDI object wrappers, edit, scroll bar and menu wrappers,
// message boxes and worker threads. Written from what the program calls, with MFC's names and behaviour.
#include <windows.h>
#include <shellapi.h>
#include <atlstr.h>

#include <cstdint>
#include <utility>
#include <vector>

#define afx_msg
#define AFX_MSG_CALL
#define PASCAL
#define AFXAPI
#define DECLARE_DYNAMIC(c)
#define DECLARE_DYNCREATE(c)
#define IMPLEMENT_DYNAMIC(c, base)
#define IMPLEMENT_DYNCREATE(c, base)
#define ASSERT(e) ((void)0)
#define VERIFY(e) ((void)(e))
#define TRACE(...) ((void)0)
#define ASSERT_VALID(p) ((void)0)

#define THREAD_PRIORITY_NORMAL 0
#define AFX_RESTART_MANAGER_SUPPORT_RESTART 0x01
#define ID_HELP 0xE146

// The obsolete WM_CTLCOLOR under which MFC files every WM_CTLCOLORxxx handler.
#define WM_CTLCOLOR 0x0019

class CWnd;
class CDC;
class CScrollBar;
class CDataExchange;
class CFont;

class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int x_, int y_) : tagPOINT{x_, y_} {}
    CPoint(POINT p) : tagPOINT(p) {}
    explicit CPoint(LPARAM lp) : tagPOINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
    void Offset(int dx, int dy) { x += dx, y += dy; }
    void SetPoint(int x_, int y_) { x = x_, y = y_; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(POINT p) const { return CPoint(x - p.x, y - p.y); }
    operator LPPOINT() { return this; }
};

class CSize : public tagSIZE {
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int cx_, int cy_) : tagSIZE{cx_, cy_} {}
    CSize(SIZE s) : tagSIZE(s) {}
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
};

class CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const RECT& r) : tagRECT(r) {}
    CRect(POINT p, SIZE s) : tagRECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void NormalizeRect()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    BOOL EqualRect(LPCRECT r) const { return ::EqualRect(this, r); }
    bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != FALSE; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

class CObject {
public:
    virtual ~CObject() = default;
};

class CCmdTarget;

// A message-map entry calls its handler through a thunk made for the handler's signature.
typedef bool (*AFX_THUNK)(CCmdTarget* self, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AFX_THUNK pfn;
};
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
public:
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
    // Runs the handler of WM_COMMAND (code, id) or WM_NOTIFY entries; true when one was found.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
};

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                             \
    {                                                                           \
        using ThisClass [[maybe_unused]] = theClass;                            \
        using TheBaseClass = baseClass;                                         \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                          \
    {0, 0, 0, 0, nullptr}};                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                            \
    }

namespace afx_thunk {
// Each takes the handler as a template argument (`auto F`, a pointer to member of T or of a base of T).
template <class T, auto F> bool v(CCmdTarget* s, UINT, WPARAM, LPARAM, LRESULT* r)
{
    (static_cast<T*>(s)->*F)();
    *r = 0;
    return true;
}
template <class T, auto F> bool id(CCmdTarget* s, UINT, WPARAM wp, LPARAM, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(LOWORD(wp));
    *r = 0;
    return true;
}
template <class T, auto F> bool point_lr(CCmdTarget* s, UINT, WPARAM, LPARAM lp, LRESULT* r)
{
    *r = static_cast<LRESULT>((static_cast<T*>(s)->*F)(CPoint(lp)));
    return true;
}
template <class T, auto F> bool flags_point(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(static_cast<UINT>(wp), CPoint(lp));
    *r = 0;
    return true;
}
template <class T, auto F> bool wheel(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    *r = (static_cast<T*>(s)->*F)(LOWORD(wp), static_cast<short>(HIWORD(wp)), CPoint(lp));
    return true;
}
template <class T, auto F> bool timer(CCmdTarget* s, UINT, WPARAM wp, LPARAM, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(static_cast<UINT_PTR>(wp));
    *r = 0;
    return true;
}
template <class T, auto F> bool wp_lp(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    *r = static_cast<LRESULT>((static_cast<T*>(s)->*F)(wp, lp));
    return true;
}
template <class T, auto F> bool keys(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp));
    *r = 0;
    return true;
}
template <class T, auto F> bool size(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(static_cast<UINT>(wp), static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
    *r = 0;
    return true;
}
template <class T, auto F> bool move(CCmdTarget* s, UINT, WPARAM, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
    *r = 0;
    return true;
}
template <class T, auto F> bool syscommand(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(static_cast<UINT>(wp), lp);
    *r = 0;
    return true;
}
template <class T, auto F> bool showwindow(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(static_cast<BOOL>(wp), static_cast<UINT>(lp));
    *r = 0;
    return true;
}
template <class T, auto F> bool devicechange(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    *r = (static_cast<T*>(s)->*F)(static_cast<UINT>(wp), static_cast<DWORD_PTR>(lp));
    return true;
}
template <class T, auto F> bool icon(CCmdTarget* s, UINT, WPARAM, LPARAM, LRESULT* r)
{
    *r = reinterpret_cast<LRESULT>((static_cast<T*>(s)->*F)());
    return true;
}
template <class T, auto F> bool create(CCmdTarget* s, UINT, WPARAM, LPARAM lp, LRESULT* r)
{
    *r = (static_cast<T*>(s)->*F)(reinterpret_cast<LPCREATESTRUCT>(lp));
    return true;
}
// The ones that pass window or DC objects are defined after CWnd and CDC.
template <class T, auto F> bool erase(CCmdTarget* s, UINT, WPARAM wp, LPARAM, LRESULT* r);
template <class T, auto F> bool ctlcolor(CCmdTarget* s, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r);
template <class T, auto F> bool scroll(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r);
template <class T, auto F> bool focus(CCmdTarget* s, UINT, WPARAM wp, LPARAM, LRESULT* r);
template <class T, auto F> bool capture(CCmdTarget* s, UINT, WPARAM, LPARAM lp, LRESULT* r);
template <class T, auto F> bool setcursor(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r);
template <class T, auto F> bool activate(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r);
}  // namespace afx_thunk

#define AFX_ENTRY(msg, kind, fn) {msg, 0, 0, 0, &afx_thunk::kind<ThisClass, &ThisClass::fn>},
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, v, OnPaint)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, v, OnClose)
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, v, OnDestroy)
#define ON_WM_NCHITTEST() AFX_ENTRY(WM_NCHITTEST, point_lr, OnNcHitTest)
#define ON_WM_LBUTTONDOWN() AFX_ENTRY(WM_LBUTTONDOWN, flags_point, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ENTRY(WM_LBUTTONUP, flags_point, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_ENTRY(WM_LBUTTONDBLCLK, flags_point, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_ENTRY(WM_RBUTTONDOWN, flags_point, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_ENTRY(WM_RBUTTONUP, flags_point, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_ENTRY(WM_MOUSEMOVE, flags_point, OnMouseMove)
#define ON_WM_MOUSEHOVER() AFX_ENTRY(WM_MOUSEHOVER, flags_point, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_ENTRY(WM_MOUSELEAVE, v, OnMouseLeave)
#define ON_WM_NCMOUSELEAVE() AFX_ENTRY(WM_NCMOUSELEAVE, v, OnNcMouseLeave)
#define ON_WM_NCLBUTTONDOWN() AFX_ENTRY(WM_NCLBUTTONDOWN, flags_point, OnNcLButtonDown)
#define ON_WM_MOUSEWHEEL() AFX_ENTRY(WM_MOUSEWHEEL, wheel, OnMouseWheel)
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, timer, OnTimer)
#define ON_WM_VSCROLL() AFX_ENTRY(WM_VSCROLL, scroll, OnVScroll)
#define ON_WM_HSCROLL() AFX_ENTRY(WM_HSCROLL, scroll, OnHScroll)
#define ON_WM_ERASEBKGND() AFX_ENTRY(WM_ERASEBKGND, erase, OnEraseBkgnd)
#define ON_WM_CTLCOLOR() AFX_ENTRY(WM_CTLCOLOR, ctlcolor, OnCtlColor)
#define ON_WM_SETFOCUS() AFX_ENTRY(WM_SETFOCUS, focus, OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_ENTRY(WM_KILLFOCUS, focus, OnKillFocus)
#define ON_WM_CAPTURECHANGED() AFX_ENTRY(WM_CAPTURECHANGED, capture, OnCaptureChanged)
#define ON_WM_SETCURSOR() AFX_ENTRY(WM_SETCURSOR, setcursor, OnSetCursor)
#define ON_WM_ACTIVATE() AFX_ENTRY(WM_ACTIVATE, activate, OnActivate)
#define ON_WM_SIZE() AFX_ENTRY(WM_SIZE, size, OnSize)
#define ON_WM_MOVE() AFX_ENTRY(WM_MOVE, move, OnMove)
#define ON_WM_SYSCOMMAND() AFX_ENTRY(WM_SYSCOMMAND, syscommand, OnSysCommand)
#define ON_WM_SHOWWINDOW() AFX_ENTRY(WM_SHOWWINDOW, showwindow, OnShowWindow)
#define ON_WM_DEVICECHANGE() AFX_ENTRY(WM_DEVICECHANGE, devicechange, OnDeviceChange)
#define ON_WM_QUERYDRAGICON() AFX_ENTRY(WM_QUERYDRAGICON, icon, OnQueryDragIcon)
#define ON_WM_CREATE() AFX_ENTRY(WM_CREATE, create, OnCreate)
#define ON_WM_KEYDOWN() AFX_ENTRY(WM_KEYDOWN, keys, OnKeyDown)
#define ON_WM_KEYUP() AFX_ENTRY(WM_KEYUP, keys, OnKeyUp)
#define ON_WM_CHAR() AFX_ENTRY(WM_CHAR, keys, OnChar)
#define ON_MESSAGE(msg, fn) {msg, 0, 0, 0, &afx_thunk::wp_lp<ThisClass, &ThisClass::fn>},
#define ON_COMMAND(id, fn) {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), &afx_thunk::v<ThisClass, &ThisClass::fn>},
#define ON_COMMAND_RANGE(first, last, fn) \
    {WM_COMMAND, 0, static_cast<UINT>(first), static_cast<UINT>(last), &afx_thunk::id<ThisClass, &ThisClass::fn>},
#define ON_CONTROL(code, id, fn) \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), &afx_thunk::v<ThisClass, &ThisClass::fn>},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)

class CGdiObject;
// The temporary wrapper of kind `kind` for a handle owned elsewhere, made by `make` on first use.
CGdiObject* afx_temporary_gdi(HGDIOBJ h, const void* kind, CGdiObject* (*make)());

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    ~CGdiObject() override { DeleteObject(); }
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, LPVOID out) const { return ::GetObjectW(m_hObject, size, out); }

protected:
    bool m_temporary = false;  // wraps a handle owned elsewhere (FromHandle, SelectObject's old object)
    template <class T> static T* temporary(HGDIOBJ h);
    friend CGdiObject* afx_temporary_gdi(HGDIOBJ, const void*, CGdiObject* (*)());
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN h) { return temporary<CPen>(h); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH h) { return temporary<CBrush>(h); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCTSTR face)
    {
        return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    BOOL CreateFontIndirect(const LOGFONTW* lf) { return Attach(::CreateFontIndirectW(lf)); }
    // Height in tenths of a point at 96 dots per inch.
    BOOL CreatePointFont(int pointSize, LPCTSTR face, CDC* = nullptr)
    {
        return CreateFont(-(pointSize * 96 / 720), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT h) { return temporary<CFont>(h); }
};

class CBitmap : public CGdiObject {
public:
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCTSTR name);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bm) const { return ::GetObjectW(m_hObject, sizeof(BITMAP), bm); }
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP h) { return temporary<CBitmap>(h); }
};

class CDC : public CObject {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    ~CDC() override;
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    static CDC* FromHandle(HDC dc);

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* obj);
    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    CGdiObject* SelectStockObject(int index);

    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    DWORD rop);
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) { return ::DrawTextW(m_hDC, text, count, rect, format); }
    int DrawText(const CString& text, LPRECT rect, UINT format)
    {
        return ::DrawTextW(m_hDC, text.GetString(), text.GetLength(), rect, format);
    }
    BOOL TextOut(int x, int y, LPCTSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
    BOOL TextOut(int x, int y, const CString& text) { return ::TextOutW(m_hDC, x, y, text.GetString(), text.GetLength()); }
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

protected:
    bool m_owned = false;  // created here: deleted with the object
    bool m_temporary = false;
};

class CDataExchange {
public:
    CDataExchange(CWnd* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    void Fail() {}
};

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID param = nullptr);
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context = nullptr);
    virtual BOOL DestroyWindow();

    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow() {}
    virtual void PostNcDestroy() {}
    virtual void DoDataExchange(CDataExchange*) {}
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // The default processing of the message being handled.
    LRESULT Default();
    static const MSG* GetCurrentMessage();

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, msg, wParam, lParam); }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::PostMessageW(m_hWnd, msg, wParam, lParam); }

    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        (void)region;
        return ::RedrawWindow(m_hWnd, rect, nullptr, flags);
    }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, width, height, repaint); }
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void SetWindowText(LPCTSTR text) { ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(LPTSTR text, int max) const { return ::GetWindowTextW(m_hWnd, text, max); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags)
    {
        return ::SetLayeredWindowAttributes(m_hWnd, key, alpha, flags);
    }
    HICON SetIcon(HICON icon, BOOL big)
    {
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    void HideCaret() { ::HideCaret(m_hWnd); }
    void ShowCaret() { ::ShowCaret(m_hWnd); }
    int SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, bar, info, redraw); }
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL)
    {
        info->cbSize = sizeof(SCROLLINFO);
        info->fMask = mask;
        return ::GetScrollInfo(m_hWnd, bar, info);
    }

protected:
    // Handlers whose default is the window's default processing.
    afx_msg void OnPaint() { Default(); }
    afx_msg void OnClose() { Default(); }
    afx_msg void OnDestroy() { Default(); }
    afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
    afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
    afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
    afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
    afx_msg void OnMouseHover(UINT, CPoint) { Default(); }
    afx_msg void OnMouseLeave() { Default(); }
    afx_msg void OnNcMouseLeave() { Default(); }
    afx_msg void OnNcLButtonDown(UINT, CPoint) { Default(); }
    afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
    afx_msg void OnTimer(UINT_PTR) { Default(); }
    afx_msg void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
    afx_msg void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
    afx_msg BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    afx_msg void OnSetFocus(CWnd*) { Default(); }
    afx_msg void OnKillFocus(CWnd*) { Default(); }
    afx_msg void OnCaptureChanged(CWnd*) { Default(); }
    afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
    afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    afx_msg void OnSize(UINT, int, int) { Default(); }
    afx_msg void OnMove(int, int) { Default(); }
    afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
    afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
    afx_msg BOOL OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
    afx_msg HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
    afx_msg int OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
    afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
    afx_msg void OnChar(UINT, UINT, UINT) { Default(); }

    WNDPROC m_pfnSuper = nullptr;  // the class procedure of a subclassed window
    bool m_temporary = false;

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend class CWinApp;
};

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace afx_thunk {
// The DC of a message lives only as long as the message: a wrapper on the stack.
struct MessageDC : CDC {
    explicit MessageDC(WPARAM wp) { Attach(reinterpret_cast<HDC>(wp)); }
    ~MessageDC() override { Detach(); }
};
template <class T, auto F> bool erase(CCmdTarget* s, UINT, WPARAM wp, LPARAM, LRESULT* r)
{
    MessageDC dc(wp);
    *r = (static_cast<T*>(s)->*F)(&dc);
    return true;
}
template <class T, auto F> bool ctlcolor(CCmdTarget* s, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r)
{
    MessageDC dc(wp);
    *r = reinterpret_cast<LRESULT>((static_cast<T*>(s)->*F)(&dc, CWnd::FromHandle(reinterpret_cast<HWND>(lp)),
                                                            msg - WM_CTLCOLORMSGBOX));
    return true;
}
template <class T, auto F> bool scroll(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(LOWORD(wp), static_cast<short>(HIWORD(wp)),
                             reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lp))));
    *r = 0;
    return true;
}
template <class T, auto F> bool focus(CCmdTarget* s, UINT, WPARAM wp, LPARAM, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(wp)));
    *r = 0;
    return true;
}
template <class T, auto F> bool capture(CCmdTarget* s, UINT, WPARAM, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(lp)));
    *r = 0;
    return true;
}
template <class T, auto F> bool setcursor(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    *r = (static_cast<T*>(s)->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(wp)), LOWORD(lp), HIWORD(lp));
    return true;
}
template <class T, auto F> bool activate(CCmdTarget* s, UINT, WPARAM wp, LPARAM lp, LRESULT* r)
{
    (static_cast<T*>(s)->*F)(LOWORD(wp), CWnd::FromHandle(reinterpret_cast<HWND>(lp)), HIWORD(wp));
    *r = 0;
    return true;
}
}  // namespace afx_thunk

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class CWindowDC : public CClientDC {
public:
    explicit CWindowDC(CWnd* wnd) : CClientDC(wnd) {}
};

// A dialog made from a template registered by id (our counterpart of the .rc file's DIALOG resource).
// Coordinates are pixels. A dialog without a registered template is an empty visible popup.
struct AFX_DLGITEM {
    LPCTSTR className;  // u"EDIT", u"STATIC", u"BUTTON", u"SCROLLBAR"
    LPCTSTR text;
    UINT id;
    DWORD style;  // WS_CHILD is added
    DWORD exStyle;
    int x, y, cx, cy;
};
struct AFX_DLGTEMPLATE {
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
    LPCTSTR caption;
    const AFX_DLGITEM* items;
    int itemCount;
};
void AfxRegisterDialogTemplate(UINT id, const AFX_DLGTEMPLATE* dialogTemplate);

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}
    virtual INT_PTR DoModal();
    BOOL Create(UINT templateId, CWnd* parent = nullptr);  // modeless
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    BOOL CreateFromTemplate(HWND owner, bool modal);
    int m_nModalResult = -1;
    bool m_bModal = false;
    bool m_bEnded = false;
    bool m_bFocusFirst = false;  // OnInitDialog returned TRUE: the first tab stop gets the focus
    DECLARE_MESSAGE_MAP()
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, u"EDIT", u"", style | WS_CHILD, rect, parent, id);
    }
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        (void)noScroll;
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    }
    void GetSel(int& start, int& end) const
    {
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
    }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
    void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
    void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(max)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
};

class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, u"SCROLLBAR", u"", style | WS_CHILD, rect, parent, id);
    }
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw) || TRUE; }
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL)
    {
        info->cbSize = sizeof(SCROLLINFO);
        info->fMask = mask;
        return ::GetScrollInfo(m_hWnd, SB_CTL, info);
    }
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw); }
    void GetScrollRange(LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
    // The highest position the page leaves.
    int GetScrollLimit();
    void ShowScrollBar(BOOL show = TRUE) { ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }
};

class CMenu : public CObject {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() override { DestroyMenu(); }
    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    BOOL CreatePopupMenu() { return (m_hMenu = ::CreatePopupMenu()) != nullptr; }
    BOOL CreateMenu() { return (m_hMenu = ::CreateMenu()) != nullptr; }
    BOOL DestroyMenu()
    {
        if (!m_hMenu) return FALSE;
        BOOL ok = ::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
        return ok;
    }
    BOOL Attach(HMENU menu)
    {
        if (m_hMenu || !menu) return FALSE;
        m_hMenu = menu;
        return TRUE;
    }
    // Hands the menu over (to a parent menu as a submenu, say): this object no longer destroys it.
    HMENU Detach()
    {
        HMENU h = m_hMenu;
        m_hMenu = nullptr;
        return h;
    }
    // With MF_POPUP, id is the submenu's handle: the parent menu destroys it with itself.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr) { return ::AppendMenuW(m_hMenu, flags, id, text); }
    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect = nullptr)
    {
        return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, wnd ? wnd->m_hWnd : nullptr, rect);
    }
};

class CWinThread : public CCmdTarget {
public:
    CWinThread() = default;
    ~CWinThread() override;
    CWnd* m_pMainWnd = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
};

typedef UINT (*AFX_THREADPROC)(LPVOID);
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

class CShellManager : public CObject {};

class CWinApp : public CWinThread {
public:
    // appName null: the program file's name, as MFC does.
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    BOOL InitInstance() override { return TRUE; }
    void SetRegistryKey(LPCTSTR key);
    afx_msg void OnHelp() {}

protected:
    CString m_appName;
    CString m_registryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
LPCTSTR AfxGetAppName();
BOOL AfxEnableControlContainer();
// The application's message box: the main window (or the active one) as owner, the application's name as
// caption.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// What the framework's WinMain does: InitInstance, then Run when it returned TRUE; the exit code.
int AfxWinMain();

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);

template <class T> T* CGdiObject::temporary(HGDIOBJ h)
{
    if (!h) return nullptr;
    static const char kind = 0;
    return static_cast<T*>(afx_temporary_gdi(h, &kind, [] { return static_cast<CGdiObject*>(new T); }));
}
