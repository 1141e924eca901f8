// Modules over dlopen: an HMODULE is the dlopen handle, GetProcAddress is dlsym.
//
// Where LoadLibraryW(u"X.dll") looks (a name without an extension is taken as "X.dll", as Windows does):
//   1. the program's directory, as Windows looks there first: "<dir>/X.dll", then "<dir>/libX.so", then
//      "<dir>/X.so" (the names the build gives shared libraries);
//   2. the system search: dlopen("libX.so"), which follows LD_LIBRARY_PATH, the runpath and ld.so.cache.
// A name with another extension ("libm.so.6") is tried in the program's directory and then by dlopen as it is.
// A name with a directory in it ("..\\res\\X.dll", "/opt/x/X.so") is loaded from that path only.
#include "kernel_internal.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace winport {

namespace {

// The handles this layer gave out, with how often each was loaded: a handle not in here is not a module, and
// is refused before dlsym/dlinfo could touch it.
struct ModuleTable {
    std::mutex lock;
    std::map<void*, int> loads;
    void* main = nullptr;
};

ModuleTable& modules()
{
    static ModuleTable* t = new ModuleTable;
    return *t;
}

std::string program_path()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

std::string program_dir()
{
    std::string path = program_path();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

bool ends_with_dll(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return ext == ".dll";
}

// The files to try, in order, for a module name (see the top of this file).
std::vector<std::string> candidates(const std::string& name)
{
    std::vector<std::string> out;
    if (name.find('/') != std::string::npos) {
        out.push_back(name);
        return out;
    }
    std::string dir = program_dir() + "/";
    std::string base;
    if (ends_with_dll(name))
        base = name.substr(0, name.size() - 4);
    else if (name.find('.') == std::string::npos)
        base = name;
    if (base.empty()) {
        out.push_back(dir + name);
        out.push_back(name);
        return out;
    }
    out.push_back(dir + base + ".dll");
    out.push_back(dir + "lib" + base + ".so");
    out.push_back(dir + base + ".so");
    out.push_back("lib" + base + ".so");
    return out;
}

void* main_handle_locked()
{
    ModuleTable& t = modules();
    if (!t.main) {
        t.main = dlopen(nullptr, RTLD_LAZY);
        if (t.main) t.loads[t.main] = 1;  // the program stays loaded
    }
    return t.main;
}

bool known_locked(void* h) { return h && modules().loads.count(h) != 0; }

}  // namespace

}  // namespace winport

using winport::fail;

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName)
{
    try {
        std::string name;
        DWORD error = 0;
        if (!winport::unix_path(fileName, &name, &error)) {
            fail(error == ERROR_INVALID_PARAMETER ? ERROR_INVALID_PARAMETER : ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        winport::ModuleTable& t = winport::modules();
        std::lock_guard<std::mutex> g(t.lock);
        for (const std::string& path : winport::candidates(name)) {
            void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (h) {
                ++t.loads[h];
                return reinterpret_cast<HMODULE>(h);
            }
        }
        fail(ERROR_MOD_NOT_FOUND);
        return nullptr;
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Linux: flags 0 only; the LOAD_LIBRARY_* variants fail with ERROR_INVALID_PARAMETER.
HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags)
{
    if (file || flags) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryW(fileName);
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    void* h = reinterpret_cast<void*>(module);
    winport::ModuleTable& t = winport::modules();
    std::lock_guard<std::mutex> g(t.lock);
    if (!winport::known_locked(h)) return fail(ERROR_INVALID_HANDLE);
    if (h == t.main) return TRUE;  // the program is never unloaded
    if (--t.loads[h] == 0) t.loads.erase(h);
    dlclose(h);
    return TRUE;
}

// Linux: by name only; ordinals fail with ERROR_PROC_NOT_FOUND.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName)
{
    void* h = reinterpret_cast<void*>(module);
    {
        winport::ModuleTable& t = winport::modules();
        std::lock_guard<std::mutex> g(t.lock);
        if (!winport::known_locked(h)) {
            fail(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
    }
    if (reinterpret_cast<uintptr_t>(procName) < 0x10000) {
        fail(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = dlsym(h, procName);
    if (!sym) {
        fail(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

// NULL names the program. A name finds a module only when it is loaded already; no reference is taken.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName)
{
    try {
        winport::ModuleTable& t = winport::modules();
        std::lock_guard<std::mutex> g(t.lock);
        if (!moduleName) return reinterpret_cast<HMODULE>(winport::main_handle_locked());
        std::string name;
        DWORD error = 0;
        if (!winport::unix_path(moduleName, &name, &error)) {
            fail(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        for (const std::string& path : winport::candidates(name)) {
            void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
            if (!h) continue;
            if (!winport::known_locked(h)) {
                t.loads[h] = 1;  // loaded by the dynamic linker with the program: keep the reference NOLOAD took
            } else {
                dlclose(h);
            }
            return reinterpret_cast<HMODULE>(h);
        }
        fail(ERROR_MOD_NOT_FOUND);
        return nullptr;
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// The full path with '\' separators. A buffer too small receives the path cut to size - 1 characters and a
// terminating null; the return is then size and the last error ERROR_INSUFFICIENT_BUFFER, as on Windows.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    try {
        void* h = reinterpret_cast<void*>(module);
        std::string path;
        {
            winport::ModuleTable& t = winport::modules();
            std::lock_guard<std::mutex> g(t.lock);
            if (h && h == t.main) h = nullptr;
            if (h) {
                if (!winport::known_locked(h)) {
                    fail(ERROR_MOD_NOT_FOUND);
                    return 0;
                }
                struct link_map* map = nullptr;
                if (dlinfo(h, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !map->l_name[0]) {
                    fail(ERROR_MOD_NOT_FOUND);
                    return 0;
                }
                char* full = realpath(map->l_name, nullptr);
                path = full ? full : map->l_name;
                free(full);
            }
        }
        if (!h) path = winport::program_path();
        if (path.empty()) {
            fail(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        if (size == 0 || !fileName) {
            fail(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::u16string w = winport::windows_path(path);
        if (w.size() + 1 > size) {
            memcpy(fileName, w.data(), (size - 1) * sizeof(WCHAR));
            fileName[size - 1] = 0;
            fail(ERROR_INSUFFICIENT_BUFFER);
            return size;
        }
        memcpy(fileName, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
        return static_cast<DWORD>(w.size());
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
