// Profiles: the predefined lists, the area colours and every key slot as an XML file.
#include "CKeyboardModel.h"

#include "CXmlDocument.h"

#include <algorithm>
#include <memory>

namespace {

const WCHAR kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const WCHAR kRoot[] = u"Tarvik";

void set_int(CXmlDocument& doc, LPCWSTR name, int32_t value)
{
    doc.setAttribute(doc.m_currentPos, name, ProfileDecimal(value));
}

int32_t get_int(CXmlDocument& doc, LPCWSTR name)
{
    return parseProfileInt(doc.getAttribute(doc.m_currentPos, name));
}

// Values from a file are bounded before other code indexes tables with them.
int32_t bounded_mode(int32_t mode)
{
    return mode >= 0 && mode < KeyMode::Count ? mode : KeyMode::NotSet;
}

int32_t bounded_hw_code(int32_t hw)
{
    return hw >= 0 && hw < kCodeTableSize ? hw : 0;
}

int32_t bounded_colour(int32_t value)
{
    return std::min(std::max(value, int32_t(0)), int32_t(255));
}

// What a profile gives, read apart from the model so that the model changes only once the
// whole file has been read.
struct Profile {
    CKeyList combo, macro, emu;
    int32_t colors[kMaxKeyId + 1][3] = {};
    int32_t modes[kSlotCount] = {};
    int32_t hwCodes[kSlotCount] = {};
    CKeyList lists[kSlotCount];
};

// About the length of a list's text, a little more rather than less: each "List" with its seven numbers and
// each "x" with its number, as many characters again as its text for references, and its child.
size_t list_text_estimate(const CKeyList& list)
{
    size_t n = 128;
    for (size_t i = 0; i < list.m_items.size(); ++i) {
        n += 32 + 2 * static_cast<size_t>(list.m_items[i].GetLength());
        n += i < list.m_children.size() ? list_text_estimate(list.m_children[i]) : 128;
    }
    return n;
}

void read_section(CXmlDocument& doc, LPCWSTR name, CKeyList& list, CKeyList::ReadBudget& budget)
{
    if (!doc.findChild(name)) return;
    doc.enterElement();
    list.readXml(doc, budget);
    doc.leaveElement();
}

}  // namespace

bool CKeyboardModel::saveProfile(const CString& path) const
{
    const int keyCount = layoutKeyCount(m_deviceType);
    // The text is made once at about its final length instead of being copied as it grows.
    size_t estimate = 512 + 64 * static_cast<size_t>(keyCount) + list_text_estimate(m_predefinedCombo) +
                      list_text_estimate(m_predefinedMacro) + list_text_estimate(m_predefinedEmu);
    for (int key = 1; key <= keyCount; ++key)
        estimate += 2 * 96 + list_text_estimate(m_comboKeys[2 * key]) + list_text_estimate(m_comboKeys[2 * key + 1]);
    CXmlDocument doc;
    doc.setText(kDeclaration);
    if (estimate < size_t(INT32_MAX / 2)) doc.m_text.Preallocate(static_cast<int>(estimate));
    doc.appendElement(kRoot, nullptr, 0);
    doc.enterElement();

    const struct {
        LPCWSTR name;
        const CKeyList& list;
    } sections[] = {
        {u"PredefinedCombo", m_predefinedCombo},
        {u"PredefinedMacro", m_predefinedMacro},
        {u"PredefinedEmu", m_predefinedEmu},
    };
    for (const auto& section : sections) {
        doc.appendElement(section.name, nullptr, 0);
        doc.enterElement();
        section.list.writeXml(doc);
        doc.leaveElement();
    }

    doc.appendElement(u"BackgroundLightSettings", nullptr, 0);
    doc.enterElement();
    for (int key = 1; key <= keyCount; ++key) {
        doc.appendElement(u"AREA", nullptr, 0);
        set_int(doc, u"ID", key);
        set_int(doc, u"Red", m_areaColors[key][0]);
        set_int(doc, u"Green", m_areaColors[key][1]);
        set_int(doc, u"Blue", m_areaColors[key][2]);
    }
    doc.leaveElement();

    doc.appendElement(u"CurrentSettings", nullptr, 0);
    doc.enterElement();
    for (int key = 1; key <= keyCount; ++key) {
        for (int level = 0; level < 2; ++level) {
            int s = 2 * key + level;
            doc.appendElement(u"KEY", nullptr, 0);
            set_int(doc, u"ID", key);
            set_int(doc, u"Level", level);
            set_int(doc, u"Mode", m_keyMode[s]);
            set_int(doc, u"HWCode", m_hwCode[s]);
            doc.enterElement();
            doc.appendElement(u"ComboKey", nullptr, 0);
            doc.enterElement();
            m_comboKeys[s].writeXml(doc);
            doc.leaveElement();
            doc.leaveElement();
        }
    }
    doc.leaveElement();
    doc.leaveElement();

    return CXmlDocument::writeFile(path, doc.m_text, &doc.m_resultLog, &doc.m_flags);
}

bool CKeyboardModel::loadProfile(const CString& path)
{
    // A file that cannot be read, is not well-formed XML (a profile cut short, say) or is not
    // a profile leaves the user's configuration alone.
    CXmlDocument doc;
    if (!CXmlDocument::readFile(path, doc.m_text, &doc.m_resultLog, &doc.m_flags)) return false;
    if (!doc.parse()) return false;
    doc.rewindLevel();
    if (!doc.findChild(kRoot)) return false;
    doc.enterElement();

    auto profile = std::make_unique<Profile>();
    CKeyList::ReadBudget budget;
    read_section(doc, u"PredefinedCombo", profile->combo, budget);
    read_section(doc, u"PredefinedMacro", profile->macro, budget);
    read_section(doc, u"PredefinedEmu", profile->emu, budget);

    if (doc.findChild(u"BackgroundLightSettings")) {
        doc.enterElement();
        while (doc.findChild(u"AREA")) {
            int32_t id = get_int(doc, u"ID");
            if (id < 1 || id > kMaxKeyId) continue;
            profile->colors[id][0] = bounded_colour(get_int(doc, u"Red"));
            profile->colors[id][1] = bounded_colour(get_int(doc, u"Green"));
            profile->colors[id][2] = bounded_colour(get_int(doc, u"Blue"));
        }
        doc.leaveElement();
    }

    if (doc.findChild(u"CurrentSettings")) {
        doc.enterElement();
        while (doc.findChild(u"KEY")) {
            int32_t id = get_int(doc, u"ID");
            int32_t level = get_int(doc, u"Level");
            if (id < 1 || id > kMaxKeyId || level < 0 || level > 1) continue;
            int s = 2 * id + level;
            profile->modes[s] = bounded_mode(get_int(doc, u"Mode"));
            profile->hwCodes[s] = bounded_hw_code(get_int(doc, u"HWCode"));
            profile->lists[s] = CKeyList();
            doc.enterElement();
            if (doc.findChild(u"ComboKey")) {
                doc.enterElement();
                profile->lists[s].readXml(doc, budget);
                doc.leaveElement();
            }
            doc.leaveElement();
        }
        doc.leaveElement();
    }

    m_predefinedCombo.assign(profile->combo);
    m_predefinedMacro.assign(profile->macro);
    m_predefinedEmu.assign(profile->emu);
    std::copy(&profile->colors[0][0], &profile->colors[0][0] + 3 * (kMaxKeyId + 1), &m_areaColors[0][0]);
    for (int s = 0; s < kSlotCount; ++s) {
        m_hwCode[s] = profile->hwCodes[s];
        m_keyMode[s] = profile->modes[s];
        m_comboKeys[s] = std::move(profile->lists[s]);
    }
    resetPressCounters();
    return true;
}
