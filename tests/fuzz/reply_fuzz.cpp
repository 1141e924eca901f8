// libFuzzer entry: the keyboard's replies as the device library and the model take them. The first byte picks
// the transfer (key definitions, lights, counters, version); the rest are the reports' payloads, 64 bytes each
// (the last one may be short), and the keyboard falls silent after them. Key definitions then go into the model
// as the program's read does, and back out as the program's write sends them.
#include "CKeyboardModel.h"
#include "CKeyboardUtil.h"
#include "CQL60.h"
#include "FirmwareVersion.h"
#include "HwiProtocol.h"
#include "KeyConfigRecord.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A keyboard that sends the given payloads and takes every report.
class ReplayedKeyboard : public CKeyboardUtil {
public:
    ReplayedKeyboard(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool writeReport(const BYTE* report, int length) override { return report && length == HWI_REPORT_SIZE; }

    bool readReport(BYTE* payload, DWORD* length, int /*timeout*/) override
    {
        if (m_at >= m_size)
            return false;  // a time-out
        const size_t arrived = std::min<size_t>(HWI_PAYLOAD_SIZE, m_size - m_at);
        std::memcpy(payload, m_data + m_at, std::min<size_t>(*length, arrived));
        *length = static_cast<DWORD>(arrived);
        m_at += arrived;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

CKeyboardModel& model()
{
    static CKeyboardModel* const m = [] {
        auto* created = new CKeyboardModel;
        created->m_deviceType = 21;
        created->initTables();
        return created;
    }();
    return *m;
}

// What the model's read does with each slot the library holds.
void into_model(const CQL60& keyboard)
{
    CKeyboardModel& m = model();
    m.resetToDefaults();
    static std::vector<int32_t> record(kRecordBufferInts);
    int64_t rowsLeft = CKeyboardModel::kMaxReadRows;
    for (int level = 0; level < HWI_LAYERS; ++level) {
        for (int key = 1; key <= HWI_KEYS_PER_LAYER; ++key) {
            record[0] = -1;
            record[1] = 0;
            keyDefineToRecord(keyboard.definition(CQL60::slotOf(level + 1, key)), record.data(), kRecordBufferInts);
            rowsLeft -= m.applyKeyRecord(2 * key + level, record.data(), kRecordBufferInts,
                                         int32_t(std::min<int64_t>(rowsLeft, CKeyList::kMaxRows)));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ReplayedKeyboard io(data + 1, size - 1);
    CQL60 keyboard(&io);
    switch (data[0] % 4) {
    case 0:
        if (keyboard.readKeyDefines(nullptr))
            into_model(keyboard);
        keyboard.writeKeyDefines(nullptr, HWI_KEYS_PER_LAYER, HWI_LAYERS);
        break;
    case 1: keyboard.readLightBytes(); break;
    case 2: keyboard.readPressCounter(); break;
    case 3: {
        // The version text: payload bytes 2 to 63 in the ANSI code page, as the library reads it, then the
        // version the firmware dialog finds in it.
        BYTE payload[HWI_PAYLOAD_SIZE] = {};
        DWORD length = HWI_PAYLOAD_SIZE;
        if (!io.readReport(payload, &length, 0))
            break;
        WCHAR text[HWI_PAYLOAD_SIZE - 2] = {};
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(payload + 2), HWI_PAYLOAD_SIZE - 2, text,
                            HWI_PAYLOAD_SIZE - 2);
        FirmwareVersion version;
        if (parseKeyboardVersion(text, HWI_PAYLOAD_SIZE - 2, &version))
            titleVersionIsLower(u"FW8721_V1.2.3_.bin", version);
        break;
    }
    }
    return 0;
}
