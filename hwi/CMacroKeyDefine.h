#pragma once
// A macro (types 2, 3, 4 = play mode + 2): key events with or without their delays, cut into 53-byte data runs,
// one packet per run, each packet repeating the 11-byte head with the total data length L.
#include "CKeyDefine.h"
#include "PackedInts.h"

class CMacroKeyDefine : public CKeyDefine {
public:
    static constexpr int HeadLength = 11;
    static constexpr int DataPerPacket = HWI_PACKET_SIZE - HeadLength;  // 53
    static constexpr int MaxDataLength = 65535;                         // L is 16 bits
    static constexpr BYTE DelayMark = 0xC8;

    CMacroKeyDefine(int key, int layer) : CKeyDefine(key, layer) { m_type = MacroFirst; }

    // Size query gives 64 x ceil(L / 53), 0 for a macro without events (nothing is written then).
    bool serialize(BYTE* buffer, int packetSize, int* recordSize, int* headLength = nullptr) const override;
    // totalLength / 64 packets; data is bytes 11 to 63 of each, joined.
    bool deserialize(const BYTE* packets, int packetSize, int totalLength) override;

    void setWithDelays(int flag) { m_withDelays = flag; }
    int withDelays() const { return m_withDelays; }
    void setParameter(int parameter) { m_parameter = parameter; }
    int parameter() const { return m_parameter; }
    void setValue(int value) { m_value = value; }
    int value() const { return m_value; }

    // Resizes the list of events, new ones 0 with no delay. Negative counts are 0, and counts past what L can
    // describe with the current with-delays flag (65535 events, 16383 with delays) are cut.
    void setEventCount(int count);
    int eventCount() const { return m_codes.size(); }
    int maxEvents() const { return m_withDelays ? MaxDataLength / 4 : MaxDataLength; }
    void setEvent(int index, int code, int delay);
    int code(int index) const { return m_codes.at(index); }
    // Codes first .. first + count - 1 into out.
    void copyCodes(int first, int count, int* out) const { m_codes.copyTo(first, count, out); }
    int delay(int index) const { return index < m_delays.size() ? m_delays.at(index) : 0; }

    // L: one byte per event, four with delays.
    int dataLength() const;

private:
    void setDelay(int index, int delay);

    int m_withDelays = 0;
    int m_parameter = 0;
    PackedInts<BYTE> m_codes;
    // Empty until an event is given a delay: a macro without delays holds none.
    PackedInts<uint16_t> m_delays;
    int m_value = 0;
};
