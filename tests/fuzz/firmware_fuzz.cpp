// libFuzzer entry: a firmware file's text through the checks and the parsing that turn it into reports. The
// text is given in a buffer of exactly its length, without a NUL after it, so that a read past it is caught.
#include "Firmware.h"

#include <cstdlib>
#include <algorithm>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    std::copy(data, data + size, text.get());
    std::vector<HwiReport> reports(1);
    const bool ok = buildFirmwareReports(text.get(), static_cast<int>(size), &reports);
    if (!ok) {
        if (!reports.empty())
            __builtin_trap();  // a refused file yields no report
        return 0;
    }
    // Every record a report of its own: p[0] = 0, p[1] = ':' (0x3A), the record's bytes, the end-of-file
    // record last.
    if (reports.empty())
        __builtin_trap();
    for (const HwiReport& r : reports)
        if (r[0] != 0 || r[1] != 0 || r[2] != HWI_CMD_FIRMWARE_RECORD)
            __builtin_trap();
    const HwiReport& last = reports.back();
    if (last[3] != 0 || last[6] != 0x01)
        __builtin_trap();
    return 0;
}
