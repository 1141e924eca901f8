#pragma once
// One key's definition on one layer, and its form as the keyboard's 64-byte record packets.
#include "windows.h"

constexpr int HWI_PACKET_SIZE = 64;

class CKeyDefine {
public:
    enum Type { Normal = 0, Continuous = 1, MacroFirst = 2, MacroLast = 4 };

    CKeyDefine(int key, int layer) : m_key(key), m_layer(layer) {}
    virtual ~CKeyDefine() = default;
    CKeyDefine(const CKeyDefine&) = delete;
    CKeyDefine& operator=(const CKeyDefine&) = delete;

    // With a null buffer: stores the record size (and, for normal and continuous records, the head length) and
    // returns false. With a buffer: *recordSize is the buffer's size; writes the packets into it (zeroed by the
    // caller) and returns true.
    virtual bool serialize(BYTE* buffer, int packetSize, int* recordSize, int* headLength = nullptr) const = 0;
    // Reads the fields after the head (layer, key and type are set by whoever made the object) from totalLength
    // bytes of packets.
    virtual bool deserialize(const BYTE* packets, int packetSize, int totalLength) = 0;

    int key() const { return m_key; }
    int layer() const { return m_layer; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

protected:
    // Bytes 0 to 4 of every record packet: 0x00, 0xF0, layer, key, type.
    void writeHead(BYTE* packet) const;

    int m_key;
    int m_layer;
    int m_type = Normal;
};
