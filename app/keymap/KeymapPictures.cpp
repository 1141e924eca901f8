#include "KeymapPictures.h"

namespace {

const SkinPictureSet* g_virtualPictures = nullptr;

const SkinPictureSet& none()
{
    static const SkinPictureSet empty;
    return empty;
}

}  // namespace

void KeymapSetVirtualPictures(const SkinPictureSet* pictures) { g_virtualPictures = pictures; }

const SkinPictureSet& KeymapVirtualPictures() { return g_virtualPictures ? *g_virtualPictures : none(); }
