// XML text files: byte-order marks, declared encodings, UTF-8 detection, conversion and the result log.
#include "CXmlFile.h"
#include "CTextConverter.h"
#include "CXmlDocument.h"

#include <windows.h>
#include <wcrt.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace {

struct ByteOrderMark {
    uint8_t bytes[3];
    int32_t length;
    const WCHAR* encoding;
    uint32_t flag;
    int32_t unitSize;
};

// Searched in this order.
const ByteOrderMark kByteOrderMarks[] = {
    {{0xEF, 0xBB, 0xBF}, 3, u"UTF-8", DocFlagUtf8Bom, 1},
    {{0xFF, 0xFE, 0x00}, 2, u"UTF-16LE", DocFlagUtf16LE, 2},
    {{0xFE, 0xFF, 0x00}, 2, u"UTF-16BE", DocFlagUtf16BE, 2},
};

const uint32_t kMarkFlags = DocFlagUtf8Bom | DocFlagUtf16LE | DocFlagUtf16BE;
const int32_t kDetectionBytes = 1024;

const ByteOrderMark* mark_of_flags(uint32_t flags)
{
    for (const ByteOrderMark& m : kByteOrderMarks)
        if (flags & m.flag) return &m;
    return nullptr;
}

bool is_utf16(uint32_t flags) { return flags & (DocFlagUtf16LE | DocFlagUtf16BE); }

void swap_units(WCHAR* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<WCHAR>((p[i] >> 8) | (p[i] << 8));
}

// Removes the zero units in place, moving each run of other units down over the gaps. Returns how many.
int32_t remove_zero_units(uint8_t* p, int32_t units, int32_t unitSize)
{
    const size_t size = static_cast<size_t>(unitSize);
    auto isZero = [&](int32_t i) {
        const uint8_t* u = p + size * static_cast<size_t>(i);
        for (size_t b = 0; b < size; ++b)
            if (u[b]) return false;
        return true;
    };
    int32_t i = 0;
    if (unitSize == 1) {
        const void* z = std::memchr(p, 0, static_cast<size_t>(units));
        if (!z) return 0;
        i = static_cast<int32_t>(static_cast<const uint8_t*>(z) - p);
    } else {
        while (i < units && !isZero(i)) ++i;
        if (i == units) return 0;
    }
    int32_t out = i;
    while (i < units) {
        while (i < units && isZero(i)) ++i;
        int32_t run = i;
        while (i < units && !isZero(i)) ++i;
        if (i > run) {
            std::memmove(p + size * static_cast<size_t>(out), p + size * static_cast<size_t>(run),
                         size * static_cast<size_t>(i - run));
            out += i - run;
        }
    }
    return units - out;
}

bool equals_no_case(const CString& a, LPCWSTR b)
{
    return a.CompareNoCase(b) == 0;
}

void log_entry(CString& log, LPCWSTR name, LPCWSTR value, uint32_t options, int32_t number)
{
    CXmlDocument::logDiagnostic(log, name, value, options, number, -1);
}

const uint32_t kEncodingLength = CXmlDocument::LogEncoding | CXmlDocument::LogLength;

std::atomic<unsigned> g_tempCounter{0};

} // namespace

CXmlFile::~CXmlFile()
{
    discardTemporary();
    close();
}

bool CXmlFile::addFileError()
{
    const DWORD code = GetLastError();
    WCHAR buffer[100] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 100, nullptr);
    if (n > 99) n = 99;
    int32_t length = 0;
    while (length < static_cast<int32_t>(n) && buffer[length] != u'\r' && buffer[length] != u'\n') ++length;
    log_entry(m_log, u"file_error", CString(buffer, length), CXmlDocument::LogMsg | CXmlDocument::LogN,
              static_cast<int32_t>(code));
    return false;
}

bool CXmlFile::close()
{
    if (m_out != INVALID_HANDLE_VALUE) {
        // The text is on the disk before the new file replaces the old one: after a power loss the name leads
        // to the old text or the new one, never to a file cut short.
        bool closed = FlushFileBuffers(m_out) != FALSE;
        const DWORD error = GetLastError();
        closed = CloseHandle(m_out) && closed;
        m_out = INVALID_HANDLE_VALUE;
        if (!closed) SetLastError(error);
        return closed;
    }
    if (!m_file) return true;
    int rc = std::fclose(m_file);
    m_file = nullptr;
    if (rc != 0) {
        SetLastError(m_docFlags & DocFlagWriteFile ? ERROR_WRITE_FAULT : ERROR_READ_FAULT);
        return false;
    }
    return true;
}

void CXmlFile::discardTemporary()
{
    if (m_out == INVALID_HANDLE_VALUE && m_tempPath.IsEmpty() && !m_madeTarget) return;
    DWORD error = GetLastError();
    if (m_out != INVALID_HANDLE_VALUE) CloseHandle(m_out);   // not flushed: it goes
    m_out = INVALID_HANDLE_VALUE;
    if (!m_tempPath.IsEmpty()) DeleteFileW(m_tempPath);
    m_tempPath.Empty();
    // A new name is left as it was: without a file.
    if (m_madeTarget) DeleteFileW(m_path);
    m_madeTarget = false;
    SetLastError(error);
}

bool CXmlFile::open(LPCWSTR path)
{
    m_log.Empty();
    m_file = _wfopen(path, u"rb");
    if (!m_file) return addFileError();
    // Only a regular file is read: a FIFO, a socket or a device has no length and may never end.
    struct _stat64 st;
    if (_fstat64(_fileno(m_file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        SetLastError(ERROR_ACCESS_DENIED);
        return addFileError();
    }
    m_unitSize = 1;
    long size = -1;
    if (std::fseek(m_file, 0, SEEK_END) == 0) size = std::ftell(m_file);
    if (size < 0 || std::fseek(m_file, 0, SEEK_SET) != 0) {
        SetLastError(ERROR_SEEK_ON_DEVICE);
        return addFileError();
    }
    // All counts are signed 32-bit: a file of 2 GiB or more is refused.
    if (size > INT32_MAX) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return addFileError();
    }
    m_fileBytes = static_cast<int32_t>(size);
    const int32_t n = m_fileBytes < kDetectionBytes ? m_fileBytes : kDetectionBytes;
    const ByteOrderMark* found = nullptr;
    if (n > 0) {
        uint8_t head[kDetectionBytes];
        if (std::fread(head, 1, static_cast<size_t>(n), m_file) != static_cast<size_t>(n)) {
            SetLastError(std::ferror(m_file) ? ERROR_READ_FAULT : ERROR_HANDLE_EOF);
            return addFileError();
        }
        m_docFlags &= ~kMarkFlags;
        for (const ByteOrderMark& m : kByteOrderMarks) {
            if (m.length <= n && std::memcmp(head, m.bytes, static_cast<size_t>(m.length)) == 0) {
                found = &m;
                break;
            }
        }
        if (std::fseek(m_file, found ? found->length : 0, SEEK_SET) != 0) {
            SetLastError(ERROR_SEEK_ON_DEVICE);
            return addFileError();
        }
        if (found) {
            m_docFlags |= found->flag;
            m_encoding = found->encoding;
            m_unitSize = found->unitSize;
        } else {
            // The declaration is looked for in the first bytes read as UTF-8 (room for a NUL after them).
            WCHAR wide[kDetectionBytes + 1];
            CTextConverter converter(u"UTF-8", head, n);
            converter.m_resultCount = n;
            int32_t units = converter.convert(wide, u"UTF-16");
            if (units < 0 || units > n) units = 0;
            wide[units] = 0;
            m_encoding = CXmlDocument::encodingFromDeclaration(wide);
            // A text that declares UTF-32 is written without a mark, four bytes a character: an ASCII first
            // character then has three zero bytes after it, which cut the declaration above. Read in that
            // form, a declaration of UTF-32 is taken.
            if (m_encoding.IsEmpty() && n >= 4 && head[0] && !head[1] && !head[2] && !head[3]) {
                CTextConverter wide32(u"UTF-32", head, n / 4);
                wide32.m_resultCount = n;
                units = wide32.convert(wide, u"UTF-16");
                if (units < 0 || units > n) units = 0;
                wide[units] = 0;
                CString declared = CXmlDocument::encodingFromDeclaration(wide);
                if (codePageForCharset(declared) == kCodePageUtf32) m_encoding = declared;
            }
            if (m_encoding.IsEmpty() && head[0] == '<') m_encoding = u"UTF-8";
        }
    }
    if (!found && codePageForCharset(m_encoding) == kCodePageUtf32) m_unitSize = 4;
    m_fileOffset = found ? found->length : 0;
    if (found) log_entry(m_log, u"bom", nullptr, 0, -1);
    return true;
}

bool CXmlFile::readBytes(void* buffer)
{
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(m_opBytes), m_file);
    m_opUnits = m_opBytes / m_unitSize;
    if (got != static_cast<size_t>(m_opBytes)) {
        SetLastError(std::ferror(m_file) ? ERROR_READ_FAULT : ERROR_HANDLE_EOF);
        return addFileError();
    }
    m_fileOffset += m_opBytes;
    log_entry(m_log, u"read", m_encoding, kEncodingLength, m_opUnits);
    int32_t removed = remove_zero_units(static_cast<uint8_t*>(buffer), m_opUnits, m_unitSize);
    if (removed) {
        log_entry(m_log, u"nulls_removed", nullptr, CXmlDocument::LogCount, removed);
        m_opUnits -= removed;
    }
    if (m_unitSize == 2 && (m_docFlags & DocFlagUtf16BE)) {
        swap_units(static_cast<WCHAR*>(buffer), static_cast<size_t>(m_opUnits));
        log_entry(m_log, u"endian_swap", nullptr, 0, -1);
    }
    return true;
}

bool CXmlFile::readText(CString& text)
{
    m_log.Empty();
    if (m_opBytes == 0) {
        log_entry(m_log, u"read", m_encoding, kEncodingLength, 0);
        return true;
    }
    if (is_utf16(m_docFlags)) {
        // Straight into the text, with 1% room to spare; an odd last byte lands in the last unit's room.
        const int32_t units = m_opBytes / 2;
        text.Preallocate(units + units / 100 + 1);
        WCHAR* buffer = text.GetBufferSetLength(m_opBytes / 2 + m_opBytes % 2);
        if (!readBytes(buffer)) {
            text.Empty();
            return false;
        }
        text.ReleaseBuffer(m_opUnits);
        return true;
    }
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(m_opBytes)]);
    if (!readBytes(bytes.get())) {
        text.Empty();
        return false;
    }
    if (m_encoding.IsEmpty()) {
        if (CXmlDocument::isUtf8(bytes.get(), m_opUnits)) {
            m_encoding = u"UTF-8";
            log_entry(m_log, u"read", u"UTF-8", CXmlDocument::LogUpdate | CXmlDocument::LogEncoding, -1);
        }
        log_entry(m_log, u"utf8_detection", nullptr, 0, -1);
    }
    CTextConverter converter(m_encoding, bytes.get(), m_opUnits);
    int32_t n = converter.convert(nullptr, u"UTF-16");
    if (n > 0) {
        text.Preallocate(n + n / 100);
        WCHAR* out = text.GetBufferSetLength(n);
        n = converter.convert(out);
        text.ReleaseBuffer(n > 0 ? n : 0);
    }
    if (n < 0) n = 0;
    bytes.reset();
    log_entry(m_log, u"converted_to", u"UTF-16", kEncodingLength, n);
    return true;
}

bool CXmlFile::prepareText(const CString& text)
{
    m_prepareLog.Empty();
    m_prepared.reset();
    const ByteOrderMark* mark = mark_of_flags(m_docFlags);
    m_unitSize = 1;
    m_encoding.Empty();
    if (mark) {
        m_encoding = mark->encoding;
        m_unitSize = mark->unitSize;
    } else if (!text.IsEmpty()) {
        m_encoding = CXmlDocument::encodingFromDeclaration(text);
        if (m_encoding.IsEmpty()) m_encoding = u"UTF-8";
    }
    if (!mark && codePageForCharset(m_encoding) == kCodePageUtf32) m_unitSize = 4;
    m_opUnits = 0;
    if (text.IsEmpty()) return true;
    if (is_utf16(m_docFlags)) {
        if (text.GetLength() > INT32_MAX / 2) {
            m_prepareError = ERROR_FILE_TOO_LARGE;
            return false;
        }
        m_opUnits = text.GetLength();
        return true;
    }
    CTextConverter converter(u"UTF-16", text.GetString(), text.GetLength());
    int32_t n;
    DWORD error;
    if (codePageForCharset(m_encoding) == kCodePageUtf8 && text.GetLength() <= INT32_MAX / 3) {
        // UTF-8 takes at most three bytes a unit: converted once into room for that, the count comes with it
        // (the same bytes and count as measuring first; UTF-8 reports no loss).
        m_prepared.reset(new uint8_t[3 * static_cast<size_t>(text.GetLength())]);
        converter.m_resultCount = 3 * text.GetLength();
        n = converter.convert(m_prepared.get(), m_encoding);
        error = GetLastError();
    } else {
        n = converter.convert(nullptr, m_encoding);
        error = GetLastError();
        if (n > 0 && static_cast<int64_t>(n) * m_unitSize > INT32_MAX) {
            n = 0;
            error = ERROR_FILE_TOO_LARGE;
        }
        if (n > 0) {
            // Written whole by the conversion: no need to clear it first.
            m_prepared.reset(new uint8_t[static_cast<size_t>(n) * static_cast<size_t>(m_unitSize)]);
            n = converter.convert(m_prepared.get());
            error = GetLastError();
        }
    }
    m_opUnits = n > 0 ? n : 0;
    log_entry(m_prepareLog, u"converted_from", u"UTF-16", kEncodingLength, text.GetLength());
    if (converter.m_lossy) log_entry(m_prepareLog, u"conversion_loss", nullptr, 0, -1);
    if (m_opUnits == 0) {
        // Nothing to write for a text that is not empty (a code page the system lacks or refuses).
        m_prepareError = error;
        return false;
    }
    return true;
}

// Opens the file the name leads to, with no data access: nothing waits for the other end of a FIFO, and a file
// its owner may write but not read opens too. A name that leads to no file yet (a new name, or a symbolic link
// to a file still to be made) gets an empty file there. m_path becomes the file's final name.
bool CXmlFile::openTarget(LPCWSTR path, HANDLE* target)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Another program saving the same file renames its new file over the target: when that happens between the
    // open and the name read back, the name leads to that other file, which is opened in turn.
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE h = CreateFileW(path, 0, share, nullptr, OPEN_EXISTING, 0, nullptr);
        bool made = false;
        if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
            h = CreateFileW(path, GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            made = h != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
        }
        if (h == INVALID_HANDLE_VALUE) return false;
        // Only a regular file that may be written is replaced: never a folder, a FIFO, a socket or a device.
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(h, &info)) {
            const DWORD error = GetLastError();
            CloseHandle(h);
            SetLastError(error);
            return false;
        }
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) {
            CloseHandle(h);
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        // Asked once with room for most paths; a longer one tells the room it needs and is asked again.
        const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
        CString final;
        DWORD room = 1024;
        DWORD n = GetFinalPathNameByHandleW(h, final.GetBuffer(int(room)), room, flags);
        if (n >= room) {
            room = n;
            n = GetFinalPathNameByHandleW(h, final.GetBuffer(int(room)), room, flags);
        }
        final.ReleaseBuffer(n < room ? int(n) : 0);
        if (!final.IsEmpty()) {
            m_path = final;
            m_madeTarget = made;
            *target = h;
            return true;
        }
        const DWORD error = GetLastError();
        CloseHandle(h);
        SetLastError(error);
        if (error != ERROR_FILE_NOT_FOUND) return false;
    }
    return false;
}

// The new file beside the target, with the target's mode from the start (a private profile is never readable by
// others, not even half written), under a name no file has: created only where none exists, the next name tried
// where one does. A name too long for the file system is cut short.
bool CXmlFile::createTemporary(HANDLE target)
{
    const int folderEnd = m_path.ReverseFind(u'\\') + 1;
    const CString folder = m_path.Left(folderEnd);
    CString name = m_path.Mid(folderEnd);
    CString temp;
    for (int taken = 0; taken < 100;) {
        temp.Format(u"%s%s.%u-%u.tmp", folder.GetString(), name.GetString(), GetCurrentProcessId(),
                    g_tempCounter++);
        m_out = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, target);
        if (m_out != INVALID_HANDLE_VALUE) {
            m_tempPath = temp;
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILENAME_EXCED_RANGE && !name.IsEmpty()) {
            int keep = name.GetLength() / 2;
            if (keep > 0 && IS_HIGH_SURROGATE(name[keep - 1])) --keep;   // a character stays whole
            name = name.Left(keep);
        } else if (error == ERROR_FILE_EXISTS) {
            ++taken;
        } else {
            return false;
        }
    }
    return false;
}

bool CXmlFile::openForWriting(LPCWSTR path)
{
    m_log.Empty();
    m_path = path;
    HANDLE target = INVALID_HANDLE_VALUE;
    if (!openTarget(path, &target)) return addFileError();
    const bool created = createTemporary(target);
    const DWORD error = GetLastError();
    CloseHandle(target);
    if (!created) {
        SetLastError(error);
        return addFileError();
    }
    const ByteOrderMark* mark = mark_of_flags(m_docFlags);
    if (mark) {
        m_opBytes = mark->length;
        if (!writeAll(mark->bytes)) return addFileError();
        log_entry(m_log, u"bom", nullptr, 0, -1);
    }
    m_fileOffset = mark ? mark->length : 0;
    return true;
}

// One block of m_opBytes bytes, done only when the whole block reached the file.
bool CXmlFile::writeAll(const void* data)
{
    DWORD written = 0;
    if (m_opBytes <= 0) return false;
    if (!WriteFile(m_out, data, static_cast<DWORD>(m_opBytes), &written, nullptr)) return false;
    if (written == static_cast<DWORD>(m_opBytes)) return true;
    SetLastError(ERROR_WRITE_FAULT);
    return false;
}

bool CXmlFile::writeText(const CString& text)
{
    m_log.Empty();
    if (text.IsEmpty()) {
        log_entry(m_log, u"write", m_encoding, kEncodingLength, 0);
        return true;
    }
    if (is_utf16(m_docFlags)) return writeBytes(text.GetString());
    m_log += m_prepareLog;
    return writeBytes(m_prepared.get());
}

bool CXmlFile::writeBytes(const void* units)
{
    m_opBytes = m_unitSize * m_opUnits;
    const void* data = units;
    std::unique_ptr<WCHAR[]> swapped;
    if (m_unitSize == 2 && (m_docFlags & DocFlagUtf16BE)) {
        // The caller's text stays as it is: the swap is made in a copy.
        swapped.reset(new WCHAR[static_cast<size_t>(m_opUnits)]);
        std::memcpy(swapped.get(), units, static_cast<size_t>(m_opBytes));
        swap_units(swapped.get(), static_cast<size_t>(m_opUnits));
        data = swapped.get();
        log_entry(m_log, u"endian_swap", nullptr, 0, -1);
    }
    if (!writeAll(data)) return addFileError();
    m_fileOffset += m_opBytes;
    log_entry(m_log, u"write", m_encoding, kEncodingLength, m_opUnits);
    return true;
}

bool CXmlFile::commit()
{
    if (!ReplaceFileW(m_path, m_tempPath, nullptr, 0, nullptr, nullptr)) return addFileError();
    m_tempPath.Empty();
    m_madeTarget = false;
    return true;
}

bool CXmlDocument::readFile(LPCWSTR path, CString& text, CString* resultLog, uint32_t* flags)
{
    CXmlFile file((flags ? *flags : 0) | DocFlagReadFile);
    bool opened = file.open(path);
    if (resultLog) *resultLog = file.m_log;
    text.Empty();
    if (!opened) {
        file.close();
        return false;
    }
    file.m_opBytes = file.m_fileBytes - file.m_fileOffset;
    bool result;
    try {
        result = file.readText(text);
    } catch (const std::bad_alloc&) {
        text.Empty();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        result = file.addFileError();
    }
    if (!file.close()) file.addFileError();
    file.m_docFlags &= ~(DocFlagReadFile | DocFlagWriteFile);
    if (resultLog) *resultLog += file.m_log;
    if (flags) *flags = file.m_docFlags;
    return result;
}

bool CXmlDocument::writeFile(LPCWSTR path, const CString& text, CString* resultLog, uint32_t* flags)
{
    CXmlFile file((flags ? *flags : 0) | DocFlagWriteFile);
    bool prepared;
    try {
        prepared = file.prepareText(text);
    } catch (const std::bad_alloc&) {
        file.m_log.Empty();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        file.addFileError();
        if (resultLog) *resultLog = file.m_log;
        return false;
    }
    if (!prepared) {
        // The text converts to nothing: the file is not touched.
        file.m_log = file.m_prepareLog;
        SetLastError(file.m_prepareError);
        file.addFileError();
        if (resultLog) *resultLog = file.m_log;
        return false;
    }
    bool opened = file.openForWriting(path);
    if (resultLog) *resultLog = file.m_log;
    if (!opened) return false;
    bool result = file.writeText(text);
    // A file that could not be closed may not hold the whole text: the old one is kept.
    if (!file.close()) result = file.addFileError();
    else if (result) result = file.commit();
    file.m_docFlags &= ~(DocFlagReadFile | DocFlagWriteFile);
    if (resultLog) *resultLog += file.m_log;
    if (flags) *flags = file.m_docFlags;
    return result;
}

CString CXmlDocument::encodingFromDeclaration(LPCWSTR text)
{
    if (!text) return CString();
    TextCursor cursor(text);
    cursor.ignoreCase = true;
    ScannedNode node;
    bool firstStartTag = true;
    for (;;) {
        int kind = cursor.scanNode(node);
        if (kind == NodeEndOfText || kind == NodeMalformed) return CString();
        if (kind == NodeProcessing && node.start == 0 && cursor.matches(u"xml")) {
            TextCursor attributes(text, node.start + 2);   // after "<?": the target, then its attributes
            attributes.ignoreCase = true;
            attributes.limit = node.start + node.length;
            return attributes.findAttribute(u"encoding") ? attributes.tokenText() : CString();
        }
        if (kind == NodeEndTag && cursor.matches(u"head")) return CString();
        if (kind != NodeStartTag) continue;
        if (firstStartTag) {
            firstStartTag = false;
            if (!cursor.matches(u"html")) return CString();
            continue;
        }
        if (!cursor.matches(u"meta")) continue;
        TextCursor equiv(text, node.start + 1);
        equiv.ignoreCase = true;
        equiv.limit = node.start + node.length;
        if (!equiv.findAttribute(u"http-equiv") || !equals_no_case(equiv.tokenText(), u"Content-Type")) continue;
        TextCursor content(text, node.start + 1);
        content.ignoreCase = true;
        content.limit = node.start + node.length;
        if (!content.findAttribute(u"content")) return CString();
        // Words of the value: "text/html; charset=UTF-8" gives text / html ; charset = UTF-8.
        const CString value = content.tokenText();
        TextCursor words(value.GetString());
        words.ignoreCase = true;
        while (words.nextName()) {
            if (!words.matches(u"charset") || words.tokenLength() != 7) continue;
            TextCursor after = words;
            if (!after.nextName() || after.tokenText() != u"=") continue;
            return after.nextName() ? after.tokenText() : CString();
        }
        return CString();
    }
}

// Lenient: a lead byte announces 1 to 3 continuation bytes by its bits 0x20, 0x10, 0x08; each continuation byte
// only needs bit 7. Bytes 0xF8 to 0xFF fail.
bool CXmlDocument::isUtf8(const uint8_t* bytes, int32_t count)
{
    int32_t i = 0;
    while (i < count) {
        uint8_t b = bytes[i++];
        if (b < 0x80) continue;
        int follow;
        if (!(b & 0x20)) follow = 1;
        else if (!(b & 0x10)) follow = 2;
        else if (!(b & 0x08)) follow = 3;
        else return false;
        for (int k = 0; k < follow; ++k) {
            if (i >= count || !(bytes[i] & 0x80)) return false;
            ++i;
        }
    }
    return true;
}
