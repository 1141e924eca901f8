#include "DeviceOps.h"

namespace {

const SkinPictureSet* g_progressPictures = nullptr;
const SkinPictureSet* g_firmwarePictures = nullptr;

const SkinPictureSet& none()
{
    static const SkinPictureSet empty;
    return empty;
}

}  // namespace

bool ProgressOp::isKnown(int32_t op)
{
    switch (op) {
    case WriteKeys:
    case ReadKeysAndLight:
    case WriteLight:
    case ReadPressCounter:
    case ReadLight: return true;
    default: return false;
    }
}

LPCTSTR DevopsText(const std::string& language, LPCTSTR korean, LPCTSTR chinese, LPCTSTR english)
{
    if (language == "zh-CN") return chinese;
    if (language == "en-US") return english;
    return korean;
}

CString ProgressFailureText(int32_t op, const std::string& language)
{
    const bool write = op == ProgressOp::WriteKeys || op == ProgressOp::WriteLight;
    if (write)
        return DevopsText(language, u"키보드에 기록하지 못했습니다. 키보드 연결을 확인하세요.",
                          u"写入键盘失败，请检查键盘连接。", u"Writing to the keyboard failed. Check the keyboard's connection.");
    return DevopsText(language, u"키보드에서 읽지 못했습니다. 키보드 연결을 확인하세요.", u"读取键盘失败，请检查键盘连接。",
                      u"Reading from the keyboard failed. Check the keyboard's connection.");
}

void DevopsSetPictures(const SkinPictureSet* progress, const SkinPictureSet* firmware)
{
    g_progressPictures = progress;
    g_firmwarePictures = firmware;
}

const SkinPictureSet& DevopsProgressPictures() { return g_progressPictures ? *g_progressPictures : none(); }

const SkinPictureSet& DevopsFirmwarePictures() { return g_firmwarePictures ? *g_firmwarePictures : none(); }
