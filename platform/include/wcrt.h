#pragma once
// The C runtime's wide-path file functions (the Microsoft CRT's names), with the layer's path mapping.
#include "windef.h"

#include <cstdio>

// Mode as for fopen: "r", "w" or "a", optionally "+", optionally "b" or "t" (the same on Linux). A failed open
// sets errno and the Windows last error.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);
// 0 on success; -1 with errno set (and the Windows last error) on failure. _wrename does not replace a target.
int _wremove(const WCHAR* path);
int _wrename(const WCHAR* oldPath, const WCHAR* newPath);
