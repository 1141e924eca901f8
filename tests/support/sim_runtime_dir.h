#pragma once
// The runtime directory of a test process (ctest runs every test in a process of its own), with empty sysfs and
// /dev roots so real devices stay out. It is set before the layer first looks: the layer's device watcher
// re-creates a directory it was told to watch, so the configuration never moves while the process runs.
#include "private_hid_roots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class SimRuntimeDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        s_root = make_private_hid_roots("tarvik-test");
        ASSERT_FALSE(s_root.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(s_root, ec);
    }
    static inline std::string s_root;
};
