#pragma once
#include <kbsim/kbsim.h>

namespace kbsim {

// A report of no command, sent before answers in the junk fault mode.
Report junk_report();

// What the host layer sends first on a new connection, and the answer: both start with kHelloMagic.
// The host side of this lives in the HID layer's simulated-device backend; the two must agree.
constexpr char kHelloMagic[4] = {'T', 'K', 'H', '1'};
constexpr size_t kHelloSize = 12;   // magic, desired access (LE u32), share mode (LE u32)
constexpr size_t kAnswerSize = 8;   // magic, Win32 error (LE u32), 0 when the open is granted
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kShareRead = 1;
constexpr uint32_t kShareWrite = 2;
constexpr uint32_t kErrorSharingViolation = 32;

}  // namespace kbsim
