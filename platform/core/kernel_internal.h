#pragma once
// Helpers the layer's source files share (not part of the program's headers).
#include <windows.h>

#include "kobject.h"

#include <string>

namespace winport {

// The Windows error code for an errno value, from the one table in error.cpp.
DWORD error_from_errno(int err);
// SetLastError(error_from_errno(err)) and FALSE.
BOOL fail_errno(int err);

// UTF-16 <-> UTF-8 for paths and texts crossing into Linux. Unpaired surrogates and invalid UTF-8 become U+FFFD.
// These throw std::bad_alloc like any string operation.
std::string utf16_to_utf8(const WCHAR* s, size_t n);
std::string utf16_to_utf8(const WCHAR* s);
std::u16string utf8_to_utf16(const char* s, size_t n);
std::u16string utf8_to_utf16(const std::string& s);
size_t wcs_length(const WCHAR* s);

// Overlapped HID requests on their way: queued and not yet tried on the device. Once tried, a request that
// has not completed waits on the device (a report to come, room for a report), so a test whose keyboard does
// not answer knows that only a time-out can end it.
int hid_requests_on_the_way();

// A Linux time (seconds and nanoseconds since 1970) as a FILETIME.
FILETIME file_time(int64_t seconds, long nanoseconds);

// A Windows path (either separator) as a Linux path. False with *error set for NULL (ERROR_INVALID_PARAMETER),
// empty (ERROR_PATH_NOT_FOUND) or unpaired surrogates (ERROR_INVALID_NAME).
bool unix_path(LPCWSTR path, std::string* out, DWORD* error);
// A Linux path in the form the layer hands out: '/' becomes '\'.
std::u16string windows_path(const std::string& path);
// "\\?\..." and "\\.\...": names of devices, not files.
bool is_device_path(LPCWSTR path);
// What Windows says when a path does not exist: ERROR_PATH_NOT_FOUND when its folder is missing too,
// ERROR_FILE_NOT_FOUND otherwise.
DWORD missing_path_error(const std::string& path);

}  // namespace winport
