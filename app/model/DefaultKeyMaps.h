#pragma once
// Factory assignments of both layers, one read-only table per device type that has one.
#include <windef.h>

constexpr int kMaxKeyId = 108;
constexpr int kSlotCount = 2 * (kMaxKeyId + 1);  // slot = 2 x key ID + level

// Key count of the layout family of a device type: 82, 108, 87, 68 or 99; 0 from 50 up.
int layoutKeyCount(int deviceType);

// Hardware codes by slot (2 x key ID + level) for key IDs 0 to keyCount.
struct DefaultKeyMap {
    int32_t deviceType;
    int32_t keyCount;
    BYTE codes[kSlotCount];
};

// The table of a device type, or nullptr when it has none.
const DefaultKeyMap* findDefaultKeyMap(int deviceType);

// The 24 device types with a table, ascending; for tests and tools that walk them all.
extern const int kDefaultKeyMapTypes[24];

// The tables as they are written down: the top layer per family as runs of hardware codes
// over key IDs 0 to N, and the Fn layer as groups of device types sharing key:code pairs.
struct CodeRun {
    BYTE first;
    BYTE last;
};
struct TopLayerRow {
    int32_t keyCount;
    BYTE types[6];    // device types of the family with a table, 0-terminated
    CodeRun runs[32]; // {0, 0} after the last run except as the first run
};
struct FnPair {
    BYTE keyId;
    BYTE hwCode;
};
struct FnLayerRow {
    BYTE types[6];    // 0-terminated
    FnPair pairs[36]; // keyId 0 ends the list
};
extern const TopLayerRow kTopLayerRows[5];
extern const FnLayerRow kFnLayerRows[];
extern const size_t kFnLayerRowCount;
