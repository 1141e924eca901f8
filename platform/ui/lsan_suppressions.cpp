// LeakSanitizer in sanitizer builds: fontconfig, which Qt's font database loads, keeps its configuration
// and font caches for the life of the process and never frees them; so does libdbus (Qt's X11 platform
// opens a session bus connection), whose memory goes only with dbus_shutdown, which Qt never calls. Every program and test binary using
// winport-ui gets this one suppression; a binary that defines its own list replaces it.
#if defined(__SANITIZE_ADDRESS__)

extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

#endif
