// Files: dispositions, share modes, error codes, paths, and dispatch to device objects.
#include <windows.h>

#include "kernel_internal.h"
#include "kobject.h"

#include "../support/call_watchdog.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

static_assert(sizeof(OVERLAPPED) == 2 * sizeof(ULONG_PTR) + 8 + sizeof(HANDLE));

namespace {

// A fresh folder per test; paths are handed to the layer in Windows form, with backslashes.
class KernelFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kernel_file_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::string unix(const std::string& name) const { return dir_ + "/" + name; }
    std::u16string win(const std::string& name) const { return winport::windows_path(unix(name)); }
    void put(const std::string& name, const std::string& bytes) const { std::ofstream(unix(name)) << bytes; }
    std::string get(const std::string& name) const
    {
        std::ifstream in(unix(name));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    HANDLE open(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) const
    {
        return CreateFileW(win(name).c_str(), access, share, nullptr, disposition, flags, nullptr);
    }

    std::string dir_;
};

TEST_F(KernelFile, Dispositions)
{
    struct Case {
        const char* name;
        bool exists;
        DWORD access;
        DWORD disposition;
        bool opens;
        DWORD error;          // the last error after the call (0 or ERROR_ALREADY_EXISTS on success)
        const char* content;  // the file afterwards, nullptr when it must not exist
    };
    const Case kCases[] = {
        {"create new",                      false, GENERIC_WRITE, CREATE_NEW, true, 0, ""},
        {"create new over a file",          true, GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        {"create always",                   false, GENERIC_WRITE, CREATE_ALWAYS, true, 0, ""},
        {"create always truncates",         true, GENERIC_WRITE, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"open existing",                   true, GENERIC_READ, OPEN_EXISTING, true, 0, "old"},
        {"open existing, none there",       false, GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"open always, none there",         false, GENERIC_READ, OPEN_ALWAYS, true, 0, ""},
        {"open always keeps the content",   true, GENERIC_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {"truncate existing",               true, GENERIC_WRITE, TRUNCATE_EXISTING, true, 0, ""},
        {"truncate existing, none there",   false, GENERIC_WRITE, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"truncate needs write access",     true, GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER, "old"},
        {"no such disposition",             true, GENERIC_READ, 6, false, ERROR_INVALID_PARAMETER, "old"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(unix("f.txt"));
        if (c.exists) put("f.txt", "old");
        SetLastError(0xdeadbeef);
        HANDLE h = open("f.txt", c.access, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        EXPECT_EQ(std::filesystem::exists(unix("f.txt")), c.content != nullptr);
        if (c.content) {
            EXPECT_EQ(get("f.txt"), c.content);
        }
    }
}

TEST_F(KernelFile, NotFoundCodes)
{
    struct Case {
        const char* name;
        std::u16string path;
        DWORD error;
    };
    put("file", "x");
    const Case kCases[] = {
        {"missing file", win("missing.txt"), ERROR_FILE_NOT_FOUND},
        {"missing folder", win("nodir\\missing.txt"), ERROR_PATH_NOT_FOUND},
        {"a file used as a folder", win("file\\x.txt"), ERROR_PATH_NOT_FOUND},
        {"empty path", u"", ERROR_PATH_NOT_FOUND},
        {"unpaired surrogate", win("a") + u"\xD800", ERROR_INVALID_NAME},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(CreateFileW(c.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(KernelFile, WriteReadSeekAndSize)
{
    HANDLE h = open("data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello, world", 12, &n, nullptr));
    EXPECT_EQ(n, 12u);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(h, &high), 12u);
    EXPECT_EQ(high, 0u);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 12);

    EXPECT_EQ(SetFilePointer(h, 7, nullptr, FILE_BEGIN), 7u);
    char buf[32] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof(buf), &n, nullptr));
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof(buf), &n, nullptr));  // end of file: success, nothing read
    EXPECT_EQ(n, 0u);

    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 7u);
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    LARGE_INTEGER move, pos;
    move.QuadPart = -2;
    ASSERT_TRUE(SetFilePointerEx(h, move, &pos, FILE_CURRENT));  // the failed seek did not move
    EXPECT_EQ(pos.QuadPart, 5);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(get("data.bin"), "hello, world");

    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));  // a closed handle is gone for good
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(KernelFile, AccessIsCheckedPerHandle)
{
    put("f", "abc");
    HANDLE r = open("f", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    HANDLE w = open("f", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    char buf[4];
    DWORD n = 7;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ReadFile(w, buf, 3, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(FlushFileBuffers(r));
    EXPECT_FALSE(ReadFile(r, buf, 3, nullptr, nullptr));  // no count and no OVERLAPPED
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(r);
    CloseHandle(w);
}

TEST_F(KernelFile, ShareModes)
{
    struct Case {
        const char* name;
        DWORD access1, share1, access2, share2;
        bool second_opens;
    };
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    const Case kCases[] = {
        {"two readers sharing reading", R, SR, R, SR, true},
        {"reader that shares nothing", R, 0, R, SR, false},
        {"second reader shares nothing", R, SR, R, 0, false},
        {"writer after a reader that shares reading only", R, SR, W, SR, false},
        {"writer after a reader that shares writing", R, SR | SW, W, SR, true},
        {"second writer refused", R | W, SR, R | W, SR | SW, false},  // how a held keyboard shows
        {"reader beside a writer sharing reading", R | W, SR, R, SR | SW, true},
        {"reader that does not share the writer's writing", R | W, SR, R, SR, false},
        {"attribute-only open ignores share modes", R | W, 0, 0, 0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        put("shared", "x");
        HANDLE a = open("shared", c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        SetLastError(0);
        HANDLE b = open("shared", c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_opens);
        if (b == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        } else {
            CloseHandle(b);
        }
        CloseHandle(a);
        // Closing the first handle ends its claim.
        HANDLE again = open("shared", c.access2, c.share2, OPEN_EXISTING);
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        CloseHandle(again);
    }
}

TEST_F(KernelFile, ShareViolationDoesNotTruncate)
{
    put("keep", "precious");
    HANDLE a = open("keep", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open("keep", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(get("keep"), "precious");
    // The CRT's fopen shares everything, so it too is refused by a handle that does not share writing.
    errno = 0;
    EXPECT_EQ(_wfopen(win("keep").c_str(), u"wb"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(get("keep"), "precious");
    FILE* f = _wfopen(win("keep").c_str(), u"rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    CloseHandle(a);
}

TEST_F(KernelFile, DeleteAndMove)
{
    put("a", "A");
    put("b", "B");
    HANDLE h = open("a", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(win("a").c_str()));  // open without FILE_SHARE_DELETE
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileExW(win("a").c_str(), win("c").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);

    EXPECT_FALSE(MoveFileExW(win("a").c_str(), win("b").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(get("b"), "B");
    EXPECT_TRUE(MoveFileExW(win("a").c_str(), win("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(get("b"), "A");
    EXPECT_FALSE(std::filesystem::exists(unix("a")));
    EXPECT_TRUE(MoveFileExW(win("b").c_str(), win("c").c_str(), MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(get("c"), "A");
    EXPECT_FALSE(MoveFileExW(win("missing").c_str(), win("d").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(DeleteFileW(win("c").c_str()));
    EXPECT_FALSE(DeleteFileW(win("c").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(_wrename(win("none").c_str(), win("x").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    put("r", "R");
    EXPECT_EQ(_wremove(win("r").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(unix("r")));
}

// ReplaceFileW follows a link to the file it names and keeps that file's mode; GetFinalPathNameByHandleW gives
// the file behind the links.
TEST_F(KernelFile, ReplaceFileFollowsLinksAndKeepsTheMode)
{
    std::filesystem::create_directory(unix("real"));
    put("real/target", "old");
    ASSERT_EQ(chmod(unix("real/target").c_str(), 0640), 0);
    std::filesystem::create_symlink("real/target", unix("link"));

    HANDLE h = open("link", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const DWORD needed = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    const std::u16string want = win("real/target");
    EXPECT_EQ(needed, want.size() + 1);  // too small: the size with the NUL
    std::u16string got(needed, u'\0');
    EXPECT_EQ(GetFinalPathNameByHandleW(h, got.data(), needed, 0), want.size());
    EXPECT_EQ(got.c_str(), want);
    EXPECT_EQ(GetFinalPathNameByHandleW(h, got.data(), needed, 4 /* VOLUME_NAME_NT */), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(h);

    put("real/new", "new");
    EXPECT_TRUE(ReplaceFileW(win("link").c_str(), win("real/new").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::is_symlink(unix("link")));
    EXPECT_EQ(get("link"), "new");
    EXPECT_FALSE(std::filesystem::exists(unix("real/new")));
    struct stat st;
    ASSERT_EQ(stat(unix("real/target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A name that is no link is replaced in place, and keeps its mode too.
    put("plain", "old");
    ASSERT_EQ(chmod(unix("plain").c_str(), 0600), 0);
    put("plain.new", "new");
    EXPECT_TRUE(ReplaceFileW(win("plain").c_str(), win("plain.new").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(get("plain"), "new");
    EXPECT_FALSE(std::filesystem::exists(unix("plain.new")));
    ASSERT_EQ(stat(unix("plain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    put("another", "x");
    EXPECT_FALSE(ReplaceFileW(win("missing").c_str(), win("another").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(ReplaceFileW(win("link").c_str(), win("another").c_str(), win("backup").c_str(), 0, nullptr,
                              nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Held open without FILE_SHARE_DELETE, as Windows refuses.
    h = open("link", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(ReplaceFileW(win("link").c_str(), win("another").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    EXPECT_EQ(get("link"), "new");
}

TEST_F(KernelFile, ReadOnlyAttribute)
{
    HANDLE h = open("ro", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesW(win("ro").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
    // Refused even to root, as Windows refuses everyone.
    EXPECT_EQ(open("ro", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(win("ro").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(_wfopen(win("ro").c_str(), u"wb"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(KernelFile, Directories)
{
    EXPECT_TRUE(CreateDirectoryW(win("sub").c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesW(win("sub").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(CreateDirectoryW(win("sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(win("none\\sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(open("sub", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(win("sub").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    errno = 0;
    EXPECT_EQ(_wfopen(win("sub").c_str(), u"rb"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // The program's own kind of path: backslashes all the way.
    HANDLE h = open("sub\\inner.txt", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(std::filesystem::exists(unix("sub/inner.txt")));
}

TEST_F(KernelFile, WideFopen)
{
    FILE* f = _wfopen(win("x.xml").c_str(), u"wb");
    ASSERT_NE(f, nullptr);
    fputs("<a/>", f);
    fclose(f);
    f = _wfopen(win("x.xml").c_str(), u"rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(fread(buf, 1, sizeof(buf), f), 4u);
    fclose(f);
    EXPECT_EQ(std::string(buf), "<a/>");

    // "x": only a new file; an existing one is left as it was.
    errno = 0;
    EXPECT_EQ(_wfopen(win("x.xml").c_str(), u"wbx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(get("x.xml"), "<a/>");
    f = _wfopen(win("new.xml").c_str(), u"wbx");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(_wfopen(win("x.xml").c_str(), u"rbx"), nullptr);
    EXPECT_EQ(errno, EINVAL);

    SetLastError(0);
    errno = 0;
    EXPECT_EQ(_wfopen(win("none\\x.xml").c_str(), u"wb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(_wfopen(win("missing.xml").c_str(), u"rb"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(_wfopen(win("x.xml").c_str(), u"rb, ccs=UTF-8"), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

// What a file is, from an open with no data access: no open waits for a FIFO's other end or needs read
// permission, and the files Windows has no counterpart for are devices.
TEST_F(KernelFile, NoDataAccessOpensAnyFileAtOnce)
{
    put("plain", "12345");
    put("ro", "x");
    ASSERT_EQ(chmod(unix("ro").c_str(), 0444), 0);
    put("wo", "x");
    ASSERT_EQ(chmod(unix("wo").c_str(), 0200), 0);
    ASSERT_EQ(mkfifo(unix("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("fifo", unix("fifo-link"));
    std::filesystem::create_directory(unix("sub"));
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = unix("sock");
    ASSERT_LT(sockPath.size(), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);

    struct Case {
        const char* name;
        std::u16string path;
        DWORD flags;
        DWORD attributes;
        DWORD size;
    };
    const Case cases[] = {
        {"regular file", win("plain"), 0, FILE_ATTRIBUTE_ARCHIVE, 5},
        {"read-only file", win("ro"), 0, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 1},
        {"write-only file", win("wo"), 0, FILE_ATTRIBUTE_ARCHIVE, 1},
        {"FIFO", win("fifo"), 0, FILE_ATTRIBUTE_DEVICE, 0},
        {"link to a FIFO", win("fifo-link"), 0, FILE_ATTRIBUTE_DEVICE, 0},
        {"socket", win("sock"), 0, FILE_ATTRIBUTE_DEVICE, 0},
        {"character device", u"\\dev\\null", 0, FILE_ATTRIBUTE_DEVICE, 0},
        {"folder", win("sub"), FILE_FLAG_BACKUP_SEMANTICS, FILE_ATTRIBUTE_DIRECTORY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallWatchdog watchdog(std::string("opening the ") + c.name, std::chrono::seconds(5));
        HANDLE h = CreateFileW(c.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, c.flags, nullptr);
        watchdog.stop();
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION info;
        ASSERT_TRUE(GetFileInformationByHandle(h, &info));
        EXPECT_EQ(info.dwFileAttributes, c.attributes);
        EXPECT_EQ(info.nFileSizeLow, c.size);
        EXPECT_EQ(info.nFileSizeHigh, 0u);
        EXPECT_EQ(GetFileAttributesW(c.path.c_str()), c.attributes);
        // No data moves through such a handle.
        char byte;
        DWORD n = 0;
        EXPECT_FALSE(ReadFile(h, &byte, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        CloseHandle(h);
    }
    close(sock);

    // Data access: the open does not wait for the FIFO's other end either, and reads and writes as a
    // synchronous handle.
    {
        CallWatchdog watchdog("opening a FIFO to read and to write", std::chrono::seconds(5));
        HANDLE reader = open("fifo", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        HANDLE writer = open("fifo", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        watchdog.stop();
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(writer, "ab", 2, &n, nullptr));
        char got[2] = {};
        EXPECT_TRUE(ReadFile(reader, got, 2, &n, nullptr));
        EXPECT_EQ(std::string(got, n), "ab");
        CloseHandle(writer);
        CloseHandle(reader);
    }
    // With nobody reading, a FIFO cannot be opened to write.
    EXPECT_EQ(open("fifo", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
}

// The CRT's streams open a FIFO without waiting too, and _fstat64 tells what was opened.
TEST_F(KernelFile, WideFopenOfFilesThatAreNoFiles)
{
    put("plain", "12345");
    ASSERT_EQ(mkfifo(unix("fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::u16string path;
        unsigned type;
        long long size;
    };
    const Case cases[] = {
        {"regular file", win("plain"), _S_IFREG, 5},
        {"FIFO", win("fifo"), _S_IFIFO, 0},
        {"character device", u"\\dev\\null", _S_IFCHR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallWatchdog watchdog(std::string("_wfopen of the ") + c.name, std::chrono::seconds(5));
        FILE* f = _wfopen(c.path.c_str(), u"rb");
        watchdog.stop();
        ASSERT_NE(f, nullptr);
        struct _stat64 st;
        ASSERT_EQ(_fstat64(_fileno(f), &st), 0);
        EXPECT_EQ(st.st_mode & _S_IFMT, c.type);
        EXPECT_EQ(st.st_size, c.size);
        fclose(f);
    }
    errno = 0;
    EXPECT_EQ(_fstat64(-1, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(_fileno(nullptr), -1);
}

// A file created with a template has the template's permission bits from the start (the umask still applies).
TEST_F(KernelFile, TemplateFileGivesTheMode)
{
    const mode_t oldMask = umask(022);
    for (mode_t mode : {0600, 0640, 0200, 0664}) {
        SCOPED_TRACE(mode);
        put("template", "t");
        ASSERT_EQ(chmod(unix("template").c_str(), mode), 0);
        HANDLE t = open("template", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
        ASSERT_NE(t, INVALID_HANDLE_VALUE);
        HANDLE h = CreateFileW(win("new").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, t);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        struct stat st;
        ASSERT_EQ(stat(unix("new").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode & ~mode_t(022));
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(h, "x", 1, &n, nullptr));   // written whatever its mode
        CloseHandle(h);
        CloseHandle(t);
        std::filesystem::remove(unix("new"));
        std::filesystem::remove(unix("template"));
    }
    HANDLE h = CreateFileW(win("new").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(stat(unix("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    umask(oldMask);
    const HANDLE notAFile = reinterpret_cast<HANDLE>(0x7777);
    EXPECT_EQ(CreateFileW(win("other").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, notAFile), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(std::filesystem::exists(unix("other")));
}

// A file whose name went has no final name; the kernel's " (deleted)" is never taken for one, also where a
// file of that name exists.
TEST_F(KernelFile, FinalNameOfAFileWhoseNameWent)
{
    put("p.pro (deleted)", "someone else's");
    auto final_name = [](HANDLE h) {
        std::u16string name(1024, u'\0');
        DWORD n = GetFinalPathNameByHandleW(h, name.data(), 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        name.resize(n < 1024 ? n : 0);
        return name;
    };
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    struct Case {
        const char* name;
        std::function<void()> take;
    };
    const Case cases[] = {
        {"deleted", [&] { std::filesystem::remove(unix("p.pro")); }},
        {"another file renamed over it",
         [&] {
             put("new", "new");
             std::filesystem::rename(unix("new"), unix("p.pro"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("p.pro", "old");
        HANDLE h = open("p.pro", 0, share, OPEN_EXISTING);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(final_name(h), win("p.pro"));
        c.take();
        SetLastError(0);
        EXPECT_EQ(final_name(h), u"");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        CloseHandle(h);
    }
    // Moved: the new name is the final one.
    HANDLE h = open("p.pro", 0, share, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::filesystem::rename(unix("p.pro"), unix("moved.pro"));
    EXPECT_EQ(final_name(h), win("moved.pro"));
    CloseHandle(h);
    EXPECT_EQ(get("p.pro (deleted)"), "someone else's");
}

TEST_F(KernelFile, OverlappedOnAFileCompletesAtOnce)
{
    put("ov", "0123456789");
    HANDLE h = open("ov", GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_OVERLAPPED);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED ov = {};
    ov.u.s.Offset = 4;
    ov.hEvent = ev;
    char buf[4];
    ASSERT_TRUE(ReadFile(h, buf, 4, nullptr, &ov));
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    DWORD got = 0;
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &got, TRUE));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buf, 4), "4567");

    ov.u.s.Offset = 10;  // at the end
    EXPECT_FALSE(ReadFile(h, buf, 4, nullptr, &ov));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &got, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));

    EXPECT_FALSE(ReadFile(h, buf, 4, &got, nullptr));  // an overlapped handle needs its OVERLAPPED
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(CancelIo(h));
    EXPECT_FALSE(CancelIoEx(h, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
    CloseHandle(ev);
    CloseHandle(h);
}

TEST_F(KernelFile, TempPathAndTempFileName)
{
    std::string saved = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    bool had = getenv("TMPDIR") != nullptr;
    setenv("TMPDIR", dir_.c_str(), 1);
    WCHAR path[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, path);
    std::u16string expected = winport::windows_path(dir_ + "/");
    EXPECT_EQ(std::u16string(path), expected);
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(GetTempPathW(3, path), expected.size() + 1);  // too small: the size needed
    if (had)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");

    WCHAR name[MAX_PATH];
    UINT first = GetTempFileNameW(win("").c_str(), u"tvk", 0, name);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(GetFileAttributesW(name), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));  // created
    UINT second = GetTempFileNameW(win("").c_str(), u"tvk", 0, name);
    EXPECT_NE(second, first);
    EXPECT_EQ(GetTempFileNameW(win("").c_str(), u"abcdef", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::u16string(name), win("abc1A2B.TMP"));
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);  // a given number only names
}

// A device object that records what reached it.
struct FakeDevice : winport::KernelObject {
    std::string written;
    int cancels = 0;
    OVERLAPPED* asked = nullptr;
    BOOL read(void* buf, DWORD len, DWORD* got, OVERLAPPED* ov) override
    {
        if (ov) {
            asked = ov;
            return winport::fail(ERROR_IO_PENDING);
        }
        memset(buf, 0xAB, len);
        *got = len;
        return TRUE;
    }
    BOOL write(const void* buf, DWORD len, DWORD* put, OVERLAPPED*) override
    {
        written.assign(static_cast<const char*>(buf), len);
        *put = len;
        return TRUE;
    }
    BOOL overlapped_result(OVERLAPPED* ov, DWORD* transferred, BOOL) override
    {
        *transferred = ov == asked ? 65 : 0;
        return TRUE;
    }
    BOOL cancel_io() override
    {
        ++cancels;
        return TRUE;
    }
};

std::shared_ptr<FakeDevice> g_device;
DWORD g_flags_seen = 0;

std::shared_ptr<winport::KernelObject> fake_opener(LPCWSTR path, DWORD, DWORD, DWORD flags, DWORD* error)
{
    g_flags_seen = flags;
    if (std::u16string(path) == u"\\\\?\\hid#busy") {
        *error = ERROR_SHARING_VIOLATION;
        return nullptr;
    }
    return g_device;
}

class KernelDevicePath : public ::testing::Test {
protected:
    void SetUp() override { saved_ = winport::device_opener(); }
    void TearDown() override
    {
        winport::set_device_opener(saved_);
        g_device.reset();
    }
    winport::DeviceOpener saved_ = nullptr;
};

TEST_F(KernelDevicePath, WithoutABackendNothingIsFound)
{
    winport::set_device_opener(nullptr);
    for (const char16_t* path : {u"\\\\?\\hid#vid_0483&pid_5031&mi_01#7&1&0#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                                 u"\\\\.\\COM1"}) {
        SetLastError(0);
        EXPECT_EQ(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

TEST_F(KernelDevicePath, CallsReachTheDeviceObject)
{
    winport::set_device_opener(&fake_opener);
    g_device = std::make_shared<FakeDevice>();
    HANDLE h = CreateFileW(u"\\\\?\\hid#kbd", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(g_flags_seen, static_cast<DWORD>(FILE_FLAG_OVERLAPPED));
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "report", 6, &n, nullptr));
    EXPECT_EQ(g_device->written, "report");
    unsigned char buf[65];
    EXPECT_TRUE(ReadFile(h, buf, 65, &n, nullptr));
    EXPECT_EQ(n, 65u);
    EXPECT_EQ(buf[64], 0xAB);
    OVERLAPPED ov = {};
    EXPECT_FALSE(ReadFile(h, buf, 65, nullptr, &ov));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
    EXPECT_EQ(n, 65u);
    EXPECT_TRUE(CancelIo(h));
    EXPECT_TRUE(CancelIoEx(h, &ov));
    EXPECT_EQ(g_device->cancels, 2);
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);  // not a file
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(h);

    EXPECT_EQ(CreateFileW(u"\\\\?\\hid#busy", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

}  // namespace
