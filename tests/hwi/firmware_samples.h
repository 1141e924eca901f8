#pragma once
// Intel HEX firmware texts for the tests: well-formed records and a file of each kind of fault.
#include <cstdio>
#include <string>
#include <vector>

namespace hwitest {

inline std::string record(int address, int type, const std::vector<int>& data)
{
    std::vector<int> bytes = {static_cast<int>(data.size()), (address >> 8) & 0xff, address & 0xff, type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    int sum = 0;
    for (int b : bytes)
        sum += b;
    bytes.push_back((0x100 - (sum & 0xff)) & 0xff);
    std::string line = ":";
    char hex[3];
    for (int b : bytes) {
        std::snprintf(hex, sizeof(hex), "%02X", b);
        line += hex;
    }
    return line;
}

inline const std::string kEof = ":00000001FF";

inline std::vector<std::string> sample_records()
{
    std::vector<int> full(57);
    for (int i = 0; i < 57; ++i)
        full[i] = i * 3;
    return {record(0x0000, 4, {0x08, 0x00}), record(0x4000, 0, {0x00, 0x50, 0x00, 0x20, 0xC5, 0x41}),
            record(0x4006, 0, full), kEof};
}

inline std::string join(const std::vector<std::string>& lines, const std::string& end, bool endLast = true)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (endLast || i + 1 < lines.size())
            text += end;
    }
    return text;
}

struct Malformed {
    const char* name;
    std::string text;
};

inline std::vector<Malformed> malformed_files()
{
    const std::vector<std::string> r = sample_records();
    std::string badSum = r[1];
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    std::string badCount = r[1];
    badCount[2] = '7';
    std::string nonHex = r[1];
    nonHex[9] = 'G';
    std::string nul = r[1];
    nul[9] = '\0';
    std::vector<int> tooLong(58, 1);
    return {
        {"byte-order mark", "\xEF\xBB\xBF" + join(r, "\r\n")},
        {"leading blank", " " + join(r, "\r\n")},
        {"no end-of-file record", join({r[0], r[1]}, "\r\n")},
        {"record after the end-of-file record", join({r[0], kEof, r[1]}, "\r\n")},
        {"empty line in the middle", join({r[0], "", r[1], kEof}, "\r\n")},
        {"line without a colon", join({r[0], r[1].substr(1), kEof}, "\r\n")},
        {"bad checksum", join({r[0], badSum, kEof}, "\r\n")},
        {"byte count does not match", join({r[0], badCount, kEof}, "\r\n")},
        {"odd number of digits", join({r[0], r[1] + "0", kEof}, "\r\n")},
        {"not a hex digit", join({r[0], nonHex, kEof}, "\r\n")},
        {"null byte inside a line", join({r[0], nul, kEof}, "\r\n")},
        {"58 data bytes", join({r[0], record(0, 0, tooLong), kEof}, "\r\n")},
        {"too short for a record", join({r[0], ":00", kEof}, "\r\n")},
        {"colon alone", ":"},
        {"end-of-file record with data", join({r[0], record(0, 1, {0x12})}, "\r\n")},
        {"trailing text after the end", join(r, "\r\n") + "x"},
    };
}

}  // namespace hwitest
