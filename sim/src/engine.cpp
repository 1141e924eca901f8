// The keyboard's side of the report protocol: what it stores and what it answers. No I/O here.
#include <kbsim/kbsim.h>

#include <algorithm>
#include <cstring>

namespace kbsim {

// Device type to product ID, in the order the host tries them.
const DeviceType kDeviceTypes[24] = {
    {1, 0x502f},  {2, 0x512f},  {3, 0x522f},  {4, 0x532f},  {5, 0x542f},
    {11, 0x5030}, {12, 0x5130}, {13, 0x5230}, {14, 0x5330}, {15, 0x5430},
    {21, 0x5031}, {22, 0x5131}, {23, 0x5231}, {24, 0x5331}, {25, 0x5431}, {26, 0x5531},
    {31, 0x5032}, {32, 0x5132}, {33, 0x5232}, {34, 0x5332},
    {41, 0x503b}, {42, 0x513b}, {43, 0x523b}, {44, 0x533b},
};

uint16_t product_id_of(int type)
{
    for (const DeviceType& t : kDeviceTypes)
        if (t.type == type) return t.product_id;
    return 0;
}

namespace {
constexpr int kKeysPerLayer = 108;
constexpr size_t kMacroHead = 11;
constexpr size_t kMacroRun = kPacketSize - kMacroHead;  // 53 data bytes per packet
constexpr size_t kChunkData = 61;                       // data bytes per light or counter chunk
constexpr uint8_t kJunk = 0x55;

Report make_report() { return Report{}; }
}  // namespace

int32_t Memory::counter(int key) const
{
    const uint8_t* b = &counters[(key - 1) * 4];
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void Memory::set_counter(int key, int32_t value)
{
    uint8_t* b = &counters[(key - 1) * 4];
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

Engine::Engine(std::string version_text) : m_version(std::move(version_text)) {}

std::string Engine::default_version_text() { return "Tarvik simulated keyboard;V1.0.0;"; }

bool Engine::take_dirty()
{
    bool d = m_dirty;
    m_dirty = false;
    return d;
}

std::vector<Report> Engine::chunks(uint8_t command, const uint8_t* data, size_t size) const
{
    std::vector<Report> out;
    for (size_t off = 0; off < size; off += kChunkData) {
        size_t n = std::min(kChunkData, size - off);
        Report r = make_report();
        r[2] = command;
        r[3] = static_cast<uint8_t>(n);
        std::memcpy(&r[4], data + off, n);
        out.push_back(r);
    }
    Report end = make_report();
    end[2] = kCmdDataEnd;  // the host ends on p[1]
    out.push_back(end);
    return out;
}

void Engine::key_record(const Report& in)
{
    const uint8_t* p = &in[1];
    Packet packet;
    std::memcpy(packet.data(), p, kPacketSize);
    if (m_pending_left > 0) {
        m_pending.push_back(packet);
        if (--m_pending_left == 0) {
            m_memory.key_records[m_pending_slot] = std::move(m_pending);
            m_pending.clear();
            m_pending_slot = -1;
        }
        return;
    }
    int layer = p[2], key = p[3], type = p[4];
    if (layer < 1 || layer > 2 || key < 1 || key > kKeysPerLayer || type > 4)
        return;  // the keyboard has no such slot or kind
    int slot = (layer - 1) * kKeysPerLayer + (key - 1);
    size_t packets = 1;
    if (type >= 2) {
        size_t length = size_t(p[9]) << 8 | p[10];
        packets = std::max<size_t>(1, (length + kMacroRun - 1) / kMacroRun);
    }
    if (packets == 1) {
        m_memory.key_records[slot] = {packet};
        return;
    }
    m_pending_slot = slot;
    m_pending = {packet};
    m_pending_left = packets - 1;
}

std::vector<Report> Engine::handle(const Report& in)
{
    const uint8_t* p = &in[1];
    const uint8_t command = p[1];
    if (command != kCmdKeyRecord && m_pending_left > 0) {
        // A macro cut short by another command is dropped whole.
        m_pending_left = 0;
        m_pending.clear();
        m_pending_slot = -1;
    }
    std::vector<Report> out;
    switch (command) {
    case kCmdKeysBegin:
        ++m_memory.key_writes_begun;
        break;
    case kCmdKeyRecord:
        key_record(in);
        break;
    case kCmdKeysEnd:
        ++m_memory.key_writes_ended;
        m_dirty = true;
        break;
    case kCmdKeysRead:
        for (const auto& [slot, packets] : m_memory.key_records) {
            (void)slot;
            for (const Packet& packet : packets) {
                Report r = make_report();
                std::memcpy(&r[1], packet.data(), kPacketSize);
                out.push_back(r);
            }
        }
        {
            Report end = make_report();
            end[1] = kCmdKeysEnd;  // the host ends the key read on p[0]
            out.push_back(end);
        }
        break;
    case kCmdLightBegin:
        m_light_offset = 0;
        break;
    case kCmdLightChunk: {
        size_t n = std::min<size_t>(p[2], kChunkData);
        if (m_light_offset < kLightBytes)
            std::memcpy(&m_memory.lights[m_light_offset], &p[3], std::min(n, kLightBytes - m_light_offset));
        m_light_offset += n;
        break;
    }
    case kCmdDataEnd:
        ++m_memory.light_writes_ended;
        m_dirty = true;
        break;
    case kCmdLightRead:
        out = chunks(kCmdLightChunk, m_memory.lights.data(), kLightBytes);
        break;
    case kCmdCounterRead:
        out = chunks(kCmdCounterRead, m_memory.counters.data(), kCounterBytes);
        break;
    case kCmdVersion: {
        Report r = make_report();
        r[2] = kCmdVersion;
        std::memcpy(&r[3], m_version.data(), std::min(m_version.size(), kVersionBytes));
        out.push_back(r);
        break;
    }
    case kCmdFirmwareRecord: {
        Packet packet;
        std::memcpy(packet.data(), p, kPacketSize);
        m_memory.firmware_records.push_back(packet);
        break;
    }
    default:
        break;  // not a command of the keyboard: ignored, as the keyboard does
    }
    return out;
}

Report junk_report()
{
    Report r;
    r.fill(kJunk);
    r[0] = 0;
    return r;
}

}  // namespace kbsim
