#pragma once
// A runtime directory of the process's own for the device layer: the simulated keyboards' directory and empty
// sysfs and /dev roots, so that real devices stay out. Made before the layer first looks.
#include <cstdlib>
#include <filesystem>
#include <string>

// Makes /tmp/PREFIX-XXXXXX with sim/, sys/ and dev/ in it and points the layer at them. Returns the directory,
// or an empty string when it cannot be made.
inline std::string make_private_hid_roots(const char* prefix)
{
    std::string root = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(root.data())) return {};
    for (const char* sub : {"/sim", "/sys", "/dev"}) std::filesystem::create_directories(root + sub);
    setenv("WINPORT_HID_SIM_DIR", (root + "/sim").c_str(), 1);
    setenv("WINPORT_HID_SYSFS", (root + "/sys").c_str(), 1);
    setenv("WINPORT_HID_DEV", (root + "/dev").c_str(), 1);
    return root;
}
