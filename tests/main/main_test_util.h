#pragma once
// What the program's tests share: a runtime directory of their own for the simulated keyboard (empty sysfs
// and /dev roots keep real devices out), a simulated keyboard, and the application prepared as start-up
// leaves it for one device type.
#include <kbsim/kbsim.h>

#include <memory>
#include <string>

// The process's runtime root; set up before the layer first looks for devices.
const std::string& test_runtime_root();

// A simulated keyboard in this process; started by the constructor.
std::unique_ptr<kbsim::Keyboard> start_keyboard(const kbsim::Options& options);
std::unique_ptr<kbsim::Keyboard> start_keyboard(int type);

// The test driver on (1920 x 1080 screen), and theApp and theModel as start-up leaves them for the device
// type: skins, brush, fonts, vocabulary, language "KOREA".
void prepare_app(int deviceType);
// Closes the keyboard and releases the skins, so the next test starts clean.
void release_app();
// A window test's end: release_app, the simulated keyboard stopped, a quit the modal loop passed on dropped,
// the driver's records cleared, the language "KOREA" again; no scripted step may be left.
void end_app_test(std::unique_ptr<kbsim::Keyboard>& keyboard);
