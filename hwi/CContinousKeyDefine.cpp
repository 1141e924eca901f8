#include "CContinousKeyDefine.h"

#include <algorithm>

bool CContinousKeyDefine::serialize(BYTE* buffer, int packetSize, int* recordSize, int* headLength) const
{
    if (!buffer) {
        if (recordSize) *recordSize = HWI_PACKET_SIZE;
        if (headLength) *headLength = HeadLength;
        return false;
    }
    if (packetSize != HWI_PACKET_SIZE || !recordSize || *recordSize < HWI_PACKET_SIZE)
        return false;
    writeHead(buffer);
    if (m_codes.empty())
        return false;
    buffer[5] = static_cast<BYTE>((m_value >> 8) & 0xff);
    buffer[6] = static_cast<BYTE>(m_value & 0xff);
    const int n = std::min(count(), MaxCodes);
    buffer[7] = static_cast<BYTE>(n);
    for (int i = 0; i < n; ++i)
        buffer[HeadLength + i] = static_cast<BYTE>(m_codes[i]);
    return true;
}

bool CContinousKeyDefine::deserialize(const BYTE* packets, int /*packetSize*/, int totalLength)
{
    m_codes.clear();
    m_value = 0;
    if (!packets || totalLength < HWI_PACKET_SIZE)
        return true;
    m_value = packets[5] * 256 + packets[6];
    const int n = std::min<int>(packets[7], MaxCodes);
    for (int i = 0; i < n; ++i)
        m_codes.push_back(packets[HeadLength + i]);
    return true;
}

void CContinousKeyDefine::setCodes(std::vector<int> codes)
{
    if (codes.size() > static_cast<size_t>(MaxCodes))
        codes.resize(MaxCodes);
    m_codes = std::move(codes);
}
