#pragma once
// The C runtime's wide-path file functions (the Microsoft CRT's names), with the layer's path mapping.
#include "windef.h"

#include <cstdio>

// Mode as for fopen: "r", "w" or "a", optionally "+", optionally "b" or "t" (the same on Linux), and "x" after
// "w" for a new file only. A failed open sets errno and the Windows last error.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);
// 0 on success; -1 with errno set (and the Windows last error) on failure. _wrename does not replace a target.
int _wremove(const WCHAR* path);
int _wrename(const WCHAR* oldPath, const WCHAR* newPath);

int _fileno(FILE* stream);

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFIFO 0x1000
#define _S_IFREG 0x8000

// The Microsoft CRT's members but the times (glibc's <sys/stat.h> makes st_atime and its kind macros).
struct _stat64 {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    long long st_size;
};
// 0 on success; -1 with errno set on failure.
int _fstat64(int fd, struct _stat64* buffer);
