#include "CQL60DialogProgress.h"

#include "CKeyboardModel.h"
#include "DeviceWorkers.h"

#include <algorithm>
#include <climits>

BEGIN_MESSAGE_MAP(CQL60DialogProgress, CSkinDialog)
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_HWI_PROGRESS, OnHwiProgress)
    ON_MESSAGE(WM_HWI_DONE, OnHwiDone)
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kTextColor = RGB(200, 200, 200);
constexpr UINT kTickMs = 1000;

// A popup with a system menu and no controls; the initialisation sizes it to its picture.
const AFX_DLGTEMPLATE kTemplate = {WS_POPUP | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 276, 94, u"", nullptr, 0};

const CSkinDialog::Parameters kParameters = {RGB(0, 0, 255), true, SkinCaptionScaling::None,
                                             SkinRectScaling::WidenButLabels};

}  // namespace

CQL60DialogProgress::CQL60DialogProgress()
    : CSkinDialog(IDD_PROGRESS, nullptr, m_cells, kDevopsCellCount, kParameters)
{
    static const bool registered = (AfxRegisterDialogTemplate(IDD_PROGRESS, &kTemplate), true);
    (void)registered;
}

CQL60DialogProgress::~CQL60DialogProgress() { waitForWorker(); }

INT_PTR CQL60DialogProgress::DoModal()
{
    INT_PTR result = CSkinDialog::DoModal();
    // A quit (the keyboard unplugged) ends the loop while the worker may still talk to the keyboard: it is
    // waited for, so that nothing the program then destroys is still in use.
    waitForWorker();
    return result;
}

void CQL60DialogProgress::waitForWorker()
{
    if (m_worker) {
        if (m_job) m_job->cancel();
        ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
        delete m_worker;
        m_worker = nullptr;
    }
    m_job.reset();
}

const SkinPictureSet& CQL60DialogProgress::pictures() const { return DevopsProgressPictures(); }

void CQL60DialogProgress::BuildCells()
{
    for (const DialogCellRow& row : kProgressCells) {
        CSkinCell& c = m_cells[row.index];
        c.m_id = row.id;
        c.m_isLabel = row.isLabel;
        c.m_rect = CRect(row.rect.left, row.rect.top, row.rect.right, row.rect.bottom);
        c.m_fontSize = row.fontSize;
        if (row.korea) {
            c.m_caption["KOREA"] = row.korea;
            c.m_caption["zh-CN"] = row.chinese;
            c.m_caption["en-US"] = row.english;
        }
    }
}

void CQL60DialogProgress::OnSkinInit()
{
    AFX_THREADPROC worker = DeviceWorkerFor(m_op);
    if (!worker) {
        EndDialog(IDCANCEL);
        return;
    }
    m_busy = 1;
    m_barWidth = 0;
    theModel.m_progressWnd = m_hWnd;
    SetTimer(TIMER_PROGRESS_TICK, kTickMs, nullptr);
    m_job = std::make_unique<CDeviceJob>(m_op, theModel, m_hWnd);
    // Suspended, so that the thread object is still ours to wait on when the thread ends.
    m_worker = AfxBeginThread(worker, m_job.get(), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_worker) {
        m_job.reset();
        m_busy = 0;
        EndDialog(static_cast<int>(IDPROGRESS_FAILED));
        return;
    }
    m_worker->m_bAutoDelete = FALSE;
    m_worker->ResumeThread();
}

void CQL60DialogProgress::OnOK()
{
    if (m_busy) return;
    CSkinDialog::OnOK();
}

void CQL60DialogProgress::OnCancel()
{
    if (m_busy) return;
    CSkinDialog::OnCancel();
}

void CQL60DialogProgress::OnCellClicked(int, int id)
{
    if ((id == kProgressClose || id == kProgressCancel) && m_busy == 0) EndDialog(IDCANCEL);
}

int32_t CQL60DialogProgress::BarWidth(int32_t op, int32_t deviceType, int32_t value)
{
    int64_t base = 290;
    if (deviceType < 10)
        base = 280;
    else if (deviceType >= 30 && deviceType < 40)
        base = 340;
    // The key transfers count slots (up to 215); the others post 150 once, for twice the base width.
    const bool keys = op == ProgressOp::WriteKeys || op == ProgressOp::ReadKeysAndLight;
    int64_t width = (keys ? 1 : 2) * int64_t(value) * base / 150;
    return int32_t(std::clamp<int64_t>(width, INT_MIN, INT_MAX));
}

LRESULT CQL60DialogProgress::OnHwiProgress(WPARAM wParam, LPARAM)
{
    m_busy = 1;
    int32_t width = BarWidth(m_op, theModel.m_deviceType, static_cast<int32_t>(wParam));
    if (width > m_barWidth) {
        m_barWidth = width;
        Invalidate(FALSE);
    }
    return 0;
}

LRESULT CQL60DialogProgress::OnHwiDone(WPARAM wParam, LPARAM)
{
    if (!m_busy) return 0;
    m_busy = 0;
    // The worker has posted its last message: what it read goes into the model now, on this thread.
    if (m_job) m_job->applyTo(theModel);
    if (wParam == ProgressResult::Succeeded)
        OnOK();
    else
        EndDialog(static_cast<int>(IDPROGRESS_FAILED));
    return 0;
}

void CQL60DialogProgress::OnTimer(UINT_PTR id) { CWnd::OnTimer(id); }

BOOL CQL60DialogProgress::OnEraseBkgnd(CDC* dc) { return CWnd::OnEraseBkgnd(dc); }

void CQL60DialogProgress::OnPaint()
{
    CPaintDC dc(this);
    const SkinPictureSet& pics = pictures();
    BITMAP bm{};
    if (!pics.m_base.m_hObject || !pics.m_base.GetBitmap(&bm)) return;
    const int W = bm.bmWidth, H = bm.bmHeight;
    const float s = scale();

    CDC memory, picture;
    memory.CreateCompatibleDC(&dc);
    picture.CreateCompatibleDC(&dc);
    CBitmap frame;
    frame.CreateCompatibleBitmap(&dc, W, H);
    CBitmap* oldFrame = memory.SelectObject(&frame);
    CBitmap* oldPicture = picture.SelectObject(const_cast<CBitmap*>(&pics.m_base));
    memory.BitBlt(0, 0, W, H, &picture, 0, 0, SRCCOPY);

    // The text cells are drawn into the unscaled picture and reach the window through the stretch.
    for (CSkinCell& c : m_cells) {
        if (!c.inUse()) continue;
        if (!c.m_isLabel) {
            if (!c.m_rect.PtInRect(m_mousePoint) || !pics.m_hover.m_hObject) continue;
            CRect a = SkinPictureRect(c.m_rect, s);
            picture.SelectObject(const_cast<CBitmap*>(&pics.m_hover));
            memory.BitBlt(a.left, a.top, a.Width(), a.Height(), &picture, a.left, a.top, SRCCOPY);
            continue;
        }
        CFont* font = SkinFont(SkinCaptionFontSize(memory, c.caption(language()), c.m_rect, DT_CENTER, c.m_fontSize));
        CFont* oldFont = font ? memory.SelectObject(font) : nullptr;
        memory.SetTextColor(kTextColor);
        memory.SetBkMode(TRANSPARENT);
        CRect r = c.m_rect;
        memory.DrawText(c.caption(language()), &r, DT_CENTER);
        if (oldFont) memory.SelectObject(oldFont);
    }

    // A bar wider than the track ends at the picture's right edge.
    if (m_busy > 0 && m_barWidth > 0 && pics.m_selected.m_hObject) {
        int width = std::min(m_barWidth, W - kProgressBarLeft);
        picture.SelectObject(const_cast<CBitmap*>(&pics.m_selected));
        memory.BitBlt(kProgressBarLeft, kProgressBarTop, width, kProgressBarHeight, &picture, kProgressBarLeft,
                      kProgressBarTop, SRCCOPY);
    }

    dc.SetStretchBltMode(HALFTONE);
    const long double ls = s;
    dc.StretchBlt(0, 0, static_cast<int>(W * ls), static_cast<int>(H * ls), &memory, 0, 0, W, H, SRCCOPY);
    picture.SelectObject(oldPicture);
    memory.SelectObject(oldFrame);
}
