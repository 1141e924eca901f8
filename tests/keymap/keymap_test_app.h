#pragma once
// What the program defines and the key assignment pieces rely on: the application object with its fonts,
// theModel with its vocabulary, the on-screen keyboard's pictures from TarvikRES, and the driver.
#include "CKeyboardModel.h"
#include "SkinDialog.h"
#include "SkinTables.h"

#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class CKeymapTestApp : public CWinApp {
public:
    CKeymapTestApp() : CWinApp(u"Tarvik") {}
    // Fonts, the edit brush and the pictures, made once on the GUI thread.
    void prepare();
    // The panel's seven page pictures as the program loads them for a device type, handed to the panel.
    void usePagePictures(int deviceType);
    CFont m_fonts[50];
    CBrush m_editBrush;
    HMODULE m_resModule = nullptr;
    SkinPictureSet m_virtualSkin;
    CBitmap m_scrollBarSkin;
    SkinPictureSet m_pages[kKeyMapPageCount];
    int m_pagesType = -1;
};
extern CKeymapTestApp theApp;

// A list's rows as plain strings, for comparing.
std::vector<std::u16string> Rows(const CKeyList& list);

// The driver on, the model at the scale of a 1920 x 1080 screen, English; checks that every step ran.
class KeymapTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
