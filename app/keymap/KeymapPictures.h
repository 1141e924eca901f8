#pragma once
// The pictures of the key assignment building blocks, held by the application; it hands them over at
// start-up, as it does the fonts (SkinSetFonts).
#include "SkinDialog.h"

void KeymapSetVirtualPictures(const SkinPictureSet* pictures);
const SkinPictureSet& KeymapVirtualPictures();
