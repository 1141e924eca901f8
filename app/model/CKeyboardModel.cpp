#include "CKeyboardModel.h"

#include "KeyCodeTable.h"

#include <cstring>

CKeyboardModel::CKeyboardModel()
    : m_deviceType(0), m_configDirty(0), m_inputBlocked(0), m_uiScale(0.0f), m_keyCodeToHw{}, m_hwToKeyCode{},
      m_currentKey(0), m_currentLevel(0), m_areaColors{}, m_keyMode{}, m_hwCode{}, m_mostPressedKey(-1),
      m_leastPressedKey(-1), m_multiKeyMask{}, m_multiKeyColors{}, m_multiKeyColor{}, m_virtualKey(0),
      m_virtualComboKeys{}, m_virtualComboCount(0), m_progressWnd(nullptr)
{
    resetPressCounters();
}

CKeyboardModel::~CKeyboardModel() = default;

// Counters never read from the keyboard: every byte 200, so each reads as a negative count,
// which the main window shows as blank.
void CKeyboardModel::resetPressCounters()
{
    std::memset(m_pressCount, 200, sizeof(m_pressCount));
    m_mostPressedKey = -1;
    m_leastPressedKey = -1;
}

static LPCWSTR device_name(int32_t keyCode, int32_t deviceType)
{
    for (size_t i = 0; i < kFrequenceNameCount; ++i) {
        const KeyCodeNameByDevice& r = kFrequenceNames[i];
        if (deviceType >= r.firstType && deviceType <= r.lastType) {
            if (keyCode == 398) return r.name398;
            if (keyCode == 399) return r.name399;
        }
    }
    for (size_t i = 0; i < kTriggerLockNameCount; ++i) {
        const KeyCodeNameByRange& r = kTriggerLockNames[i];
        if (deviceType >= r.firstType && deviceType <= r.lastType) {
            if (keyCode == 405) return r.name405;
            if (keyCode == 407) return r.name407;
            if (keyCode == 410) return r.name410;
        }
    }
    return nullptr;
}

bool CKeyboardModel::initTables()
{
    for (size_t i = 0; i < kKeyCodeRowCount; ++i) {
        const KeyCodeRow& row = kKeyCodeRows[i];
        LPCWSTR name = row.name ? row.name : device_name(row.keyCode, m_deviceType);
        if (name) m_keyCodeNames[row.keyCode] = CString(name);
        m_keyCodeToHw[row.keyCode] = row.hwCode;
    }
    m_keyCodeToHw[kUnnamedPowerKeyCode] = kUnnamedPowerHwCode;

    // The inverse, in ascending key-code order: a later key code wins, so hardware code 77
    // leads to 999 (no name) and hardware code 0 to 1023.
    for (int32_t code = 0; code < kCodeTableSize; ++code) {
        int32_t hw = m_keyCodeToHw[code];
        if (hw >= 0 && hw < kCodeTableSize) m_hwToKeyCode[hw] = code;
    }

    for (int m = 0; m < KeyMode::Count; ++m) {
        m_modeNamesKo[m] = CString(kKeyModeNames[m].korean);
        m_modeNamesZh[m] = CString(kKeyModeNames[m].chinese);
        m_modeNamesEn[m] = CString(kKeyModeNames[m].english);
    }
    m_language = "KOREA";
    return true;
}

static const WCHAR kNoName[] = u"-- --";

CString CKeyboardModel::keyCodeName(int32_t code, bool withSuffix) const
{
    auto it = m_keyCodeNames.find(code & 511);
    if (it == m_keyCodeNames.end()) return CString(kNoName);
    CString name = it->second;
    if (withSuffix) name += (code >> 9) == 0 ? u" Down" : u" UP";
    return name;
}

CString CKeyboardModel::hardwareCodeName(int32_t hwCode) const
{
    if (hwCode < 0 || hwCode >= kCodeTableSize) return CString(kNoName);
    auto it = m_keyCodeNames.find(m_hwToKeyCode[hwCode] & 511);
    if (it == m_keyCodeNames.end()) return CString(kNoName);
    return it->second;
}

int32_t CKeyboardModel::defaultHardwareCode(int32_t keyId, int32_t level) const
{
    const DefaultKeyMap* map = findDefaultKeyMap(m_deviceType);
    if (!map || keyId < 0 || keyId > map->keyCount || level < 0 || level > 1) return -1;
    return map->codes[2 * keyId + level];
}

// KeyMode of a factory hardware code.
static int32_t default_mode(int32_t h)
{
    if (h == 0) return KeyMode::NotSet;
    if (h >= 75 && h <= 77) return KeyMode::Power;
    if (h < 108 || h == 204 || (h >= 210 && h <= 221)) return KeyMode::Single;
    if (h <= 125) return KeyMode::Multimedia;
    if (h <= 134 || h == 157 || h == 158 || h == 173) return KeyMode::Mouse;
    if (h >= 199 && h <= 203) return KeyMode::Single;
    return KeyMode::Function;
}

void CKeyboardModel::resetToDefaults()
{
    m_predefinedMacro.clear();
    m_predefinedMacro.m_sizeOfView = 9;
    m_predefinedCombo.clear();
    m_predefinedCombo.m_sizeOfView = 6;
    m_predefinedEmu.clear();
    m_predefinedEmu.m_sizeOfView = 9;
    std::memset(m_areaColors, 0, sizeof(m_areaColors));

    int keyCount = layoutKeyCount(m_deviceType);
    if (keyCount == 0) return;
    const DefaultKeyMap* map = findDefaultKeyMap(m_deviceType);
    for (int key = 0; key <= keyCount; ++key) {
        for (int level = 0; level < 2; ++level) {
            int s = 2 * key + level;
            if (map) m_hwCode[s] = map->codes[s];
            m_comboKeys[s].clear();
            m_keyMode[s] = default_mode(m_hwCode[s]);
        }
    }
}

// Shortens a macro row for the summary: a delay row "<120 ms>" to "120", a press or
// release row to the key name.
static CString short_macro_row(const CString& r)
{
    int l = r.GetLength();
    if (l > 4 && r.Find(u'<') == 0 && r.Find(u'>') == l - 1) return r.Mid(1, l - 5);
    int down = r.Find(u" Down");
    if (l > 5 && down >= 0 && down + 5 == l) return r.Left(l - 5);
    int up = r.Find(u" UP");
    if (l > 3 && up >= 0 && up + 3 == l) return r.Left(l - 3);
    return r;
}

CString CKeyboardModel::assignmentSummary(int32_t keyId, int32_t level) const
{
    if (keyId < 0 || keyId > kMaxKeyId || level < 0 || level > 1) return CString();
    int s = 2 * keyId + level;
    const CKeyList& list = m_comboKeys[s];
    CString text;
    switch (m_keyMode[s]) {
    case KeyMode::Combo:
    case KeyMode::Emulation:
        for (size_t i = 0; i < list.m_items.size(); ++i) {
            if (i > 0) text += u" | ";
            text += list.m_items[i];
        }
        return text;
    case KeyMode::Macro:
        for (size_t i = 0; i < list.m_items.size(); ++i) {
            if (i > 0) text += u",";
            text += short_macro_row(list.m_items[i]);
            if (text.GetLength() > 120) {
                text += u" ... ...";
                break;
            }
        }
        return text;
    case KeyMode::Single:
    case KeyMode::Multimedia:
    case KeyMode::Mouse:
    case KeyMode::Function:
    case KeyMode::Power:
        return hardwareCodeName(m_hwCode[s]);
    default:
        return text;
    }
}
