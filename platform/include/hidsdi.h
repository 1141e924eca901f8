#pragma once
// HID class helpers: the device interface class GUID {4d1e55b2-f16f-11cf-88cb-001111000030}.
#include "windows.h"

void WINAPI HidD_GetHidGuid(LPGUID hidGuid);
