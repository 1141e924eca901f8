#include "MainLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

bool overlap(const CellRect& a, const CellRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool valid(const CellRect& r)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom;
}

struct FamilyCase {
    LayoutFamily family;
    int keyCount;
    int firstType;
    int right;   // every cell and the info text lie within (0, 0)-(right, bottom)
    int bottom;
};

const FamilyCase kFamilies[] = {
    {LayoutFamily::Layout82, 82, 0, 1007, 650},
    {LayoutFamily::Layout108, 108, 10, 1225, 650},
    {LayoutFamily::Layout87, 87, 20, 1225, 650},
    {LayoutFamily::Layout68, 68, 30, 1007, 650},
    {LayoutFamily::Layout99, 99, 40, 1250, 656},
};

std::string name(LayoutFamily f)
{
    return "family " + std::to_string(int(f));
}

TEST(KeyRows, EveryRowOfEveryFamily)
{
    for (const FamilyCase& c : kFamilies) {
        SCOPED_TRACE(name(c.family));
        const KeyTable keys = keyRowsOf(c.family);
        ASSERT_EQ(keys.count, c.keyCount);
        EXPECT_EQ(keyCountOf(c.family), c.keyCount);
        for (int i = 0; i < keys.count; ++i) {
            const KeyRow& k = keys.rows[i];
            SCOPED_TRACE("key " + std::to_string(k.keyId));
            EXPECT_EQ(k.keyId, i + 1);  // ids 1..N in order, no gap
            ASSERT_NE(k.caption, nullptr);
            EXPECT_NE(k.caption[0], u'\0');
            EXPECT_TRUE(valid(k.rect));
            EXPECT_LE(k.rect.right, c.right);
            EXPECT_LE(k.rect.bottom, c.bottom);
            for (int j = 0; j < i; ++j) EXPECT_FALSE(overlap(k.rect, keys.rows[j].rect)) << "with " << j + 1;
        }
    }
    EXPECT_EQ(keyRowsOf(LayoutFamily::None).count, 0);
}

TEST(KeyRows, FamilyByDeviceType)
{
    const struct {
        int type;
        LayoutFamily family;
    } cases[] = {
        {-1, LayoutFamily::Layout82}, {0, LayoutFamily::Layout82},   {9, LayoutFamily::Layout82},
        {10, LayoutFamily::Layout108}, {19, LayoutFamily::Layout108}, {20, LayoutFamily::Layout87},
        {29, LayoutFamily::Layout87},  {30, LayoutFamily::Layout68},  {39, LayoutFamily::Layout68},
        {40, LayoutFamily::Layout99},  {49, LayoutFamily::Layout99},  {50, LayoutFamily::None},
    };
    for (const auto& c : cases) EXPECT_EQ(layoutFamilyOf(c.type), c.family) << c.type;
}

// What must hold for the main window's cells of every device type that has a layout.
TEST(MainLayoutCells, EveryDeviceType)
{
    for (int type = 0; type <= 49; ++type) {
        SCOPED_TRACE("device type " + std::to_string(type));
        MainLayout layout;
        ASSERT_TRUE(buildMainLayout(type, layout));
        const FamilyCase& fc = kFamilies[int(layout.family) - 1];
        ASSERT_EQ(layout.family, fc.family);
        const bool backlight = hasBacklightButton(type);

        std::set<int> ids;
        std::vector<const MainCell*> clickable;
        int keys = 0, labels = 0, buttons = 0, lastKey = 0;
        for (int i = 0; i < kMainCellCount; ++i) {
            const MainCell& c = layout.cells[i];
            if (c.id <= 0) {
                EXPECT_EQ(c.id, kMainCellNone);
                continue;
            }
            SCOPED_TRACE("cell " + std::to_string(c.id));
            EXPECT_TRUE(ids.insert(c.id).second) << "id twice";
            EXPECT_TRUE(valid(c.rect));
            EXPECT_LE(c.rect.right, fc.right);
            EXPECT_LE(c.rect.bottom, fc.bottom);
            if (c.keyId > 0) {
                EXPECT_EQ(c.id, 99 + c.keyId);
                EXPECT_EQ(c.keyId, lastKey + 1);  // keys in key-ID order
                lastKey = c.keyId;
                EXPECT_FALSE(c.isLabel);
                if (c.keyId == 1) {
                    EXPECT_EQ(i, fc.family == LayoutFamily::Layout99 && !backlight ? 12 : 13);
                }
                ++keys;
            } else if (c.isLabel) {
                EXPECT_EQ(lastKey, fc.keyCount);  // after all the keys
                EXPECT_TRUE(c.captionKorea && c.captionChinese && c.captionEnglish);
                ++labels;
            } else {
                EXPECT_GE(c.id, 85);
                EXPECT_LE(c.id, 97);
                EXPECT_LT(i, 13);
                ++buttons;
            }
            if (!c.isLabel) {
                for (const MainCell* o : clickable) EXPECT_FALSE(overlap(c.rect, o->rect)) << "with " << o->id;
                clickable.push_back(&c);
            }
        }
        EXPECT_EQ(keys, fc.keyCount);
        EXPECT_EQ(buttons, backlight ? 13 : 12);
        EXPECT_EQ(labels, backlight ? 18 : 17);
        EXPECT_EQ(ids.count(94), backlight ? 1u : 0u);
        EXPECT_EQ(ids.count(74), backlight ? 1u : 0u);
        for (int id : {77, 78, 97}) EXPECT_GE(findMainCell(layout, id), 0) << id;
        EXPECT_TRUE(valid(layout.infoEdit));
        EXPECT_LE(layout.infoEdit.right, fc.right);
        EXPECT_LE(layout.infoEdit.bottom, fc.bottom);
    }
}

TEST(MainLayoutCells, NoLayoutFromFifty)
{
    MainLayout layout;
    EXPECT_FALSE(buildMainLayout(50, layout));
    EXPECT_EQ(layout.family, LayoutFamily::None);
    for (const MainCell& c : layout.cells) EXPECT_EQ(c.id, kMainCellNone);
}

// Where the variants differ and the cells whose looks the window relies on.
TEST(MainLayoutCells, Variants)
{
    struct Case {
        int type;
        int id;
        int index;
        CellRect rect;
    };
    const Case cases[] = {
        {1, 94, 9, {460, 92, 550, 128}},
        {2, 95, 10, {460, 92, 550, 128}},  // moved into the backlight button's place; index 9 stays empty
        {2, 85, 0, {773, 92, 864, 128}},
        {32, 86, 1, {564, 92, 654, 128}},
        {14, 94, 9, {435, 92, 535, 128}},
        {13, 96, 11, {540, 92, 635, 128}},
        {25, 86, 1, {645, 92, 737, 128}},
        {41, 87, 0, {1167, 20, 1192, 50}},
        {41, 85, 3, {855, 92, 950, 128}},
        {42, 90, 5, {120, 92, 215, 128}},  // leftmost place stays empty
        {42, 97, 11, {1113, 80, 1163, 135}},
        {43, 100, 12, {190, 174, 236, 222}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " id " + std::to_string(c.id));
        MainLayout layout;
        ASSERT_TRUE(buildMainLayout(c.type, layout));
        EXPECT_EQ(findMainCell(layout, c.id), c.index);
        EXPECT_TRUE(layout.cells[c.index].rect == c.rect);
    }
    MainLayout narrow;
    ASSERT_TRUE(buildMainLayout(3, narrow));
    EXPECT_EQ(narrow.cells[9].id, kMainCellNone);
}

TEST(MainLayoutCells, LabelLooks)
{
    MainLayout narrow, wide;
    ASSERT_TRUE(buildMainLayout(1, narrow));
    ASSERT_TRUE(buildMainLayout(44, wide));
    const MainCell& top = narrow.cells[findMainCell(narrow, 77)];
    EXPECT_EQ(top.textFormat, kFormatCenter);
    EXPECT_EQ(top.selectedTextColor, kLayerSelectedColor);
    EXPECT_EQ(wide.cells[findMainCell(wide, 78)].textFormat, kFormatLeft);
    const MainCell& legend = wide.cells[findMainCell(wide, 61)];
    EXPECT_EQ(legend.textFormat, kFormatLeft);
    EXPECT_TRUE(legend.rect == (CellRect{914, 506, 984, 526}));
    const MainCell& lang = narrow.cells[findMainCell(narrow, 65)];
    EXPECT_EQ(std::u16string(lang.captionKorea), u"English");
    EXPECT_EQ(std::u16string(lang.captionEnglish), u"简体中文");
    EXPECT_EQ(lang.selectedTextColor, kCaptionColor);
    // Layout99 keys hold one blank under KOREA; the other families their caption.
    const MainCell& esc99 = wide.cells[findMainCell(wide, 100)];
    EXPECT_EQ(std::u16string(esc99.captionKorea), u" ");
    EXPECT_EQ(std::u16string(esc99.captionEnglish), u"Esc");
    EXPECT_EQ(std::u16string(narrow.cells[findMainCell(narrow, 100)].captionKorea), u"Esc");
    EXPECT_EQ(wide.editShiftAfterScale, 1);
    EXPECT_TRUE(wide.infoEdit == (CellRect{27, 530, 1250, 655}));
    EXPECT_EQ(narrow.editShiftAfterScale, 0);
}

}  // namespace
