#pragma once
// The keyboard's report protocol: 65-byte reports (report ID 0 + 64 payload bytes) and their command bytes.
// The builders here do no I/O, so the bytes can be checked without a device.
#include <array>
#include <cstddef>
#include "windows.h"

constexpr int HWI_REPORT_SIZE = 65;
constexpr int HWI_PAYLOAD_SIZE = 64;

constexpr BYTE HWI_CMD_KEYS_BEGIN = 0xF1;
constexpr BYTE HWI_CMD_KEY_RECORD = 0xF0;
constexpr BYTE HWI_CMD_KEYS_END = 0xF6;
constexpr BYTE HWI_CMD_KEYS_READ = 0xF2;
constexpr BYTE HWI_CMD_LIGHT_BEGIN = 0xE1;
constexpr BYTE HWI_CMD_LIGHT_CHUNK = 0xE0;
constexpr BYTE HWI_CMD_DATA_END = 0xE6;
constexpr BYTE HWI_CMD_LIGHT_READ = 0xE2;
constexpr BYTE HWI_CMD_COUNTER_READ = 0xE3;
constexpr BYTE HWI_CMD_VERSION = 0xF9;
constexpr BYTE HWI_CMD_FIRMWARE_RECORD = 0x3A;

// Time-outs, per report, in ms. A keyboard answers within milliseconds and takes a report as fast: one that has
// not done so within two seconds is taken as not doing it at all, so that no transfer holds a window for long.
constexpr int HWI_REPLY_TIMEOUT_MS = 2000;
constexpr int HWI_WRITE_TIMEOUT_MS = 2000;
// The keyboard programs its flash while it takes firmware records, and may take one more slowly.
constexpr int HWI_FIRMWARE_WRITE_TIMEOUT_MS = 5000;
// The version query runs on the user-interface thread: its request and its reply share this much.
constexpr int HWI_VERSION_TIMEOUT_MS = 2000;
// Reports dropped at most before a request: a keyboard that never stops sending cannot hold the request back.
constexpr int HWI_MAX_DROPPED_REPORTS = 256;

constexpr int HWI_KEYS_PER_LAYER = 108;
constexpr int HWI_LAYERS = 2;
constexpr int HWI_SLOTS = HWI_KEYS_PER_LAYER * HWI_LAYERS;
constexpr int HWI_LIGHT_BYTES = 324;
constexpr int HWI_COUNTER_BYTES = 432;
// Data bytes in one light or counter chunk (p[3] to p[63]).
constexpr int HWI_CHUNK_DATA = 61;

typedef std::array<BYTE, HWI_REPORT_SIZE> HwiReport;

// A request: p[0] = 0, p[1] = the command, the rest 0.
HwiReport hwiRequest(BYTE command);
// End of a key-definition write: p[1] to p[63] all 0xF6.
HwiReport hwiKeysEndReport();
// End of a light write: all 64 payload bytes 0xE6.
HwiReport hwiLightEndReport();
// The record of a slot without a definition: a normal record with no codes.
HwiReport hwiEmptyKeyRecord(int layerNumber, int keyNumber);
// One light chunk: p[1] = 0xE0, p[2] = count, data from p[3]; count is at most 61.
HwiReport hwiLightChunkReport(const BYTE* data, int count);
// A report carrying one 64-byte packet as its payload.
HwiReport hwiPacketReport(const BYTE* packet);
