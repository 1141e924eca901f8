// LeakSanitizer in sanitizer builds: fontconfig, which Qt's font database loads, keeps its configuration
// and font caches for the life of the process and never frees them; libdbus, which Qt's platform
// integration loads, keeps its per-process data (the bus addresses, the session's connection) likewise until
// dbus_shutdown, which nobody may call while a library could still use it. Every program and test binary
// using winport-ui gets these suppressions; a binary that defines its own list replaces them.
#if defined(__SANITIZE_ADDRESS__)

extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

#endif
