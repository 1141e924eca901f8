// The device library against the in-process simulated keyboard: discovery, version, key definitions, lights,
// counters, firmware, timeouts and unplugging, with the reports the keyboard received checked byte for byte.
#include "../support/call_watchdog.h"
#include "../support/sim_runtime_dir.h"

#include <gtest/gtest.h>

#include <kbsim/kbsim.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "CKeyboardUtil.h"
#include "CQL60HWI.h"
#include "HwiProtocol.h"
#include "firmware_samples.h"

namespace {

using Packet = std::vector<BYTE>;

const auto* const kRuntimeDir = ::testing::AddGlobalTestEnvironment(new SimRuntimeDir);

class HwiDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = SimRuntimeDir::s_root;
        ASSERT_FALSE(m_root.empty());
        // Nothing in these tests waits long for a reply unless it means to.
        CKeyboardUtil::setTimeoutLimitForTesting(10000);

        static ATOM atom = [] {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"HwiDeviceTestWindow";
            return RegisterClassExW(&wc);
        }();
        ASSERT_NE(atom, 0);
        m_wnd = CreateWindowExW(0, u"HwiDeviceTestWindow", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
        ASSERT_TRUE(m_wnd);
    }

    void TearDown() override
    {
        m_hwi.reset();
        m_keyboards.clear();
        DestroyWindow(m_wnd);
        CKeyboardUtil::setTimeoutLimitForTesting(-1);
        // Fake device nodes go; the directories stay for the next test of the process.
        std::error_code ec;
        for (const char* sub : {"/sys", "/dev"})
            for (const auto& entry : std::filesystem::directory_iterator(m_root + sub, ec))
                std::filesystem::remove_all(entry.path(), ec);
    }

    kbsim::Keyboard& plug(kbsim::Options options = {})
    {
        options.dir = m_root + "/sim";
        m_keyboards.push_back(std::make_unique<kbsim::Keyboard>(options));
        std::string error;
        EXPECT_TRUE(m_keyboards.back()->start(&error)) << error;
        return *m_keyboards.back();
    }

    // A hidraw node in the fake sysfs and /dev roots: HID device below a USB interface of a composite device.
    void fake_hidraw(int n, const char* vendor, const char* product, const char* interfaceNumber)
    {
        namespace fs = std::filesystem;
        const std::string node = "hidraw" + std::to_string(n);
        const std::string usb = m_root + "/sys/devices/usb1/1-" + std::to_string(n);
        const std::string iface = usb + "/1-" + std::to_string(n) + ":1." + interfaceNumber;
        const std::string hid = iface + "/0003:" + vendor + ":" + product + ".000" + std::to_string(n);
        fs::create_directories(hid);
        fs::create_directories(m_root + "/sys/class/hidraw/" + node);
        std::ofstream(usb + "/bNumInterfaces") << "2\n";
        std::ofstream(iface + "/bInterfaceNumber") << interfaceNumber << "\n";
        std::ofstream(hid + "/uevent") << "HID_ID=0003:0000" << vendor << ":0000" << product << "\n";
        fs::create_directory_symlink(hid, m_root + "/sys/class/hidraw/" + node + "/device");
        std::ofstream(m_root + "/dev/" + node) << "";
    }

    CQL60HWI& open()
    {
        m_hwi = std::make_unique<CQL60HWI>();
        EXPECT_TRUE(m_hwi->__createDev());
        return *m_hwi;
    }

    std::vector<int> progress()
    {
        std::vector<int> out;
        MSG msg;
        while (PeekMessageW(&msg, m_wnd, WM_HWI_PROGRESS, WM_HWI_PROGRESS, PM_REMOVE)) {
            EXPECT_EQ(msg.lParam, 0);
            out.push_back(static_cast<int>(msg.wParam));
        }
        return out;
    }

    static Packet payload(const kbsim::Report& r) { return Packet(r.begin() + 1, r.end()); }
    static Packet packet(const kbsim::Packet& p) { return Packet(p.begin(), p.end()); }
    static Packet bytes(std::initializer_list<BYTE> head)
    {
        Packet p(64, 0);
        std::copy(head.begin(), head.end(), p.begin());
        return p;
    }

    std::string m_root;
    HWND m_wnd = nullptr;
    std::vector<std::unique_ptr<kbsim::Keyboard>> m_keyboards;
    std::unique_ptr<CQL60HWI> m_hwi;
};

class HwiDeviceTypes : public HwiDevice, public ::testing::WithParamInterface<kbsim::DeviceType> {};

TEST_P(HwiDeviceTypes, DetectDeviceType)
{
    kbsim::Options options;
    options.type = GetParam().type;
    plug(options);
    CQL60HWI hwi;
    EXPECT_EQ(hwi.DetectDeviceType(), GetParam().type);
    EXPECT_TRUE(hwi.DetectDevice());
    EXPECT_EQ(hwi.DetectDeviceForMac(), 0);
    EXPECT_TRUE(hwi.__createDev());
}

INSTANTIATE_TEST_SUITE_P(All24, HwiDeviceTypes, ::testing::ValuesIn(kbsim::kDeviceTypes),
                         [](const ::testing::TestParamInfo<kbsim::DeviceType>& info) {
                             return "Type" + std::to_string(info.param.type);
                         });

TEST_F(HwiDevice, MacMode)
{
    kbsim::Options options;
    options.mac = true;
    plug(options);
    CQL60HWI hwi;
    EXPECT_FALSE(hwi.DetectDevice());
    EXPECT_EQ(hwi.DetectDeviceType(), 0);
    EXPECT_EQ(hwi.DetectDeviceForMac(), 1);
    EXPECT_FALSE(hwi.__createDev());
}

TEST_F(HwiDevice, NoKeyboard)
{
    CQL60HWI hwi;
    EXPECT_FALSE(hwi.DetectDevice());
    EXPECT_EQ(hwi.DetectDeviceType(), 0);
    EXPECT_EQ(hwi.DetectDeviceForMac(), 0);
    EXPECT_FALSE(hwi.__createDev());

    // A closed facade does nothing.
    WCHAR version[64] = {u'x'};
    int record[4] = {0, 1, 4, 0};
    int lights[324] = {};
    int counters[108] = {};
    EXPECT_FALSE(hwi.ReadKeyboardVersion(version));
    EXPECT_EQ(version[0], u'x');
    EXPECT_EQ(hwi.getHardwareVersion()[0], 0);
    EXPECT_FALSE(hwi.setKeyConfiguration(0, 1, record, 3));
    EXPECT_FALSE(hwi.getKeyConfiguration(0, 1, record, 4));
    EXPECT_FALSE(hwi.prepare());
    EXPECT_FALSE(hwi.writeKeyConfigurationToDev(m_wnd, 82, 2));
    EXPECT_FALSE(hwi.readKeyDefinationFromDev(m_wnd));
    EXPECT_FALSE(hwi.setKeyboardLightArea(lights));
    EXPECT_FALSE(hwi.readKeyLightFromDev());
    EXPECT_FALSE(hwi.getKeyboardLightArea(lights));
    EXPECT_FALSE(hwi.getPressCounterFromDev(counters));
    EXPECT_FALSE(hwi.WriteFirmwareToKeyboard(hwitest::kEof.c_str(), 11, m_wnd));
    EXPECT_TRUE(progress().empty());
}

TEST_F(HwiDevice, OnlyTheConfigurationInterfaceMatches)
{
    // The typing interface (mi_00) of the same keyboard is not it.
    fake_hidraw(0, "0483", "5031", "00");
    CQL60HWI hwi;
    EXPECT_FALSE(hwi.DetectDevice());
    EXPECT_EQ(hwi.DetectDeviceType(), 0);
    EXPECT_FALSE(hwi.__createDev());

    // The configuration interface listed after it is.
    fake_hidraw(1, "0483", "5130", "01");
    EXPECT_TRUE(hwi.DetectDevice());
    EXPECT_EQ(hwi.DetectDeviceType(), 12);
}

TEST_F(HwiDevice, Version)
{
    kbsim::Options options;
    options.version_text = "QL60 keyboard;V2.1.7;";
    plug(options);
    CQL60HWI& hwi = open();
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    ASSERT_TRUE(hwi.ReadKeyboardVersion(buffer));
    const std::u16string text = u"QL60 keyboard;V2.1.7;";
    EXPECT_EQ(std::u16string(buffer, text.size()), text);
    for (size_t i = text.size(); i < 62; ++i)
        EXPECT_EQ(buffer[i], 0) << i;
    // Exactly 62 characters: nothing after them is touched.
    EXPECT_EQ(buffer[62], u'#');
    EXPECT_EQ(buffer[63], u'#');

    EXPECT_EQ(std::u16string(hwi.getHardwareVersion()), text);
}

TEST_F(HwiDevice, HeldByAnotherProgramIsFoundButAnswersNothing)
{
    kbsim::Options options;
    options.busy = true;
    kbsim::Keyboard& kb = plug(options);
    CQL60HWI& hwi = open();  // found, although its interface did not open
    WCHAR buffer[64] = {u'#'};
    {
        CallWatchdog watch("version query", std::chrono::seconds(2));
        EXPECT_FALSE(hwi.ReadKeyboardVersion(buffer));
    }
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(hwi.getHardwareVersion()[0], 0);
    EXPECT_TRUE(kb.log().empty());
}

TEST_F(HwiDevice, SecondCreateKeepsTheFirstDevice)
{
    plug();
    CQL60HWI& hwi = open();
    // A second open of the interface for writing would be refused, and its failed handle would answer nothing.
    EXPECT_TRUE(hwi.__createDev());
    WCHAR buffer[64];
    EXPECT_TRUE(hwi.ReadKeyboardVersion(buffer));
    EXPECT_EQ(m_keyboards.back()->open_count(), 1);

    EXPECT_TRUE(hwi.__closeDev());
    EXPECT_FALSE(hwi.ReadKeyboardVersion(buffer));
    // The keyboard learns of the close on its own thread; a new open before that would be refused.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_keyboards.back()->open_count() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(hwi.__createDev());  // opens again after a close
    EXPECT_TRUE(hwi.ReadKeyboardVersion(buffer));
}

TEST_F(HwiDevice, CopiedFacadesShareTheKeyboard)
{
    plug();
    auto original = std::make_unique<CQL60HWI>();
    ASSERT_TRUE(original->__createDev());
    CQL60HWI assigned;
    assigned = *original;
    {
        CQL60HWI copy(*original);
        WCHAR buffer[64];
        EXPECT_TRUE(copy.ReadKeyboardVersion(buffer));
    }
    original.reset();
    WCHAR buffer[64];
    EXPECT_TRUE(assigned.ReadKeyboardVersion(buffer));
    EXPECT_EQ(m_keyboards.back()->open_count(), 1);
    assigned.__closeDev();
}

struct KeySetting {
    const char* name;
    int level;
    int key;
    std::vector<int> record;
};

std::vector<int> macro_record(int events, bool withDelays)
{
    std::vector<int> r = {2, withDelays ? 1 : 0, withDelays ? 0 : 3, withDelays ? 1 : 0, withDelays ? 0 : 20,
                          events};
    for (int i = 0; i < events; ++i) {
        r.push_back(4 + i % 40);
        if (withDelays && i + 1 < events)
            r.push_back(100 + 10 * i);
    }
    return r;
}

std::vector<KeySetting> key_settings()
{
    return {
        {"single key", 0, 1, {0, 1, 41}},
        {"combination", 0, 2, {0, 3, 224, 225, 4}},
        {"emulation", 1, 5, {1, 150, 3, 4, 5, 6}},
        {"54-event macro without delays", 0, 10, macro_record(54, false)},
        {"14-event macro with delays", 1, 82, macro_record(14, true)},
    };
}

TEST_F(HwiDevice, WriteAndReadBackKeyDefinitions)
{
    kbsim::Keyboard& kb = plug();
    CQL60HWI& hwi = open();
    ASSERT_TRUE(hwi.prepare());
    for (const KeySetting& s : key_settings())
        EXPECT_TRUE(hwi.setKeyConfiguration(s.level, s.key, s.record.data(), static_cast<int>(s.record.size())))
            << s.name;

    ASSERT_TRUE(hwi.writeKeyConfigurationToDev(m_wnd, 82, 2));
    std::vector<int> expectedProgress;
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < 82; ++k)
            expectedProgress.push_back(layer * 108 + k);
    EXPECT_EQ(progress(), expectedProgress);

    // Begin, 164 records (two of them two packets long), end.
    ASSERT_TRUE(kb.wait_for_reports(168, std::chrono::seconds(10)));
    const std::vector<kbsim::Report> log = kb.log();
    ASSERT_EQ(log.size(), 1u + 166u + 1u);
    EXPECT_EQ(payload(log.front()), bytes({0x00, 0xF1}));
    Packet end(64, 0xF6);
    end[0] = 0x00;
    EXPECT_EQ(payload(log.back()), end);
    for (const kbsim::Report& r : log)
        EXPECT_EQ(r[0], 0);

    const kbsim::Memory memory = kb.memory();
    EXPECT_EQ(memory.key_records.size(), 164u);
    EXPECT_EQ(packet(memory.key_records.at(0)[0]), bytes({0x00, 0xF0, 1, 1, 0, 1, 41}));
    EXPECT_EQ(packet(memory.key_records.at(1)[0]), bytes({0x00, 0xF0, 1, 2, 0, 3, 224, 225, 4}));
    EXPECT_EQ(packet(memory.key_records.at(2)[0]), bytes({0x00, 0xF0, 1, 3, 0, 0}));  // no definition
    EXPECT_EQ(packet(memory.key_records.at(108 + 4)[0]), bytes({0x00, 0xF0, 2, 5, 1, 0, 150, 3, 4, 5, 6}));

    const std::vector<kbsim::Packet>& macro = memory.key_records.at(9);
    ASSERT_EQ(macro.size(), 2u);
    const Packet head = {0x00, 0xF0, 1, 10, 2, 3, 0, 0, 20, 0, 54};
    for (const kbsim::Packet& p : macro)
        EXPECT_TRUE(std::equal(head.begin(), head.end(), p.begin()));
    EXPECT_EQ(macro[0][11], 4);
    EXPECT_EQ(macro[0][63], 4 + 52 % 40);
    EXPECT_EQ(packet(macro[1]), [&] {
        Packet p = bytes({0x00, 0xF0, 1, 10, 2, 3, 0, 0, 20, 0, 54});
        p[11] = 4 + 53 % 40;
        return p;
    }());

    const std::vector<kbsim::Packet>& delayed = memory.key_records.at(108 + 81);
    ASSERT_EQ(delayed.size(), 2u);
    EXPECT_EQ(delayed[0][4], 3);   // play mode 1
    EXPECT_EQ(delayed[0][6], 1);   // with delays
    EXPECT_EQ(delayed[0][10], 56); // 14 events x 4 bytes
    EXPECT_EQ(delayed[0][11], 4);
    EXPECT_EQ(delayed[0][12], 0xC8);
    EXPECT_EQ(delayed[0][13], 0);
    EXPECT_EQ(delayed[0][14], 100);
    // Data bytes 53..55: the last event's 0xC8 and its delay of 0.
    EXPECT_EQ(delayed[1][11], 0xC8);
    EXPECT_EQ(delayed[1][12], 0);
    EXPECT_EQ(delayed[1][13], 0);

    // Read back into an empty table.
    ASSERT_TRUE(hwi.prepare());
    kb.clear_log();
    ASSERT_TRUE(hwi.readKeyDefinationFromDev(m_wnd));
    EXPECT_EQ(progress(), expectedProgress);
    EXPECT_EQ(kb.log().size(), 1u);
    for (const KeySetting& s : key_settings()) {
        SCOPED_TRACE(s.name);
        std::vector<int> got(65536, -1);
        ASSERT_TRUE(hwi.getKeyConfiguration(s.level, s.key, got.data(), static_cast<int>(got.size())));
        got.resize(s.record.size() + 1);
        std::vector<int> want = s.record;
        want.push_back(-1);  // nothing written past the record
        EXPECT_EQ(got, want);
    }
    int empty[3] = {-1, -1, -1};
    ASSERT_TRUE(hwi.getKeyConfiguration(0, 3, empty, 3));
    EXPECT_EQ(std::vector<int>(empty, empty + 3), (std::vector<int>{0, 0, -1}));
}

TEST_F(HwiDevice, KeyConfigurationOutsideTheTableChangesNothing)
{
    plug();
    CQL60HWI& hwi = open();
    const int single[] = {0, 1, 41};
    ASSERT_TRUE(hwi.setKeyConfiguration(1, 108, single, 3));
    const struct {
        int level, key;
    } outside[] = {{2, 1}, {-1, 1}, {0, 0}, {0, 109}, {1, -5}};
    for (const auto& o : outside) {
        SCOPED_TRACE(std::to_string(o.level) + "/" + std::to_string(o.key));
        int out[3] = {-1, -1, -1};
        EXPECT_FALSE(hwi.setKeyConfiguration(o.level, o.key, single, 3));
        EXPECT_FALSE(hwi.getKeyConfiguration(o.level, o.key, out, 3));
        EXPECT_EQ(out[0], -1);
    }
    const int unknown[] = {7, 1, 41};
    EXPECT_FALSE(hwi.setKeyConfiguration(1, 108, unknown, 3));
    int out[3] = {};
    ASSERT_TRUE(hwi.getKeyConfiguration(1, 108, out, 3));
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 1, 41}));
}

TEST_F(HwiDevice, Lights)
{
    kbsim::Keyboard& kb = plug();
    CQL60HWI& hwi = open();
    std::vector<int> colors(324);
    for (int i = 0; i < 324; ++i)
        colors[i] = i % 200;
    colors[5] = 300;
    ASSERT_TRUE(hwi.setKeyboardLightArea(colors.data()));
    EXPECT_TRUE(progress().empty());

    ASSERT_TRUE(kb.wait_for_reports(8, std::chrono::seconds(10)));
    const std::vector<kbsim::Report> log = kb.log();
    ASSERT_EQ(log.size(), 1u + 6u + 1u);
    EXPECT_EQ(payload(log[0]), bytes({0x00, 0xE1}));
    for (int c = 0; c < 6; ++c) {
        const Packet p = payload(log[1 + c]);
        const int count = c < 5 ? 61 : 19;
        EXPECT_EQ(p[1], 0xE0);
        EXPECT_EQ(p[2], count);
        for (int i = 3 + count; i < 64; ++i)
            EXPECT_EQ(p[i], 0);
    }
    EXPECT_EQ(payload(log[7]), Packet(64, 0xE6));
    const kbsim::Memory memory = kb.memory();
    EXPECT_EQ(memory.lights[5], 44);
    EXPECT_EQ(memory.lights[4], 4);
    EXPECT_EQ(memory.lights[323], 323 % 200);

    kbsim::Memory seeded = memory;
    for (int i = 0; i < 324; ++i)
        seeded.lights[i] = static_cast<uint8_t>(255 - i % 256);
    kb.set_memory(seeded);
    ASSERT_TRUE(hwi.readKeyLightFromDev());
    std::vector<int> read(324, -1);
    ASSERT_TRUE(hwi.getKeyboardLightArea(read.data()));
    for (int i = 0; i < 324; ++i)
        EXPECT_EQ(read[i], 255 - i % 256) << i;
}

TEST_F(HwiDevice, PressCounters)
{
    kbsim::Options options;
    options.counters.assign(108, 0);
    options.counters[0] = 12345;
    options.counters[1] = -5;
    options.counters[107] = 0x7fffffff;
    plug(options);
    CQL60HWI& hwi = open();
    std::vector<int> counters(108, 99);
    ASSERT_TRUE(hwi.getPressCounterFromDev(counters.data()));
    EXPECT_EQ(counters[0], 12345);
    EXPECT_EQ(counters[1], -5);
    EXPECT_EQ(counters[2], 0);
    EXPECT_EQ(counters[107], 0x7fffffff);
}

TEST_F(HwiDevice, SilentKeyboardFailsAfterTheTimeout)
{
    kbsim::Keyboard& kb = plug();
    CQL60HWI& hwi = open();
    kb.set_silent(true);
    CKeyboardUtil::setTimeoutLimitForTesting(300);

    CallWatchdog watch("key read", std::chrono::seconds(5));
    EXPECT_FALSE(hwi.readKeyDefinationFromDev(m_wnd));
    EXPECT_GE(watch.stop(), std::chrono::milliseconds(290));

    WCHAR version[64] = {u'#'};
    EXPECT_FALSE(hwi.ReadKeyboardVersion(version));
    EXPECT_EQ(version[0], u'#');
    std::vector<int> counters(108, 99);
    EXPECT_FALSE(hwi.getPressCounterFromDev(counters.data()));
    EXPECT_EQ(counters, std::vector<int>(108, 0));  // the buffer as it was: zeros after opening
    EXPECT_FALSE(hwi.readKeyLightFromDev());

    // The keyboard speaks again: the next read is not confused by the ones that timed out.
    kb.set_silent(false);
    WCHAR again[64];
    EXPECT_TRUE(hwi.ReadKeyboardVersion(again));
    EXPECT_EQ(again[0], u'T');
}

TEST_F(HwiDevice, UnplugInTheMiddleOfAMultiPacketRead)
{
    kbsim::Keyboard& kb = plug();
    CQL60HWI& hwi = open();
    // The slot held a definition before the read.
    const int old[] = {0, 1, 30};
    ASSERT_TRUE(hwi.setKeyConfiguration(0, 2, old, 3));

    // Slot 0 a single key; slot 1 the first packet of a macro that claims five packets.
    kbsim::Memory memory;
    kbsim::Packet single{};
    const BYTE singleBytes[] = {0x00, 0xF0, 1, 1, 0, 1, 41};
    std::copy(std::begin(singleBytes), std::end(singleBytes), single.begin());
    kbsim::Packet first{};
    const BYTE firstBytes[] = {0x00, 0xF0, 1, 2, 2, 0, 0, 0, 0, 0x01, 0x09};  // L = 265
    std::copy(std::begin(firstBytes), std::end(firstBytes), first.begin());
    memory.key_records[0] = {single};
    memory.key_records[1] = {first};
    kb.set_memory(memory);

    // The keyboard goes after sending the single key and the macro's first packet: the reader is inside the
    // record, waiting for its second packet, when the cable goes.
    kb.set_unplug_after_sent(2);
    CallWatchdog watch("key read cut by the unplug (not by a time-out)", std::chrono::seconds(5));
    const bool result = hwi.readKeyDefinationFromDev(m_wnd);
    watch.stop();
    EXPECT_EQ(kb.sent_count(), 2u);
    EXPECT_FALSE(kb.present());
    EXPECT_FALSE(result);
    EXPECT_EQ(progress(), (std::vector<int>{0}));
    int out[3] = {-1, -1, -1};
    ASSERT_TRUE(hwi.getKeyConfiguration(0, 1, out, 3));
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 1, 41}));
    ASSERT_TRUE(hwi.getKeyConfiguration(0, 2, out, 3));
    EXPECT_EQ(std::vector<int>(out, out + 2), (std::vector<int>{0, 0}));  // emptied, not half-filled

    // Everything after the unplug fails at once.
    EXPECT_FALSE(hwi.writeKeyConfigurationToDev(m_wnd, 82, 2));
    EXPECT_TRUE(progress().empty());
    int lights[324] = {};
    EXPECT_FALSE(hwi.setKeyboardLightArea(lights));
    EXPECT_TRUE(hwi.__createDev());  // still "open": the facade does not search again
}

TEST_F(HwiDevice, FirmwareStreams)
{
    kbsim::Keyboard& kb = plug();
    CQL60HWI& hwi = open();
    const std::vector<std::string> records = hwitest::sample_records();
    for (const char* end : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(end[0] == '\n' ? "LF" : end[1] ? "CRLF" : "CR");
        kb.set_memory(kbsim::Memory{});
        kb.clear_log();
        const std::string text = hwitest::join(records, end);
        ASSERT_TRUE(hwi.WriteFirmwareToKeyboard(text.c_str(), static_cast<int>(text.size()), m_wnd));
        EXPECT_EQ(progress(), (std::vector<int>{37, 75, 112, 150}));
        ASSERT_TRUE(kb.wait_for_reports(records.size(), std::chrono::seconds(10)));

        const std::vector<kbsim::Packet> got = kb.memory().firmware_records;
        ASSERT_EQ(got.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            // p[0] = 0, p[1] = ':', then the record's bytes as the text spells them.
            Packet want(64, 0);
            want[1] = 0x3A;
            for (size_t d = 1; d + 1 < records[i].size(); d += 2)
                want[2 + d / 2] = static_cast<BYTE>(std::stoi(records[i].substr(d, 2), nullptr, 16));
            EXPECT_EQ(packet(got[i]), want) << i;
        }
    }
    // The end-of-file record.
    EXPECT_EQ(packet(kb.memory().firmware_records.back()), bytes({0x00, 0x3A, 0x00, 0x00, 0x00, 0x01, 0xFF}));

    // Without a window nothing is posted.
    const std::string text = hwitest::join(records, "\r\n");
    EXPECT_TRUE(hwi.WriteFirmwareToKeyboard(text.c_str(), static_cast<int>(text.size()), nullptr));
    EXPECT_TRUE(progress().empty());
}

TEST_F(HwiDevice, MalformedFirmwareSendsNothing)
{
    kbsim::Keyboard& kb = plug();
    CQL60HWI& hwi = open();
    kb.clear_log();
    for (const hwitest::Malformed& c : hwitest::malformed_files()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(hwi.WriteFirmwareToKeyboard(c.text.data(), static_cast<int>(c.text.size()), m_wnd));
    }
    EXPECT_TRUE(progress().empty());
    // Whatever was sent has arrived once the version query's answer is back: only that query.
    WCHAR version[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(version));
    ASSERT_EQ(kb.log().size(), 1u);
    EXPECT_EQ(kb.log()[0][2], 0xF9);
}

// Each fault of the keyboard against each transfer, with time-outs cut to kLimitMs.
constexpr int kLimitMs = 200;
constexpr int kCutLength = 24;  // report ID and p[0] to p[22]
const char kFaultVersion[] = "Fault test keyboard;V3.4.5;";

enum class Transfer { KeysWrite, KeysRead, LightsWrite, LightsRead, Counters, Version, Firmware };
struct TransferRow {
    Transfer transfer;
    const char* name;
    bool reads;
};
const TransferRow kTransfers[] = {
    {Transfer::KeysWrite, "keys write", false},   {Transfer::KeysRead, "keys read", true},
    {Transfer::LightsWrite, "lights write", false}, {Transfer::LightsRead, "lights read", true},
    {Transfer::Counters, "counters", true},       {Transfer::Version, "version", true},
    {Transfer::Firmware, "firmware", false},
};

// What a read gives: nothing (false), the keyboard's data whole, its data as reports cut to kCutLength, or
// (the version) the junk that came first.
enum class Got { Nothing, Whole, Cut, Junk };

struct FaultRow {
    const char* name;
    std::function<void(kbsim::Keyboard&)> set;
    bool fillsChannel;  // a key write fills what the channel holds first: from then on no report goes through
    bool writesFail;
    Got reads;
    Got version;
};

std::vector<FaultRow> fault_rows()
{
    using std::chrono::milliseconds;
    return {
        {"none", [](kbsim::Keyboard&) {}, false, false, Got::Whole, Got::Whole},
        {"silent", [](kbsim::Keyboard& kb) { kb.set_silent(true); }, false, false, Got::Nothing, Got::Nothing},
        {"stalled", [](kbsim::Keyboard& kb) { kb.set_stall(true); }, true, true, Got::Nothing, Got::Nothing},
        {"answers late", [](kbsim::Keyboard& kb) { kb.set_reply_delay(milliseconds(3 * kLimitMs)); }, false, false,
         Got::Nothing, Got::Nothing},
        {"cuts reports", [](kbsim::Keyboard& kb) { kb.set_sent_length(kCutLength); }, false, false, Got::Cut,
         Got::Cut},
        {"lengthens reports", [](kbsim::Keyboard& kb) { kb.set_sent_length(200); }, false, false, Got::Whole,
         Got::Whole},
        // The first report after the version request is its reply, whatever it holds.
        {"junk before replies", [](kbsim::Keyboard& kb) { kb.set_junk_before_reply(2); }, false, false, Got::Whole,
         Got::Junk},
    };
}

kbsim::Memory fault_memory()
{
    kbsim::Memory m;
    m.key_records[0] = {kbsim::Packet{0x00, 0xF0, 1, 1, 0, 1, 41}};
    m.key_records[108 + 4] = {kbsim::Packet{0x00, 0xF0, 2, 5, 0, 3, 4, 5, 6}};
    for (size_t i = 0; i < m.lights.size(); ++i) m.lights[i] = static_cast<uint8_t>(1 + i * 7 % 250);
    for (int k = 1; k <= 108; ++k) m.set_counter(k, 1000 * k + 1);
    return m;
}

// The bytes a read of chunks gives when every chunk arrives cut: only the first data bytes of each are there.
template <size_t N> std::array<uint8_t, N> cut_chunks(const std::array<uint8_t, N>& whole)
{
    constexpr size_t kKept = kCutLength - 4;  // report ID, p[0], p[1] command, p[2] count
    std::array<uint8_t, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = i % 61 < kKept ? whole[i] : 0;
    return out;
}

class HwiFaults : public HwiDevice {
protected:
    // Runs one transfer on a freshly opened keyboard and checks what it gave.
    void check(const FaultRow& fault, const TransferRow& row)
    {
        m_hwi.reset();
        m_keyboards.clear();
        kbsim::Options options;
        options.version_text = kFaultVersion;
        kbsim::Keyboard& kb = plug(options);
        const kbsim::Memory memory = fault_memory();
        kb.set_memory(memory);
        CQL60HWI& hwi = open();
        fault.set(kb);
        if (fault.fillsChannel) {
            EXPECT_FALSE(hwi.writeKeyConfigurationToDev(nullptr, 108, 2));
        }
        const Got want = !row.reads ? Got::Whole : row.transfer == Transfer::Version ? fault.version : fault.reads;
        const bool succeeds = row.reads ? want != Got::Nothing : !fault.writesFail;

        // A failure comes from one report's time-out (two for the version query), never from waiting longer.
        CallWatchdog watch(std::string(fault.name) + " / " + row.name, std::chrono::milliseconds(kLimitMs * 10));
        bool result = false;
        std::vector<int> lights(324, -1), counters(108, -1);
        WCHAR version[64] = {};
        const std::string firmware = hwitest::join(hwitest::sample_records(), "\r\n");
        switch (row.transfer) {
        case Transfer::KeysWrite: result = hwi.writeKeyConfigurationToDev(nullptr, 82, 2); break;
        case Transfer::KeysRead: result = hwi.readKeyDefinationFromDev(nullptr); break;
        case Transfer::LightsWrite: result = hwi.setKeyboardLightArea(lights.data()); break;
        case Transfer::LightsRead: result = hwi.readKeyLightFromDev() && hwi.getKeyboardLightArea(lights.data()); break;
        case Transfer::Counters: result = hwi.getPressCounterFromDev(counters.data()); break;
        case Transfer::Version: result = hwi.ReadKeyboardVersion(version); break;
        case Transfer::Firmware:
            result = hwi.WriteFirmwareToKeyboard(firmware.c_str(), static_cast<int>(firmware.size()), nullptr);
            break;
        }
        watch.stop();
        EXPECT_EQ(result, succeeds);
        if (!result || !row.reads)
            return;

        switch (row.transfer) {
        case Transfer::KeysRead: {
            int key[8] = {};
            ASSERT_TRUE(hwi.getKeyConfiguration(0, 1, key, 8));
            EXPECT_EQ(std::vector<int>(key, key + 3), (std::vector<int>{0, 1, 41}));
            ASSERT_TRUE(hwi.getKeyConfiguration(1, 5, key, 8));
            EXPECT_EQ(std::vector<int>(key, key + 5), (std::vector<int>{0, 3, 4, 5, 6}));
            break;
        }
        case Transfer::LightsRead: {
            const auto bytes = want == Got::Cut ? cut_chunks(memory.lights) : memory.lights;
            EXPECT_EQ(lights, std::vector<int>(bytes.begin(), bytes.end()));
            break;
        }
        case Transfer::Counters: {
            kbsim::Memory expected;
            expected.counters = want == Got::Cut ? cut_chunks(memory.counters) : memory.counters;
            for (int k = 1; k <= 108; ++k)
                EXPECT_EQ(counters[k - 1], expected.counter(k)) << k;
            break;
        }
        case Transfer::Version: {
            std::u16string text(62, 0);
            if (want == Got::Junk) {
                text.assign(62, u'U');
            } else {
                const std::string v = std::string(kFaultVersion).substr(0, want == Got::Cut ? kCutLength - 3 : 62);
                std::copy(v.begin(), v.end(), text.begin());
            }
            EXPECT_EQ(std::u16string(version, 62), text);
            break;
        }
        default: break;
        }
    }
};

TEST_F(HwiFaults, EveryFaultAgainstEveryTransfer)
{
    CKeyboardUtil::setTimeoutLimitForTesting(kLimitMs);
    for (const FaultRow& fault : fault_rows())
        for (const TransferRow& row : kTransfers) {
            SCOPED_TRACE(std::string(fault.name) + " / " + row.name);
            check(fault, row);
        }
}

// What the keyboard sent after a request had timed out, or unasked, is dropped before the next request: the
// next reply is read as its own.
TEST_F(HwiDevice, LateRepliesAndUnaskedJunkAreNotTakenForTheNextReply)
{
    CKeyboardUtil::setTimeoutLimitForTesting(kLimitMs);
    kbsim::Options options;
    options.version_text = kFaultVersion;
    kbsim::Keyboard& kb = plug(options);
    const kbsim::Memory memory = fault_memory();
    kb.set_memory(memory);
    CQL60HWI& hwi = open();
    std::vector<int> counters(108), lights(324);
    WCHAR version[64] = {};

    struct Case {
        const char* name;
        std::function<bool()> spoil;  // true when it gave up as it should
        size_t stale;                 // reports the keyboard sends meanwhile
        Transfer next;
        size_t reply;                 // reports of the next transfer's reply
    };
    const Case kCases[] = {
        // Without the drop the version would be a counter chunk.
        {"late counters, then the version", [&] { return !hwi.getPressCounterFromDev(counters.data()); }, 9,
         Transfer::Version, 1},
        // Without the drop the lights' end marker would end the counter read before its first chunk.
        {"late lights, then the counters", [&] { return !hwi.readKeyLightFromDev(); }, 7, Transfer::Counters, 9},
        {"unasked junk, then the version", [&] { kb.send_junk(5); return true; }, 5, Transfer::Version, 1},
    };
    // Every report the keyboard sent so far, counted by the test: the keyboard counts one only after the host
    // may already have read it.
    size_t sent = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        kb.set_reply_delay(std::chrono::milliseconds(2 * kLimitMs));
        ASSERT_TRUE(c.spoil());
        // The case is reached only once all of it is waiting on the host's side.
        sent += c.stale;
        ASSERT_TRUE(kb.wait_for_sent(sent, std::chrono::seconds(10)));
        kb.set_reply_delay(std::chrono::milliseconds(0));
        if (c.next == Transfer::Version) {
            ASSERT_TRUE(hwi.ReadKeyboardVersion(version));
            EXPECT_EQ(std::u16string(version, sizeof kFaultVersion - 1),
                      std::u16string(kFaultVersion, kFaultVersion + sizeof kFaultVersion - 1));
        } else {
            ASSERT_TRUE(hwi.getPressCounterFromDev(counters.data()));
            for (int k = 1; k <= 108; ++k)
                EXPECT_EQ(counters[k - 1], memory.counter(k)) << k;
        }
        sent += c.reply;
    }
}

// The time-outs the program runs with: a keyboard that does not answer or takes no report holds a caller a few
// seconds at most, and the version query (on the user-interface thread) no longer than its own time-out.
TEST_F(HwiDevice, TimeOutsOfTheProgram)
{
    CKeyboardUtil::setTimeoutLimitForTesting(-1);
    using std::chrono::milliseconds;
    const auto slack = milliseconds(1500);
    struct Case {
        const char* name;
        bool stall;
        Transfer transfer;
        int timeoutMs;
    };
    const Case kCases[] = {
        {"silent: version", false, Transfer::Version, HWI_VERSION_TIMEOUT_MS},
        {"silent: counters", false, Transfer::Counters, HWI_REPLY_TIMEOUT_MS},
        {"stalled: version", true, Transfer::Version, HWI_VERSION_TIMEOUT_MS},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_hwi.reset();
        m_keyboards.clear();
        kbsim::Keyboard& kb = plug();
        CQL60HWI& hwi = open();
        kb.set_silent(true);
        kb.set_stall(c.stall);
        if (c.stall) {
            CallWatchdog watch(std::string(c.name) + ": key write", milliseconds(HWI_WRITE_TIMEOUT_MS) + slack);
            EXPECT_FALSE(hwi.writeKeyConfigurationToDev(nullptr, 108, 2));
        }
        CallWatchdog watch(c.name, milliseconds(c.timeoutMs) + slack);
        WCHAR version[64];
        std::vector<int> counters(108);
        const bool result = c.transfer == Transfer::Version ? hwi.ReadKeyboardVersion(version)
                                                            : hwi.getPressCounterFromDev(counters.data());
        const auto elapsed = watch.stop();
        EXPECT_FALSE(result);
        EXPECT_GE(elapsed, milliseconds(c.timeoutMs - 100));
    }
    EXPECT_LE(HWI_VERSION_TIMEOUT_MS, 3000);
    EXPECT_LE(HWI_REPLY_TIMEOUT_MS, 3000);
    EXPECT_LE(HWI_WRITE_TIMEOUT_MS, 3000);
    EXPECT_LE(HWI_FIRMWARE_WRITE_TIMEOUT_MS, 10000);
}

// The version query's request and reply share one time budget: a keyboard that takes the request only late
// and then answers nothing holds the caller for the budget, not for a whole reply time-out after the request.
TEST_F(HwiDevice, VersionRequestAndReplyShareOneBudget)
{
    using std::chrono::milliseconds;
    constexpr milliseconds kTakenAfter(1500);
    kbsim::Keyboard& kb = plug();
    CQL60HWI& hwi = open();
    // Fill the channel: a write to a keyboard that takes nothing fails once what the channel holds is full.
    kb.set_silent(true);
    kb.set_stall(true);
    CKeyboardUtil::setTimeoutLimitForTesting(300);
    ASSERT_FALSE(hwi.writeKeyConfigurationToDev(nullptr, 108, 2));
    CKeyboardUtil::setTimeoutLimitForTesting(-1);
    kb.set_take_after(kTakenAfter);
    kb.set_stall(false);

    CallWatchdog watch("version query", milliseconds(HWI_VERSION_TIMEOUT_MS + 1000));
    WCHAR version[64];
    EXPECT_FALSE(hwi.ReadKeyboardVersion(version));
    const auto elapsed = watch.stop();
    EXPECT_GE(elapsed, milliseconds(HWI_VERSION_TIMEOUT_MS - 100));
    // The request went through once the keyboard took reports again (it was not given up with the write): it is
    // the last report the keyboard takes.
    std::vector<kbsim::Report> log = kb.log();
    while ((log.empty() || log.back()[2] != 0xF9) && kb.wait_for_reports(log.size() + 1, std::chrono::seconds(5)))
        log = kb.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()[2], 0xF9);
}

}  // namespace
