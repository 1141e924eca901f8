#pragma once
// What the device operation dialogs share with their openers: the end message of a worker, the operations of
// the progress dialog and their results, the results of a firmware download.
#include <afxwin.h>

#include "SkinDialog.h"

#include <cstdint>
#include <string>

// Posted by a worker as its last act: wParam its result (ProgressResult from the progress dialog's workers,
// FirmwareResult from the firmware download), lParam 0.
#define WM_HWI_DONE (WM_USER + 104)

// The operation with which a window opens the progress dialog (its m_op).
namespace ProgressOp {
enum Value : int32_t {
    WriteKeys = 1,
    ReadKeysAndLight = 3,
    WriteLight = 4,
    ReadPressCounter = 5,
    ReadLight = 6,
};
bool isKnown(int32_t op);
}  // namespace ProgressOp

// wParam of the progress workers' WM_HWI_DONE: whether every model call of the operation succeeded.
namespace ProgressResult {
enum Value : int32_t {
    Failed = 0,
    Succeeded = 1,
};
}  // namespace ProgressResult

// What CQL60DialogProgress::DoModal returns besides IDOK (the operation succeeded), IDCANCEL (an unknown
// operation; nothing ran) and -1 (a quit message ended the modal loop): the keyboard did not take or give
// everything. The model then holds what it held before, but for the parts of the operation that succeeded.
constexpr INT_PTR IDPROGRESS_FAILED = IDABORT;

// The message an opener shows when the progress dialog ends with IDPROGRESS_FAILED, in the model's language.
CString ProgressFailureText(int32_t op, const std::string& language);

// wParam of FirmwareDownloadThread's WM_HWI_DONE.
namespace FirmwareResult {
enum Value : int32_t {
    NoMemory = 0,
    Done = 1,
    WriteFailed = 2,
    OpenFailed = 3,
};
}  // namespace FirmwareResult

// The pictures of the two dialogs, held by the application; it hands them over at start-up, as it does the
// fonts (SkinSetFonts).
void DevopsSetPictures(const SkinPictureSet* progress, const SkinPictureSet* firmware);
const SkinPictureSet& DevopsProgressPictures();
const SkinPictureSet& DevopsFirmwarePictures();

// The language rule of the messages that exist in three languages: "zh-CN" Chinese, "en-US" English, any other
// key Korean.
LPCTSTR DevopsText(const std::string& language, LPCTSTR korean, LPCTSTR chinese, LPCTSTR english);
