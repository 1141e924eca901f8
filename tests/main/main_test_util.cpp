#include "main_test_util.h"

#include "../support/sim_runtime_dir.h"

#include "CKeyboardModel.h"
#include "CQL60App.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <cstdlib>
#include <filesystem>

namespace {

const auto* const kRuntimeDir = ::testing::AddGlobalTestEnvironment(new SimRuntimeDir);

}  // namespace

const std::string& test_runtime_root() { return SimRuntimeDir::s_root; }

std::unique_ptr<kbsim::Keyboard> start_keyboard(const kbsim::Options& options)
{
    kbsim::Options o = options;
    o.dir = SimRuntimeDir::s_root + "/sim";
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

void end_app_test(std::unique_ptr<kbsim::Keyboard>& keyboard)
{
    release_app();
    keyboard.reset();
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    winport::driver::clear_records();
    theModel.m_language = "KOREA";
    EXPECT_EQ(winport::driver::pending_steps(), 0u);
}

