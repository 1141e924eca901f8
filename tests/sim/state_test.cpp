// The simulated keyboard's memory across runs.
#include <kbsim/kbsim.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace {

struct TempDir {
    std::string path;
    TempDir()
    {
        char tmpl[] = "/tmp/kbsim-state-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

}  // namespace

TEST(KbsimState, RoundTripsKeyRecordsLightsAndCounters)
{
    TempDir dir;
    kbsim::Memory m;
    kbsim::Packet a{}, b{};
    a[1] = 0xF0;
    a[5] = 0xAB;
    b[1] = 0xF0;
    b[63] = 0xFF;
    m.key_records[0] = {a};
    m.key_records[215] = {a, b};
    m.lights[0] = 1;
    m.lights[323] = 0xFE;
    m.set_counter(54, 123456);
    m.firmware_records.push_back(a);  // not kept across runs
    std::string file = dir.path + "/state";
    std::string error;
    ASSERT_TRUE(kbsim::save_state(file, m, &error)) << error;
    kbsim::Memory back;
    ASSERT_TRUE(kbsim::load_state(file, &back, &error)) << error;
    EXPECT_EQ(back.key_records, m.key_records);
    EXPECT_EQ(back.lights, m.lights);
    EXPECT_EQ(back.counters, m.counters);
    EXPECT_TRUE(back.firmware_records.empty());
}

TEST(KbsimState, RefusesFilesItDidNotWrite)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"other file", "hello\n"},
        {"bad hex", "tarvik-kbsim-state 1\nlights zz\n"},
        {"short packet", "tarvik-kbsim-state 1\nkey 3 00f0\n"},
        {"slot out of range", "tarvik-kbsim-state 1\nkey 216 " + std::string(128, '0') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir.path + "/bad";
        std::ofstream(file) << c.text;
        kbsim::Memory m;
        m.lights[0] = 9;
        std::string error;
        EXPECT_FALSE(kbsim::load_state(file, &m, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(m.lights[0], 9) << "memory untouched";
    }
    kbsim::Memory m;
    EXPECT_FALSE(kbsim::load_state(dir.path + "/missing", &m));
}
