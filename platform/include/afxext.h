#pragma once
// MFC's extensions header: the program uses only what afxwin.h declares.
#include "afxwin.h"
