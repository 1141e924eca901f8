#include "CNormalKeyDefine.h"

#include <algorithm>

bool CNormalKeyDefine::serialize(BYTE* buffer, int packetSize, int* recordSize, int* headLength) const
{
    if (!buffer) {
        if (recordSize) *recordSize = HWI_PACKET_SIZE;
        if (headLength) *headLength = HeadLength;
        return false;
    }
    if (packetSize != HWI_PACKET_SIZE || !recordSize || *recordSize < HWI_PACKET_SIZE)
        return false;
    writeHead(buffer);
    const int n = std::min(count(), MaxCodes);
    buffer[5] = static_cast<BYTE>(n);
    for (int i = 0; i < n; ++i)
        buffer[HeadLength + i] = static_cast<BYTE>(m_codes[i]);
    return true;
}

bool CNormalKeyDefine::deserialize(const BYTE* packets, int /*packetSize*/, int totalLength)
{
    m_codes.clear();
    if (!packets || totalLength < HWI_PACKET_SIZE)
        return true;
    const int n = std::min<int>(packets[5], MaxCodes);
    for (int i = 0; i < n; ++i)
        m_codes.push_back(packets[HeadLength + i]);
    return true;
}

void CNormalKeyDefine::setCodes(std::vector<int> codes)
{
    if (codes.size() > static_cast<size_t>(MaxCodes))
        codes.resize(MaxCodes);
    m_codes = std::move(codes);
}
