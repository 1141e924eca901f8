// The progress dialog's cells: index, id, text cell, rectangle, font, captions.
#include "DevopsLayout.h"

const DialogCellRow kProgressCells[5] = {
    {0, kProgressClose, false, {332, 9, 355, 45}, 13, nullptr, nullptr, nullptr},
    {1, kProgressCancel, false, {237, 201, 327, 235}, 13, nullptr, nullptr, nullptr},
    {2, kProgressWarning, true, {42, 116, 333, 135}, 13, u"주의! 키보드 연결을 끊지 마세요!", u"正在读写键盘，请勿插拔！",
     u"Keep the keyboard connected!"},
    {3, kProgressTitle, true, {100, 13, 266, 45}, 17, u"설정기록중", u"读写进度", u"Progress"},
    {4, kProgressCancelText, true, {237, 211, 327, 235}, 13, u"취소", u"取消", u"Cancel"},
};
