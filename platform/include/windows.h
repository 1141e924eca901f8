#pragma once
// The Win32 subset this program calls, declared from the calls it makes.
#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "winnls.h"
#include "winuser.h"
