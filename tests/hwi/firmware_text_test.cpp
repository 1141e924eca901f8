// Intel HEX firmware text: the whole text is checked first, then one report per record.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Firmware.h"
#include "firmware_samples.h"

namespace {

using namespace hwitest;

std::vector<HwiReport> build(const std::string& text)
{
    std::vector<HwiReport> reports;
    EXPECT_TRUE(buildFirmwareReports(text.c_str(), static_cast<int>(text.size()), &reports)) << text;
    return reports;
}

// The download as the keyboard's own tool does it for CR and CR LF files: each line up to the CR, hex pairs
// into a record buffer after 0x00 0x3A, the first 64 bytes sent.
std::vector<HwiReport> reference_stream(const std::string& text)
{
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return 0;
    };
    std::vector<HwiReport> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t cr = text.find('\r', pos);
        if (cr == std::string::npos)
            cr = text.size();
        const std::string line = text.substr(pos, cr - pos);
        if (line.empty())
            break;
        pos = cr + 1;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        std::vector<unsigned char> buffer(1000, 0);
        buffer[1] = 0x3A;
        size_t at = 2;
        for (size_t i = 1; i < line.size() && line[i] != '\n'; i += 2)
            buffer[at++] = value(line[i]) * 16 + (i + 1 < line.size() ? value(line[i + 1]) : 0);
        HwiReport r{};
        std::copy(buffer.begin(), buffer.begin() + 64, r.begin() + 1);
        out.push_back(r);
    }
    return out;
}

TEST(HwiFirmwareText, CrLfAndCrFilesGiveTheReferenceStream)
{
    for (const char* end : {"\r\n", "\r"}) {
        SCOPED_TRACE(end[1] ? "CRLF" : "CR");
        for (bool endLast : {true, false}) {
            const std::string text = join(sample_records(), end, endLast);
            const std::vector<HwiReport> reports = build(text);
            EXPECT_EQ(reports.size(), 4u);
            EXPECT_EQ(reports, reference_stream(text));
        }
    }
}

TEST(HwiFirmwareText, LfFilesGiveTheSameStream)
{
    const std::vector<HwiReport> crlf = build(join(sample_records(), "\r\n"));
    EXPECT_EQ(build(join(sample_records(), "\n")), crlf);
    EXPECT_EQ(build(join(sample_records(), "\n", false)), crlf);
}

TEST(HwiFirmwareText, ReportBytes)
{
    const std::vector<HwiReport> reports = build(join(sample_records(), "\r\n"));
    ASSERT_EQ(reports.size(), 4u);
    // End-of-file record: 00 3A 00 00 00 01 FF then zeros.
    HwiReport eof{};
    const BYTE eofBytes[] = {0x00, 0x00, 0x3A, 0x00, 0x00, 0x00, 0x01, 0xFF};
    std::copy(std::begin(eofBytes), std::end(eofBytes), eof.begin());
    EXPECT_EQ(reports[3], eof);
    // A record of 57 data bytes fills the report to its last byte with the checksum.
    EXPECT_EQ(reports[2][3], 57);
    EXPECT_EQ(reports[2][7], 0);
    EXPECT_EQ(reports[2][63], 56 * 3);
    EXPECT_NE(reports[2][64], 0);
}

TEST(HwiFirmwareText, EmptyLinesAtTheEndAndLowerCaseDigits)
{
    std::string text = join(sample_records(), "\r\n") + "\r\n\r\n";
    EXPECT_EQ(build(text).size(), 4u);
    std::string lower = join(sample_records(), "\n");
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(build(lower), build(join(sample_records(), "\n")));
}

TEST(HwiFirmwareText, NothingAtOrPastTheLengthIsRead)
{
    const std::string valid = join(sample_records(), "\r\n");
    // Exactly as long as the text, nothing after it (the heap copy ends there).
    std::unique_ptr<char[]> exact(new char[valid.size()]);
    std::copy(valid.begin(), valid.end(), exact.get());
    std::vector<HwiReport> reports;
    EXPECT_TRUE(buildFirmwareReports(exact.get(), static_cast<int>(valid.size()), &reports));

    const std::string padded = valid + "garbage";
    EXPECT_TRUE(buildFirmwareReports(padded.c_str(), static_cast<int>(valid.size()), &reports));
    // A length that cuts the end-of-file record.
    EXPECT_FALSE(buildFirmwareReports(valid.c_str(), static_cast<int>(valid.size()) - 4, &reports));
    EXPECT_TRUE(reports.empty());
}

TEST(HwiFirmwareText, RefusesEveryMalformedFile)
{
    for (const Malformed& c : malformed_files()) {
        SCOPED_TRACE(c.name);
        std::vector<HwiReport> reports(1);
        EXPECT_FALSE(buildFirmwareReports(c.text.data(), static_cast<int>(c.text.size()), &reports));
        EXPECT_TRUE(reports.empty());
    }
    std::vector<HwiReport> reports;
    EXPECT_FALSE(buildFirmwareReports(nullptr, 10, &reports));
    EXPECT_FALSE(buildFirmwareReports(kEof.c_str(), 0, &reports));
    EXPECT_FALSE(buildFirmwareReports(kEof.c_str(), -1, &reports));
}

}  // namespace
