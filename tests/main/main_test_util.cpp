#include "main_test_util.h"

#include "CKeyboardModel.h"
#include "CQL60App.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <cstdlib>
#include <filesystem>

namespace {

class RuntimeDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/main-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        s_root = pattern;
        for (const char* sub : {"/sim", "/sys", "/dev"}) std::filesystem::create_directories(s_root + sub);
        setenv("WINPORT_HID_SIM_DIR", (s_root + "/sim").c_str(), 1);
        setenv("WINPORT_HID_SYSFS", (s_root + "/sys").c_str(), 1);
        setenv("WINPORT_HID_DEV", (s_root + "/dev").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(s_root, ec);
    }
    static std::string s_root;
};
std::string RuntimeDir::s_root;
const auto* const kRuntimeDir = ::testing::AddGlobalTestEnvironment(new RuntimeDir);

}  // namespace

const std::string& test_runtime_root() { return RuntimeDir::s_root; }

std::unique_ptr<kbsim::Keyboard> start_keyboard(const kbsim::Options& options)
{
    kbsim::Options o = options;
    o.dir = RuntimeDir::s_root + "/sim";
    auto keyboard = std::make_unique<kbsim::Keyboard>(o);
    std::string error;
    EXPECT_TRUE(keyboard->start(&error)) << error;
    return keyboard;
}

std::unique_ptr<kbsim::Keyboard> start_keyboard(int type)
{
    kbsim::Options o;
    o.type = type;
    return start_keyboard(o);
}

void prepare_app(int deviceType)
{
    winport::driver::init();
    theModel.m_deviceType = deviceType;
    ASSERT_TRUE(theApp.LoadSkins(deviceType));
    theApp.CreateBrushAndFonts();
    theModel.initTables();
}

void release_app()
{
    theModel.m_hwi.__closeDev();
    theApp.ReleaseSkins();
}

// Fontconfig keeps its caches until the process ends: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
