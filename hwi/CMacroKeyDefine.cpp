#include "CMacroKeyDefine.h"

#include <algorithm>
#include <cstring>
#include <vector>

int CMacroKeyDefine::dataLength() const
{
    const int n = std::min(eventCount(), maxEvents());
    return m_withDelays ? 4 * n : n;
}

bool CMacroKeyDefine::serialize(BYTE* buffer, int packetSize, int* recordSize, int* headLength) const
{
    (void)headLength;
    const int length = dataLength();
    const int packets = (length + DataPerPacket - 1) / DataPerPacket;
    const int size = packets * HWI_PACKET_SIZE;
    if (!buffer) {
        if (recordSize) *recordSize = size;
        return false;
    }
    if (packetSize != HWI_PACKET_SIZE || !recordSize || *recordSize < size)
        return false;

    std::vector<BYTE> data;
    data.reserve(length);
    const int events = m_withDelays ? length / 4 : length;
    for (int i = 0; i < events; ++i) {
        data.push_back(static_cast<BYTE>(code(i)));
        if (m_withDelays) {
            data.push_back(DelayMark);
            data.push_back(static_cast<BYTE>((delay(i) >> 8) & 0xff));
            data.push_back(static_cast<BYTE>(delay(i) & 0xff));
        }
    }
    for (int k = 0; k < packets; ++k) {
        BYTE* packet = buffer + k * HWI_PACKET_SIZE;
        writeHead(packet);
        packet[5] = static_cast<BYTE>(m_parameter & 0xff);
        packet[6] = static_cast<BYTE>(m_withDelays & 0xff);
        packet[7] = static_cast<BYTE>((m_value >> 8) & 0xff);
        packet[8] = static_cast<BYTE>(m_value & 0xff);
        packet[9] = static_cast<BYTE>((length >> 8) & 0xff);
        packet[10] = static_cast<BYTE>(length & 0xff);
        const int run = std::min(DataPerPacket, length - k * DataPerPacket);
        std::memcpy(packet + HeadLength, data.data() + k * DataPerPacket, run);
    }
    return true;
}

bool CMacroKeyDefine::deserialize(const BYTE* packets, int /*packetSize*/, int totalLength)
{
    m_codes.clear();
    m_delays.clear();
    if (!packets || totalLength < HWI_PACKET_SIZE)
        return true;
    m_parameter = packets[5];
    m_withDelays = packets[6];
    m_value = packets[7] * 256 + packets[8];
    // The data is bytes 11 to 63 of each packet, joined. A head that claims more data than the packets brought
    // is read as far as they go.
    const int count = totalLength / HWI_PACKET_SIZE;
    const int length = std::min(packets[9] * 256 + packets[10], count * DataPerPacket);
    auto data = [packets](int i) {
        return packets[(i / DataPerPacket) * HWI_PACKET_SIZE + HeadLength + i % DataPerPacket];
    };

    if (!m_withDelays) {
        m_codes.resize(length);
        BYTE* codes = m_codes.narrowData();
        for (int at = 0; at < length; at += DataPerPacket)
            std::memcpy(codes + at, packets + (at / DataPerPacket) * HWI_PACKET_SIZE + HeadLength,
                        std::min(DataPerPacket, length - at));
        return true;
    }
    // Four bytes per event; the last event's delay bytes are not taken. L = 0 carries no event.
    const int events = length == 0 ? 0 : (length - 1) / 4 + 1;
    m_codes.resize(events);
    for (int i = 0; i < events; ++i) {
        m_codes.set(i, data(4 * i));
        if (i + 1 < events)
            setDelay(i, data(4 * i + 2) * 256 + data(4 * i + 3));
    }
    return true;
}

void CMacroKeyDefine::setEventCount(int count)
{
    count = std::clamp(count, 0, maxEvents());
    m_codes.resize(count);
    if (!m_delays.empty())
        m_delays.resize(count);
}

void CMacroKeyDefine::setEvent(int index, int code, int delay)
{
    if (index < 0 || index >= eventCount())
        return;
    m_codes.set(index, code);
    setDelay(index, delay);
}

void CMacroKeyDefine::setDelay(int index, int delay)
{
    if (m_delays.empty()) {
        if (delay == 0)
            return;
        m_delays.resize(eventCount());
    }
    m_delays.set(index, delay);
}
