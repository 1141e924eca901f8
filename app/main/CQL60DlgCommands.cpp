// The main window's commands: what a click on each cell does, the tray icon, the input block after the
// profile open dialog, and the end of the program when the keyboard goes away.
#include "CQL60Dlg.h"

#include "CQL60App.h"
#include "CQL60DialogBkLightSettings.h"
#include "CQL60DialogFirmwareUpdate.h"
#include "CQL60DialogKeyMapSettings.h"
#include "CQL60DialogProgress.h"

#include <afxdlgs.h>

#include <algorithm>
#include <vector>

namespace {

// The command buttons of every layout.
enum MainCommand : int {
    kCmdLanguage = 85,
    kCmdReadCounters = 86,
    kCmdHelp = 87,
    kCmdMinimise = 88,
    kCmdExit = 89,
    kCmdSaveProfile = 90,
    kCmdOpenProfile = 91,
    kCmdDefaults = 92,
    kCmdWriteKeys = 93,
    kCmdBacklight = 94,
    kCmdReadAll = 95,
    kCmdFirmware = 96,
    kCmdLayer = 97,
};
constexpr int kLabelTopLayer = 77;
constexpr int kLabelFnLayer = 78;

const WCHAR kCaption[] = u"Tarvik";
const WCHAR kTextDone[] = u"OK!!";
const WCHAR kProfileExtension[] = u"pro";
const WCHAR kProfileFilter[] = u"pro(*.pro)|*.pro|All Files(*.*)|*.*||";
const WCHAR kHelpFile[] = u"\\Tarvik.chm";
// Windows' limit for a path given with the long-path prefix: the program may be installed deep.
constexpr DWORD kModulePathChars = 32768;

// "zh-CN" Chinese, "en-US" English, anything else Korean.
LPCWSTR byLanguage(LPCWSTR korean, LPCWSTR chinese, LPCWSTR english)
{
    const std::string& language = theModel.m_language;
    if (language == "zh-CN") return chinese;
    if (language == "en-US") return english;
    return korean;
}

}  // namespace

void CQL60Dlg::OnLButtonUp(UINT flags, CPoint point)
{
    // Just after the profile open dialog: the click that closed it must not reach a button. Not even the
    // default processing runs.
    if (theModel.m_inputBlocked) return;
    CSkinDialog::OnLButtonUp(flags, point);
}

void CQL60Dlg::OnCellClicked(int index, int id)
{
    switch (id) {
    case kCmdLanguage: CycleLanguage(); break;
    case kCmdReadCounters:
        RunDeviceOperation(ProgressOp::ReadPressCounter);
        if (m_hWnd) Invalidate(FALSE);
        break;
    case kCmdHelp: OpenHelp(); break;
    case kCmdMinimise: MinimiseToTray(); break;
    case kCmdExit: ExitWithQuestions(); break;
    case kCmdSaveProfile:
        SaveProfileAs();
        Invalidate(FALSE);
        break;
    case kCmdOpenProfile: OpenProfile(); break;
    case kCmdDefaults:
        theModel.resetToDefaults();
        Invalidate(FALSE);
        break;
    case kCmdWriteKeys:
        // Only a write that reached its end clears the flag; a failed one was said and keeps it.
        if (RunDeviceOperation(ProgressOp::WriteKeys) == IDOK) {
            theModel.m_configDirty = 0;
            ShowDone();
        }
        break;
    case kCmdBacklight: OnBacklightClicked(); break;
    case kCmdReadAll:
        if (RunDeviceOperation(ProgressOp::ReadKeysAndLight) == IDOK) ShowDone();
        if (m_hWnd) Invalidate(FALSE);
        break;
    case kCmdFirmware: {
        CQL60DialogFirmwareUpdate dlg;
        dlg.DoModal();
        break;
    }
    case kCmdLayer: ToggleLayer(); break;
    default:
        if (index >= 0 && index < kMainCellCount && m_cells[index].m_keyId > 0) OnKeyCellClicked(m_cells[index]);
        break;
    }
}

void CQL60Dlg::CycleLanguage()
{
    std::string& language = theModel.m_language;
    if (language == "zh-CN")
        language = "KOREA";
    else if (language == "en-US")
        language = "zh-CN";
    else
        language = "en-US";
    ApplySystemDialogLanguage(language);
    Invalidate(FALSE);
}

INT_PTR CQL60Dlg::RunDeviceOperation(int32_t op)
{
    CQL60DialogProgress dlg;
    dlg.m_op = op;
    const INT_PTR result = dlg.DoModal();
    // -1: a quit ended the loop (the keyboard went away, which was said); the program is ending.
    if (result == IDPROGRESS_FAILED && !m_keyboardGone && m_hWnd)
        MessageBox(ProgressFailureText(op, theModel.m_language), kCaption, MB_OK | MB_ICONEXCLAMATION);
    return result;
}

void CQL60Dlg::ShowDone()
{
    if (m_hWnd && !m_keyboardGone) MessageBox(kTextDone, kCaption, MB_OK | MB_ICONEXCLAMATION);
}

void CQL60Dlg::OpenHelp()
{
    std::vector<WCHAR> buffer(kModulePathChars, 0);
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), kModulePathChars);
    if (length == 0 || length >= kModulePathChars) return;
    CString path(buffer.data());
    // The folder of the program: Windows paths end their folders with a backslash, the layer's with a slash.
    const int cut = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
    if (cut >= 0) path = path.Left(cut);
    path += kHelpFile;
    // A missing help file is the shell's to report, in a box owned by the main window.
    ::ShellExecuteW(m_hWnd, u"open", path.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CQL60Dlg::MinimiseToTray()
{
    if (!m_trayIconShown) m_trayIconShown = ::Shell_NotifyIconW(NIM_ADD, &m_trayIcon) != FALSE;
    // With no icon to come back by, a hidden window would be lost: it is minimised instead.
    ShowWindow(m_trayIconShown ? SW_HIDE : SW_MINIMIZE);
}

void CQL60Dlg::RemoveTrayIcon()
{
    if (!m_trayIconShown) return;
    ::Shell_NotifyIconW(NIM_DELETE, &m_trayIcon);
    m_trayIconShown = false;
}

LRESULT CQL60Dlg::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kTrayIconId) return 1;
    switch (lParam) {
    case WM_LBUTTONDBLCLK:
        ShowWindow(SW_SHOWNORMAL);
        RemoveTrayIcon();
        break;
    case WM_RBUTTONUP: {
        POINT at{};
        ::GetCursorPos(&at);
        CMenu menu;
        menu.CreatePopupMenu();
        // The cancel command closes the window as Esc does, without the exit questions.
        menu.AppendMenu(MF_STRING, IDCANCEL, theModel.m_language == "zh-CN" ? u"关闭" : u"Exit");
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
        menu.DestroyMenu();
        break;
    }
    default: break;
    }
    return 0;
}

void CQL60Dlg::ExitWithQuestions()
{
    const UINT question = MB_YESNO | MB_ICONQUESTION;
    if (theModel.m_configDirty &&
        MessageBox(byLanguage(u"해당 설정을 저장하지 않고 종료하시겠습니까?", u"配置未写入，是否继续退出?",
                              u"Configuration don't be writted,continue to exit?"),
                   kCaption, question) == IDNO)
        return;
    if (MessageBox(byLanguage(u"설정한 키를 저장하시겠습니까?", u"是否保存按键配置文件?",
                              u"Save configuration file of key?"),
                   kCaption, question) == IDYES) {
        const bool saved = SaveProfileAs();
        Invalidate(FALSE);
        // The user wanted the configuration kept and it was not: the window stays so that it is not lost.
        if (!saved) return;
    }
    RemoveTrayIcon();
    // The application's main window: its end ends the modal loop and the program.
    DestroyWindow();
}

bool CQL60Dlg::ChooseProfile(bool open, CString* path)
{
    CFileDialog dlg(open ? TRUE : FALSE, kProfileExtension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    kProfileFilter, nullptr);
    if (dlg.DoModal() != IDOK) return false;
    *path = dlg.GetPathName();
    return true;
}

bool CQL60Dlg::SaveProfileAs()
{
    CString path;
    if (!ChooseProfile(false, &path)) return true;  // cancelled: nothing to save, nothing lost
    if (theModel.saveProfile(path)) return true;
    CString text = byLanguage(u"설정 파일을 저장하지 못했습니다.", u"配置文件保存失败。", u"The profile could not be saved.");
    text += u"\r\n";
    text += path;
    MessageBox(text, kCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CQL60Dlg::OpenProfile()
{
    CString path;
    if (ChooseProfile(true, &path) && !theModel.loadProfile(path)) {
        // Unreadable, not a profile or cut short: the configuration stays as it was, and the user is told so.
        CString text = byLanguage(u"설정 파일을 불러오지 못했습니다.", u"配置文件加载失败。",
                                  u"The profile could not be loaded.");
        text += u"\r\n";
        text += path;
        MessageBox(text, kCaption, MB_OK | MB_ICONEXCLAMATION);
    }
    Invalidate(FALSE);
    // Also after a cancel: the click that closed the file dialog may still arrive.
    theModel.m_inputBlocked = 1;
    SetTimer(TIMER_UNBLOCK_INPUT, kUnblockInputMs, nullptr);
}

void CQL60Dlg::OnTimer(UINT_PTR id)
{
    if (id == TIMER_UNBLOCK_INPUT) {
        theModel.m_inputBlocked = 0;
        KillTimer(TIMER_UNBLOCK_INPUT);
    }
    CSkinDialog::OnTimer(id);
}

void CQL60Dlg::ToggleLayer()
{
    const int fnButton = findCellById(kCmdLayer);
    if (fnButton < 0) return;
    const bool toFn = !m_cells[fnButton].m_selected;
    theModel.m_currentLevel = toFn ? 1 : 0;
    m_cells[fnButton].m_selected = toFn;
    const int top = findCellById(kLabelTopLayer), fn = findCellById(kLabelFnLayer);
    if (top >= 0) m_cells[top].m_selected = !toFn;
    if (fn >= 0) m_cells[fn].m_selected = toFn;
    Invalidate(FALSE);
}

void CQL60Dlg::OnKeyCellClicked(const CSkinCell& cell)
{
    // The layer is whatever the layer button left in theModel.m_currentLevel.
    theModel.m_currentKey = cell.m_keyId;
    CQL60DialogKeyMapSettings dlg;
    if (dlg.DoModal() == IDOK) theModel.m_configDirty = 1;
    if (m_hWnd) Invalidate(FALSE);
}

void CQL60Dlg::OnBacklightClicked()
{
    // The panel edits theModel's colours itself; its result tells the main window nothing it shows.
    KeyPanelSetPictures(&theApp.m_backlightSkin, &theApp.m_multiKeySkin);
    CQL60DialogBkLightSettings dlg;
    dlg.DoModal();
}

BOOL CQL60Dlg::OnDeviceChange(UINT, DWORD_PTR)
{
    // Any device coming or going: only the absence of the keyboard in use matters, whether or not another
    // keyboard stays attached (its handle is dead either way). Said once, however many changes arrive before
    // the quit is taken.
    if (m_keyboardGone || theModel.m_hwi.DetectOpenDevice()) return FALSE;
    m_keyboardGone = true;
    AfxMessageBox(kTextNotConnected, MB_OK);
    // Ends every modal loop, a dialog above this window included; each waits for its worker first.
    ::PostQuitMessage(0);
    return FALSE;
}

void CQL60Dlg::OnDestroy()
{
    // However the window ends (tray menu, Esc, the keyboard unplugged while hidden), its icon goes with it.
    RemoveTrayIcon();
    KillTimer(TIMER_UNBLOCK_INPUT);
    CSkinDialog::OnDestroy();
}
