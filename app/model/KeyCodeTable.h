#pragma once
// The key-code vocabulary: the program's key codes with their English names and the
// keyboard's hardware codes. CKeyboardModel::initTables copies these into theModel.
#include <windef.h>

struct KeyCodeRow {
    int32_t keyCode;
    LPCWSTR name;    // nullptr: the name depends on the device type (KeyCodeNameByDevice below)
    int32_t hwCode;  // 0: no hardware code
};

extern const KeyCodeRow kKeyCodeRows[];
extern const size_t kKeyCodeRowCount;

// Key code 999 has hardware code 77 ("Power" shares it) and no name.
constexpr int32_t kUnnamedPowerKeyCode = 999;
constexpr int32_t kUnnamedPowerHwCode = 77;

// Names that differ between device types. A device type takes the first row whose
// range holds it.
struct KeyCodeNameByDevice {
    int32_t firstType;
    int32_t lastType;
    LPCWSTR name398;
    LPCWSTR name399;
};
extern const KeyCodeNameByDevice kFrequenceNames[];
extern const size_t kFrequenceNameCount;

struct KeyCodeNameByRange {
    int32_t firstType;
    int32_t lastType;
    LPCWSTR name405;
    LPCWSTR name407;
    LPCWSTR name410;
};
extern const KeyCodeNameByRange kTriggerLockNames[];
extern const size_t kTriggerLockNameCount;

// Names of the KeyMode values, index = KeyMode.
struct KeyModeNameRow {
    int32_t mode;
    LPCWSTR english;
    LPCWSTR chinese;
    LPCWSTR korean;
};
extern const KeyModeNameRow kKeyModeNames[9];
