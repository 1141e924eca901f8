#pragma once
// The whole configuration being edited, and the values the program's windows hand to each
// other. One instance, theModel, lives from static construction to exit; members are public
// and have no lock (device operations run on one worker while the dialogs wait).
#include <windows.h>
#include <atlstr.h>

#include "CKeyList.h"
#include "DefaultKeyMaps.h"
#include "CQL60HWI.h"

#include <map>
#include <string>

// The kind of a slot's assignment (profile attribute "Mode").
namespace KeyMode {
enum Value : int32_t {
    NotSet = 0,
    Single = 1,
    Combo = 2,
    Macro = 3,
    Emulation = 4,
    Multimedia = 5,
    Mouse = 6,
    Function = 7,
    Power = 8,
};
constexpr int32_t Count = 9;
}  // namespace KeyMode

constexpr int kCodeTableSize = 1024;
constexpr int kLightAreaInts = 3 * kMaxKeyId;  // red, green, blue of key IDs 1-108
constexpr int kRecordBufferInts = 65536;        // one KeyConfigRecord buffer

class CKeyboardModel {
public:
    CKeyboardModel();
    ~CKeyboardModel();
    CKeyboardModel(const CKeyboardModel&) = delete;
    CKeyboardModel& operator=(const CKeyboardModel&) = delete;

    // Vocabulary.
    bool initTables();
    CString keyCodeName(int32_t code, bool withSuffix) const;
    CString hardwareCodeName(int32_t hwCode) const;

    // Factory defaults.
    int32_t defaultHardwareCode(int32_t keyId, int32_t level) const;
    void resetToDefaults();

    // One line describing a key's assignment on one level.
    CString assignmentSummary(int32_t keyId, int32_t level) const;

    // Profiles. saveProfile is false when the file could not be written (the old file then
    // stays as it was); loadProfile is false, changing nothing, when the file cannot be read
    // or is not a profile.
    bool saveProfile(const CString& path) const;
    bool loadProfile(const CString& path);

    // Device conversion. Each returns the device library's result.
    int32_t itemToHardwareCode(const CString& row) const;
    bool writeKeysToDevice(HWND progressWnd, int keyCount);
    bool writeLightToDevice();
    bool readPressCounters();
    bool readKeysFromDevice(HWND progressWnd);
    bool readLightFromDevice();

    // The record conversions behind the key transfers, without I/O. buildKeyRecord writes the
    // KeyConfigRecord of a slot into buf and returns its number of ints, 0 for a slot that
    // holds no assignment. applyKeyRecord rebuilds a slot from a record of count ints, its list cut to at most
    // maxRows rows; it returns the rows the slot's list took from the record (0 when it kept its list).
    int buildKeyRecord(int slot, int32_t* buf, int capacity) const;
    int32_t applyKeyRecord(int slot, const int32_t* record, int count, int32_t maxRows = CKeyList::kMaxRows);
    // Rows one read from the keyboard puts into the lists of all slots together: as many as a profile brings,
    // plus every slot holding the longest macro the key assignment dialog records (1,600 rows). Only a
    // keyboard that sends junk has more; the slots read last are then cut.
    static constexpr int64_t kMaxReadRows = CKeyList::kMaxReadItems + int64_t(kSlotCount - 2) * 1600;
    // Most and least pressed key from m_pressCount.
    void findMostAndLeastPressed();

    std::string m_language;
    int32_t m_deviceType;
    int32_t m_configDirty;
    int32_t m_inputBlocked;
    float m_uiScale;
    std::map<int32_t, CString> m_keyCodeNames;
    int32_t m_keyCodeToHw[kCodeTableSize];
    int32_t m_hwToKeyCode[kCodeTableSize];
    CString m_modeNamesKo[KeyMode::Count];
    CString m_modeNamesZh[KeyMode::Count];
    CString m_modeNamesEn[KeyMode::Count];
    int32_t m_currentKey;
    int32_t m_currentLevel;
    CKeyList m_predefinedMacro;
    CKeyList m_predefinedCombo;
    CKeyList m_predefinedEmu;
    int32_t m_areaColors[kMaxKeyId + 1][3];
    int32_t m_keyMode[kSlotCount];
    int32_t m_hwCode[kSlotCount];
    CKeyList m_comboKeys[kSlotCount];
    int32_t m_pressCount[kMaxKeyId + 1];
    int32_t m_mostPressedKey;
    int32_t m_leastPressedKey;
    BYTE m_multiKeyMask[kMaxKeyId + 1];
    int32_t m_multiKeyColors[kMaxKeyId + 1][3];
    int32_t m_multiKeyColor[3];
    int32_t m_virtualKey;
    int32_t m_virtualComboKeys[6];
    int32_t m_virtualComboCount;
    CQL60HWI m_hwi;
    HWND m_progressWnd;
    CString m_firmwarePath;

private:
    void resetPressCounters();
};

// The one model of the program. It is defined by the program, in the same source file as
// theApp, so that theApp is constructed first and destroyed last.
extern CKeyboardModel theModel;
