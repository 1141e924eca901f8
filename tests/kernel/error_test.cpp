// Error codes and their system texts.
#include <windows.h>

#include "kernel_internal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct TextCase {
    DWORD code;
    const char16_t* text;
};

// The texts Windows gives, byte for byte, line break included.
const TextCase kTexts[] = {
    {0, u"The operation completed successfully.\r\n"},
    {2, u"The system cannot find the file specified.\r\n"},
    {3, u"The system cannot find the path specified.\r\n"},
    {5, u"Access is denied.\r\n"},
    {6, u"The handle is invalid.\r\n"},
    {8, u"Not enough memory resources are available to process this command.\r\n"},
    {29, u"The system cannot write to the specified device.\r\n"},
    {30, u"The system cannot read from the specified device.\r\n"},
    {32, u"The process cannot access the file because it is being used by another process.\r\n"},
    {38, u"Reached the end of the file.\r\n"},
    {87, u"The parameter is incorrect.\r\n"},
    {112, u"There is not enough space on the disk.\r\n"},
    {122, u"The data area passed to a system call is too small.\r\n"},
    {995, u"The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    {1167, u"The device is not connected.\r\n"},
    {1460, u"This operation returned because the timeout period expired.\r\n"},
};

const DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

TEST(FormatMessageW, SystemTexts)
{
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.code);
        WCHAR buf[200];
        SetLastError(0xdeadbeef);
        DWORD n = FormatMessageW(kSystem, nullptr, c.code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buf, 200, nullptr);
        EXPECT_EQ(std::u16string(buf), c.text);
        EXPECT_EQ(n, std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(GetLastError(), 0xdeadbeefu);  // success leaves the last error alone
    }
}

TEST(FormatMessageW, AllocatesAndFreesWithLocalFree)
{
    LPWSTR text = nullptr;
    DWORD n = FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_ACCESS_DENIED, 0,
                             reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(n, 19u);
    EXPECT_EQ(std::u16string(text), u"Access is denied.\r\n");
    EXPECT_EQ(LocalFree(text), nullptr);
}

TEST(FormatMessageW, Failures)
{
    struct Case {
        const char* name;
        DWORD flags;
        DWORD code;
        DWORD lang;
        DWORD size;
        DWORD error;
    };
    const Case kCases[] = {
        {"room for the text but not its null", kSystem, 5, 0, 19, ERROR_INSUFFICIENT_BUFFER},
        {"no room", kSystem, 87, 0, 0, ERROR_INSUFFICIENT_BUFFER},
        {"unknown code", kSystem, 0x12345, 0, 200, ERROR_MR_MID_NOT_FOUND},
        {"a language without texts", kSystem, 5, MAKELANGID(0x12, SUBLANG_DEFAULT), 200, ERROR_RESOURCE_LANG_NOT_FOUND},
        {"not from the system", FORMAT_MESSAGE_FROM_STRING, 5, 0, 200, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WCHAR buf[200] = {};
        SetLastError(0);
        EXPECT_EQ(FormatMessageW(c.flags, nullptr, c.code, c.lang, buf, c.size, nullptr), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(FormatMessageW, WidthMaskDropsTheLineBreakAndWin32HresultsFindTheirText)
{
    WCHAR buf[100];
    EXPECT_EQ(FormatMessageW(kSystem | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, 2, 0, buf, 100, nullptr), 42u);
    EXPECT_EQ(std::u16string(buf), u"The system cannot find the file specified.");
    EXPECT_EQ(FormatMessageW(kSystem, nullptr, 0x80070005, 0, buf, 100, nullptr), 19u);
    EXPECT_EQ(std::u16string(buf), u"Access is denied.\r\n");
}

TEST(ErrorFromErrno, Table)
{
    struct Case {
        int err;
        DWORD code;
    };
    const Case kCases[] = {
        {EACCES, ERROR_ACCESS_DENIED},     {EPERM, ERROR_ACCESS_DENIED},
        {ENOENT, ERROR_FILE_NOT_FOUND},    {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {ENOSPC, ERROR_DISK_FULL},         {ENODEV, ERROR_DEVICE_NOT_CONNECTED},
        {ENXIO, ERROR_DEVICE_NOT_CONNECTED}, {EEXIST, ERROR_FILE_EXISTS},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {EBUSY, ERROR_BUSY},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}, {EINVAL, ERROR_INVALID_PARAMETER},
        {EIO, ERROR_GEN_FAILURE},          {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EHOSTDOWN, ERROR_GEN_FAILURE},  // anything unlisted
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(winport::error_from_errno(c.err), c.code);
    }
}

TEST(LastError, IsPerThread)
{
    SetLastError(5);
    DWORD other = 0;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            *static_cast<DWORD*>(p) = GetLastError();
            SetLastError(87);
            return 0;
        },
        &other, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 5u);
}

}  // namespace
