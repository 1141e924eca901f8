// Files: CreateFileW and the calls on file handles, Windows' share modes within the process, paths, and the
// CRT's wide-path functions.
#include "kernel_internal.h"
#include "kobject.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace winport {

namespace {

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteRights = GENERIC_ALL | DELETE;
constexpr ULONG_PTR kStatusSuccess = 0;
constexpr ULONG_PTR kStatusEndOfFile = 0xC0000011;

using FileKey = std::pair<dev_t, ino_t>;
struct ShareEntry {
    DWORD access;
    DWORD share;
};

// Every open of a file in the process that asked for data or delete access, for Windows' share-mode checks.
struct ShareRegistry {
    std::mutex lock;
    std::multimap<FileKey, ShareEntry> opens;
};

ShareRegistry& registry()
{
    static ShareRegistry* r = new ShareRegistry;  // never destroyed: handles may close during exit
    return *r;
}

bool takes_part_in_sharing(DWORD access) { return (access & (kReadRights | kWriteRights | kDeleteRights)) != 0; }

// Windows refuses an open when either side asks for access the other side does not share.
bool conflicts(DWORD access, DWORD share, const ShareEntry& e)
{
    if ((access & kReadRights) && !(e.share & FILE_SHARE_READ)) return true;
    if ((access & kWriteRights) && !(e.share & FILE_SHARE_WRITE)) return true;
    if ((access & kDeleteRights) && !(e.share & FILE_SHARE_DELETE)) return true;
    if ((e.access & kReadRights) && !(share & FILE_SHARE_READ)) return true;
    if ((e.access & kWriteRights) && !(share & FILE_SHARE_WRITE)) return true;
    if ((e.access & kDeleteRights) && !(share & FILE_SHARE_DELETE)) return true;
    return false;
}

// Called with the registry locked.
bool share_conflict_locked(const FileKey& key, DWORD access, DWORD share)
{
    if (!takes_part_in_sharing(access)) return false;
    auto range = registry().opens.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (takes_part_in_sharing(it->second.access) && conflicts(access, share, it->second)) return true;
    return false;
}

// The read-only attribute: a file nobody may write. Root ignores permission bits, Windows does not.
bool read_only(const struct stat& st) { return !S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0; }

// Regular files carry FILE_ATTRIBUTE_ARCHIVE (as Windows sets it on new files); FIFOs, sockets and devices,
// which Windows has no files for, FILE_ATTRIBUTE_DEVICE; no write permission bits is FILE_ATTRIBUTE_READONLY.
DWORD attributes_of(const struct stat& st)
{
    DWORD attrs = S_ISDIR(st.st_mode)   ? FILE_ATTRIBUTE_DIRECTORY
                  : S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_ARCHIVE
                                        : FILE_ATTRIBUTE_DEVICE;
    if (read_only(st)) attrs |= FILE_ATTRIBUTE_READONLY;
    return attrs;
}

// An open that moves no data (attributes, the final name) needs no permission on the file and does not open it
// for real: a FIFO does not wait for its other end and a device is not touched.
bool query_only(DWORD access, DWORD disposition)
{
    return disposition == OPEN_EXISTING && !(access & (kReadRights | kWriteRights));
}

// Opens that may meet a FIFO are made with O_NONBLOCK, so that they never wait for the other end (Windows has
// no open that waits); the handle then reads and writes as a synchronous one. Regular files ignore the flag.
void end_nonblocking_open(int fd, const struct stat& st)
{
    if (S_ISREG(st.st_mode)) return;
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0 && (fl & O_NONBLOCK)) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

class FileObject : public WaitableObject {
public:
    FileObject(int fd, const FileKey& key, DWORD access, DWORD flags, std::string path)
        : fd_(fd), key_(key), access_(access), flags_(flags), path_(std::move(path))
    {
    }
    ~FileObject() override
    {
        release_share();
        ::close(fd_);
    }

    void register_share(const FileKey& key, DWORD share)  // with the registry locked
    {
        if (!takes_part_in_sharing(access_)) return;
        entry_ = registry().opens.emplace(key, ShareEntry{access_, share});
        registered_ = true;
    }

    BOOL read(void* buf, DWORD len, DWORD* got, OVERLAPPED* ov) override
    {
        if (!(access_ & kReadRights)) return fail(ERROR_ACCESS_DENIED);
        if (!ov && (flags_ & FILE_FLAG_OVERLAPPED)) return fail(ERROR_INVALID_PARAMETER);
        char* data = static_cast<char*>(buf);
        int err = 0;
        if (ov) {
            // An explicit offset; on a file the request completes before ReadFile returns.
            off_t offset = overlapped_offset(ov);
            size_t n = io_loop(data, len, offset, true, &err);
            if (n == 0 && len > 0 && !err) {
                ov->Internal = kStatusEndOfFile;
                ov->InternalHigh = 0;
                signal(ov);
                return fail(ERROR_HANDLE_EOF);
            }
            return complete(ov, offset, n, err, got);
        }
        size_t n = io_loop(data, len, -1, true, &err);
        *got = static_cast<DWORD>(n);
        return err ? fail_errno(err) : TRUE;
    }

    BOOL write(const void* buf, DWORD len, DWORD* put, OVERLAPPED* ov) override
    {
        if (!(access_ & kWriteRights)) return fail(ERROR_ACCESS_DENIED);
        if (!ov && (flags_ & FILE_FLAG_OVERLAPPED)) return fail(ERROR_INVALID_PARAMETER);
        char* data = const_cast<char*>(static_cast<const char*>(buf));
        int err = 0;
        if (ov) {
            off_t offset = overlapped_offset(ov);
            size_t n = io_loop(data, len, offset, false, &err);
            return complete(ov, offset, n, err, put);
        }
        size_t n = io_loop(data, len, -1, false, &err);
        *put = static_cast<DWORD>(n);  // a failed write still says how much reached the file
        return err ? fail_errno(err) : TRUE;
    }

    BOOL overlapped_result(OVERLAPPED* ov, DWORD* transferred, BOOL) override
    {
        *transferred = static_cast<DWORD>(ov->InternalHigh);
        if (ov->Internal == kStatusEndOfFile) return fail(ERROR_HANDLE_EOF);
        if (ov->Internal != kStatusSuccess) return fail(static_cast<DWORD>(ov->Internal));
        return TRUE;
    }

    // File requests complete before ReadFile/WriteFile return: nothing is ever pending.
    BOOL cancel_io() override { return TRUE; }
    BOOL cancel_io_ex(OVERLAPPED*) override { return fail(ERROR_NOT_FOUND); }

    bool signaled_locked() const override { return true; }

    void on_close() override
    {
        if (flags_ & FILE_FLAG_DELETE_ON_CLOSE) ::unlink(path_.c_str());
        release_share();
    }

    void release_share()
    {
        if (!registered_.load()) return;
        std::lock_guard<std::mutex> g(registry().lock);
        release_share_locked();
    }
    void release_share_locked()
    {
        if (registered_.exchange(false)) registry().opens.erase(entry_);
    }

    int fd() const { return fd_; }
    const FileKey& key() const { return key_; }   // the file's identity, which an open never changes
    DWORD access() const { return access_; }

private:
    static off_t overlapped_offset(const OVERLAPPED* ov)
    {
        return static_cast<off_t>((static_cast<uint64_t>(ov->u.s.OffsetHigh) << 32) | ov->u.s.Offset);
    }

    // Reads or writes until done, end of file or an error. Returns the bytes moved; *err is the errno that
    // stopped it (0 when none). A read that moved something before an error succeeds with what it got.
    size_t io_loop(char* buf, DWORD len, off_t offset, bool reading, int* err)
    {
        size_t done = 0;
        *err = 0;
        while (done < len) {
            size_t want = len - done;
            ssize_t n;
            if (offset >= 0)
                n = reading ? pread(fd_, buf + done, want, offset + static_cast<off_t>(done))
                            : pwrite(fd_, buf + done, want, offset + static_cast<off_t>(done));
            else
                n = reading ? ::read(fd_, buf + done, want) : ::write(fd_, buf + done, want);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (!(reading && done > 0)) *err = errno;
                break;
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

    // Finishes a request with an explicit offset: the OVERLAPPED carries the status and count, the event is set,
    // and a synchronous handle's file pointer moves past the data, as Windows moves it.
    BOOL complete(OVERLAPPED* ov, off_t offset, size_t n, int err, DWORD* count)
    {
        if (!(flags_ & FILE_FLAG_OVERLAPPED)) lseek(fd_, offset + static_cast<off_t>(n), SEEK_SET);
        DWORD code = err ? error_from_errno(err) : ERROR_SUCCESS;
        ov->Internal = code;
        ov->InternalHigh = n;
        if (count) *count = static_cast<DWORD>(n);
        signal(ov);
        return code ? fail(code) : TRUE;
    }

    static void signal(OVERLAPPED* ov)
    {
        if (ov->hEvent) SetEvent(ov->hEvent);
    }


    int fd_;
    FileKey key_;
    DWORD access_;
    DWORD flags_;
    std::string path_;
    std::atomic<bool> registered_{false};
    std::multimap<FileKey, ShareEntry>::iterator entry_;
};

// Is any open of the file held without FILE_SHARE_DELETE? (with the registry locked)
bool delete_refused_locked(const FileKey& key)
{
    auto range = registry().opens.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (!(it->second.share & FILE_SHARE_DELETE)) return true;
    return false;
}

std::string parent_of(const std::string& path)
{
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The descriptor's read/write mode for a handle's access: truncation needs a writable descriptor, though the
// handle's access still rules; append-only access appends.
int open_mode(DWORD access, bool dir, bool truncating)
{
    bool wants_read = access & kReadRights;
    bool wants_write = access & kWriteRights;
    int oflags;
    if (dir)
        oflags = O_RDONLY | O_DIRECTORY;
    else if ((wants_read && wants_write) || (truncating && !wants_write))
        oflags = O_RDWR;
    else if (wants_write)
        oflags = O_WRONLY;
    else
        oflags = O_RDONLY;
    if (wants_write && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))) oflags |= O_APPEND;
    return oflags;
}

// Why Windows would refuse this open of an existing file, or 0 (with the registry locked).
DWORD refusal_of(const struct stat& st, DWORD access, DWORD share, DWORD flags, bool truncating)
{
    if (S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) return ERROR_ACCESS_DENIED;
    if (share_conflict_locked({st.st_dev, st.st_ino}, access, share)) return ERROR_SHARING_VIOLATION;
    if (read_only(st) && ((access & (kWriteRights | kDeleteRights)) || truncating)) return ERROR_ACCESS_DENIED;
    return 0;
}

HANDLE insert_file(int fd, const struct stat& opened, const std::string& path, DWORD access, DWORD share,
                   DWORD flags, bool reopened);

// create_mode: the permission bits of a file the open creates (the process umask applies).
HANDLE open_file(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                 mode_t create_mode)
{
    bool truncating = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    const bool query = query_only(access, disposition);

    std::lock_guard<std::mutex> g(registry().lock);
    struct stat st;
    if (disposition == OPEN_EXISTING) {
        // Nothing is created or cut short: open first and check the file opened. A failed open goes the long
        // way below, which reports as it always has.
        int oflags = query ? O_PATH : open_mode(access, false, false) | O_NONBLOCK;
        int fd = ::open(path.c_str(), O_CLOEXEC | oflags, 0);
        if (fd < 0 && errno == ENOENT) {
            fail(missing_path_error(path));
            return INVALID_HANDLE_VALUE;
        }
        if (fd >= 0) {
            DWORD refusal =
                fstat(fd, &st) != 0 ? error_from_errno(errno) : refusal_of(st, access, share, flags, false);
            if (refusal) {
                ::close(fd);
                fail(refusal);
                return INVALID_HANDLE_VALUE;
            }
            if (!query) end_nonblocking_open(fd, st);
            return insert_file(fd, st, path, access, share, flags, false);
        }
    }
    if (flags & FILE_ATTRIBUTE_READONLY) create_mode &= ~mode_t(0222);
    if (disposition == CREATE_NEW) {
        // Only a new file will do: creating it is also how to learn that none is there. A failed create goes the
        // long way below, which reports as it always has.
        int fd = ::open(path.c_str(), O_CLOEXEC | O_CREAT | O_EXCL | open_mode(access, false, false), create_mode);
        if (fd >= 0) {
            if (fstat(fd, &st) == 0) return insert_file(fd, st, path, access, share, flags, false);
            const int err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            fail_errno(err);
            return INVALID_HANDLE_VALUE;
        }
    }
    bool existed = ::stat(path.c_str(), &st) == 0;
    if (!existed && errno != ENOENT) {
        fail_errno(errno);
        return INVALID_HANDLE_VALUE;
    }
    if (existed) {
        bool dir = S_ISDIR(st.st_mode);
        if (dir && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) {
            fail(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        if (disposition == CREATE_NEW) {
            fail(dir ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        if (DWORD refusal = refusal_of(st, access, share, flags, truncating)) {
            fail(refusal);
            return INVALID_HANDLE_VALUE;
        }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        fail(missing_path_error(path));
        return INVALID_HANDLE_VALUE;
    }

    const bool dir = existed && S_ISDIR(st.st_mode);
    int oflags = O_CLOEXEC;
    oflags |= query ? O_PATH | (dir ? O_DIRECTORY : 0) : open_mode(access, dir, truncating) | O_NONBLOCK;
    switch (disposition) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING: oflags |= O_TRUNC; break;
    default: break;
    }
    int fd = ::open(path.c_str(), oflags, create_mode);
    if (fd < 0) {
        int err = errno;
        fail(err == ENOENT ? missing_path_error(path) : error_from_errno(err));
        return INVALID_HANDLE_VALUE;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0) {
        int err = errno;
        ::close(fd);
        fail_errno(err);
        return INVALID_HANDLE_VALUE;
    }
    if (!query) end_nonblocking_open(fd, opened);
    bool reopened = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    return insert_file(fd, opened, path, access, share, flags, reopened);
}

// Makes the handle of a file opened on fd, whose stat is st (with the registry locked).
HANDLE insert_file(int fd, const struct stat& opened, const std::string& path, DWORD access, DWORD share,
                   DWORD flags, bool reopened)
{
    std::shared_ptr<FileObject> file;
    try {
        file = std::make_shared<FileObject>(fd, FileKey{opened.st_dev, opened.st_ino}, access, flags, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    file->register_share(file->key(), share);
    HANDLE h;
    try {
        h = handle_insert(file);
    } catch (...) {
        file->release_share_locked();  // the registry is locked here; the object goes without locking it again
        throw;
    }
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

std::shared_ptr<FileObject> file_from(HANDLE h) { return handle_lookup_as<FileObject>(h); }

}  // namespace

// "\\?\" and "\\.\", with either separator as Windows reads them.
bool is_device_path(LPCWSTR path)
{
    auto sep = [](WCHAR c) { return c == u'\\' || c == u'/'; };
    return path && sep(path[0]) && sep(path[1]) && (path[2] == u'?' || path[2] == u'.') && sep(path[3]);
}

bool unix_path(LPCWSTR path, std::string* out, DWORD* error)
{
    if (!path) {
        *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (!path[0]) {
        *error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    size_t n = wcs_length(path);
    for (size_t i = 0; i < n; ++i) {
        bool high = path[i] >= 0xD800 && path[i] <= 0xDBFF;
        bool low = path[i] >= 0xDC00 && path[i] <= 0xDFFF;
        if (high && i + 1 < n && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            *error = ERROR_INVALID_NAME;  // no UTF-8 name for it
            return false;
        }
    }
    *out = utf16_to_utf8(path, n);
    for (char& c : *out)
        if (c == '\\') c = '/';
    return true;
}

std::u16string windows_path(const std::string& path)
{
    std::u16string w = utf8_to_utf16(path);
    for (WCHAR& c : w)
        if (c == u'/') c = u'\\';
    return w;
}

DWORD missing_path_error(const std::string& path)
{
    struct stat st;
    std::string parent = parent_of(path);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace winport

using winport::fail;

namespace {

// Runs a WINAPI body so that no exception leaves it: allocation failure becomes ERROR_NOT_ENOUGH_MEMORY.
template <class R, class F>
R guarded(R on_failure, F&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        fail(ERROR_GEN_FAILURE);
    }
    return on_failure;
}

}  // namespace

// Linux: security attributes are ignored (one user, no ACLs). The read-only attribute is a file without write
// permission bits; a file created with a template file takes the template's permission bits (its attributes, as
// Windows has it), which any handle to it gives. An open with no data access (0) does not need read permission.
// Device paths go to the device backend registered with set_device_opener.
HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                          DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    return guarded(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        if (winport::is_device_path(fileName)) {
            winport::DeviceOpener opener = winport::device_opener();
            if (!opener) {
                fail(ERROR_FILE_NOT_FOUND);
                return INVALID_HANDLE_VALUE;
            }
            DWORD error = 0;
            std::shared_ptr<winport::KernelObject> device =
                opener(fileName, access, shareMode, flagsAndAttributes, &error);
            if (!device) {
                fail(error ? error : ERROR_FILE_NOT_FOUND);
                return INVALID_HANDLE_VALUE;
            }
            HANDLE h = winport::handle_insert(std::move(device));
            SetLastError(ERROR_SUCCESS);
            return h;
        }
        if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING ||
            (creationDisposition == TRUNCATE_EXISTING && !(access & winport::kWriteRights))) {
            fail(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        std::string path;
        DWORD error = 0;
        if (!winport::unix_path(fileName, &path, &error)) {
            fail(error);
            return INVALID_HANDLE_VALUE;
        }
        mode_t mode = 0666;
        if (templateFile) {
            auto t = winport::file_from(templateFile);
            struct stat st;
            if (!t) return INVALID_HANDLE_VALUE;
            if (fstat(t->fd(), &st) != 0) {
                winport::fail_errno(errno);
                return INVALID_HANDLE_VALUE;
            }
            mode = st.st_mode & 0777;
        }
        return winport::open_file(path, access, shareMode, creationDisposition, flagsAndAttributes, mode);
    });
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped)
{
    if (read) *read = 0;
    if (!read && !overlapped) return fail(ERROR_INVALID_PARAMETER);
    if (!buffer && toRead) return fail(ERROR_NOACCESS);
    return guarded(FALSE, [&] {
        auto obj = winport::handle_lookup(file);
        return obj ? obj->read(buffer, toRead, read, overlapped) : FALSE;
    });
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (written) *written = 0;
    if (!written && !overlapped) return fail(ERROR_INVALID_PARAMETER);
    if (!buffer && toWrite) return fail(ERROR_NOACCESS);
    return guarded(FALSE, [&] {
        auto obj = winport::handle_lookup(file);
        return obj ? obj->write(buffer, toWrite, written, overlapped) : FALSE;
    });
}

BOOL WINAPI GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait)
{
    if (!overlapped || !transferred) return fail(ERROR_INVALID_PARAMETER);
    return guarded(FALSE, [&] {
        auto obj = winport::handle_lookup(file);
        return obj ? obj->overlapped_result(overlapped, transferred, wait) : FALSE;
    });
}

BOOL WINAPI CancelIo(HANDLE file)
{
    return guarded(FALSE, [&] {
        auto obj = winport::handle_lookup(file);
        return obj ? obj->cancel_io() : FALSE;
    });
}

BOOL WINAPI CancelIoEx(HANDLE file, LPOVERLAPPED overlapped)
{
    return guarded(FALSE, [&] {
        auto obj = winport::handle_lookup(file);
        return obj ? obj->cancel_io_ex(overlapped) : FALSE;
    });
}

BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER size)
{
    if (!size) return fail(ERROR_INVALID_PARAMETER);
    return guarded(FALSE, [&] {
        auto f = winport::file_from(file);
        if (!f) return FALSE;
        struct stat st;
        if (fstat(f->fd(), &st) != 0) return winport::fail_errno(errno);
        size->QuadPart = st.st_size;
        return TRUE;
    });
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
    DWORD low = static_cast<DWORD>(size.QuadPart);
    if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);  // how a caller tells this size from a failure
    return low;
}

// Linux: the volume serial number is the file system's device number, the file index its inode; the
// creation time is the last status change (Linux keeps no creation time for every file system).
BOOL WINAPI GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    if (!information) return fail(ERROR_INVALID_PARAMETER);
    return guarded(FALSE, [&] {
        auto f = winport::file_from(file);
        if (!f) return FALSE;
        struct stat st;
        if (fstat(f->fd(), &st) != 0) return winport::fail_errno(errno);
        information->dwFileAttributes = winport::attributes_of(st);
        information->ftCreationTime = winport::file_time(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        information->ftLastAccessTime = winport::file_time(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        information->ftLastWriteTime = winport::file_time(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        information->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
        const uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        information->nFileSizeLow = static_cast<DWORD>(size);
        information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
        information->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
        information->nFileIndexLow = static_cast<DWORD>(st.st_ino);
        return TRUE;
    });
}

BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod)
{
    return guarded(FALSE, [&] {
        auto f = winport::file_from(file);
        if (!f) return FALSE;
        off_t base;
        switch (moveMethod) {
        case FILE_BEGIN: base = 0; break;
        case FILE_CURRENT: base = lseek(f->fd(), 0, SEEK_CUR); break;
        case FILE_END: {
            struct stat st;
            base = fstat(f->fd(), &st) == 0 ? st.st_size : -1;
            break;
        }
        default: return fail(ERROR_INVALID_PARAMETER);
        }
        if (base < 0) return winport::fail_errno(errno);
        if ((distance.QuadPart < 0 && base + distance.QuadPart < 0) ||
            (distance.QuadPart > 0 && base > INT64_MAX - distance.QuadPart))
            return fail(distance.QuadPart < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        off_t pos = lseek(f->fd(), base + distance.QuadPart, SEEK_SET);
        if (pos < 0) return winport::fail_errno(errno);
        if (newPosition) newPosition->QuadPart = pos;
        return TRUE;
    });
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod)
{
    LARGE_INTEGER move, pos;
    if (distanceHigh)
        move.QuadPart = static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                              static_cast<DWORD>(distance));
    else
        move.QuadPart = distance;  // a signed 32-bit distance
    if (!distanceHigh) {
        // Without the high part the new position must fit in 32 bits; check before moving.
        LARGE_INTEGER cur, zero;
        zero.QuadPart = 0;
        if (!SetFilePointerEx(file, zero, &cur, FILE_CURRENT)) return INVALID_SET_FILE_POINTER;
        LARGE_INTEGER probe;
        if (!SetFilePointerEx(file, move, &probe, moveMethod)) return INVALID_SET_FILE_POINTER;
        if (probe.QuadPart > 0xFFFFFFFFLL) {
            SetFilePointerEx(file, cur, nullptr, FILE_BEGIN);
            fail(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
        pos = probe;
    } else if (!SetFilePointerEx(file, move, &pos, moveMethod)) {
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos.QuadPart) >> 32);
    DWORD low = static_cast<DWORD>(pos.QuadPart);
    if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
    return low;
}

BOOL WINAPI FlushFileBuffers(HANDLE file)
{
    return guarded(FALSE, [&] {
        auto f = winport::file_from(file);
        if (!f) return FALSE;
        if (!(f->access() & winport::kWriteRights)) return fail(ERROR_ACCESS_DENIED);
        if (fsync(f->fd()) != 0) return winport::fail_errno(errno);
        return TRUE;
    });
}

// Linux: the name goes at once (Windows keeps it until the last handle closes when the opens share delete).
BOOL WINAPI DeleteFileW(LPCWSTR fileName)
{
    return guarded(FALSE, [&] {
        std::string path;
        DWORD error = 0;
        if (!winport::unix_path(fileName, &path, &error)) return fail(error);
        std::lock_guard<std::mutex> g(winport::registry().lock);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return fail(errno == ENOENT ? winport::missing_path_error(path) : winport::error_from_errno(errno));
        if (S_ISDIR(st.st_mode) || winport::read_only(st)) return fail(ERROR_ACCESS_DENIED);
        if (winport::delete_refused_locked({st.st_dev, st.st_ino})) return fail(ERROR_SHARING_VIOLATION);
        if (unlink(path.c_str()) != 0) return winport::fail_errno(errno);
        return TRUE;
    });
}

namespace {

bool sync_directory_of(const std::string& path)
{
    int fd = ::open(winport::parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// MOVEFILE_COPY_ALLOWED across file systems: copy beside the target, then rename into place.
BOOL copy_then_delete(const std::string& from, const std::string& to, bool replace)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return winport::fail_errno(errno);
    struct stat st;
    fstat(in, &st);
    std::string temp = to + ".XXXXXX";
    int out = mkostemp(&temp[0], O_CLOEXEC);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return winport::fail_errno(err);
    }
    char buf[65536];
    int err = 0;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                err = errno;
                break;
            }
            done += w;
        }
        if (err) break;
    }
    fchmod(out, st.st_mode & 07777);
    if (!err && fsync(out) != 0) err = errno;
    ::close(in);
    ::close(out);
    if (!err) {
        if (replace ? ::rename(temp.c_str(), to.c_str()) != 0 : ::link(temp.c_str(), to.c_str()) != 0) err = errno;
    }
    ::unlink(temp.c_str());  // after link (or a failure) the temporary name goes; after rename it is gone already
    if (err) return fail(err == EEXIST ? ERROR_ALREADY_EXISTS : winport::error_from_errno(err));
    ::unlink(from.c_str());
    return TRUE;
}

}  // namespace

// Linux: the rename is atomic; without MOVEFILE_REPLACE_EXISTING an existing target is never replaced
// (renameat2 with RENAME_NOREPLACE). MOVEFILE_DELAY_UNTIL_REBOOT is not supported.
BOOL WINAPI MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags)
{
    return guarded(FALSE, [&] {
        const DWORD supported = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
        if (!newName || (flags & ~supported)) return fail(ERROR_INVALID_PARAMETER);
        std::string from, to;
        DWORD error = 0;
        if (!winport::unix_path(existingName, &from, &error) || !winport::unix_path(newName, &to, &error))
            return fail(error);
        bool replace = flags & MOVEFILE_REPLACE_EXISTING;
        std::lock_guard<std::mutex> g(winport::registry().lock);
        struct stat src, dst;
        if (lstat(from.c_str(), &src) != 0)
            return fail(errno == ENOENT ? winport::missing_path_error(from) : winport::error_from_errno(errno));
        if (winport::delete_refused_locked({src.st_dev, src.st_ino})) return fail(ERROR_SHARING_VIOLATION);
        if (lstat(to.c_str(), &dst) == 0) {
            bool same = dst.st_dev == src.st_dev && dst.st_ino == src.st_ino;
            if (!same) {
                if (!replace) return fail(ERROR_ALREADY_EXISTS);
                if (S_ISDIR(dst.st_mode) || winport::read_only(dst) ||
                    winport::delete_refused_locked({dst.st_dev, dst.st_ino}))
                    return fail(ERROR_ACCESS_DENIED);
            }
        } else if (errno != ENOENT) {
            return winport::fail_errno(errno);
        } else {
            struct stat parent;
            std::string dir = winport::parent_of(to);
            if (::stat(dir.c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) return fail(ERROR_PATH_NOT_FOUND);
        }
        int rc = replace ? ::rename(from.c_str(), to.c_str())
                         : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without RENAME_NOREPLACE: the target was checked above under the registry lock.
            rc = ::rename(from.c_str(), to.c_str());
        }
        if (rc != 0) {
            int err = errno;
            if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(src.st_mode)) {
                if (!copy_then_delete(from, to, replace)) return FALSE;
            } else {
                return fail(err == EEXIST ? ERROR_ALREADY_EXISTS : winport::error_from_errno(err));
            }
        }
        if (flags & MOVEFILE_WRITE_THROUGH) sync_directory_of(to);
        return TRUE;
    });
}

// Linux: the replaced name is followed through symbolic links to the file itself, which keeps its place, mode
// and (where permitted) owner, as Windows keeps the replaced file's attributes: the replacement takes them and is
// renamed over that file. The replacement must be on the same file system. No backup and no flags.
BOOL WINAPI ReplaceFileW(LPCWSTR replacedName, LPCWSTR replacementName, LPCWSTR backupName, DWORD flags, LPVOID,
                         LPVOID)
{
    return guarded(FALSE, [&] {
        if (backupName || flags) return fail(ERROR_INVALID_PARAMETER);
        std::string replaced, replacement;
        DWORD error = 0;
        if (!winport::unix_path(replacedName, &replaced, &error) ||
            !winport::unix_path(replacementName, &replacement, &error))
            return fail(error);
        std::lock_guard<std::mutex> g(winport::registry().lock);
        struct stat old, fresh;
        // Only a link as the last name needs following: rename itself follows links among the directories.
        if (lstat(replaced.c_str(), &old) != 0)
            return fail(errno == ENOENT ? winport::missing_path_error(replaced) : winport::error_from_errno(errno));
        const bool link = S_ISLNK(old.st_mode);
        if (link && ::stat(replaced.c_str(), &old) != 0)
            return fail(errno == ENOENT ? winport::missing_path_error(replaced) : winport::error_from_errno(errno));
        if (lstat(replacement.c_str(), &fresh) != 0)
            return fail(errno == ENOENT ? winport::missing_path_error(replacement) : winport::error_from_errno(errno));
        if (!S_ISREG(old.st_mode) || !S_ISREG(fresh.st_mode) || winport::read_only(old)) return fail(ERROR_ACCESS_DENIED);
        if (winport::delete_refused_locked({old.st_dev, old.st_ino}) ||
            winport::delete_refused_locked({fresh.st_dev, fresh.st_ino}))
            return fail(ERROR_SHARING_VIOLATION);
        std::string target = replaced;
        if (link) {
            char* real = realpath(replaced.c_str(), nullptr);
            if (!real) return winport::fail_errno(errno);
            target = real;
            std::free(real);
        }
        const mode_t mode = old.st_mode & 07777;
        if ((fresh.st_mode & 07777) != mode && ::chmod(replacement.c_str(), mode) != 0)
            return winport::fail_errno(errno);
        if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
            ::chown(replacement.c_str(), old.st_uid, old.st_gid) != 0) {
            (void)::chown(replacement.c_str(), static_cast<uid_t>(-1), old.st_gid);  // the group at least
        }
        if (::rename(replacement.c_str(), target.c_str()) != 0) return winport::fail_errno(errno);
        return TRUE;
    });
}

// Linux: the path the open file has with every symbolic link resolved (its descriptor's link in /proc), with
// backslashes and without the "\\?\" prefix that Windows puts in front; ERROR_FILE_NOT_FOUND when that name
// no longer leads to the file. Only VOLUME_NAME_DOS is supported.
DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD length, DWORD flags)
{
    return guarded(DWORD(0), [&]() -> DWORD {
        if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) || (!path && length)) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        auto f = winport::file_from(file);
        if (!f) {
            fail(ERROR_INVALID_HANDLE);
            return 0;
        }
        std::string link = "/proc/self/fd/" + std::to_string(f->fd());
        std::string target(4096, '\0');
        ssize_t n = readlink(link.c_str(), &target[0], target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) {
            if (n < 0) winport::fail_errno(errno);
            else fail(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        target.resize(static_cast<size_t>(n));
        // A file whose name went (deleted, or another file renamed over it) has no final name: /proc then gives
        // the old name with " (deleted)" after it, and a file of that name would be another file.
        struct stat named;
        if (lstat(target.c_str(), &named) != 0 || winport::FileKey{named.st_dev, named.st_ino} != f->key()) {
            fail(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        std::u16string w = winport::windows_path(target);
        // Too small: the size needed, the terminating NUL included; success: the length without it.
        if (w.size() + 1 > length) return static_cast<DWORD>(w.size() + 1);
        std::memcpy(path, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
        return static_cast<DWORD>(w.size());
    });
}

// Linux: the attributes of the file a symbolic link leads to; see attributes_of.
DWORD WINAPI GetFileAttributesW(LPCWSTR fileName)
{
    return guarded(INVALID_FILE_ATTRIBUTES, [&]() -> DWORD {
        std::string path;
        DWORD error = 0;
        if (!winport::unix_path(fileName, &path, &error)) {
            fail(error);
            return INVALID_FILE_ATTRIBUTES;
        }
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            fail(errno == ENOENT ? winport::missing_path_error(path) : winport::error_from_errno(errno));
            return INVALID_FILE_ATTRIBUTES;
        }
        return winport::attributes_of(st);
    });
}

BOOL WINAPI CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    return guarded(FALSE, [&] {
        std::string path;
        DWORD error = 0;
        if (!winport::unix_path(pathName, &path, &error)) return fail(error);
        if (mkdir(path.c_str(), 0777) != 0) {
            int err = errno;
            if (err == EEXIST) return fail(ERROR_ALREADY_EXISTS);
            if (err == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
            return winport::fail_errno(err);
        }
        return TRUE;
    });
}

namespace {

std::u16string temp_path()
{
    const char* env = getenv("TMPDIR");
    std::string dir = (env && env[0] == '/') ? env : "/tmp";
    if (dir.back() != '/') dir += '/';
    return winport::windows_path(dir);
}

}  // namespace

// Linux: $TMPDIR when it is an absolute path, else /tmp; always with a trailing '\'.
DWORD WINAPI GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    return guarded(DWORD(0), [&]() -> DWORD {
        std::u16string path = temp_path();
        if (path.size() + 1 > bufferLength) return static_cast<DWORD>(path.size() + 1);  // the size needed
        if (!buffer) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
        return static_cast<DWORD>(path.size());
    });
}

// "<path>\<up to 3 prefix characters><hex number>.TMP". With unique 0 the file is created (the first free number
// from a time-based start); otherwise only the name is made. The buffer holds MAX_PATH characters.
UINT WINAPI GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName)
{
    return guarded(UINT(0), [&]() -> UINT {
        if (!pathName || !tempFileName) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string base = pathName;
        if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
        if (prefix)
            for (int i = 0; i < 3 && prefix[i]; ++i) base += prefix[i];
        auto name_for = [&](UINT number) {
            char hex[8];
            snprintf(hex, sizeof(hex), "%X", number & 0xFFFF);
            std::u16string name = base;
            for (const char* p = hex; *p; ++p) name += static_cast<WCHAR>(*p);
            name += u".TMP";
            return name;
        };
        auto store = [&](const std::u16string& name) {
            if (name.size() + 1 > MAX_PATH) {
                fail(ERROR_BUFFER_OVERFLOW);
                return false;
            }
            memcpy(tempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
            return true;
        };
        if (unique != 0) return store(name_for(unique)) ? (unique & 0xFFFF) : 0;
        UINT start = (GetTickCount() & 0xFFFF) ? (GetTickCount() & 0xFFFF) : 1;
        UINT number = start;
        do {
            std::u16string name = name_for(number);
            if (name.size() + 1 > MAX_PATH) {
                fail(ERROR_BUFFER_OVERFLOW);
                return 0;
            }
            std::string path;
            DWORD error = 0;
            if (!winport::unix_path(name.c_str(), &path, &error)) {
                fail(error);
                return 0;
            }
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                store(name);
                return number;
            }
            if (errno != EEXIST) {
                fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : winport::error_from_errno(errno));
                return 0;
            }
            number = number == 0xFFFF ? 1 : number + 1;
        } while (number != start);
        fail(ERROR_FILE_EXISTS);
        return 0;
    });
}

// The Microsoft CRT opens with no share restriction (_SH_DENYNO): it still fails where an open handle of this
// process does not share the access it asks for. It cannot take part in later checks: a FILE* has no handle.
// Linux: an open never waits for the other end of a FIFO.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode)
{
    using namespace winport;
    try {
        if (!path || !mode || (mode[0] != u'r' && mode[0] != u'w' && mode[0] != u'a')) {
            errno = EINVAL;
            fail(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::string cmode(1, static_cast<char>(mode[0]));
        bool plus = false, exclusive = false;
        for (const WCHAR* m = mode + 1; *m; ++m) {
            if (*m == u'+' && !plus) {
                plus = true;
                cmode += '+';
            } else if (*m == u'x' && mode[0] == u'w' && !exclusive) {
                exclusive = true;  // fails where the file exists
            } else if (*m != u'b' && *m != u't') {
                errno = EINVAL;
                fail(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        }
        DWORD access = mode[0] == u'r' ? GENERIC_READ : GENERIC_WRITE;
        if (plus) access = GENERIC_READ | GENERIC_WRITE;
        int oflags = plus ? O_RDWR : mode[0] == u'r' ? O_RDONLY : O_WRONLY;
        if (mode[0] == u'w') oflags |= O_CREAT | O_TRUNC;
        if (mode[0] == u'a') oflags |= O_CREAT | O_APPEND;
        std::string upath;
        DWORD error = 0;
        if (!unix_path(path, &upath, &error)) {
            errno = error == ERROR_INVALID_PARAMETER ? EINVAL : ENOENT;
            fail(error);
            return nullptr;
        }
        auto failed = [&](int err) -> FILE* {
            fail(err == ENOENT ? missing_path_error(upath) : error_from_errno(err));
            errno = err;
            return nullptr;
        };
        // The stream over a descriptor that opened; "w" no longer truncates there, the open did.
        auto stream = [&](int fd) -> FILE* {
            FILE* f = fdopen(fd, cmode.c_str());
            if (!f) {
                const int err = errno;
                ::close(fd);
                return failed(err);
            }
            return f;
        };
        std::lock_guard<std::mutex> g(registry().lock);
        if (mode[0] != u'r') {
            // A file this creates is new: nobody holds it and it is writable, so there is nothing to check first.
            // Any failure (mostly: it exists) goes the usual way, unless only a new file would do.
            int fd = ::open(upath.c_str(), oflags | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) return stream(fd);
            if (exclusive) return failed(errno);
        }
        struct stat st;
        if (::stat(upath.c_str(), &st) == 0) {
            if (share_conflict_locked({st.st_dev, st.st_ino}, access, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
                errno = EACCES;
                fail(ERROR_SHARING_VIOLATION);
                return nullptr;
            }
            if (S_ISDIR(st.st_mode) || (read_only(st) && (access & GENERIC_WRITE))) {
                errno = EACCES;
                fail(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        int fd = ::open(upath.c_str(), oflags | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) return failed(errno);
        if (fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            return failed(err);
        }
        end_nonblocking_open(fd, st);
        return stream(fd);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

int _fileno(FILE* stream)
{
    if (!stream) {
        errno = EINVAL;
        return -1;
    }
    return fileno(stream);
}

// Linux: FIFOs and sockets are _S_IFIFO, devices _S_IFCHR, as the Microsoft CRT reports pipes and devices.
int _fstat64(int fd, struct _stat64* buffer)
{
    struct stat st;
    if (!buffer) {
        errno = EINVAL;
        return -1;
    }
    if (fstat(fd, &st) != 0) return -1;
    unsigned short type = S_ISREG(st.st_mode)   ? _S_IFREG
                          : S_ISDIR(st.st_mode) ? _S_IFDIR
                          : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? _S_IFCHR
                                                                      : _S_IFIFO;
    *buffer = {};
    buffer->st_dev = static_cast<unsigned>(st.st_dev);
    buffer->st_ino = static_cast<unsigned short>(st.st_ino);
    buffer->st_mode = static_cast<unsigned short>(type | (st.st_mode & 0777));
    buffer->st_nlink = static_cast<short>(st.st_nlink);
    buffer->st_rdev = static_cast<unsigned>(st.st_rdev);
    buffer->st_size = S_ISREG(st.st_mode) ? st.st_size : 0;
    return 0;
}

namespace {

int errno_for(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EACCES;
    }
}

}  // namespace

int _wremove(const WCHAR* path)
{
    if (DeleteFileW(path)) return 0;
    errno = errno_for(GetLastError());
    return -1;
}

int _wrename(const WCHAR* oldPath, const WCHAR* newPath)
{
    if (MoveFileExW(oldPath, newPath, MOVEFILE_COPY_ALLOWED)) return 0;
    errno = errno_for(GetLastError());
    return -1;
}
