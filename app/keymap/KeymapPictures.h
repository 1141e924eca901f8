#pragma once
// The pictures of the key assignment building blocks, held by the application; it hands them over at
// start-up, as it does the fonts (SkinSetFonts).
#include "SkinDialog.h"

void KeymapSetVirtualPictures(const SkinPictureSet* pictures);
const SkinPictureSet& KeymapVirtualPictures();

// The seven page sets of the key assignment panel (page p at index p - 1) and the scroll bars' skin.
void KeymapSetPagePictures(const SkinPictureSet* pages, const CBitmap* scrollBar);
const SkinPictureSet& KeymapPagePictures(int pageIndex);
HBITMAP KeymapScrollBarSkin();
