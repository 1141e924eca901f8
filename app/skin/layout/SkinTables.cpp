// The skin pictures by device type.
#include "SkinTables.h"

#include <climits>

namespace {

// Main window: device type, base, hover, selected. Types not listed (0 among them) have no main picture.
struct MainSkinRow {
    int deviceType;
    SkinSetIds set;
};

const MainSkinRow kMainSkins[] = {
    {1, {101, 102, 103}},
    {2, {146, 147, 145}},
    {3, {149, 150, 148}},
    {4, {155, 156, 154}},
    {5, {241, 242, 240}},
    {11, {157, 165, 161}},
    {12, {158, 166, 162}},
    {13, {159, 167, 163}},
    {14, {160, 168, 164}},
    {15, {238, 239, 237}},
    {21, {187, 191, 183}},
    {22, {188, 192, 184}},
    {23, {189, 193, 185}},
    {24, {190, 194, 186}},
    {25, {232, 233, 231}},
    {26, {235, 236, 234}},
    {31, {207, 215, 211}},
    {32, {208, 216, 212}},
    {33, {209, 217, 213}},
    {34, {210, 218, 214}},
    {41, {250, 254, 246}},
    {42, {251, 255, 247}},
    {43, {252, 256, 248}},
    {44, {253, 257, 249}},
};

// Key assignment pages 1-5 and 7; page 6 follows below.
const SkinSetIds kKeyMapPages[kKeyMapPageCount] = {
    {107, 108, 109}, {110, 111, 112}, {113, 114, 115}, {116, 117, 118}, {119, 120, 121}, {0, 0, 0}, {125, 126, 127},
};
constexpr int kPage6 = 5;

// Page 6 (keyboard functions) base picture of the types that do not take their range's default.
struct Page6BaseRow {
    int deviceType;
    int base;
};

const Page6BaseRow kPage6Bases[] = {
    {2, 151}, {5, 151}, {3, 152}, {4, 153},
    {12, 179}, {15, 179}, {22, 179}, {25, 179}, {26, 179}, {32, 179},
    {13, 180}, {23, 180}, {33, 180}, {43, 180},
    {14, 181}, {24, 181}, {34, 181}, {44, 181},
    {42, 271},
};

// Page 6 by range of device types: default base, hover, selected.
struct Page6RangeRow {
    int firstType;
    int lastType;
    SkinSetIds set;
};

const Page6RangeRow kPage6Ranges[] = {
    {INT_MIN, 9, {122, 123, 124}},
    {10, 40, {178, 182, 177}},
    {41, 49, {178, 272, 270}},
    {50, INT_MAX, {178, 182, 177}},
};

// Backlight and multi-key sets by range of device types (base, second, third). A single type's row wins over
// its family's range.
struct PanelSkinRow {
    int firstType;
    int lastType;
    SkinSetIds backlight;
    SkinSetIds multiKey;
};

const PanelSkinRow kPanelSkins[] = {
    {INT_MIN, 9, {131, 132, 133}, {142, 143, 144}},
    {10, 19, {169, 173, 134}, {170, 174, 135}},
    {14, 14, {171, 175, 136}, {172, 176, 137}},
    {20, 29, {199, 203, 195}, {200, 204, 196}},
    {24, 24, {201, 205, 197}, {202, 206, 198}},
    {30, 39, {219, 227, 223}, {220, 228, 224}},
    {34, 34, {221, 229, 225}, {222, 230, 226}},
    {40, 49, {263, 267, 259}, {264, 268, 260}},
    {44, 44, {265, 269, 261}, {262, 266, 258}},
};

const SkinSetIds kFirmware = {128, 129, 130};
constexpr int kScrollBar = 138;
const SkinSetIds kProgress = {139, 140, 141};
const SkinSetIds kVirtualKeyboard = {244, 245, 243};

}  // namespace

SkinIds skinIdsFor(int deviceType)
{
    SkinIds ids{};
    for (const MainSkinRow& row : kMainSkins)
        if (row.deviceType == deviceType) ids.main = row.set;

    for (int p = 0; p < kKeyMapPageCount; ++p) ids.keyMapPages[p] = kKeyMapPages[p];
    SkinSetIds& page6 = ids.keyMapPages[kPage6];
    for (const Page6RangeRow& row : kPage6Ranges)
        if (deviceType >= row.firstType && deviceType <= row.lastType) page6 = row.set;
    for (const Page6BaseRow& row : kPage6Bases)
        if (row.deviceType == deviceType) page6.base = row.base;

    ids.firmware = kFirmware;

    const PanelSkinRow* panel = nullptr;
    for (const PanelSkinRow& row : kPanelSkins) {
        if (deviceType < row.firstType || deviceType > row.lastType) continue;
        if (!panel || row.lastType - row.firstType < panel->lastType - panel->firstType) panel = &row;
    }
    if (panel) {
        ids.backlight = panel->backlight;
        ids.multiKey = panel->multiKey;
    }

    ids.scrollBar = kScrollBar;
    ids.progress = kProgress;
    ids.virtualKeyboard = kVirtualKeyboard;
    return ids;
}
