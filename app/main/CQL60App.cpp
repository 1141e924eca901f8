#include "CQL60App.h"

#include "CKeyboardModel.h"
#include "CQL60Dlg.h"
#include "SkinTables.h"

#include <commctrl.h>

#include <memory>

// theApp first, then theModel: the model is destroyed first at exit and the application last.
CQL60App theApp;
CKeyboardModel theModel;

namespace {

const WCHAR kNoResourceLibrary[] = u"TarvikRES.dll could not be loaded. Please reinstall the program.";
const WCHAR kNoMainPictures[] = u"The keyboard pictures are missing from TarvikRES.dll. Please reinstall the program.";

void load_picture(HMODULE module, int id, CBitmap& out)
{
    out.DeleteObject();
    if (module && id > 0) out.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(id)));
}

void load_set(HMODULE module, const SkinSetIds& ids, SkinPictureSet& out)
{
    load_picture(module, ids.base, out.m_base);
    load_picture(module, ids.hover, out.m_hover);
    load_picture(module, ids.selected, out.m_selected);
}

void release_set(SkinPictureSet& set)
{
    set.m_base.DeleteObject();
    set.m_hover.DeleteObject();
    set.m_selected.DeleteObject();
}

bool complete(const SkinPictureSet& set)
{
    return set.m_base.m_hObject && set.m_hover.m_hObject && set.m_selected.m_hObject;
}

}  // namespace

int DetectDeviceTypeWithRetries(const std::function<int()>& detect, const std::function<void(DWORD)>& sleep)
{
    int type = detect();
    for (int retry = 0; type == 0 && retry < kDetectRetries; ++retry) {
        type = detect();
        sleep(kDetectRetryWaitMs);
    }
    return type;
}

void ApplySystemDialogLanguage(const std::string& language)
{
    LANGID id = MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN);
    if (language == "zh-CN") id = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    if (language == "en-US") id = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    ::SetThreadUILanguage(id);
}

BEGIN_MESSAGE_MAP(CQL60App, CWinApp)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CQL60App::CQL60App()
{
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CQL60App::~CQL60App()
{
    for (CFont& font : m_fonts) font.DeleteObject();
}

BOOL CQL60App::InitInstance()
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    CWinApp::InitInstance();
    AfxEnableControlContainer();
    auto shellManager = std::make_unique<CShellManager>();
    SetRegistryKey(u"Tarvik");
    ApplySystemDialogLanguage(theModel.m_language);

    // The device type is found once, here, and stays for the whole run.
    auto detect = m_detectDeviceType ? m_detectDeviceType : [] { return theModel.m_hwi.DetectDeviceType(); };
    auto sleep = m_sleep ? m_sleep : [](DWORD ms) { ::Sleep(ms); };
    theModel.m_deviceType = DetectDeviceTypeWithRetries(detect, sleep);

    if (!LoadSkins(theModel.m_deviceType)) return FALSE;
    CreateBrushAndFonts();
    theModel.initTables();

    auto dlg = std::make_unique<CQL60Dlg>();
    m_pMainWnd = dlg.get();
    dlg->DoModal();
    m_pMainWnd = nullptr;

    ReleaseSkins();
    shellManager.reset();
    dlg.reset();
    return FALSE;
}

bool CQL60App::LoadSkins(int deviceType)
{
    ReleaseSkins();
    m_resModule = ::LoadLibraryW(m_resLibraryName.GetString());
    if (!m_resModule) {
        // Without the library every window would be sized from nothing: say so and end instead.
        AfxMessageBox(kNoResourceLibrary, MB_OK | MB_ICONSTOP);
        return false;
    }
    const SkinIds ids = skinIdsFor(deviceType);
    load_set(m_resModule, ids.main, m_mainSkin);
    for (int page = 0; page < kKeyMapPages; ++page) load_set(m_resModule, ids.keyMapPages[page], m_keyMapPageSkins[page]);
    load_set(m_resModule, ids.firmware, m_firmwareSkin);
    load_set(m_resModule, ids.backlight, m_backlightSkin);
    load_set(m_resModule, ids.multiKey, m_multiKeySkin);
    load_picture(m_resModule, ids.scrollBar, m_scrollBarSkin);
    load_set(m_resModule, ids.progress, m_progressSkin);
    load_set(m_resModule, ids.virtualKeyboard, m_virtualSkin);

    // A type with main pictures in the table must have all three; a type without them (none found, or one
    // the table does not know) goes on, and the main window says what is wrong once it has tried the keyboard.
    if (ids.main.base != 0 && !complete(m_mainSkin)) {
        AfxMessageBox(kNoMainPictures, MB_OK | MB_ICONSTOP);
        ReleaseSkins();
        return false;
    }
    return true;
}

void CQL60App::ReleaseSkins()
{
    release_set(m_mainSkin);
    for (SkinPictureSet& page : m_keyMapPageSkins) release_set(page);
    release_set(m_firmwareSkin);
    release_set(m_backlightSkin);
    m_scrollBarSkin.DeleteObject();
    release_set(m_progressSkin);
    release_set(m_multiKeySkin);
    release_set(m_virtualSkin);
    if (m_editBrush) {
        ::DeleteObject(m_editBrush);
        m_editBrush = nullptr;
        SkinSetEditBrush(nullptr);
    }
    if (m_resModule) {
        ::FreeLibrary(m_resModule);
        m_resModule = nullptr;
    }
}

void CQL60App::CreateBrushAndFonts()
{
    if (!m_editBrush) m_editBrush = ::CreateSolidBrush(RGB(20, 20, 20));
    for (int i = 0; i < kFontCount; ++i) {
        if (m_fonts[i].m_hObject) continue;
        m_fonts[i].CreateFont(-i, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"");
    }
    SkinSetFonts(m_fonts, kFontCount);
    SkinSetEditBrush(m_editBrush);
}
