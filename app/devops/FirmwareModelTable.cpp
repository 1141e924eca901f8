#include "FirmwareModelTable.h"

// Device types, then the accepted prefixes in the order they are tried.
const FirmwareModelRow kFirmwareModelTable[kFirmwareModelCount] = {
    {1, 1, {u"FW8201_", nullptr}},
    {2, 2, {u"KB82-2 ", u"FW8202_"}},
    {3, 3, {u"KB82-3 ", nullptr}},
    {4, 4, {u"KB82-4 ", nullptr}},
    {5, 5, {u"KB82-5 ", nullptr}},
    {11, 11, {u"FW10811_", nullptr}},
    {12, 12, {u"KB108-12 ", u"FW10812_"}},
    {13, 13, {u"KB108-13 ", nullptr}},
    {14, 14, {u"KB108-14 ", nullptr}},
    {21, 21, {u"FW8721_", nullptr}},
    {22, 22, {u"KB87-22 ", u"FW8722_"}},
    {23, 23, {u"KB87-23 ", nullptr}},
    {24, 24, {u"KB87-24 ", nullptr}},
    {25, 26, {u"KB87-25 ", nullptr}},
    {31, 31, {u"FW6831_", u"FW6831B_"}},
    {32, 32, {u"KB68-32 ", u"FW6832_"}},
    {33, 33, {u"KB68-33 ", nullptr}},
    {34, 34, {u"KB68-34 ", nullptr}},
    {42, 42, {u"KB99-42 ", nullptr}},
};

const FirmwareModelRow* findFirmwareModel(int deviceType)
{
    for (const FirmwareModelRow& row : kFirmwareModelTable)
        if (deviceType >= row.firstType && deviceType <= row.lastType) return &row;
    return nullptr;
}

std::u16string firmwareDisplayName(const FirmwareModelRow& row)
{
    std::u16string first = row.prefixes[0] ? row.prefixes[0] : u"";
    if (!first.empty()) first.pop_back();
    return first;
}

bool firmwareTitleMatches(const FirmwareModelRow* row, const std::u16string& title)
{
    if (!row) return false;
    for (const char16_t* prefix : row->prefixes) {
        if (!prefix) continue;
        const std::u16string p(prefix);
        if (!p.empty() && title.compare(0, p.size(), p) == 0) return true;
    }
    return false;
}
