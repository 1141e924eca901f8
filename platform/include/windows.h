#pragma once
// The Win32 subset this program calls, declared from the calls it makes.
#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "winnls.h"
#include "wcrt.h"
#include "wingdi.h"
#include "winuser.h"
#include "winuser_gui.h"
