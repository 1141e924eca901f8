// The profile element "List": one "List" with the seven fields as attributes, one "x" per
// item holding the item's text and, nested, its child list.
#include "CKeyList.h"

#include "CXmlDocument.h"

#include <algorithm>
#include <utility>

namespace {

int32_t attribute_int(CXmlDocument& doc, LPCWSTR name)
{
    return parseProfileInt(doc.getAttribute(doc.m_currentPos, name));
}

// View fields from a file are kept within what a real list can hold, so that the row
// arithmetic of the dialogs stays far from overflowing.
int32_t view_field(int32_t value)
{
    return std::min(std::max(value, int32_t(0)), CKeyList::kMaxReadItemId + 1);
}

}  // namespace

bool CKeyList::writeXml(CXmlDocument& doc) const
{
    doc.appendElement(u"List", nullptr, 0);
    doc.setAttribute(doc.m_currentPos, u"SizeOfView", ProfileDecimal(m_sizeOfView));
    doc.setAttribute(doc.m_currentPos, u"ViewStartAt", ProfileDecimal(m_viewStartAt));
    doc.setAttribute(doc.m_currentPos, u"CursorPos", ProfileDecimal(m_cursorPos));
    doc.setAttribute(doc.m_currentPos, u"Cycles", ProfileDecimal(m_cycles));
    doc.setAttribute(doc.m_currentPos, u"IsAutoInterval", ProfileDecimal(m_isAutoInterval ? 1 : 0));
    doc.setAttribute(doc.m_currentPos, u"Delay", ProfileDecimal(m_delay));
    doc.setAttribute(doc.m_currentPos, u"PlayMode", ProfileDecimal(m_playMode));
    doc.enterElement();
    const CKeyList empty = emptyChild();
    for (size_t i = 0; i < m_items.size(); ++i) {
        doc.appendElement(u"x", nullptr, 0);
        doc.setAttribute(doc.m_currentPos, u"ID", ProfileDecimal(int32_t(i)));
        doc.setAttribute(doc.m_currentPos, u"t1", m_items[i]);
        doc.enterElement();
        (i < m_children.size() ? m_children[i] : empty).writeXml(doc);
        doc.leaveElement();
    }
    doc.leaveElement();
    return true;
}

bool CKeyList::readXml(CXmlDocument& doc)
{
    ReadBudget budget;
    return readXml(doc, budget);
}

bool CKeyList::readXml(CXmlDocument& doc, ReadBudget& budget)
{
    return readXmlLevel(doc, 1, budget);
}

bool CKeyList::readXmlLevel(CXmlDocument& doc, int depth, ReadBudget& budget)
{
    clear();
    if (!doc.findChild(u"List")) return true;
    m_sizeOfView = view_field(attribute_int(doc, u"SizeOfView"));
    m_viewStartAt = view_field(attribute_int(doc, u"ViewStartAt"));
    m_cursorPos = view_field(attribute_int(doc, u"CursorPos"));
    m_cycles = attribute_int(doc, u"Cycles");
    m_isAutoInterval = attribute_int(doc, u"IsAutoInterval") != 0;
    m_delay = attribute_int(doc, u"Delay");
    m_playMode = attribute_int(doc, u"PlayMode");

    doc.enterElement();
    while (doc.findChild(u"x")) {
        int32_t id = attribute_int(doc, u"ID");
        if (id < 0 || id > kMaxReadItemId) continue;
        size_t index = size_t(id);
        if (index >= m_items.size()) {
            int64_t grow = int64_t(index) + 1 - int64_t(m_items.size());
            if (grow > budget.itemsLeft) continue;
            budget.itemsLeft -= grow;
            size_t first = m_items.size();
            m_items.resize(index + 1);
            // Items no "x" gives have an empty child of view size 0.
            for (size_t gap = first; gap < index; ++gap) putChild(gap, CKeyList());
        }
        m_items[index] = doc.getAttribute(doc.m_currentPos, u"t1");
        CKeyList child;
        doc.enterElement();
        // Below the depth limit nested lists read as empty; nothing real nests that deep.
        if (depth < kMaxReadDepth) child.readXmlLevel(doc, depth + 1, budget);
        doc.leaveElement();
        putChild(index, std::move(child));
    }
    doc.leaveElement();
    return true;
}
