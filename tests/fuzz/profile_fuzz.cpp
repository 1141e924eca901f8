// libFuzzer entry: a profile file loaded into the model. Whatever the model takes from a file must survive a
// save: the saved profile loads again, into the same configuration.
#include "CKeyboardModel.h"
#include "fuzz_files.h"

#include <string>

namespace {

constexpr int kDeviceType = 21;  // a family with a layout, so that keys and areas are saved

CKeyboardModel* make_model()
{
    // Large: made once; a load replaces all that a profile holds.
    auto* m = new CKeyboardModel;
    m->m_deviceType = kDeviceType;
    m->initTables();
    m->resetToDefaults();
    return m;
}

bool same(const CKeyList& a, const CKeyList& b)
{
    if (a.m_items != b.m_items || a.m_sizeOfView != b.m_sizeOfView || a.m_viewStartAt != b.m_viewStartAt ||
        a.m_cursorPos != b.m_cursorPos || a.m_cycles != b.m_cycles || a.m_isAutoInterval != b.m_isAutoInterval ||
        a.m_delay != b.m_delay || a.m_playMode != b.m_playMode)
        return false;
    for (int row = 0; row < int(a.m_items.size()); ++row)
        if (!same(a.childAt(row), b.childAt(row)))
            return false;
    return true;
}

// What a profile of this family holds: the lists, and the keys of its layout with their areas.
bool same(const CKeyboardModel& a, const CKeyboardModel& b)
{
    if (!same(a.m_predefinedCombo, b.m_predefinedCombo) || !same(a.m_predefinedMacro, b.m_predefinedMacro) ||
        !same(a.m_predefinedEmu, b.m_predefinedEmu))
        return false;
    for (int key = 1; key <= layoutKeyCount(kDeviceType); ++key) {
        for (int c = 0; c < 3; ++c)
            if (a.m_areaColors[key][c] != b.m_areaColors[key][c])
                return false;
        for (int level = 0; level < 2; ++level) {
            const int s = 2 * key + level;
            if (a.m_keyMode[s] != b.m_keyMode[s] || a.m_hwCode[s] != b.m_hwCode[s] ||
                !same(a.m_comboKeys[s], b.m_comboKeys[s]))
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CKeyboardModel* const loaded = make_model();
    static CKeyboardModel* const reloaded = make_model();
    static const CString in(fuzzfiles::wide(fuzzfiles::path("in.pro")).c_str());
    static const CString saved(fuzzfiles::wide(fuzzfiles::path("saved.pro")).c_str());
    fuzzfiles::write(fuzzfiles::path("in.pro"), data, size);
    if (!loaded->loadProfile(in))
        return 0;
    if (!loaded->saveProfile(saved))
        __builtin_trap();
    if (!reloaded->loadProfile(saved))
        __builtin_trap();  // a saved profile that does not load
    if (!same(*loaded, *reloaded))
        __builtin_trap();  // the save lost or changed something the file gave
    return 0;
}
