#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "CKeyboardModel.h"
#include "DefaultKeyMaps.h"
#include "model_test_util.h"

namespace {

std::unique_ptr<CKeyboardModel> ModelFor(int deviceType)
{
    auto model = std::make_unique<CKeyboardModel>();
    model->m_deviceType = deviceType;
    model->initTables();
    return model;
}

TEST(DefaultKeyMaps, TopLayerRows)
{
    for (const TopLayerRow& row : kTopLayerRows) {
        SCOPED_TRACE(row.keyCount);
        int keys = 0;
        for (size_t r = 0; r < sizeof(row.runs) / sizeof(row.runs[0]); ++r) {
            if (r > 0 && row.runs[r].first == 0 && row.runs[r].last == 0) break;
            EXPECT_LE(row.runs[r].first, row.runs[r].last);
            keys += row.runs[r].last - row.runs[r].first + 1;
        }
        EXPECT_EQ(keys, row.keyCount + 1) << "codes for key IDs 0 to N";
        for (int i = 0; i < 6 && row.types[i]; ++i) EXPECT_EQ(layoutKeyCount(row.types[i]), row.keyCount);
    }
}

TEST(DefaultKeyMaps, FnLayerRows)
{
    for (size_t g = 0; g < kFnLayerRowCount; ++g) {
        const FnLayerRow& row = kFnLayerRows[g];
        SCOPED_TRACE(g);
        ASSERT_NE(row.types[0], 0);
        int keyCount = layoutKeyCount(row.types[0]);
        std::set<int> keys;
        for (const FnPair& p : row.pairs) {
            if (p.keyId == 0) break;
            EXPECT_LE(p.keyId, keyCount);
            EXPECT_NE(p.hwCode, 0);
            EXPECT_TRUE(keys.insert(p.keyId).second) << "key " << int(p.keyId) << " twice";
        }
        for (int i = 0; i < 6 && row.types[i]; ++i) {
            EXPECT_EQ(layoutKeyCount(row.types[i]), keyCount);
            EXPECT_NE(findDefaultKeyMap(row.types[i]), nullptr);
        }
    }
}

TEST(DefaultKeyMaps, EveryMap)
{
    auto model = ModelFor(1);
    std::set<int> types;
    for (int type : kDefaultKeyMapTypes) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(types.insert(type).second);
        const DefaultKeyMap* map = findDefaultKeyMap(type);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->deviceType, type);
        EXPECT_EQ(map->keyCount, layoutKeyCount(type));
        EXPECT_EQ(map->codes[0], 0);
        EXPECT_EQ(map->codes[1], 0);
        std::set<int> topCodes;
        bool fnKey = false;
        for (int key = 1; key <= map->keyCount; ++key) {
            int top = map->codes[2 * key];
            int fn = map->codes[2 * key + 1];
            EXPECT_NE(top, 0) << "key " << key;
            EXPECT_TRUE(topCodes.insert(top).second) << "top-layer code " << top << " twice";
            for (int h : {top, fn}) {
                if (h) {
                    EXPECT_NE(S(model->hardwareCodeName(h)), u"-- --") << "key " << key << " code " << h;
                }
            }
            if (top == 156) {
                EXPECT_EQ(fn, 156) << "the Fn key keeps its function on both levels";
                fnKey = true;
            }
        }
        EXPECT_TRUE(fnKey);
        for (int key = map->keyCount + 1; key <= kMaxKeyId; ++key) {
            EXPECT_EQ(map->codes[2 * key], 0);
            EXPECT_EQ(map->codes[2 * key + 1], 0);
        }
    }
    EXPECT_EQ(types.size(), 24u);
    for (int type : {0, 6, 9, 16, 19, 27, 30, 35, 40, 45, 49, 50, -1})
        EXPECT_EQ(findDefaultKeyMap(type), nullptr) << type;
}

TEST(DefaultKeyMaps, FamilyFeatures)
{
    // Backlight effects only on the Fn layers of some types, wireless functions on others.
    const std::set<int> effects{1, 4, 11, 14, 21, 24, 31, 34, 41, 44};
    const std::set<int> wireless{1, 2, 5, 11, 12, 15, 21, 22, 25, 26, 31, 32, 41, 42};
    for (int type : kDefaultKeyMapTypes) {
        SCOPED_TRACE(type);
        const DefaultKeyMap* map = findDefaultKeyMap(type);
        bool hasEffect = false, hasWireless = false;
        for (int key = 1; key <= map->keyCount; ++key) {
            int fn = map->codes[2 * key + 1];
            if ((fn >= 135 && fn <= 139) || (fn >= 146 && fn <= 148)) hasEffect = true;
            if (fn >= 167 && fn <= 170) hasWireless = true;
        }
        EXPECT_EQ(hasEffect, effects.count(type) == 1);
        EXPECT_EQ(hasWireless, wireless.count(type) == 1);
    }
}

TEST(CKeyboardModel, LayoutKeyCount)
{
    struct Case {
        int type, count;
    };
    const Case kCases[] = {{-3, 82}, {0, 82}, {9, 82},  {10, 108}, {19, 108}, {20, 87},
                           {29, 87}, {30, 68}, {39, 68}, {40, 99},  {49, 99},  {50, 0}};
    for (const Case& c : kCases) EXPECT_EQ(layoutKeyCount(c.type), c.count) << c.type;
}

TEST(CKeyboardModel, ResetToDefaults)
{
    struct Case {
        int type, key, hw0, mode0, hw1, mode1;
    };
    const Case kCases[] = {
        {1, 1, 1, KeyMode::Single, 0, KeyMode::NotSet},
        {1, 2, 2, KeyMode::Single, 112, KeyMode::Multimedia},
        {1, 46, 43, KeyMode::Single, 126, KeyMode::Mouse},
        {1, 78, 156, KeyMode::Function, 156, KeyMode::Function},
        {1, 15, 14, KeyMode::Single, 136, KeyMode::Function},
        {1, 0, 0, KeyMode::NotSet, 0, KeyMode::NotSet},
        {31, 1, 1, KeyMode::Single, 14, KeyMode::Single},
        {31, 17, 29, KeyMode::Single, 158, KeyMode::Mouse},
        {41, 82, 66, KeyMode::Single, 207, KeyMode::Function},
        {11, 88, 112, KeyMode::Multimedia, 111, KeyMode::Multimedia},
        {11, 91, 159, KeyMode::Function, 110, KeyMode::Multimedia},
        {25, 2, 2, KeyMode::Single, 118, KeyMode::Multimedia},
        {25, 29, 29, KeyMode::Single, 158, KeyMode::Mouse},
        {34, 15, 81, KeyMode::Single, 159, KeyMode::Function},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " key " << c.key);
        auto model = ModelFor(c.type);
        model->m_keyMode[2 * c.key] = KeyMode::Macro;
        model->m_comboKeys[2 * c.key] = MakeList({u"x"}, 9);
        model->m_areaColors[c.key][1] = 200;
        model->m_predefinedMacro = MakeList({u"m"});
        model->resetToDefaults();
        EXPECT_EQ(model->m_hwCode[2 * c.key], c.hw0);
        EXPECT_EQ(model->m_keyMode[2 * c.key], c.mode0);
        EXPECT_EQ(model->m_hwCode[2 * c.key + 1], c.hw1);
        EXPECT_EQ(model->m_keyMode[2 * c.key + 1], c.mode1);
        EXPECT_TRUE(model->m_comboKeys[2 * c.key].m_items.empty());
        EXPECT_EQ(model->m_comboKeys[2 * c.key].m_sizeOfView, 9);  // kept
        EXPECT_EQ(model->m_areaColors[c.key][1], 0);
        EXPECT_TRUE(model->m_predefinedMacro.m_items.empty());
        EXPECT_EQ(model->m_predefinedMacro.m_sizeOfView, 9);
        EXPECT_EQ(model->m_predefinedCombo.m_sizeOfView, 6);
        EXPECT_EQ(model->m_predefinedEmu.m_sizeOfView, 9);
    }
}

TEST(CKeyboardModel, ResetLeavesTheRestAlone)
{
    auto model = ModelFor(1);
    model->m_configDirty = 1;
    model->m_pressCount[3] = 17;
    model->m_keyMode[2 * 83] = KeyMode::Combo;  // above the family's key count
    model->resetToDefaults();
    EXPECT_EQ(model->m_configDirty, 1);
    EXPECT_EQ(model->m_pressCount[3], 17);
    EXPECT_EQ(model->m_keyMode[2 * 83], KeyMode::Combo);

    // A type without a table keeps its codes but takes the modes they imply.
    auto bare = ModelFor(9);
    bare->m_hwCode[2 * 5] = 130;
    bare->m_hwCode[2 * 5 + 1] = 210;
    bare->m_hwCode[2 * 6] = 222;
    bare->m_hwCode[2 * 6 + 1] = 201;
    bare->m_areaColors[4][0] = 9;
    bare->resetToDefaults();
    EXPECT_EQ(bare->m_keyMode[2 * 5], KeyMode::Mouse);
    EXPECT_EQ(bare->m_keyMode[2 * 5 + 1], KeyMode::Single);
    EXPECT_EQ(bare->m_keyMode[2 * 6], KeyMode::Function);
    EXPECT_EQ(bare->m_keyMode[2 * 6 + 1], KeyMode::Single);
    EXPECT_EQ(bare->m_hwCode[2 * 5], 130);
    EXPECT_EQ(bare->m_areaColors[4][0], 0);

    // From 50 up there is no family: only lists and colours are reset.
    auto none = ModelFor(50);
    none->m_keyMode[2] = KeyMode::Macro;
    none->m_areaColors[1][2] = 4;
    none->resetToDefaults();
    EXPECT_EQ(none->m_keyMode[2], KeyMode::Macro);
    EXPECT_EQ(none->m_areaColors[1][2], 0);
}

TEST(CKeyboardModel, DefaultHardwareCode)
{
    EXPECT_EQ(ModelFor(2)->defaultHardwareCode(10, 1), 168);
    EXPECT_EQ(ModelFor(3)->defaultHardwareCode(10, 1), 0);
    EXPECT_EQ(ModelFor(9)->defaultHardwareCode(10, 1), -1);
    auto model = ModelFor(1);
    EXPECT_EQ(model->defaultHardwareCode(0, 0), 0);
    EXPECT_EQ(model->defaultHardwareCode(82, 0), 90);
    EXPECT_EQ(model->defaultHardwareCode(83, 0), -1);
    EXPECT_EQ(model->defaultHardwareCode(-1, 0), -1);
    EXPECT_EQ(model->defaultHardwareCode(1, 2), -1);
    EXPECT_EQ(ModelFor(44)->defaultHardwareCode(99, 0), 107);
}

}  // namespace
