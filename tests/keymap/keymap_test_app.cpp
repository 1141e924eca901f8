#include "keymap_test_app.h"

#include "KeymapPictures.h"

#include <winport_driver.h>

CKeymapTestApp theApp;
CKeyboardModel theModel;

namespace {

void load_set(HMODULE module, const SkinSetIds& ids, SkinPictureSet& set)
{
    const std::pair<CBitmap*, int> pictures[] = {
        {&set.m_base, ids.base}, {&set.m_hover, ids.hover}, {&set.m_selected, ids.selected}};
    for (const auto& [bitmap, id] : pictures) {
        bitmap->DeleteObject();
        bitmap->Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(id)));
    }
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
    load_set(m_resModule, {244, 245, 243}, m_virtualSkin);
    m_scrollBarSkin.Attach(::LoadBitmapW(m_resModule, MAKEINTRESOURCEW(138)));
    KeymapSetVirtualPictures(&m_virtualSkin);
}

void CKeymapTestApp::usePagePictures(int deviceType)
{
    if (m_pagesType != deviceType) {
        const SkinIds ids = skinIdsFor(deviceType);
        for (int p = 0; p < kKeyMapPageCount; ++p) load_set(m_resModule, ids.keyMapPages[p], m_pages[p]);
        m_pagesType = deviceType;
    }
    KeymapSetPagePictures(m_pages, &m_scrollBarSkin);
}

std::vector<std::u16string> Rows(const CKeyList& list)
{
    std::vector<std::u16string> rows;
    for (const CString& s : list.m_items) rows.emplace_back(s.GetString(), s.GetLength());
    return rows;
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
