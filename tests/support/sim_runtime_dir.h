#pragma once
// The runtime directory of a test process (ctest runs every test in a process of its own), with empty sysfs and
// /dev roots so real devices stay out. It is set before the layer first looks: the layer's device watcher
// re-creates a directory it was told to watch, so the configuration never moves while the process runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class SimRuntimeDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/tarvik-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        s_root = pattern;
        for (const char* sub : {"/sim", "/sys", "/dev"})
            std::filesystem::create_directories(s_root + sub);
        setenv("WINPORT_HID_SIM_DIR", (s_root + "/sim").c_str(), 1);
        setenv("WINPORT_HID_SYSFS", (s_root + "/sys").c_str(), 1);
        setenv("WINPORT_HID_DEV", (s_root + "/dev").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(s_root, ec);
    }
    static inline std::string s_root;
};
