#pragma once
// MFC's string header: the classes live in atlstr.h, as in MFC.
#include "atlstr.h"
