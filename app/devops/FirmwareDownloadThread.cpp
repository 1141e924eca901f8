// The firmware download: reads the file whole and hands it to the device library, which sends it record by
// record and posts the progress; the result goes to the firmware dialog with WM_HWI_DONE.
#include "DeviceWorkers.h"

#include <wcrt.h>

#include <climits>
#include <cstdio>
#include <new>

namespace {

FirmwareResult::Value download(CKeyboardModel& model)
{
    FILE* file = _wfopen(model.m_firmwarePath.GetString(), u"rb");
    if (!file) return FirmwareResult::OpenFailed;
    // The device library takes the length as an int: a size that cannot be read, or one beyond an int, is a
    // file that cannot be downloaded.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || size > long(INT_MAX) || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return FirmwareResult::OpenFailed;
    }
    char* buffer = new (std::nothrow) char[size_t(size) + 1];
    if (!buffer) {
        std::fclose(file);
        return FirmwareResult::NoMemory;
    }
    // The library relies on the NUL after the text.
    size_t got = std::fread(buffer, 1, size_t(size), file);
    buffer[got] = '\0';
    std::fclose(file);
    FirmwareResult::Value result = FirmwareResult::OpenFailed;
    if (got == size_t(size))
        result = model.m_hwi.WriteFirmwareToKeyboard(buffer, int(size), model.m_progressWnd) ? FirmwareResult::Done
                                                                                            : FirmwareResult::WriteFailed;
    delete[] buffer;
    return result;
}

}  // namespace

UINT FirmwareDownloadThread(LPVOID param)
{
    CWorkerScope running;
    CKeyboardModel& model = *static_cast<CKeyboardModel*>(param);
    FirmwareResult::Value result = download(model);
    if (model.m_progressWnd) ::PostMessageW(model.m_progressWnd, WM_HWI_DONE, result, 0);
    return 0;
}
