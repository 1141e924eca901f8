// The simulated keyboard's control commands, as the control socket and tarvik-kbsim --control take them.
#include <kbsim/kbsim.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KbsimControl, CommandsAndTheirAnswers)
{
    struct Case {
        const char* command;
        const char* answer;  // the whole answer
    };
    const Case kCases[] = {
        {"silent on", "ok"},
        {"silent off", "ok"},
        {"stall on", "ok"},
        {"  stall   off \n", "ok"},
        {"busy off", "ok"},
        {"junk 3", "ok"},
        {"delay-us 1000", "ok"},
        {"reply-delay-ms 250", "ok"},
        {"take-after-ms 0", "ok"},
        {"sent-length 1", "ok"},
        {"sent-length 256", "ok"},
        {"sent-length 0", "ok"},
        {"unplug-after 0", "ok"},
        {"unplug-after-sent 7", "ok"},
        {"status", "ok received=0 sent=0 held-back=0"},
    };
    kbsim::Keyboard kb(kbsim::Options{});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(kb.control(c.command), c.answer);
    }
}

TEST(KbsimControl, BadCommandsChangeNothing)
{
    const char* const kBad[] = {
        "",           "silent",        "silent yes",       "stall 1",       "junk -1",     "junk 1001",
        "junk x",     "sent-length 257", "reply-delay-ms", "status now",    "unplug 3",    "frobnicate on",
        "junk 2 3",   "send-junk 0",   "delay-us 99999999999", "take-after-ms -5",
    };
    kbsim::Keyboard kb(kbsim::Options{});
    for (const char* command : kBad) {
        SCOPED_TRACE(command);
        EXPECT_EQ(kb.control(command).rfind("error: ", 0), 0u);
    }
}

}  // namespace
