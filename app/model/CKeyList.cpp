#include "CKeyList.h"

#include <climits>
#include <utility>

static int32_t clamp32(int64_t v)
{
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return int32_t(v);
}

CKeyList::CKeyList()
    : m_sizeOfView(0), m_viewStartAt(0), m_cursorPos(0), m_cycles(1), m_isAutoInterval(false), m_delay(30),
      m_playMode(0)
{
}

CKeyList CKeyList::emptyChild() const
{
    CKeyList child;
    child.m_sizeOfView = m_sizeOfView;
    return child;
}

// The child that an item past the end of m_children has.
bool CKeyList::isEmptyChild(const CKeyList& child) const
{
    return child.m_items.empty() && child.m_sizeOfView == m_sizeOfView && child.m_viewStartAt == 0 &&
           child.m_cursorPos == 0 && child.m_cycles == 1 && !child.m_isAutoInterval && child.m_delay == 30 &&
           child.m_playMode == 0;
}

CKeyList& CKeyList::storedChild(size_t index)
{
    while (m_children.size() <= index) m_children.push_back(emptyChild());
    return m_children[index];
}

// Stores a child only when it differs from what an item without a stored child has.
void CKeyList::putChild(size_t index, CKeyList&& child)
{
    if (index >= m_children.size() && isEmptyChild(child)) return;
    storedChild(index) = std::move(child);
}

// Row positions are view-relative; the sum is taken in 64 bits so that view fields read
// from a file cannot overflow it. A negative index counts as past the end.
CString CKeyList::itemText(int row) const
{
    int64_t index = int64_t(m_viewStartAt) + row;
    if (index < 0 || index >= int64_t(m_items.size())) return CString();
    return m_items[size_t(index)];
}

CKeyList CKeyList::childAt(int row) const
{
    int64_t index = int64_t(m_viewStartAt) + row;
    if (index < 0 || index >= int64_t(m_children.size())) return emptyChild();
    return m_children[size_t(index)];  // items past m_children have the empty child
}

void CKeyList::moveCursor(int index)
{
    int64_t n = int64_t(m_items.size());
    if (n == 0) {
        m_viewStartAt = 0;
        m_cursorPos = 0;
        return;
    }
    int64_t i = index;
    if (i < 0) i = 0;
    if (i >= n) i = n - 1;
    if (m_viewStartAt <= i && i < int64_t(m_viewStartAt) + m_sizeOfView) {
        m_cursorPos = int32_t(i - m_viewStartAt);
    } else {
        m_viewStartAt = int32_t(i);
        m_cursorPos = 0;
    }
}

// Appends and scrolls so that the new item is the last visible row; the cursor ends on it.
void CKeyList::appendWithScroll(const CString& text)
{
    m_items.push_back(text);  // its child is the empty one, not stored
    int64_t n = int64_t(m_items.size());
    int64_t rest = n - m_viewStartAt;
    if (rest > m_sizeOfView) {
        m_viewStartAt = clamp32(int64_t(m_viewStartAt) + rest - m_sizeOfView);
        m_cursorPos = clamp32(int64_t(m_sizeOfView) - 1);
    } else {
        m_cursorPos = clamp32(rest - 1);
    }
}

void CKeyList::setItem(int row, const CString& text)
{
    int64_t index = int64_t(m_viewStartAt) + row;
    if (index >= 0 && index < int64_t(m_items.size()))
        m_items[size_t(index)] = text;
    else
        appendWithScroll(text);
}

void CKeyList::setChild(int row, const CKeyList& child)
{
    int64_t index = int64_t(m_viewStartAt) + row;
    if (index < 0 || index >= int64_t(m_items.size())) return;
    CKeyList copy(child);  // the argument may live inside this list
    putChild(size_t(index), std::move(copy));
}

void CKeyList::insertItem(int row, const CString& text)
{
    int64_t index = int64_t(m_viewStartAt) + row;
    if (index >= 0 && index < int64_t(m_items.size())) {
        m_items.insert(m_items.begin() + index, text);
        if (index < int64_t(m_children.size())) m_children.insert(m_children.begin() + index, emptyChild());
    } else {
        appendWithScroll(text);
    }
}

void CKeyList::removeItem(int row)
{
    if (m_items.empty()) return;
    int64_t n = int64_t(m_items.size());
    int64_t index = int64_t(m_viewStartAt) + row;
    // An index outside the items removes nothing: a row the caller did not name is never lost.
    if (index >= 0 && index < n) {
        m_items.erase(m_items.begin() + index);
        if (index < int64_t(m_children.size())) m_children.erase(m_children.begin() + index);
    }
    n = int64_t(m_items.size());
    if (n == 0) {
        m_viewStartAt = 0;
        m_cursorPos = 0;
        return;
    }
    if (m_viewStartAt >= n) m_viewStartAt = int32_t(n - 1);
    if (m_cursorPos >= n - m_viewStartAt) m_cursorPos = clamp32(n - m_viewStartAt - 1);
}

void CKeyList::clear()
{
    m_items.clear();
    m_children.clear();
    m_viewStartAt = 0;
    m_cursorPos = 0;
    m_cycles = 1;
    m_isAutoInterval = false;
    m_delay = 30;
    m_playMode = 0;
}

void CKeyList::assign(const CKeyList& other)
{
    if (&other == this) return;
    CKeyList copy(other);  // other may be one of our own children
    *this = std::move(copy);
}

bool CKeyList::equals(const CKeyList& other) const
{
    return m_items == other.m_items && m_cycles == other.m_cycles && m_isAutoInterval == other.m_isAutoInterval &&
           m_delay == other.m_delay && m_playMode == other.m_playMode;
}

void CKeyList::selectOrAppendChild(const CKeyList& list)
{
    const CKeyList empty = emptyChild();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if ((i < m_children.size() ? m_children[i] : empty).equals(list)) {
            moveCursor(int(i));
            return;
        }
    }
    CKeyList copy(list);
    setItem(200000, CString(u"default"));
    int64_t index = int64_t(m_viewStartAt) + m_cursorPos;
    if (index >= 0 && index < int64_t(m_items.size())) putChild(size_t(index), std::move(copy));
}

int findString(const std::vector<CString>& items, const CString& text)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return int(i);
    return -1;
}

int32_t parseProfileInt(LPCWSTR text, int length)
{
    if (!text) return 0;
    int i = 0;
    while (i < length && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < length && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;  // saturate, keep reading
    }
    return clamp32(negative ? -value : value);
}

ProfileDecimal::ProfileDecimal(int32_t value)
{
    int i = 11;
    m_digits[i] = 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        m_digits[--i] = static_cast<WCHAR>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) m_digits[--i] = u'-';
    m_first = i;
}

CString profileDecimal(int32_t value)
{
    const ProfileDecimal digits(value);
    return CString(digits, digits.length());
}

int32_t parseProfileInt(const CString& text)
{
    return parseProfileInt(text.GetString(), text.GetLength());
}
