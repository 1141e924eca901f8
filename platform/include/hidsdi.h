#pragma once
// HID class helpers.
#include "windows.h"

void WINAPI HidD_GetHidGuid(LPGUID hidGuid);
