// LeakSanitizer in sanitizer builds: fontconfig, which Qt's font database loads, keeps its configuration
// and font caches for the life of the process and never frees them; on X11, libdbus (Qt's desktop services,
// the tray, the platform theme) keeps a buffer of its shared connection to the end. Every program and test binary using
// winport-ui gets this one suppression; a binary that defines its own list replaces it.
#if defined(__SANITIZE_ADDRESS__)

extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

#endif
