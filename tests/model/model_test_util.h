#pragma once
// Small helpers shared by the model tests.
#include <atlstr.h>

#include <string>
#include <vector>

#include "CKeyList.h"

inline std::u16string S(const CString& s)
{
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

inline std::vector<std::u16string> Items(const CKeyList& list)
{
    std::vector<std::u16string> out;
    for (const CString& s : list.m_items) out.push_back(S(s));
    return out;
}

inline CKeyList MakeList(std::initializer_list<const char16_t*> items, int sizeOfView = 0)
{
    CKeyList list;
    list.m_sizeOfView = sizeOfView;
    for (const char16_t* item : items) {
        list.m_items.push_back(CString(item));
        CKeyList child;
        list.m_children.push_back(child);
    }
    return list;
}
