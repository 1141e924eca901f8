#pragma once
// A timed key sequence (type 1): a 16-bit value (the interval in ms) and up to 56 codes in one packet.
#include <vector>

#include "CKeyDefine.h"

class CContinousKeyDefine : public CKeyDefine {
public:
    static constexpr int MaxCodes = 56;
    static constexpr int HeadLength = 8;

    CContinousKeyDefine(int key, int layer) : CKeyDefine(key, layer) { m_type = Continuous; }

    // Without codes only bytes 0 to 4 are written and the result is false; the packet is sent all the same.
    bool serialize(BYTE* buffer, int packetSize, int* recordSize, int* headLength = nullptr) const override;
    bool deserialize(const BYTE* packets, int packetSize, int totalLength) override;

    void setValue(int value) { m_value = value; }
    int value() const { return m_value; }
    void setCodes(std::vector<int> codes);
    const std::vector<int>& codes() const { return m_codes; }
    int count() const { return static_cast<int>(m_codes.size()); }

private:
    int m_value = 0;
    std::vector<int> m_codes;
};
