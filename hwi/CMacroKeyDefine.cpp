#include "CMacroKeyDefine.h"

#include <algorithm>
#include <cstring>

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
        data.push_back(static_cast<BYTE>(m_codes[i]));
        if (m_withDelays) {
            data.push_back(DelayMark);
            data.push_back(static_cast<BYTE>((m_delays[i] >> 8) & 0xff));
            data.push_back(static_cast<BYTE>(m_delays[i] & 0xff));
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
    int length = packets[9] * 256 + packets[10];

    const int count = totalLength / HWI_PACKET_SIZE;
    std::vector<BYTE> data;
    data.reserve(count * DataPerPacket);
    for (int k = 0; k < count; ++k) {
        const BYTE* p = packets + k * HWI_PACKET_SIZE;
        data.insert(data.end(), p + HeadLength, p + HWI_PACKET_SIZE);
    }
    // A head that claims more data than the packets brought is read as far as they go.
    length = std::min<int>(length, static_cast<int>(data.size()));

    if (!m_withDelays) {
        m_codes.assign(data.begin(), data.begin() + length);
        m_delays.assign(length, 0);
        return true;
    }
    // Four bytes per event; the last event's delay bytes are not taken. L = 0 carries no event.
    const int events = length == 0 ? 0 : (length - 1) / 4 + 1;
    m_codes.resize(events);
    m_delays.assign(events, 0);
    for (int i = 0; i < events; ++i) {
        m_codes[i] = data[4 * i];
        if (i + 1 < events)
            m_delays[i] = data[4 * i + 2] * 256 + data[4 * i + 3];
    }
    return true;
}

void CMacroKeyDefine::setEventCount(int count)
{
    count = std::clamp(count, 0, maxEvents());
    m_codes.resize(count, 0);
    m_delays.resize(count, 0);
}

void CMacroKeyDefine::setEvent(int index, int code, int delay)
{
    if (index < 0 || index >= eventCount())
        return;
    m_codes[index] = code;
    m_delays[index] = delay;
}
