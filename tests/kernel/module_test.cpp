// Modules: the program's folder first, then the system search.
#include <windows.h>

#include "kernel_internal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

namespace {

std::u16string program_path()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return winport::windows_path(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0));
}

int module_id(HMODULE m)
{
    auto fn = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(m, "kernel_testmod_id")));
    return fn ? fn() : -1;
}

TEST(LoadLibraryW, FindsModulesInTheProgramsFolder)
{
    struct Case {
        const char16_t* name;
        int id;
        const char16_t* file;  // how the found file's name ends
    };
    const Case kCases[] = {
        {u"KernelTestMod.dll", 1, u"\\KernelTestMod.dll"},  // "<dir>/X.dll"
        {u"KernelTestMod", 1, u"\\KernelTestMod.dll"},      // no extension means ".dll"
        {u"KernelTestLib.dll", 2, u"\\libKernelTestLib.so"},  // "<dir>/libX.so"
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        HMODULE m = LoadLibraryW(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(module_id(m), c.id);
        EXPECT_EQ(GetModuleHandleW(c.name), m);
        WCHAR path[PATH_MAX];
        DWORD n = GetModuleFileNameW(m, path, PATH_MAX);
        std::u16string file(path, n);
        std::u16string tail(c.file);
        ASSERT_GE(file.size(), tail.size());
        EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
        std::u16string exe = program_path();
        EXPECT_EQ(file.substr(0, file.rfind(u'\\')), exe.substr(0, exe.rfind(u'\\')));
        EXPECT_TRUE(FreeLibrary(m));
    }
}

TEST(LoadLibraryW, SystemSearchAndMissingModules)
{
    HMODULE libm = LoadLibraryW(u"libm.so.6");  // another extension: dlopen takes the name as it is
    ASSERT_NE(libm, nullptr);
    EXPECT_NE(GetProcAddress(libm, "cos"), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(libm, "no_such_function_here"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    FreeLibrary(libm);

    for (const char16_t* name : {u"NoSuchModule.dll", u"NoSuchModule", u"..\\nowhere\\X.dll"}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_EQ(GetModuleHandleW(u"NoSuchModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryExW(u"KernelTestMod.dll", nullptr, 2 /* LOAD_LIBRARY_AS_DATAFILE */), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    int not_a_module = 0;
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&not_a_module)));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&not_a_module), "x"), nullptr);
}

TEST(GetModuleFileNameW, TheProgramAndTruncation)
{
    std::u16string exe = program_path();
    WCHAR buf[PATH_MAX];
    SetLastError(0xdeadbeef);
    DWORD n = GetModuleFileNameW(nullptr, buf, PATH_MAX);
    EXPECT_EQ(std::u16string(buf), exe);
    EXPECT_EQ(n, exe.size());
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buf, PATH_MAX), exe.size());

    // Too small: cut to size - 1 characters plus a null, the size returned, ERROR_INSUFFICIENT_BUFFER.
    WCHAR small[6];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 6), 6u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(small), exe.substr(0, 5));
    WCHAR exact[PATH_MAX];
    EXPECT_EQ(GetModuleFileNameW(nullptr, exact, static_cast<DWORD>(exe.size())), exe.size());  // no room for the null
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(GetModuleHandleW, TheProgramSeesWhatItLoaded)
{
    HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), self);
    EXPECT_TRUE(FreeLibrary(self));  // harmless: the program stays
    EXPECT_NE(GetProcAddress(self, "strlen"), nullptr);  // from the C library the program loaded
}

}  // namespace
