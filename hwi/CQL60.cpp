#include "CQL60.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CContinousKeyDefine.h"
#include "CKeyboardUtil.h"
#include "CMacroKeyDefine.h"
#include "CNormalKeyDefine.h"
#include "CQL60HWI.h"

CQL60::CQL60(CKeyboardUtil* io) : m_io(io), m_table(HWI_SLOTS)
{
    std::memset(m_light, 0, sizeof(m_light));
    std::memset(m_counter, 0, sizeof(m_counter));
}

CQL60::~CQL60() = default;

const CKeyDefine* CQL60::definition(int slot) const
{
    if (slot < 0 || slot >= HWI_SLOTS)
        return nullptr;
    return m_table[slot].get();
}

void CQL60::setDefinition(int slot, std::unique_ptr<CKeyDefine> def)
{
    if (slot >= 0 && slot < HWI_SLOTS)
        m_table[slot] = std::move(def);
}

void CQL60::clearDefinitions()
{
    for (auto& def : m_table)
        def.reset();
}

bool CQL60::send(const HwiReport& report)
{
    return m_io && m_io->writeReport(report.data(), HWI_REPORT_SIZE);
}

// Bytes that did not arrive read as zeros.
bool CQL60::receive(BYTE* payload)
{
    std::memset(payload, 0, HWI_PAYLOAD_SIZE);
    DWORD length = HWI_PAYLOAD_SIZE;
    return m_io && m_io->readReport(payload, &length, HWI_REPLY_TIMEOUT_MS);
}

// Whatever is still waiting from before (a reply that came too late, reports sent unasked) is not the answer
// to this request.
bool CQL60::request(BYTE command)
{
    if (!m_io)
        return false;
    m_io->dropWaitingReports();
    return send(hwiRequest(command));
}

void CQL60::post_progress(HWND wnd, int slot)
{
    if (wnd)
        PostMessageW(wnd, WM_HWI_PROGRESS, static_cast<WPARAM>(slot), 0);
}

static std::unique_ptr<CKeyDefine> make_definition(int type, int key, int layer)
{
    switch (type) {
    case CKeyDefine::Normal:
        return std::make_unique<CNormalKeyDefine>(key, layer);
    case CKeyDefine::Continuous:
        return std::make_unique<CContinousKeyDefine>(key, layer);
    default: {
        auto macro = std::make_unique<CMacroKeyDefine>(key, layer);
        macro->setType(type);
        return macro;
    }
    }
}

bool CQL60::readKeyDefines(HWND progressWnd)
{
    if (!request(HWI_CMD_KEYS_READ))
        return false;
    BYTE p[HWI_PAYLOAD_SIZE];
    std::vector<BYTE> record;  // one record's packets, its room kept from one record to the next
    for (;;) {
        if (!receive(p))
            return false;
        if (p[0] == HWI_CMD_KEYS_END)
            return true;
        if (p[1] != HWI_CMD_KEY_RECORD)
            continue;
        const int layer = p[2], key = p[3], type = p[4];
        if (layer < 1 || layer > HWI_LAYERS || key < 1 || key > HWI_KEYS_PER_LAYER || type > CKeyDefine::MacroLast)
            continue;
        const int slot = slotOf(layer, key);
        m_table[slot].reset();
        std::unique_ptr<CKeyDefine> def = make_definition(type, key, layer);

        // A long macro continues in the next reports, taken as they come whatever their command byte.
        int packets = 1;
        if (type >= CKeyDefine::MacroFirst) {
            const int length = p[9] * 256 + p[10];
            if (length > CMacroKeyDefine::DataPerPacket)
                packets = (length + CMacroKeyDefine::DataPerPacket - 1) / CMacroKeyDefine::DataPerPacket;
        }
        record.resize(static_cast<size_t>(packets) * HWI_PAYLOAD_SIZE);
        std::memcpy(record.data(), p, HWI_PAYLOAD_SIZE);
        for (int k = 1; k < packets; ++k)
            if (!receive(record.data() + k * HWI_PAYLOAD_SIZE))
                return false;
        def->deserialize(record.data(), HWI_PACKET_SIZE, static_cast<int>(record.size()));
        m_table[slot] = std::move(def);
        post_progress(progressWnd, slot);
    }
}

bool CQL60::writeKeyDefines(HWND progressWnd, int keysPerLayer, int layers)
{
    keysPerLayer = std::clamp(keysPerLayer, 0, HWI_KEYS_PER_LAYER);
    layers = std::clamp(layers, 0, HWI_LAYERS);
    if (!request(HWI_CMD_KEYS_BEGIN))
        return false;
    for (int l = 0; l < layers; ++l) {
        for (int k = 0; k < keysPerLayer; ++k) {
            const int slot = l * HWI_KEYS_PER_LAYER + k;
            const CKeyDefine* def = m_table[slot].get();
            if (def) {
                int size = 0;
                def->serialize(nullptr, HWI_PACKET_SIZE, &size);
                if (size > 0) {
                    std::vector<BYTE> packets;
                    try {
                        packets.assign(static_cast<size_t>(size), 0);
                    } catch (const std::bad_alloc&) {
                        return false;
                    }
                    def->serialize(packets.data(), HWI_PACKET_SIZE, &size);
                    for (int at = 0; at + HWI_PACKET_SIZE <= size; at += HWI_PACKET_SIZE)
                        if (!send(hwiPacketReport(packets.data() + at)))
                            return false;
                }
            } else if (!send(hwiEmptyKeyRecord(l + 1, k + 1))) {
                return false;
            }
            post_progress(progressWnd, slot);
        }
    }
    return send(hwiKeysEndReport());
}

bool CQL60::readChunks(BYTE chunkCommand, BYTE* buffer, int capacity)
{
    BYTE p[HWI_PAYLOAD_SIZE];
    int offset = 0;
    for (;;) {
        if (!receive(p))
            return false;
        if (p[1] == HWI_CMD_DATA_END)
            return true;
        if (p[1] != chunkCommand)
            continue;
        const int count = p[2];
        const int take = std::min({count, HWI_CHUNK_DATA, std::max(0, capacity - offset)});
        if (take > 0)
            std::memcpy(buffer + offset, p + 3, take);
        offset = std::min(offset + count, capacity);
    }
}

bool CQL60::readLightBytes()
{
    if (!request(HWI_CMD_LIGHT_READ))
        return false;
    return readChunks(HWI_CMD_LIGHT_CHUNK, m_light, HWI_LIGHT_BYTES);
}

bool CQL60::writeLightBytes()
{
    if (!request(HWI_CMD_LIGHT_BEGIN))
        return false;
    for (int offset = 0; offset < HWI_LIGHT_BYTES; offset += HWI_CHUNK_DATA) {
        const int count = std::min(HWI_CHUNK_DATA, HWI_LIGHT_BYTES - offset);
        if (!send(hwiLightChunkReport(m_light + offset, count)))
            return false;
    }
    return send(hwiLightEndReport());
}

bool CQL60::readPressCounter()
{
    if (!request(HWI_CMD_COUNTER_READ))
        return false;
    return readChunks(HWI_CMD_COUNTER_READ, m_counter, HWI_COUNTER_BYTES);
}
