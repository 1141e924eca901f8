#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CKeyList.h"
#include "model_test_util.h"

namespace {

CKeyList Numbered(int n, int sizeOfView)
{
    CKeyList list;
    list.m_sizeOfView = sizeOfView;
    for (int i = 0; i < n; ++i) {
        CString text;
        text.Format(u"%d", i);
        list.m_items.push_back(text);
        list.m_children.emplace_back();
    }
    return list;
}

TEST(CKeyList, ConstructionAndClear)
{
    CKeyList list;
    EXPECT_EQ(list.m_sizeOfView, 0);
    EXPECT_EQ(list.m_cycles, 1);
    EXPECT_FALSE(list.m_isAutoInterval);
    EXPECT_EQ(list.m_delay, 30);
    EXPECT_EQ(list.m_playMode, 0);

    list = Numbered(3, 7);
    list.m_viewStartAt = 2;
    list.m_cursorPos = 1;
    list.m_cycles = 5;
    list.m_isAutoInterval = true;
    list.m_delay = 99;
    list.m_playMode = 2;
    list.clear();
    EXPECT_TRUE(list.m_items.empty());
    EXPECT_TRUE(list.m_children.empty());
    EXPECT_EQ(list.m_sizeOfView, 7);  // kept
    EXPECT_EQ(list.m_viewStartAt, 0);
    EXPECT_EQ(list.m_cursorPos, 0);
    EXPECT_EQ(list.m_cycles, 1);
    EXPECT_FALSE(list.m_isAutoInterval);
    EXPECT_EQ(list.m_delay, 30);
    EXPECT_EQ(list.m_playMode, 0);
}

TEST(CKeyList, EmptyList)
{
    CKeyList list;
    list.m_sizeOfView = 6;
    EXPECT_EQ(S(list.itemText(0)), u"");
    CKeyList child = list.childAt(0);
    EXPECT_TRUE(child.m_items.empty());
    EXPECT_EQ(child.m_sizeOfView, 6);
    EXPECT_EQ(child.m_delay, 30);
    list.moveCursor(5);
    EXPECT_EQ(list.m_viewStartAt, 0);
    EXPECT_EQ(list.m_cursorPos, 0);
    list.removeItem(0);
    EXPECT_TRUE(list.m_items.empty());
}

TEST(CKeyList, ItemTextAndChildOutsideTheList)
{
    CKeyList list = Numbered(3, 6);
    list.m_children[1].m_delay = 77;
    list.m_viewStartAt = 1;
    EXPECT_EQ(S(list.itemText(0)), u"1");
    EXPECT_EQ(list.childAt(0).m_delay, 77);
    EXPECT_EQ(S(list.itemText(2)), u"");
    EXPECT_EQ(S(list.itemText(-2)), u"");
    // View fields from a damaged file must not overflow the row arithmetic.
    list.m_viewStartAt = INT32_MAX;
    EXPECT_EQ(S(list.itemText(INT32_MAX)), u"");
    list.m_viewStartAt = INT32_MIN;
    EXPECT_EQ(S(list.itemText(INT32_MIN)), u"");
    EXPECT_TRUE(list.childAt(5).m_items.empty());
}

TEST(CKeyList, AppendScrollsTheView)
{
    struct Case {
        const char* name;
        int items, sizeOfView, viewStart, row;
        int wantItems, wantViewStart, wantCursor;
    };
    const Case kCases[] = {
        {"full view scrolls by one", 6, 6, 0, 6, 7, 1, 5},
        {"far row appends", 6, 6, 0, 20000, 7, 1, 5},
        {"room left in the view", 3, 6, 0, 3, 4, 0, 3},
        {"negative row compares as past the end", 3, 6, 0, -1, 4, 0, 3},
        {"view size 0", 2, 0, 0, 99, 3, 3, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CKeyList list = Numbered(c.items, c.sizeOfView);
        list.m_viewStartAt = c.viewStart;
        list.setItem(c.row, CString(u"new"));
        EXPECT_EQ(int(list.m_items.size()), c.wantItems);
        EXPECT_EQ(int(list.m_children.size()), c.items);  // the new row's empty child is not stored
        EXPECT_EQ(list.m_viewStartAt, c.wantViewStart);
        EXPECT_EQ(list.m_cursorPos, c.wantCursor);
        EXPECT_EQ(S(list.m_items.back()), u"new");
        const CKeyList child = list.childAt(c.wantItems - 1 - list.m_viewStartAt);
        EXPECT_TRUE(child.m_items.empty());
        EXPECT_EQ(child.m_sizeOfView, c.sizeOfView);
        // The cursor ends on the new item.
        EXPECT_EQ(list.m_viewStartAt + list.m_cursorPos, c.wantItems - 1);
    }
}

TEST(CKeyList, SetItemReplacesTextOnly)
{
    CKeyList list = Numbered(4, 6);
    list.m_children[2].m_cycles = 9;
    list.m_viewStartAt = 1;
    list.m_cursorPos = 3;
    list.setItem(1, CString(u"x"));
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"0", u"1", u"x", u"3"}));
    EXPECT_EQ(list.m_children[2].m_cycles, 9);
    EXPECT_EQ(list.m_viewStartAt, 1);
    EXPECT_EQ(list.m_cursorPos, 3);
}

TEST(CKeyList, MoveCursor)
{
    struct Case {
        int index, wantViewStart, wantCursor;
    };
    const Case kCases[] = {{8, 8, 0}, {4, 0, 4}, {99, 19, 0}, {-3, 0, 0}, {5, 0, 5}, {6, 6, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.index);
        CKeyList list = Numbered(20, 6);
        list.moveCursor(c.index);
        EXPECT_EQ(list.m_viewStartAt, c.wantViewStart);
        EXPECT_EQ(list.m_cursorPos, c.wantCursor);
    }
}

TEST(CKeyList, InsertItem)
{
    CKeyList list = MakeList({u"B", u"C"}, 6);
    list.m_viewStartAt = 1;
    list.m_cursorPos = 0;
    list.m_children[0].m_delay = 11;
    list.insertItem(0, CString(u"A"));
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"B", u"A", u"C"}));
    ASSERT_EQ(list.m_children.size(), 3u);
    EXPECT_EQ(list.m_children[0].m_delay, 11);
    EXPECT_EQ(list.m_children[1].m_sizeOfView, 6);
    EXPECT_EQ(list.m_viewStartAt, 1);
    EXPECT_EQ(list.m_cursorPos, 0);

    list.insertItem(7, CString(u"Z"));  // past the end appends
    EXPECT_EQ(S(list.m_items.back()), u"Z");
    EXPECT_EQ(list.m_viewStartAt + list.m_cursorPos, 3);
}

TEST(CKeyList, RemoveItem)
{
    CKeyList list = Numbered(5, 6);
    list.m_viewStartAt = 3;
    list.m_cursorPos = 1;
    list.removeItem(1);
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"0", u"1", u"2", u"3"}));
    EXPECT_EQ(list.m_viewStartAt, 3);
    EXPECT_EQ(list.m_cursorPos, 0);

    CKeyList one = Numbered(1, 6);
    one.m_cursorPos = 0;
    one.removeItem(0);
    EXPECT_TRUE(one.m_items.empty());
    EXPECT_EQ(one.m_viewStartAt, 0);
    EXPECT_EQ(one.m_cursorPos, 0);

    CKeyList many = Numbered(4, 6);
    many.m_children[3].m_delay = 5;
    many.m_children[2].m_delay = 6;
    many.removeItem(40);  // past the end: nothing goes
    many.removeItem(-1);  // before the start: nothing goes either
    EXPECT_EQ(Items(many), (std::vector<std::u16string>{u"0", u"1", u"2", u"3"}));
    ASSERT_EQ(many.m_children.size(), 4u);
    EXPECT_EQ(many.m_children[3].m_delay, 5);

    CKeyList past = Numbered(3, 6);
    past.m_viewStartAt = 10;  // as a damaged profile may leave it
    past.m_cursorPos = 4;
    past.removeItem(0);
    EXPECT_EQ(past.m_items.size(), 3u);
    // The view is still brought back onto the items.
    EXPECT_EQ(past.m_viewStartAt, 2);
    EXPECT_EQ(past.m_cursorPos, 0);
}

TEST(CKeyList, RemoveItemAtANegativeIndex)
{
    // The row is view-relative; an absolute index below 0, like one past the end, removes nothing.
    struct Case {
        const char* name;
        int viewStart, row;
        std::vector<std::u16string> left;
    };
    const std::vector<std::u16string> all = {u"0", u"1", u"2", u"3", u"4"};
    const Case kCases[] = {
        {"row -1 before the first item", 0, -1, all},
        {"row -1 inside a scrolled view", 2, -1, {u"0", u"2", u"3", u"4"}},
        {"row reaching below item 0", 2, -3, all},
        {"most negative row", 2, INT_MIN, all},
        {"negative view start", -4, 1, all},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CKeyList list = Numbered(5, 6);
        for (int i = 0; i < 5; ++i) list.m_children[size_t(i)].m_delay = 100 + i;
        list.m_viewStartAt = c.viewStart;
        list.m_cursorPos = 0;
        list.removeItem(c.row);
        EXPECT_EQ(Items(list), c.left);
        // Each child left with its own item.
        ASSERT_EQ(list.m_children.size(), c.left.size());
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(list.m_children[i].m_delay, 100 + std::stoi(std::string(c.left[i].begin(), c.left[i].end())));
    }
}

TEST(CKeyList, SetChild)
{
    CKeyList list = Numbered(2, 6);
    CKeyList child = MakeList({u"q"});
    list.setChild(1, child);
    EXPECT_EQ(Items(list.m_children[1]), (std::vector<std::u16string>{u"q"}));
    list.setChild(-1, MakeList({u"r"}));  // index -1: nothing happens
    list.setChild(2, MakeList({u"r"}));
    EXPECT_TRUE(list.m_children[0].m_items.empty());
    EXPECT_EQ(list.m_children.size(), 2u);
    // A list stored inside itself is copied before it is stored.
    list.setChild(0, list);
    EXPECT_EQ(list.m_children[0].m_items.size(), 2u);
    EXPECT_EQ(Items(list.m_children[0].m_children[1]), (std::vector<std::u16string>{u"q"}));
}

TEST(CKeyList, CopiesAreDeep)
{
    CKeyList list = MakeList({u"a"});
    list.m_children[0] = MakeList({u"inner"});
    CKeyList copy = list;
    copy.m_children[0].m_items[0] = CString(u"changed");
    EXPECT_EQ(S(list.m_children[0].m_items[0]), u"inner");

    CKeyList target = MakeList({u"x", u"y"}, 3);
    target.assign(list);
    EXPECT_EQ(Items(target), (std::vector<std::u16string>{u"a"}));
    EXPECT_EQ(target.m_sizeOfView, 0);
    EXPECT_EQ(Items(target.m_children[0]), (std::vector<std::u16string>{u"inner"}));
    target.assign(target.m_children[0]);  // assigning from its own child
    EXPECT_EQ(Items(target), (std::vector<std::u16string>{u"inner"}));
}

TEST(CKeyList, EqualsAndFindString)
{
    CKeyList a = MakeList({u"A", u"B"}, 6);
    CKeyList b = MakeList({u"A", u"B"}, 9);
    b.m_viewStartAt = 1;
    b.m_children[0] = MakeList({u"other"});
    EXPECT_TRUE(a.equals(b));
    b.m_delay = 31;
    EXPECT_FALSE(a.equals(b));
    b.m_delay = 30;
    b.m_items[1] = CString(u"b");
    EXPECT_FALSE(a.equals(b));
    b.m_items.pop_back();
    b.m_children.pop_back();
    EXPECT_FALSE(a.equals(b));

    std::vector<CString> items{CString(u"A"), CString(u"a")};
    EXPECT_EQ(findString(items, CString(u"a")), 1);
    EXPECT_EQ(findString(items, CString(u"a ")), -1);
}

TEST(CKeyList, SelectOrAppendChild)
{
    CKeyList predefined = MakeList({u"first"}, 9);
    predefined.m_children[0] = MakeList({u"X"});
    CKeyList macro = MakeList({u"A Down", u"A UP"});
    macro.m_cycles = 3;

    predefined.selectOrAppendChild(macro);
    EXPECT_EQ(Items(predefined), (std::vector<std::u16string>{u"first", u"default"}));
    EXPECT_EQ(predefined.m_viewStartAt + predefined.m_cursorPos, 1);
    EXPECT_TRUE(predefined.m_children[1].equals(macro));
    EXPECT_EQ(predefined.m_children[1].m_cycles, 3);

    predefined.moveCursor(0);
    predefined.selectOrAppendChild(macro);
    EXPECT_EQ(predefined.m_items.size(), 2u);
    EXPECT_EQ(predefined.m_viewStartAt + predefined.m_cursorPos, 1);
}

// Rows cost their texts: a child list is stored only once one holds something, and every operation treats a
// row without a stored child as having the empty one.
TEST(CKeyList, ChildrenStoredOnlyWhenNeeded)
{
    CKeyList list;
    list.m_sizeOfView = 9;
    for (int i = 0; i < 5; ++i) list.setItem(20000, CString(u"A"));
    EXPECT_TRUE(list.m_children.empty());
    list.setChild(3 - list.m_viewStartAt, list.childAt(0));  // an empty child stays unstored
    EXPECT_TRUE(list.m_children.empty());

    list.m_viewStartAt = 0;
    list.setChild(2, MakeList({u"q"}));
    ASSERT_EQ(list.m_children.size(), 3u);
    EXPECT_EQ(list.m_children[0].m_sizeOfView, 9);
    EXPECT_EQ(Items(list.childAt(2)), (std::vector<std::u16string>{u"q"}));
    EXPECT_TRUE(list.childAt(4).m_items.empty());

    list.insertItem(4, CString(u"past the stored ones"));  // no child stored for it
    EXPECT_EQ(list.m_children.size(), 3u);
    list.insertItem(1, CString(u"before"));  // moves the stored child along
    EXPECT_EQ(Items(list.childAt(3)), (std::vector<std::u16string>{u"q"}));
    list.removeItem(3);
    EXPECT_EQ(list.m_items.size(), 6u);
    for (int row = 0; row < 6; ++row) EXPECT_TRUE(list.childAt(row).m_items.empty()) << row;

    // An empty list with the default play settings equals a row without a stored child.
    CKeyList names = MakeList({u"x"}, 9);
    names.m_children.clear();
    names.setItem(20000, CString(u"y"));
    names.selectOrAppendChild(CKeyList());
    EXPECT_EQ(names.m_items.size(), 2u);
    EXPECT_EQ(names.m_viewStartAt + names.m_cursorPos, 0);
}

TEST(ParseProfileInt, Forms)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
    const Case kCases[] = {
        {u"0", 0},          {u"255", 255},          {u"255x", 255},          {u"  -12", -12},
        {u"+7", 7},         {u"", 0},               {u"abc", 0},             {u"-", 0},
        {u"\t\r\n 3", 3},   {u"2147483647", INT32_MAX}, {u"99999999999999999999", INT32_MAX},
        {u"-2147483648", INT32_MIN}, {u"-99999999999999", INT32_MIN}, {u"1 2", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::u16string(c.text).size());
        EXPECT_EQ(parseProfileInt(CString(c.text)), c.value);
    }
}

// The profile's number writer must give exactly what Format("%d") gave before it.
TEST(ProfileDecimal, SameTextAsFormat)
{
    for (int32_t v : {0, 7, -7, 10, -10, 255, 1000000, INT32_MAX, INT32_MIN, INT32_MIN + 1}) {
        CString want;
        want.Format(u"%d", v);
        EXPECT_TRUE(profileDecimal(v) == want) << v;
    }
}

}  // namespace
