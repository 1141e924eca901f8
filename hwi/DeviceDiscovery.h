#pragma once
// Finding the keyboard among the present HID interfaces by its device path, the way Windows spells it:
//   \\?\hid#vid_0483&pid_5031&mi_01#<instance>#{4d1e55b2-f16f-11cf-88cb-001111000030}
#include <functional>
#include <string>

#include "windows.h"

class CQL60Util;

// Product ID (lower-case hex, as in the path) to device type code, in the order the IDs are tried.
struct DeviceTypeRow {
    const char16_t* productId;
    int deviceType;
};
extern const DeviceTypeRow kDeviceTypes[24];

// The device type code of a path that matches the keyboard's configuration interface, else 0.
int deviceTypeOfPath(const std::u16string& path);
// A path of the keyboard's configuration interface (vendor 0483, "mi_01", a listed product ID).
bool isKeyboardPath(const std::u16string& path);
// A path of a keyboard switched to its Mac mode (vendor 05ac, "mi_02").
bool isMacModePath(const std::u16string& path);

// Walks the present HID interfaces in enumeration order until visit returns true; false when none did.
// Releases everything it allocated before returning.
bool walkHidInterfaces(const std::function<bool(const std::u16string& path)>& visit);

// Opens the first matching interface; the object is returned even when its open failed. Null when none matches.
CQL60Util* findAndOpenDevice();
