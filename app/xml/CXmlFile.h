#pragma once
// One open XML file for the length of one CXmlDocument::readFile or writeFile call.
#include <atlstr.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>

class CXmlFile {
public:
    explicit CXmlFile(uint32_t docFlags) : m_docFlags(docFlags) {}
    CXmlFile(const CXmlFile&) = delete;
    CXmlFile& operator=(const CXmlFile&) = delete;
    ~CXmlFile();

    // Reading: open (mark and declared encoding from the first 1024 bytes), then readText.
    bool open(LPCWSTR path);
    bool readText(CString& text);
    bool readBytes(void* buffer);

    // Writing: the text is converted before any file is touched, written to a new file beside the target,
    // flushed to the disk and renamed over the target, so a failed write leaves the old file as it was. The
    // target reached through symbolic links is the file they lead to (made empty first where there is none
    // yet), and the new file has its mode from the start.
    bool prepareText(const CString& text);
    bool openForWriting(LPCWSTR path);
    bool writeText(const CString& text);
    bool writeBytes(const void* units);
    bool commit();

    bool close();
    bool addFileError();

    FILE* m_file = nullptr;            // reading
    HANDLE m_out = INVALID_HANDLE_VALUE;   // writing: the new file
    uint32_t m_docFlags;
    int32_t m_opBytes = 0;
    int32_t m_fileBytes = 0;
    int32_t m_fileOffset = 0;
    int32_t m_unitSize = 1;
    int32_t m_opUnits = 0;
    CString m_log;
    CString m_encoding;

private:
    friend class CXmlDocument;
    void discardTemporary();

    bool openTarget(LPCWSTR path, HANDLE* target);
    bool createTemporary(HANDLE target);
    bool writeAll(const void* data);

    CString m_path;                    // the target's final name
    CString m_tempPath;
    bool m_madeTarget = false;         // m_path was made empty for this save: it goes if the save fails
    std::unique_ptr<uint8_t[]> m_prepared;   // the converted text (code pages, UTF-32)
    CString m_prepareLog;              // entries of the conversion, added after the file is open
    DWORD m_prepareError = 0;
    bool m_prepareFailed = false;
};
