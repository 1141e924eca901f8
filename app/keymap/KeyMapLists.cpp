#include "KeyMapLists.h"

#include <algorithm>
#include <utility>

namespace {

int64_t count(const CKeyList& list) { return static_cast<int64_t>(list.m_items.size()); }

// CKeyList speaks rows relative to the view; these take absolute indexes.
void removeAt(CKeyList& list, int64_t index)
{
    if (index < 0 || index >= count(list)) return;
    list.removeItem(static_cast<int>(index - list.m_viewStartAt));
}

void insertAt(CKeyList& list, int64_t index, const CString& text)
{
    if (index >= 0 && index < count(list))
        list.insertItem(static_cast<int>(index - list.m_viewStartAt), text);
    else
        KeyMapAppend(list, text);
}

const char16_t kDown[] = u" Down";
const char16_t kUp[] = u" UP";

bool endsWith(const CString& text, const CString& tail)
{
    return text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()) == tail;
}

// The same options with the given rows; the view ends at the last row with the cursor on it.
void rebuild(CKeyList& steps, const std::vector<CString>& rows)
{
    CKeyList rebuilt;
    rebuilt.m_sizeOfView = steps.m_sizeOfView;
    rebuilt.m_cycles = steps.m_cycles;
    rebuilt.m_isAutoInterval = steps.m_isAutoInterval;
    rebuilt.m_delay = steps.m_delay;
    rebuilt.m_playMode = steps.m_playMode;
    for (const CString& row : rows) KeyMapAppend(rebuilt, row);
    steps = std::move(rebuilt);
}

}  // namespace

int KeyMapStepLimit(const CKeyList& steps) { return steps.m_isAutoInterval ? kMaxAutoDelayRows : kMaxRecordedDelayRows; }

int KeyMapTrimSteps(CKeyList& steps) { return KeyMapTrimSteps(steps, KeyMapStepLimit(steps)); }

int KeyMapTrimSteps(CKeyList& steps, int64_t rows)
{
    const int64_t before = count(steps);
    while (count(steps) > std::max<int64_t>(rows, 0)) {
        const CString last = steps.m_items.back();
        removeAt(steps, count(steps) - 1);
        if (!endsWith(last, kUp)) continue;
        const CString press = last.Left(last.GetLength() - CString(kUp).GetLength()) + kDown;
        int64_t j = count(steps) - 1;
        while (j >= 0 && steps.m_items[static_cast<size_t>(j)] != press) --j;
        if (j < 0) continue;
        removeAt(steps, j);
        // The delay that followed the press goes with it, so steps and delays keep alternating.
        if (!steps.m_isAutoInterval && j < count(steps) && KeyMapIsDelayRow(steps.m_items[static_cast<size_t>(j)]))
            removeAt(steps, j);
    }
    return static_cast<int>(before - count(steps));
}

int KeyMapInsertMouseSteps(CKeyList& steps, int64_t index, const CString& name, int events)
{
    const int64_t before = count(steps);
    const bool onDelay = index >= 0 && index < count(steps) && KeyMapIsDelayRow(steps.m_items[static_cast<size_t>(index)]);
    const CString zero = KeyMapDelayRow(0);
    for (int e = 0; e < events; ++e) {
        if (onDelay) {
            insertAt(steps, index, name);
            if (!steps.m_isAutoInterval) insertAt(steps, index, zero);
        } else {
            if (!steps.m_isAutoInterval) insertAt(steps, index, zero);
            insertAt(steps, index, name);
        }
    }
    return static_cast<int>(count(steps) - before);
}

int KeyMapDeleteStep(CKeyList& steps, int64_t index)
{
    if (index < 0 || index >= count(steps)) return 0;
    removeAt(steps, index);
    int removed = 1;
    // The partner row only when one follows: the last row has none.
    if (!steps.m_isAutoInterval && index < count(steps)) {
        removeAt(steps, index);
        ++removed;
    }
    return removed;
}

int KeyMapUseAutomaticDelay(CKeyList& steps)
{
    const int64_t before = count(steps);
    std::vector<CString> rows;
    for (const CString& row : steps.m_items)
        if (!KeyMapIsDelayRow(row)) rows.push_back(row);
    steps.m_isAutoInterval = true;
    rebuild(steps, rows);
    return static_cast<int>(count(steps) - before);
}

int KeyMapUseRecordedDelays(CKeyList& steps)
{
    const int64_t before = count(steps);
    const CString delay = KeyMapDelayRow(steps.m_delay);
    std::vector<CString> rows;
    for (size_t i = 0; i < steps.m_items.size(); ++i) {
        if (i) rows.push_back(delay);
        rows.push_back(steps.m_items[i]);
    }
    steps.m_isAutoInterval = false;
    rebuild(steps, rows);
    KeyMapTrimSteps(steps);
    return static_cast<int>(count(steps) - before);
}
