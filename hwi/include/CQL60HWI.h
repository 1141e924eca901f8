#pragma once
// TarvikHWI: the keyboard device library. The program calls the class CQL60HWI and the three hook functions,
// nothing else of the library.
#include <memory>

#include "windows.h"

#define HWI_API __attribute__((visibility("default")))

// Posted by KeyBoardProc: wParam = virtual-key code | HWI_KEY_UP | HWI_KEY_SYSTEM, lParam = HWI_KEY_EXTENDED or 0.
#define WM_HWI_KEYEVENT (WM_USER + 102)
// Posted during transfers: wParam = slot index (layer index x 108 + key index) during key-definition transfers,
// 1 to 150 during a firmware download; lParam = 0.
#define WM_HWI_PROGRESS (WM_USER + 103)

#define HWI_KEY_UP 0x80000000u
#define HWI_KEY_SYSTEM 0x40000000u
#define HWI_KEY_EXTENDED 0x01000000

class CQL60Util;
class CQL60;

// KeyConfigRecord (one key on one layer, ints):
//   [0, n, codes...]                                  normal, at most 58 codes
//   [1, interval, n, codes...]                        continuous, at most 56 codes
//   [2, play mode, cycles, 0, interval, n, codes...]  macro without delays
//   [2, play mode, cycles, 1, interval, n, code 1, delay 1, ..., code n]   macro with delays (5 + 2n ints)
// An empty slot reads [0, 0]. Light data: 324 ints (red, green, blue per key 1..108). Press counters: 108 ints.
class HWI_API CQL60HWI {
public:
    CQL60HWI();
    ~CQL60HWI();
    // A copy shares the open keyboard with the original; the last of them to close releases it.
    CQL60HWI(const CQL60HWI& other);
    CQL60HWI& operator=(const CQL60HWI& other);

    // True at once when already open; true also when the keyboard was found but its interface did not open.
    bool __createDev();
    bool __closeDev();

    bool DetectDevice();
    // Whether the keyboard that __createDev opened is still among the present interfaces (another keyboard
    // that stays attached does not count); false when none was opened.
    bool DetectOpenDevice();
    int DetectDeviceType();
    int DetectDeviceForMac();

    // Exactly 62 characters into buffer, no terminator.
    bool ReadKeyboardVersion(WCHAR* buffer);
    // 62 characters and a null; an empty text when not open.
    WCHAR* getHardwareVersion();

    // level 0 or 1, key 1..108; false (nothing changed) for anything else. True when the definition was stored.
    bool setKeyConfiguration(int level, int key, const int* record, int count);
    bool getKeyConfiguration(int level, int key, int* record, int capacity);
    bool prepare();
    bool writeKeyConfigurationToDev(HWND progressWnd, int keysPerLayer, int layers);
    bool readKeyDefinationFromDev(HWND progressWnd);

    bool setKeyboardLightArea(const int* colors);
    bool readKeyLightFromDev();
    bool getKeyboardLightArea(int* colors);
    bool getPressCounterFromDev(int* counters);

    bool WriteFirmwareToKeyboard(const char* text, int length, HWND progressWnd);

private:
    bool is_open() const { return m_util && m_keyboard; }

    std::shared_ptr<CQL60Util> m_util;
    std::shared_ptr<CQL60> m_keyboard;
    WCHAR m_version[64];
};

// Forwards every keystroke of the desktop to wnd as WM_HWI_KEYEVENT and swallows it. A second call replaces the
// first hook.
extern "C" HWI_API void InstallHook(HWND wnd);
// Removes the hook; harmless when none is installed.
extern "C" HWI_API void UninstallHook();
// The low-level keyboard hook procedure; called by the system only.
extern "C" HWI_API LRESULT CALLBACK KeyBoardProc(int code, WPARAM message, LPARAM event);
