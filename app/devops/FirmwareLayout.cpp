// The firmware update dialog's cells: index, id, label, rectangle, font, captions. Button captions are kept
// but never drawn: a button's look is in the pictures.
#include "DevopsLayout.h"

const DialogCellRow kFirmwareCells[11] = {
    {0, kFirmwareClose, false, {332, 9, 355, 45}, 13, u"", u"", u""},
    {1, kFirmwareGetVersion, false, {220, 70, 333, 100}, 13, u"Default", u"获取固件版本", u"Default"},
    {2, kFirmwareOpen, false, {270, 108, 333, 140}, 13, u"Open", u"打开", u"Open"},
    {3, kFirmwareUpdate, false, {47, 201, 129, 235}, 13, u"Update", u"更新", u"Update"},
    {4, kFirmwareCancel, false, {237, 201, 327, 235}, 13, u"Cancel", u"取消", u"Cancel"},
    {5, kFirmwareFileLabel, true, {42, 118, 119, 135}, 13, u"펌웨어 파일", u"载入文件：", u"File"},
    {6, kFirmwareTitle, true, {100, 15, 266, 45}, 13, u"펌웨어 업데이트", u"键盘固件升级", u"Firmware Update"},
    {7, kFirmwareGetVersionText, true, {220, 78, 333, 100}, 13, u"펌웨어 버전 확인", u"获取固件版本", u"Get Version"},
    {8, kFirmwareOpenText, true, {270, 118, 333, 138}, 13, u"열기", u"打开", u"Open"},
    {9, kFirmwareUpdateText, true, {47, 211, 129, 235}, 13, u"업데이트", u"更新", u"Update"},
    {10, kFirmwareCancelText, true, {237, 211, 327, 235}, 13, u"취소", u"取消", u"Cancel"},
};
