#include "keymap_test_app.h"

#include "KeymapPictures.h"

#include <winport_driver.h>

CKeymapTestApp theApp;
CKeyboardModel theModel;

namespace {

void load_set(HMODULE module, int base, int hover, int third, SkinPictureSet& set)
{
    set.m_base.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(base)));
    set.m_hover.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(hover)));
    set.m_selected.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(third)));
}

}  // namespace

void CKeymapTestApp::prepare()
{
    if (m_resModule) return;
    for (int i = 0; i < 50; ++i) m_fonts[i].CreateFont(-i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"");
    m_editBrush.CreateSolidBrush(RGB(20, 20, 20));
    SkinSetFonts(m_fonts, 50);
    SkinSetEditBrush(m_editBrush);
    m_resModule = ::LoadLibraryW(u"TarvikRES.dll");
    ASSERT_NE(m_resModule, nullptr);
    load_set(m_resModule, 244, 245, 243, m_virtualSkin);
    m_scrollBarSkin.Attach(::LoadBitmapW(m_resModule, MAKEINTRESOURCEW(138)));
    KeymapSetVirtualPictures(&m_virtualSkin);
}

void KeymapTest::SetUp()
{
    winport::driver::init();
    theApp.prepare();
    theModel.initTables();
    theModel.m_uiScale = SkinScaleFactor(1080);
    theModel.m_language = "en-US";
}

void KeymapTest::TearDown()
{
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    EXPECT_EQ(winport::driver::pending_steps(), 0u);
}
