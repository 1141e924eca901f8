#pragma once
// The list record behind every combination, macro and emulation list and every key's list.
// Copied by value everywhere; a copy is deep.
//
// Every item has a child list, but only the children that hold something are stored: child i
// is m_children[i] while i < m_children.size(), and every item past its end has the empty
// child (defaults of clear, this list's m_sizeOfView). A key slot's rows then cost their texts
// alone. Use childAt/setChild, or the list's own operations, rather than indexing m_children.
#include <atlstr.h>

#include <vector>

class CXmlDocument;

class CKeyList {
public:
    CKeyList();

    CString itemText(int row) const;
    CKeyList childAt(int row) const;
    void moveCursor(int index);
    void setItem(int row, const CString& text);
    void setChild(int row, const CKeyList& child);
    void insertItem(int row, const CString& text);
    void removeItem(int row);
    void clear();
    void assign(const CKeyList& other);
    bool equals(const CKeyList& other) const;
    void selectOrAppendChild(const CKeyList& list);

    // The profile element "List" at the document's current position.
    bool writeXml(CXmlDocument& doc) const;
    bool readXml(CXmlDocument& doc);

    int32_t m_sizeOfView;
    int32_t m_viewStartAt;
    int32_t m_cursorPos;
    std::vector<CString> m_items;
    std::vector<CKeyList> m_children;  // at most as many as m_items; see above
    int32_t m_cycles;
    bool m_isAutoInterval;
    int32_t m_delay;
    int32_t m_playMode;

    // Limits for lists read from files: an item ID above kMaxReadItemId is skipped, lists
    // nested deeper than kMaxReadDepth read as empty, and one read creates at most
    // kMaxReadItems items over all its levels, so a crafted file cannot exhaust memory or
    // the stack. Real lists stay far below (the dialogs append at row 20000).
    static constexpr int32_t kMaxReadItemId = 9999;
    static constexpr int kMaxReadDepth = 8;
    static constexpr int64_t kMaxReadItems = 262144;
    // The most rows one list holds when read from a file or from the keyboard: the longest list
    // this program can write, so everything it wrote reads back whole.
    static constexpr int32_t kMaxRows = kMaxReadItemId + 1;

    // Shared budget of items for several reads (a whole profile).
    struct ReadBudget {
        int64_t itemsLeft = kMaxReadItems;
    };
    bool readXml(CXmlDocument& doc, ReadBudget& budget);

private:
    CKeyList emptyChild() const;
    bool isEmptyChild(const CKeyList& child) const;
    CKeyList& storedChild(size_t index);
    void putChild(size_t index, CKeyList&& child);
    void appendWithScroll(const CString& text);
    bool readXmlLevel(CXmlDocument& doc, int depth, ReadBudget& budget);
};

// Index of the first entry equal to text, or -1.
int findString(const std::vector<CString>& items, const CString& text);

// Decimal number as the profile reads it: leading white space, an optional sign, digits up
// to the first non-digit; no digits give 0. Values beyond int32 saturate.
int32_t parseProfileInt(const CString& text);
int32_t parseProfileInt(LPCWSTR text, int length);
// Decimal number as the profile writes it: the text of Format("%d"), without the formatter's cost.
CString profileDecimal(int32_t value);
// The same text held in place, for passing on as a string without making a CString.
class ProfileDecimal {
public:
    explicit ProfileDecimal(int32_t value);
    operator LPCWSTR() const { return m_digits + m_first; }
    int length() const { return 11 - m_first; }

private:
    WCHAR m_digits[12];  // "-2147483648" and its NUL
    int m_first;
};
