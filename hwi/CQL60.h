#pragma once
// What the library knows of the keyboard's memory (key definitions of both layers, light colours, press
// counters) and the report sequences that move each of them to and from the keyboard.
#include <memory>
#include <vector>

#include "CKeyDefine.h"
#include "CKeyboardDefine.h"
#include "HwiProtocol.h"

class CKeyboardUtil;

class CQL60 : public CKeyboardDefine {
public:
    // io is not owned: the facade owns it.
    explicit CQL60(CKeyboardUtil* io);
    ~CQL60() override;
    CQL60(const CQL60&) = delete;
    CQL60& operator=(const CQL60&) = delete;

    LPCWSTR getPid() override { return u"502f"; }
    LPCWSTR getVid() override { return u"0483"; }

    bool readKeyDefines(HWND progressWnd);
    bool writeKeyDefines(HWND progressWnd, int keysPerLayer, int layers);
    bool readLightBytes();
    // True only when every report of the sequence was written.
    bool writeLightBytes();
    bool readPressCounter();

    // Slot = (layer number - 1) x 108 + (key number - 1).
    static int slotOf(int layerNumber, int keyNumber) { return (layerNumber - 1) * HWI_KEYS_PER_LAYER + keyNumber - 1; }
    const CKeyDefine* definition(int slot) const;
    void setDefinition(int slot, std::unique_ptr<CKeyDefine> def);
    void clearDefinitions();

    BYTE* lightBytes() { return m_light; }
    const BYTE* counterBytes() const { return m_counter; }

private:
    bool send(const HwiReport& report);
    // Starts a sequence: drops what is waiting, then sends the request.
    bool request(BYTE command);
    bool receive(BYTE* payload);
    // Reads chunks with the given command byte into buffer until the 0xE6 end marker.
    bool readChunks(BYTE chunkCommand, BYTE* buffer, int capacity);
    void post_progress(HWND wnd, int slot);

    CKeyboardUtil* m_io;
    std::vector<std::unique_ptr<CKeyDefine>> m_table;  // KeyDefineTable: 216 slots
    BYTE m_light[HWI_LIGHT_BYTES];
    BYTE m_counter[HWI_COUNTER_BYTES];
};
