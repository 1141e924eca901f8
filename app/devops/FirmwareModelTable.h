#pragma once
// The keyboard models whose firmware files the firmware dialog accepts: per device type one or two prefixes
// that a file's title must begin with. A prefix is a model name followed by one blank or a firmware identifier
// followed by "_"; the row's display name is its first prefix without the last character.
#include <string>

struct FirmwareModelRow {
    int firstType;
    int lastType;
    const char16_t* prefixes[2];  // the second may be null
};

constexpr int kFirmwareModelCount = 19;
extern const FirmwareModelRow kFirmwareModelTable[kFirmwareModelCount];

// The row of a device type; nullptr when it has none (15, 41, 43, 44 and every unknown type).
const FirmwareModelRow* findFirmwareModel(int deviceType);
std::u16string firmwareDisplayName(const FirmwareModelRow& row);
// True when the title begins with one of the row's prefixes (exact, letter case included); false without a row.
bool firmwareTitleMatches(const FirmwareModelRow* row, const std::u16string& title);
