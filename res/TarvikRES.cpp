// The skin picture library's one piece of code: its entry point, which accepts every call. The pictures are
// the generated resource directory (winport_resources) beside it.
#include <windows.h>

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
