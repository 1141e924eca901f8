#include "Firmware.h"

#include "CKeyboardUtil.h"
#include "CQL60HWI.h"

namespace {

constexpr BYTE kRecordEndOfFile = 0x01;
// Byte count, address (2), record type, checksum.
constexpr int kRecordOverhead = 5;

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes one non-empty line into its record bytes; false when it is not a well-formed record that fits a report.
bool decode_record(const char* line, size_t length, std::vector<BYTE>* bytes)
{
    if (line[0] != ':')
        return false;
    const size_t digits = length - 1;
    if (digits % 2 != 0 || digits < 2 * kRecordOverhead || digits > 2 * (kRecordOverhead + HWI_FIRMWARE_MAX_DATA))
        return false;
    bytes->clear();
    unsigned sum = 0;
    for (size_t i = 1; i < length; i += 2) {
        const int high = hex_value(line[i]);
        const int low = hex_value(line[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes->push_back(static_cast<BYTE>(high * 16 + low));
        sum += bytes->back();
    }
    const int count = (*bytes)[0];
    if (static_cast<size_t>(count + kRecordOverhead) != bytes->size() || (sum & 0xff) != 0)
        return false;
    return (*bytes)[3] != kRecordEndOfFile || count == 0;
}

}  // namespace

bool buildFirmwareReports(const char* text, int length, std::vector<HwiReport>* out)
{
    if (!out)
        return false;
    out->clear();
    if (!text || length <= 0 || text[0] != ':')
        return false;

    const size_t end = static_cast<size_t>(length);
    std::vector<HwiReport> reports;
    std::vector<BYTE> bytes;
    bool emptyLineSeen = false;
    bool endOfFileSeen = false;
    size_t pos = 0;
    while (pos < end) {
        size_t stop = pos;
        while (stop < end && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        size_t next = stop;
        if (next < end && text[next] == '\r')
            ++next;
        if (next < end && text[next] == '\n')
            ++next;

        if (stop == pos) {
            emptyLineSeen = true;
        } else {
            if (emptyLineSeen || endOfFileSeen)
                return false;
            if (!decode_record(text + pos, stop - pos, &bytes))
                return false;
            HwiReport report{};
            report[2] = HWI_CMD_FIRMWARE_RECORD;
            for (size_t i = 0; i < bytes.size(); ++i)
                report[3 + i] = bytes[i];
            reports.push_back(report);
            endOfFileSeen = bytes[3] == kRecordEndOfFile;
        }
        pos = next;
    }
    if (!endOfFileSeen)
        return false;
    *out = std::move(reports);
    return true;
}

bool sendFirmwareText(CKeyboardUtil* io, const char* text, int length, HWND progressWnd)
{
    std::vector<HwiReport> reports;
    if (!io || !buildFirmwareReports(text, length, &reports))
        return false;
    const long records = static_cast<long>(reports.size());
    long sum = 0;
    long posted = 0;
    for (const HwiReport& report : reports) {
        if (!io->writeReportWithin(report.data(), HWI_REPORT_SIZE, HWI_FIRMWARE_WRITE_TIMEOUT_MS))
            return false;
        sum += 150;
        const long progress = sum / records;
        if (progress > posted) {
            if (progressWnd)
                PostMessageW(progressWnd, WM_HWI_PROGRESS, static_cast<WPARAM>(progress), 0);
            posted = progress;
        }
    }
    return true;
}
