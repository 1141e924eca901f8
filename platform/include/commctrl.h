#pragma once
// Common controls: initialisation and the tooltip control's flags.
#include "windef.h"

#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000

typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

// The system's control classes exist from the start here: nothing to register.
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

#define TOOLTIPS_CLASS u"tooltips_class32"
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
#define TTM_SETTIPBKCOLOR (0x0400 + 19)
#define TTM_SETTIPTEXTCOLOR (0x0400 + 20)
#define TTM_GETTIPBKCOLOR (0x0400 + 22)
#define TTM_GETTIPTEXTCOLOR (0x0400 + 23)
