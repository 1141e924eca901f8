#pragma once
// A plain key or key combination (type 0): up to 58 codes in one packet.
#include <vector>

#include "CKeyDefine.h"

class CNormalKeyDefine : public CKeyDefine {
public:
    static constexpr int MaxCodes = 58;
    static constexpr int HeadLength = 6;

    CNormalKeyDefine(int key, int layer) : CKeyDefine(key, layer) { m_type = Normal; }

    bool serialize(BYTE* buffer, int packetSize, int* recordSize, int* headLength = nullptr) const override;
    bool deserialize(const BYTE* packets, int packetSize, int totalLength) override;

    // Codes past the 58 that fit the packet are dropped here, not at sending time.
    void setCodes(std::vector<int> codes);
    const std::vector<int>& codes() const { return m_codes; }
    int count() const { return static_cast<int>(m_codes.size()); }

private:
    std::vector<int> m_codes;
};
