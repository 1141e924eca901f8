// Keystroke capture of the key assignment panel: a single key, a combination, a macro with its delays and an
// emulation, taken from the real keyboard through the device library's hook while a capture runs.
#include "CQL60DialogKeyMapSettings.h"

#include "CKeyboardModel.h"
#include "KeyMapLists.h"

#include <algorithm>
#include <cstring>

namespace {

// Left and right Shift as they were at the last release of a Shift the hook did not tell apart.
bool g_leftShiftAtRelease = false;
bool g_rightShiftAtRelease = false;

bool keyIsDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

// Whole milliseconds between two counter values, at most 65535.
int32_t delayMs(int64_t now, int64_t then, int64_t frequency)
{
    if (frequency <= 0 || now <= then) return 0;
    const int64_t ticks = now - then;
    // Split so that ticks * 1000 cannot overflow.
    const int64_t ms = ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
    return static_cast<int32_t>(std::min<int64_t>(ms, kMaxDelayRowMs));
}

constexpr int kVkShift = 16;
constexpr int kVkLeftShift = 160;
constexpr int kVkRightShift = 161;
constexpr int kVkReturn = 13;

}  // namespace

bool CQL60DialogKeyMapSettings::captureRunning() const
{
    return m_capturingSingle || m_capturingCombo || m_recordingMacro || m_recordingEmu;
}

void CQL60DialogKeyMapSettings::showCaptureLabels(int buttonId, int idleLabel, int runLabel, bool running)
{
    int i = findCellById(buttonId);
    if (i >= 0) m_cells[i].m_selected = running;
    i = findCellById(idleLabel);
    if (i >= 0) m_cells[i].m_visible = !running;
    i = findCellById(runLabel);
    if (i >= 0) m_cells[i].m_visible = running;
}

void CQL60DialogKeyMapSettings::startSingleCapture()
{
    // No capture may outlive the dialog, so none starts once it is ending.
    if (captureRunning() || !m_hWnd || m_bEnded || m_singleMode != 1) return;
    showCaptureLabels(104, 154, 155, true);
    m_capturingSingle = 1;
    std::memset(m_keyDown, 0, sizeof(m_keyDown));
    m_lastKeyEvent = -1;
    InstallHook(m_hookWnd);
    m_lastEventTime = 0;
}

void CQL60DialogKeyMapSettings::startComboCapture()
{
    if (captureRunning() || !m_hWnd || m_bEnded || m_singleMode != 0 || m_comboNameList.m_items.empty()) return;
    showCaptureLabels(107, 159, 160, true);
    m_capturingCombo = 1;
    std::memset(m_keyDown, 0, sizeof(m_keyDown));
    const int32_t view = m_comboKeyList.m_sizeOfView;
    m_comboKeyList.clear();
    m_comboKeyList.m_sizeOfView = view;
    InstallHook(m_hookWnd);
    m_lastKeyEvent = -1;
    m_lastEventTime = 0;
}

void CQL60DialogKeyMapSettings::startMacroRecording()
{
    if (captureRunning() || !m_hWnd || m_bEnded || m_macroNameList.m_items.empty()) return;
    showCaptureLabels(207, 267, 268, true);
    m_recordingMacro = 1;
    std::memset(m_keyDown, 0, sizeof(m_keyDown));
    // The steps go; the options stay.
    m_macroStepList.m_items.clear();
    m_macroStepList.m_children.clear();
    m_macroStepList.m_viewStartAt = 0;
    m_macroStepList.m_cursorPos = 0;
    adjustScrollRange(&m_stepScroll, -20000);
    InstallHook(m_hookWnd);
    m_lastKeyEvent = -1;
    m_lastEventTime = 0;
}

void CQL60DialogKeyMapSettings::startEmuRecording()
{
    if (captureRunning() || !m_hWnd || m_bEnded || m_emuNameList.m_items.empty()) return;
    showCaptureLabels(302, 352, 353, true);
    m_recordingEmu = 1;
    std::memset(m_keyDown, 0, sizeof(m_keyDown));
    m_emuKeyList.m_items.clear();
    m_emuKeyList.m_children.clear();
    m_emuKeyList.m_viewStartAt = 0;
    m_emuKeyList.m_cursorPos = 0;
    adjustScrollRange(&m_stepScroll, -20000);
    InstallHook(m_hookWnd);
    m_lastKeyEvent = -1;
    m_lastEventTime = 0;
}

void CQL60DialogKeyMapSettings::stopCaptures()
{
    if (m_capturingSingle) {
        UninstallHook();
        m_capturingSingle = 0;
        showCaptureLabels(104, 154, 155, false);
        invalidateCells(104, -1);
    }
    if (m_capturingCombo) {
        UninstallHook();
        KeyMapWriteBack(m_comboNameList, m_comboKeyList);
        m_capturingCombo = 0;
        showCaptureLabels(107, 159, 160, false);
        invalidateCells(107, -1);
    }
    if (m_recordingMacro) {
        UninstallHook();
        KeyMapWriteBack(m_macroNameList, m_macroStepList);
        m_recordingMacro = 0;
        showCaptureLabels(207, 267, 268, false);
        invalidateCells(207, -1);
        const size_t rows = m_macroStepList.m_items.size();
        if (!m_macroStepList.m_isAutoInterval && rows >= 1 && rows < static_cast<size_t>(kMaxRecordedDelayRows)) {
            KeyMapAppend(m_macroStepList, KeyMapDelayRow(50));
            adjustScrollRange(&m_stepScroll, 1);
            invalidateCells(241, 249);
            // The entry keeps what the panel shows, so a later OK and the predefined macro agree.
            KeyMapWriteBack(m_macroNameList, m_macroStepList);
        }
    }
    if (m_recordingEmu) {
        UninstallHook();
        KeyMapWriteBack(m_emuNameList, m_emuKeyList);
        m_recordingEmu = 0;
        showCaptureLabels(302, 352, 353, false);
        invalidateCells(302, -1);
    }
}

void CQL60DialogKeyMapSettings::endCaptures()
{
    if (!captureRunning()) return;
    UninstallHook();
    m_capturingSingle = m_capturingCombo = m_recordingMacro = m_recordingEmu = 0;
}

// The steps were edited during a recording (the steps' popup menu). A key held whose press row went is held no
// more, so its release is not taken, as for a key held when the recording started; the keys still held keep
// room for their releases, rows going from the end as the trim takes them. A delay row left last goes too: the
// next step recorded brings its own.
int CQL60DialogKeyMapSettings::keepHeldKeysPaired()
{
    CKeyList& steps = m_macroStepList;
    const int64_t perRelease = steps.m_isAutoInterval ? 1 : 2;
    int removed = 0;
    for (;;) {
        int64_t held = 0;
        for (int vk = 0; vk < 256; ++vk) {
            if (!m_keyDown[vk]) continue;
            if (pressRowPending(vk))
                ++held;
            else
                m_keyDown[vk] = 0;
        }
        const int64_t rows = static_cast<int64_t>(steps.m_items.size());
        const bool delayLast = !steps.m_isAutoInterval && rows > 0 && KeyMapIsDelayRow(steps.m_items.back());
        if (!delayLast && rows + held * perRelease <= KeyMapStepLimit(steps)) return removed;
        removed += KeyMapTrimSteps(steps, rows - 1);
    }
}

// Whether the newest row naming the key is its press, its release still to come.
bool CQL60DialogKeyMapSettings::pressRowPending(int vk) const
{
    // Enter and the numeric-pad Enter share one key state.
    CString presses[2], releases[2];
    int names = 0;
    for (int32_t code : {vk, vk == kVkReturn ? vk + 256 : -1}) {
        if (code < 0) continue;
        presses[names] = theModel.keyCodeName(code, true);
        releases[names++] = theModel.keyCodeName(code + 512, true);
    }
    const std::vector<CString>& rows = m_macroStepList.m_items;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (int n = 0; n < names; ++n) {
            if (*row == presses[n]) return true;
            if (*row == releases[n]) return false;
        }
    }
    return false;
}

LRESULT CQL60DialogKeyMapSettings::OnHookKeyEvent(WPARAM wParam, LPARAM lParam)
{
    const bool up = (wParam & HWI_KEY_UP) != 0;
    LARGE_INTEGER now{}, frequency{};
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    const int32_t delay = delayMs(now.QuadPart, m_lastEventTime, frequency.QuadPart);
    int vk = static_cast<int>(wParam & 0xFF);
    const bool extended = (lParam & HWI_KEY_EXTENDED) != 0;

    if (vk == kVkShift) {
        const bool left = keyIsDown(kVkLeftShift), right = keyIsDown(kVkRightShift);
        if (!up) {
            vk = left ? kVkLeftShift : right ? kVkRightShift : kVkShift;
        } else {
            vk = left != g_leftShiftAtRelease ? kVkLeftShift : right != g_rightShiftAtRelease ? kVkRightShift : kVkShift;
            g_leftShiftAtRelease = left;
            g_rightShiftAtRelease = right;
        }
    }
    const int32_t event = (up ? 512 : 0) + vk + (vk == kVkReturn && extended ? 256 : 0);

    if (m_capturingSingle) {
        if (!up && event != m_lastKeyEvent) {
            const int32_t hw = theModel.m_keyCodeToHw[event & 0x1FF];
            m_singleKey = keyCodeOfHardware(hw);
            invalidateCells(158, -1);
        }
    } else if (m_capturingCombo) {
        if (!up && event != m_lastKeyEvent && m_comboKeyList.m_items.size() < static_cast<size_t>(kMaxCaptureKeys)) {
            KeyMapAppend(m_comboKeyList, theModel.keyCodeName(event, false));
            invalidateCells(141, 143);
        }
    } else if (m_recordingMacro) {
        CKeyList& steps = m_macroStepList;
        if (m_keyDown[vk] == (up ? 1 : 0)) {
            const bool recorded = !steps.m_isAutoInterval;
            const int64_t rows = static_cast<int64_t>(steps.m_items.size());
            const int64_t perEvent = recorded ? 2 : 1;
            const int64_t thisEvent = recorded && rows > 0 ? 2 : 1;
            int64_t held = 0;
            for (BYTE down : m_keyDown) held += down ? 1 : 0;
            // A press is taken only with room left for the releases of every key then held, its own included,
            // so the limit never cuts a release off its press. A press not taken leaves its release untaken.
            const int64_t needed = rows + thisEvent + (up ? 0 : (held + 1) * perEvent);
            if (needed <= KeyMapStepLimit(steps)) {
                m_keyDown[vk] = up ? 0 : 1;
                // Delays lie between steps: a first step, also after an untaken release, has none before it.
                if (recorded && rows > 0 && m_lastEventTime > 0) {
                    KeyMapAppend(steps, KeyMapDelayRow(delay));
                    adjustScrollRange(&m_stepScroll, 1);
                }
                KeyMapAppend(steps, theModel.keyCodeName(event, true));
                adjustScrollRange(&m_stepScroll, 1);
                invalidateCells(241, 249);
            }
        }
    } else if (m_recordingEmu) {
        if (m_keyDown[vk] == (up ? 1 : 0)) {
            m_keyDown[vk] = up ? 0 : 1;
            if (!up && m_emuKeyList.m_items.size() < static_cast<size_t>(kMaxCaptureKeys) && event != m_lastKeyEvent) {
                KeyMapAppend(m_emuKeyList, theModel.keyCodeName(event, false));
                adjustScrollRange(&m_stepScroll, 1);
                invalidateCells(341, 349);
            }
        }
    }
    m_lastEventTime = now.QuadPart;
    m_lastKeyEvent = event;
    return 1;
}
