#include "DefaultKeyMaps.h"

#include <array>

int layoutKeyCount(int deviceType)
{
    if (deviceType < 10) return 82;
    if (deviceType < 20) return 108;
    if (deviceType < 30) return 87;
    if (deviceType < 40) return 68;
    if (deviceType < 50) return 99;
    return 0;
}

// Top layer of each family: key count, device types with a table, hardware codes of key
// IDs 0 to N as runs a-b.
const TopLayerRow kTopLayerRows[5] = {
    {82, {1, 2, 3, 4, 5}, {{0, 13}, {84, 84}, {14, 27}, {82, 82}, {28, 41}, {83, 83}, {42, 54}, {86, 86}, {55, 66}, {87, 87}, {85, 85}, {67, 71}, {156, 156}, {74, 74}, {88, 90}}},
    {108, {11, 12, 13, 14, 15}, {{0, 71}, {156, 156}, {73, 73}, {74, 74}, {78, 90}, {112, 112}, {114, 114}, {113, 113}, {159, 159}, {91, 93}, {105, 105}, {94, 96}, {106, 106}, {97, 104}, {107, 107}}},
    {87, {21, 22, 23, 24, 25, 26}, {{0, 71}, {156, 156}, {73, 73}, {74, 74}, {78, 90}}},
    {68, {31, 32, 33, 34}, {{0, 0}, {1, 1}, {15, 27}, {81, 81}, {28, 41}, {84, 84}, {42, 54}, {83, 83}, {55, 66}, {87, 87}, {86, 86}, {67, 71}, {156, 156}, {74, 74}, {88, 90}}},
    {99, {41, 42, 43, 44}, {{0, 13}, {84, 84}, {82, 82}, {85, 85}, {83, 83}, {86, 86}, {14, 27}, {91, 93}, {105, 105}, {28, 41}, {94, 96}, {106, 106}, {42, 54}, {97, 99}, {55, 66}, {87, 87}, {100, 102}, {67, 71}, {156, 156}, {74, 74}, {88, 90}, {103, 103}, {104, 104}, {107, 107}}},
};

// Fn layer: device types, then key ID:hardware code. Keys not listed have 0.
const FnLayerRow kFnLayerRows[] = {
    // Layout82
    {{1, 2, 3, 4, 5}, {{2, 112}, {3, 114}, {4, 113}, {5, 110}, {6, 109}, {7, 111}, {8, 108}, {14, 159}, {27, 79}, {29, 78}, {31, 158}, {32, 128}, {44, 80}, {46, 126}, {47, 129}, {48, 127}, {58, 81}, {60, 130}, {61, 132}, {62, 131}, {73, 152}, {74, 153}, {75, 155}, {78, 156}}},
    {{1, 2, 3, 4}, {{9, 149}}},
    {{1, 2, 5}, {{10, 168}, {11, 169}, {12, 170}, {13, 167}}},
    {{1, 4}, {{15, 136}, {16, 148}, {17, 138}, {18, 137}, {19, 139}, {71, 145}, {80, 143}, {81, 144}, {82, 142}}},
    // Layout108
    {{11, 12, 13, 14, 15}, {{67, 152}, {68, 153}, {69, 155}, {72, 156}, {84, 145}, {86, 144}, {88, 111}, {89, 109}, {90, 108}, {91, 110}}},
    {{11, 12, 13, 14}, {{10, 151}}},
    {{11, 12, 15}, {{1, 150}, {78, 167}, {81, 168}, {82, 169}, {83, 170}}},
    {{11, 14}, {{11, 135}, {14, 136}, {15, 148}, {16, 138}, {17, 137}, {18, 139}, {25, 142}, {26, 143}, {85, 146}, {87, 147}}},
    // Layout87
    {{21, 22, 23, 24, 25, 26}, {{67, 152}, {68, 153}, {69, 155}, {72, 156}, {77, 159}, {84, 145}, {86, 144}}},
    {{21, 22, 23, 24}, {{10, 151}}},
    {{21, 22, 25, 26}, {{1, 150}, {78, 167}, {81, 168}, {82, 169}, {83, 170}}},
    {{21, 24}, {{11, 135}, {14, 136}, {15, 148}, {16, 138}, {17, 137}, {18, 139}, {25, 142}, {26, 143}, {85, 146}, {87, 147}}},
    {{25, 26}, {{29, 158}, {30, 128}, {43, 126}, {44, 129}, {45, 127}, {56, 130}, {57, 132}, {58, 131}}},
    {{25}, {{2, 118}, {3, 120}, {4, 116}, {5, 115}, {6, 109}, {7, 108}, {8, 111}, {9, 110}, {10, 113}, {11, 114}, {12, 112}, {13, 117}}},
    // Layout68
    {{31, 32, 33, 34}, {{1, 14}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}, {15, 159}, {17, 158}, {18, 128}, {32, 126}, {33, 129}, {34, 127}, {42, 149}, {44, 82}, {46, 130}, {47, 132}, {48, 131}, {53, 78}, {54, 79}, {55, 80}, {57, 145}, {58, 85}, {59, 152}, {60, 153}, {61, 155}, {64, 156}, {67, 144}}},
    {{31, 32}, {{23, 168}, {24, 169}, {25, 170}, {26, 167}}},
    {{31, 34}, {{16, 146}, {37, 136}, {38, 148}, {39, 138}, {40, 137}, {41, 139}, {66, 143}, {68, 142}}},
    // Layout99
    {{41, 42, 43, 44}, {{1, 150}, {2, 112}, {3, 114}, {4, 113}, {5, 110}, {6, 109}, {7, 111}, {8, 108}, {9, 151}, {14, 159}, {15, 81}, {16, 78}, {17, 79}, {18, 80}, {41, 149}, {82, 207}, {83, 145}, {87, 152}, {88, 153}, {89, 155}, {92, 156}, {95, 144}}},
    {{41, 42}, {{10, 168}, {11, 169}, {12, 170}, {13, 167}, {42, 178}, {43, 176}}},
    {{41, 44}, {{19, 136}, {20, 148}, {21, 138}, {22, 137}, {23, 139}, {24, 135}, {30, 142}, {31, 143}, {94, 146}, {96, 147}}},
};
const size_t kFnLayerRowCount = sizeof(kFnLayerRows) / sizeof(kFnLayerRows[0]);

const int kDefaultKeyMapTypes[24] = {1,  2,  3,  4,  5,  11, 12, 13, 14, 15, 21, 22,
                                     23, 24, 25, 26, 31, 32, 33, 34, 41, 42, 43, 44};

static bool holds_type(const BYTE* types, int deviceType)
{
    for (int i = 0; i < 6 && types[i]; ++i)
        if (types[i] == deviceType) return true;
    return false;
}

static DefaultKeyMap build_map(const TopLayerRow& top, int deviceType)
{
    DefaultKeyMap map{};
    map.deviceType = deviceType;
    map.keyCount = top.keyCount;
    int key = 0;
    for (size_t r = 0; r < sizeof(top.runs) / sizeof(top.runs[0]); ++r) {
        const CodeRun& run = top.runs[r];
        if (r > 0 && run.first == 0 && run.last == 0) break;
        for (int code = run.first; code <= run.last && key <= top.keyCount; ++code, ++key)
            map.codes[2 * key] = BYTE(code);
    }
    for (size_t g = 0; g < kFnLayerRowCount; ++g) {
        const FnLayerRow& row = kFnLayerRows[g];
        if (!holds_type(row.types, deviceType)) continue;
        for (const FnPair& p : row.pairs) {
            if (p.keyId == 0) break;
            if (p.keyId <= top.keyCount) map.codes[2 * p.keyId + 1] = p.hwCode;
        }
    }
    return map;
}

static std::array<DefaultKeyMap, 24> build_all()
{
    std::array<DefaultKeyMap, 24> maps{};
    size_t n = 0;
    for (const TopLayerRow& top : kTopLayerRows)
        for (int i = 0; i < 6 && top.types[i]; ++i)
            maps[n++] = build_map(top, top.types[i]);
    return maps;
}

const DefaultKeyMap* findDefaultKeyMap(int deviceType)
{
    static const std::array<DefaultKeyMap, 24> maps = build_all();
    for (const DefaultKeyMap& m : maps)
        if (m.deviceType == deviceType) return &m;
    return nullptr;
}
