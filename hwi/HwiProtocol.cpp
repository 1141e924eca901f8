#include "HwiProtocol.h"

#include <algorithm>
#include <cstring>

HwiReport hwiRequest(BYTE command)
{
    HwiReport r{};
    r[2] = command;
    return r;
}

HwiReport hwiKeysEndReport()
{
    HwiReport r{};
    std::fill(r.begin() + 2, r.end(), HWI_CMD_KEYS_END);
    return r;
}

HwiReport hwiLightEndReport()
{
    HwiReport r{};
    std::fill(r.begin() + 1, r.end(), HWI_CMD_DATA_END);
    return r;
}

HwiReport hwiEmptyKeyRecord(int layerNumber, int keyNumber)
{
    HwiReport r{};
    r[2] = HWI_CMD_KEY_RECORD;
    r[3] = static_cast<BYTE>(layerNumber);
    r[4] = static_cast<BYTE>(keyNumber);
    return r;
}

HwiReport hwiLightChunkReport(const BYTE* data, int count)
{
    HwiReport r{};
    count = std::clamp(count, 0, HWI_CHUNK_DATA);
    r[2] = HWI_CMD_LIGHT_CHUNK;
    r[3] = static_cast<BYTE>(count);
    if (count > 0)
        std::memcpy(&r[4], data, count);
    return r;
}

HwiReport hwiPacketReport(const BYTE* packet)
{
    HwiReport r{};
    std::memcpy(&r[1], packet, HWI_PAYLOAD_SIZE);
    return r;
}
