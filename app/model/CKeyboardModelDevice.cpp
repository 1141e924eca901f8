// Conversion between the model and the device library's records: key definitions as
// KeyConfigRecord int arrays, the 324-int light array, the 108 press counters.
#include "CKeyboardModel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Kinds of a KeyConfigRecord.
constexpr int32_t kRecordNormal = 0;
constexpr int32_t kRecordContinuous = 1;
constexpr int32_t kRecordMacro = 2;

constexpr int32_t kHwMouseLeft = 130;        // "Mouse Key Left"
constexpr int32_t kHwMouseDoubleClick = 199; // "Left Double Click": two left clicks on the wire

// Lists rebuilt from the keyboard: view sizes of the key assignment dialog's pages, and a
// row far past any real list, so that setItem appends.
constexpr int32_t kComboViewRows = 6;
constexpr int32_t kSequenceViewRows = 9;
constexpr int kAppendRow = 20000;

// KeyMode of a single hardware code read back from the keyboard.
int32_t mode_of_read_code(int32_t h)
{
    int32_t mode = KeyMode::Single;
    if (h >= 108 && h <= 125)
        mode = KeyMode::Multimedia;
    else if (h >= 126 && h <= 134)
        mode = KeyMode::Mouse;
    else if ((h >= 135 && h <= 198) || (h >= 205 && h <= 209))
        mode = KeyMode::Function;
    else if (h >= 75 && h <= 77)
        mode = KeyMode::Power;
    if (h == 157 || h == 158 || h == 173) mode = KeyMode::Mouse;
    return mode;
}

}  // namespace

int32_t CKeyboardModel::itemToHardwareCode(const CString& row) const
{
    int length = row.GetLength();
    if (row.Find(u"ms>") >= 0) {
        // "<%d ms>": the number after the first character. A row too short to hold one
        // reads as 0.
        int count = length - 5;
        if (count <= 0) return 0;
        return parseProfileInt(row.GetString() + 1, count);
    }
    LPCWSTR text = row.GetString();
    for (const auto& entry : m_keyCodeNames) {
        const CString& name = entry.second;
        int n = name.GetLength();
        if (n > length || std::char_traits<WCHAR>::compare(text, name.GetString(), size_t(n)) != 0) continue;
        int rest = length - n;
        LPCWSTR tail = text + n;
        if (rest == 0 || (rest == 3 && std::char_traits<WCHAR>::compare(tail, u" UP", 3) == 0) ||
            (rest == 5 && std::char_traits<WCHAR>::compare(tail, u" Down", 5) == 0)) {
            int32_t code = entry.first;
            return code >= 0 && code < kCodeTableSize ? m_keyCodeToHw[code] : 0;
        }
    }
    return 0;
}

int CKeyboardModel::buildKeyRecord(int slot, int32_t* buf, int capacity) const
{
    if (slot < 0 || slot >= kSlotCount || !buf || capacity < 6) return 0;
    int32_t mode = m_keyMode[slot];
    if (mode <= KeyMode::NotSet) return 0;
    const CKeyList& list = m_comboKeys[slot];
    int rows = int(list.m_items.size());
    auto put_rows = [&](int at) {
        // A list longer than the buffer is cut to what fits; the dialogs keep lists far shorter.
        if (rows > capacity - at) rows = capacity - at;
        for (int i = 0; i < rows; ++i) buf[at + i] = itemToHardwareCode(list.m_items[size_t(i)]);
        return at + rows;
    };
    switch (mode) {
    case KeyMode::Combo:
        buf[0] = kRecordNormal;
        if (rows > capacity - 2) rows = capacity - 2;
        buf[1] = rows;
        return put_rows(2);
    case KeyMode::Emulation:
        buf[0] = kRecordContinuous;
        buf[1] = list.m_delay;
        if (rows > capacity - 3) rows = capacity - 3;
        buf[2] = rows;
        return put_rows(3);
    case KeyMode::Macro: {
        if (rows > capacity - 6) rows = capacity - 6;
        buf[0] = kRecordMacro;
        buf[1] = list.m_playMode;
        buf[2] = list.m_playMode == 0 ? list.m_cycles : 0;
        if (list.m_isAutoInterval) {
            buf[3] = 0;
            buf[4] = list.m_delay;
            buf[5] = rows;
        } else {
            // Recorded rows alternate key, delay, key, ...: E events, the last without delay.
            buf[3] = 1;
            buf[4] = 0;
            buf[5] = (rows + 1) / 2;
        }
        return put_rows(6);
    }
    default:
        if (m_hwCode[slot] == kHwMouseDoubleClick) {
            buf[0] = kRecordNormal;
            buf[1] = 2;
            buf[2] = kHwMouseLeft;
            buf[3] = kHwMouseLeft;
            return 4;
        }
        buf[0] = kRecordNormal;
        buf[1] = 1;
        buf[2] = m_hwCode[slot];
        return 3;
    }
}

int32_t CKeyboardModel::applyKeyRecord(int slot, const int32_t* rec, int count, int32_t maxRows)
{
    if (slot < 0 || slot >= kSlotCount) return 0;
    // What does not form a record of a known kind clears the slot's mode.
    if (!rec || count < 2) {
        m_keyMode[slot] = KeyMode::NotSet;
        return 0;
    }
    // A list holds at most kMaxRows rows, the longest this program writes. A longer record comes
    // only from a keyboard that sends junk; it is cut from the end, as the dialogs trim a list.
    maxRows = std::max(0, std::min(maxRows, CKeyList::kMaxRows));
    CKeyList list;
    auto append_codes = [&](const int32_t* codes, int n) {
        list.m_items.reserve(size_t(n));
        for (int i = 0; i < n; ++i) list.setItem(kAppendRow, hardwareCodeName(codes[i]));
    };
    switch (rec[0]) {
    case kRecordNormal: {
        int32_t n = std::min(rec[1], maxRows);
        if (n <= 0 || n > count - 2) {
            m_keyMode[slot] = KeyMode::NotSet;
            return 0;
        }
        if (n == 1) {
            m_keyMode[slot] = mode_of_read_code(rec[2]);
            m_hwCode[slot] = rec[2];
            return 0;
        }
        if (n == 2 && rec[2] == kHwMouseLeft && rec[3] == kHwMouseLeft) {
            m_keyMode[slot] = KeyMode::Mouse;
            m_hwCode[slot] = kHwMouseDoubleClick;
            return 0;
        }
        list.m_sizeOfView = kComboViewRows;
        append_codes(rec + 2, n);
        m_keyMode[slot] = KeyMode::Combo;
        break;
    }
    case kRecordContinuous: {
        int32_t n = count >= 3 ? std::min(rec[2], maxRows) : 0;
        if (n <= 0 || n > count - 3) {
            m_keyMode[slot] = KeyMode::NotSet;
            return 0;
        }
        list.m_sizeOfView = kSequenceViewRows;
        list.m_delay = rec[1];
        append_codes(rec + 3, n);
        m_keyMode[slot] = KeyMode::Emulation;
        break;
    }
    case kRecordMacro: {
        bool withDelays = count >= 6 && rec[3] != 0;
        // With recorded delays E events make 2E - 1 rows.
        int32_t events = count >= 6 ? std::min(rec[5], withDelays ? (maxRows + 1) / 2 : maxRows) : 0;
        int64_t need = withDelays ? 5 + 2 * int64_t(events) : 6 + int64_t(events);
        if (events <= 0 || need > count) {
            m_keyMode[slot] = KeyMode::NotSet;
            return 0;
        }
        list.m_sizeOfView = kSequenceViewRows;
        list.m_playMode = rec[1];
        list.m_cycles = rec[2];
        list.m_isAutoInterval = !withDelays;
        list.m_delay = rec[4];
        if (!withDelays) {
            append_codes(rec + 6, events);
        } else {
            list.m_items.reserve(size_t(2 * events - 1));
            list.setItem(kAppendRow, hardwareCodeName(rec[6]));
            for (int32_t i = 1; i < events; ++i) {
                CString delay;
                delay.Format(u"<%d ms>", rec[6 + 2 * i - 1]);
                list.setItem(kAppendRow, delay);
                list.setItem(kAppendRow, hardwareCodeName(rec[6 + 2 * i]));
            }
        }
        m_keyMode[slot] = KeyMode::Macro;
        break;
    }
    default:
        m_keyMode[slot] = KeyMode::NotSet;
        return 0;
    }
    int32_t rows = int32_t(list.m_items.size());
    m_comboKeys[slot] = std::move(list);  // as assign, without a second copy of the rows
    return rows;
}

bool CKeyboardModel::writeKeysToDevice(HWND progressWnd, int keyCount)
{
    if (!m_hwi.prepare()) return false;
    if (keyCount < 0) keyCount = 0;
    if (keyCount > kMaxKeyId) keyCount = kMaxKeyId;
    std::vector<int32_t> record(kRecordBufferInts);
    // A record the library refuses is reported, but the other keys are still written.
    bool stored = true;
    for (int level = 0; level < 2; ++level) {
        for (int key = 1; key <= keyCount; ++key) {
            int n = buildKeyRecord(2 * key + level, record.data(), kRecordBufferInts);
            if (n > 0 && !m_hwi.setKeyConfiguration(level, key, record.data(), n)) stored = false;
        }
    }
    bool written = m_hwi.writeKeyConfigurationToDev(progressWnd, keyCount, 2);
    return written && stored;
}

bool CKeyboardModel::readKeysFromDevice(HWND progressWnd)
{
    // A failed read leaves the library's table as it was; rebuilding from it would show old
    // definitions as if the keyboard had sent them.
    if (!m_hwi.readKeyDefinationFromDev(progressWnd)) return false;
    std::vector<int32_t> record(kRecordBufferInts);
    bool ok = true;
    int64_t rowsLeft = kMaxReadRows;
    for (int level = 0; level < 2; ++level) {
        for (int key = 1; key <= kMaxKeyId; ++key) {
            // A definition the library cannot express writes nothing: this reads as no kind.
            record[0] = -1;
            record[1] = 0;
            if (!m_hwi.getKeyConfiguration(level, key, record.data(), kRecordBufferInts)) {
                ok = false;
                continue;
            }
            rowsLeft -= applyKeyRecord(2 * key + level, record.data(), kRecordBufferInts,
                                       int32_t(std::min<int64_t>(rowsLeft, CKeyList::kMaxRows)));
        }
    }
    return ok;
}

bool CKeyboardModel::writeLightToDevice()
{
    int32_t light[kLightAreaInts];
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c) light[3 * (key - 1) + c] = m_areaColors[key][c];
    return m_hwi.setKeyboardLightArea(light);
}

bool CKeyboardModel::readLightFromDevice()
{
    if (!m_hwi.readKeyLightFromDev()) return false;
    int32_t light[kLightAreaInts];
    if (!m_hwi.getKeyboardLightArea(light)) return false;
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c) m_areaColors[key][c] = light[3 * (key - 1) + c];
    return true;
}

bool CKeyboardModel::readPressCounters()
{
    int32_t counters[kMaxKeyId];
    if (!m_hwi.getPressCounterFromDev(counters)) return false;
    for (int key = 1; key <= kMaxKeyId; ++key) m_pressCount[key] = counters[key - 1];
    findMostAndLeastPressed();
    return true;
}

// Ties go to the lowest key ID; a count of 0 or less is never the least pressed.
void CKeyboardModel::findMostAndLeastPressed()
{
    int most = 1;
    for (int key = 2; key <= kMaxKeyId; ++key)
        if (m_pressCount[key] > m_pressCount[most]) most = key;
    m_mostPressedKey = m_pressCount[most] >= 1 ? most : -1;

    int least = 1;
    for (int key = 2; key <= kMaxKeyId; ++key)
        if (m_pressCount[key] >= 1 && (m_pressCount[key] < m_pressCount[least] || m_pressCount[least] < 1))
            least = key;
    m_leastPressedKey = m_pressCount[least] >= 1 ? least : -1;
}
