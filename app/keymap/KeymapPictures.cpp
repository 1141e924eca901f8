#include "KeymapPictures.h"

namespace {

const SkinPictureSet* g_virtualPictures = nullptr;
const SkinPictureSet* g_pagePictures = nullptr;
const CBitmap* g_scrollBarSkin = nullptr;
constexpr int kPages = 7;

const SkinPictureSet& none()
{
    static const SkinPictureSet empty;
    return empty;
}

}  // namespace

void KeymapSetVirtualPictures(const SkinPictureSet* pictures) { g_virtualPictures = pictures; }

const SkinPictureSet& KeymapVirtualPictures() { return g_virtualPictures ? *g_virtualPictures : none(); }

void KeymapSetPagePictures(const SkinPictureSet* pages, const CBitmap* scrollBar)
{
    g_pagePictures = pages;
    g_scrollBarSkin = scrollBar;
}

const SkinPictureSet& KeymapPagePictures(int pageIndex)
{
    if (!g_pagePictures || pageIndex < 0 || pageIndex >= kPages) return none();
    return g_pagePictures[pageIndex];
}

HBITMAP KeymapScrollBarSkin()
{
    return g_scrollBarSkin ? static_cast<HBITMAP>(g_scrollBarSkin->m_hObject) : nullptr;
}
