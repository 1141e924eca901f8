#include "CKeyDefine.h"

#include "HwiProtocol.h"

void CKeyDefine::writeHead(BYTE* packet) const
{
    packet[0] = 0x00;
    packet[1] = HWI_CMD_KEY_RECORD;
    packet[2] = static_cast<BYTE>(m_layer);
    packet[3] = static_cast<BYTE>(m_key);
    packet[4] = static_cast<BYTE>(m_type);
}
