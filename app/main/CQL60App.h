#pragma once
// The application object: start-up (keyboard detection with retries, the skins of the detected device type,
// the edit brush and the 50 fonts), the main window's modal run, and the release of it all at the end.
#include <afxwin.h>

#include "SkinDialog.h"

#include <functional>

constexpr int kFontCount = 50;
constexpr int kKeyMapPages = 7;

// Start-up's keyboard detection: one call, and while it gives 0 up to 11 more, each followed by a sleep of
// one second (also the one that finds the keyboard). Returns the last result.
constexpr int kDetectRetries = 11;
constexpr DWORD kDetectRetryWaitMs = 1000;
int DetectDeviceTypeWithRetries(const std::function<int()>& detect, const std::function<void(DWORD)>& sleep);

// The system's own dialogs (message box buttons, file dialogs) speak the program's language: "zh-CN" Chinese,
// "en-US" English, anything else Korean.
void ApplySystemDialogLanguage(const std::string& language);

class CQL60App : public CWinApp {
public:
    CQL60App();
    ~CQL60App() override;

    BOOL InitInstance() override;

    // Loads TarvikRES and the pictures of the device type; false, with a message shown, when TarvikRES or a
    // picture of the main window is missing (everything loaded is released again).
    bool LoadSkins(int deviceType);
    void ReleaseSkins();
    // The edit brush and the fonts: font i has a character height of i pixels.
    void CreateBrushAndFonts();

    HMODULE m_resModule = nullptr;
    SkinPictureSet m_mainSkin;
    SkinPictureSet m_keyMapPageSkins[kKeyMapPages];
    SkinPictureSet m_firmwareSkin;
    SkinPictureSet m_backlightSkin;
    CBitmap m_scrollBarSkin;
    SkinPictureSet m_progressSkin;
    SkinPictureSet m_multiKeySkin;
    SkinPictureSet m_virtualSkin;
    HBRUSH m_editBrush = nullptr;
    CFont m_fonts[kFontCount];

    // What start-up calls to detect the keyboard and to wait between retries, and the file name of the skin
    // library; tests replace them (a fake clock, a missing library).
    std::function<int()> m_detectDeviceType;
    std::function<void(DWORD)> m_sleep;
    CString m_resLibraryName{u"TarvikRES.dll"};

    DECLARE_MESSAGE_MAP()
};

extern CQL60App theApp;
