// errno to Windows error codes, the system's message texts, and the local heap FormatMessageW allocates from.
#include "kernel_internal.h"
#include "kobject.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace winport {

namespace {

struct ErrnoRow {
    int err;
    DWORD code;
};

// What Windows reports for the condition each errno describes.
const ErrnoRow kErrnoTable[] = {
    {0, ERROR_SUCCESS},
    {EPERM, ERROR_ACCESS_DENIED},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {EINTR, ERROR_OPERATION_ABORTED},
    {EIO, ERROR_GEN_FAILURE},
    {ENXIO, ERROR_DEVICE_NOT_CONNECTED},
    {EBADF, ERROR_INVALID_HANDLE},
    {EAGAIN, ERROR_NOT_READY},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EACCES, ERROR_ACCESS_DENIED},
    {EFAULT, ERROR_NOACCESS},
    {EBUSY, ERROR_BUSY},
    {EEXIST, ERROR_FILE_EXISTS},  // CreateDirectoryW reports ERROR_ALREADY_EXISTS instead, as Windows does
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENODEV, ERROR_DEVICE_NOT_CONNECTED},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ENOSPC, ERROR_DISK_FULL},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EROFS, ERROR_WRITE_PROTECT},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOSYS, ERROR_NOT_SUPPORTED},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {ECANCELED, ERROR_OPERATION_ABORTED},
    {EDQUOT, ERROR_DISK_FULL},
    {ESHUTDOWN, ERROR_DEVICE_NOT_CONNECTED},
};

struct MessageRow {
    DWORD code;
    const WCHAR* text;
};

// The system's English message texts, with the line break Windows ends each of them with.
const MessageRow kMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, u"Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command.\r\n"},
    {ERROR_INVALID_DATA, u"The data is invalid.\r\n"},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation.\r\n"},
    {ERROR_NOT_SAME_DEVICE, u"The system cannot move the file to a different disk drive.\r\n"},
    {ERROR_WRITE_PROTECT, u"The media is write protected.\r\n"},
    {ERROR_NOT_READY, u"The device is not ready.\r\n"},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device.\r\n"},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device.\r\n"},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_HANDLE_EOF, u"Reached the end of the file.\r\n"},
    {ERROR_NOT_SUPPORTED, u"The request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, u"The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended.\r\n"},
    {ERROR_DISK_FULL, u"There is not enough space on the disk.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found.\r\n"},
    {ERROR_NEGATIVE_SEEK, u"An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {ERROR_SEEK_ON_DEVICE, u"The file pointer cannot be set on the specified device or file.\r\n"},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty.\r\n"},
    {ERROR_BUSY, u"The requested resource is in use.\r\n"},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long.\r\n"},
    {ERROR_FILE_TOO_LARGE, u"The file size exceeds the limit allowed and cannot be saved.\r\n"},
    {ERROR_MORE_DATA, u"More data is available.\r\n"},
    {WAIT_TIMEOUT, u"The wait operation timed out.\r\n"},
    {ERROR_NO_MORE_ITEMS, u"No more data is available.\r\n"},
    {ERROR_DIRECTORY, u"The directory name is invalid.\r\n"},
    {ERROR_OPERATION_ABORTED,
     u"The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    {ERROR_IO_INCOMPLETE, u"Overlapped I/O event is not in a signaled state.\r\n"},
    {ERROR_IO_PENDING, u"Overlapped I/O operation is in progress.\r\n"},
    {ERROR_NOACCESS, u"Invalid access to memory location.\r\n"},
    {ERROR_INVALID_FLAGS, u"Invalid flags.\r\n"},
    {ERROR_NO_UNICODE_TRANSLATION, u"No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {ERROR_DEVICE_NOT_CONNECTED, u"The device is not connected.\r\n"},
    {ERROR_NOT_FOUND, u"Element not found.\r\n"},
    {ERROR_CANCELLED, u"The operation was canceled by the user.\r\n"},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired.\r\n"},
    {ERROR_CANT_RESOLVE_FILENAME, u"The name of the file cannot be resolved by the system.\r\n"},
};

const WCHAR* message_text(DWORD code)
{
    for (const MessageRow& row : kMessages)
        if (row.code == code) return row.text;
    return nullptr;
}

// The texts are English: the neutral and default languages and any English sublanguage find them.
bool language_available(DWORD lang)
{
    if (lang == 0) return true;
    WORD primary = PRIMARYLANGID(lang);
    WORD sub = SUBLANGID(lang);
    if (primary == LANG_NEUTRAL)
        return sub == SUBLANG_NEUTRAL || sub == SUBLANG_DEFAULT || sub == SUBLANG_SYS_DEFAULT;
    return primary == LANG_ENGLISH;
}

}  // namespace

DWORD error_from_errno(int err)
{
    for (const ErrnoRow& row : kErrnoTable)
        if (row.err == err) return row.code;
    return ERROR_GEN_FAILURE;
}

BOOL fail_errno(int err) { return fail(error_from_errno(err)); }

}  // namespace winport

using winport::fail;

// Linux: FORMAT_MESSAGE_FROM_SYSTEM only, with the English texts of the codes the layer produces. The width
// field may be 0 (the text as it is) or FORMAT_MESSAGE_MAX_WIDTH_MASK (without the line break); other widths,
// message-table modules and format strings are not supported and fail with ERROR_INVALID_PARAMETER.
DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                            DWORD size, va_list* arguments)
{
    (void)source;
    (void)arguments;  // none of the texts has inserts
    const DWORD supported = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM |
                            FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_MAX_WIDTH_MASK;
    DWORD width = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & ~supported) ||
        (width != 0 && width != FORMAT_MESSAGE_MAX_WIDTH_MASK) || !buffer) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!winport::language_available(languageId)) {
        fail(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    // HRESULT_FROM_WIN32 codes name the same message.
    if ((messageId & 0xFFFF0000u) == 0x80070000u) messageId &= 0xFFFF;
    const WCHAR* text = winport::message_text(messageId);
    if (!text) {
        fail(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    size_t len = winport::wcs_length(text);
    if (width == FORMAT_MESSAGE_MAX_WIDTH_MASK && len >= 2) len -= 2;  // drop the "\r\n"

    WCHAR* out = buffer;
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // size is the least number of characters to allocate.
        size_t chars = len + 1 > size ? len + 1 : size;
        out = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, chars * sizeof(WCHAR)));
        if (!out) return 0;  // LocalAlloc set ERROR_NOT_ENOUGH_MEMORY
        *reinterpret_cast<LPWSTR*>(buffer) = out;
    } else if (len + 1 > size) {
        fail(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(out, text, len * sizeof(WCHAR));
    out[len] = 0;
    return static_cast<DWORD>(len);
}

// Linux: fixed blocks from malloc; LMEM_MOVEABLE blocks are not supported (ERROR_INVALID_PARAMETER).
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes)
{
    if (flags & ~static_cast<UINT>(LMEM_ZEROINIT)) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t n = bytes ? bytes : 1;
    void* p = (flags & LMEM_ZEROINIT) ? calloc(1, n) : malloc(n);
    if (!p) fail(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

HLOCAL WINAPI LocalFree(HLOCAL mem)
{
    free(mem);
    return nullptr;
}
