#pragma once
// Firmware download: an Intel HEX text sent to the keyboard one record per report.
#include <vector>

#include "HwiProtocol.h"

class CKeyboardUtil;

// Largest data part of a record that still fits one report with its head and checksum.
constexpr int HWI_FIRMWARE_MAX_DATA = 57;

// Checks the whole text before anything is sent: every line is ":" and an even number of hex digits with the
// right byte count and checksum and at most 57 data bytes; lines end with CR, CR LF or LF; there is an
// end-of-file record and it is the last record; after an empty line come only empty lines. Reads no byte at or
// past length. On success out holds one report per record: p[0] = 0, p[1] = 0x3A, then the record's bytes.
bool buildFirmwareReports(const char* text, int length, std::vector<HwiReport>* out);

// Sends the records back to back; after each one posts WM_HWI_PROGRESS with records sent x 150 / records when
// that has grown (1 to 150, never 0). False with nothing sent for a faulty text, false at a failed write.
bool sendFirmwareText(CKeyboardUtil* io, const char* text, int length, HWND progressWnd);
