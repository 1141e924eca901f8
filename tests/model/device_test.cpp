// The model's transfers against the in-process simulated keyboard: what the keyboard keeps
// after a write, what the model holds after a read, and failed device calls that must leave
// the model alone.
#include "../support/private_hid_roots.h"

#include <gtest/gtest.h>

#include <kbsim/kbsim.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "CKeyboardModel.h"
#include "model_test_util.h"

namespace {

class DeviceConversion : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        root = make_private_hid_roots("tarvik-model-device");
        ASSERT_FALSE(root.empty());

        kbsim::Options options;
        options.type = GetParam();
        options.dir = root + "/sim";
        for (int key = 1; key <= kMaxKeyId; ++key) options.counters.push_back(key % 5 == 0 ? 0 : 1000 - key);
        keyboard = std::make_unique<kbsim::Keyboard>(options);
        std::string error;
        ASSERT_TRUE(keyboard->start(&error)) << error;

        model = Open();
    }
    void TearDown() override
    {
        model.reset();
        if (keyboard) keyboard->stop();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::unique_ptr<CKeyboardModel> Open()
    {
        auto m = std::make_unique<CKeyboardModel>();
        m->m_deviceType = m->m_hwi.DetectDeviceType();
        EXPECT_EQ(m->m_deviceType, GetParam());
        m->initTables();
        m->resetToDefaults();
        EXPECT_TRUE(m->m_hwi.__createDev());
        return m;
    }

    // Assignments of every kind, on keys every family has.
    static void Fill(CKeyboardModel& m)
    {
        m.m_keyMode[2 * 3] = KeyMode::Combo;
        m.m_comboKeys[2 * 3] = MakeList({u"LCTRL", u"LALT", u"DEL"}, 6);
        CKeyList macro = MakeList({u"A Down", u"<120 ms>", u"B Down", u"<5 ms>", u"B UP", u"<1 ms>", u"A UP"}, 9);
        macro.m_cycles = 3;
        m.m_keyMode[2 * 4 + 1] = KeyMode::Macro;
        m.m_comboKeys[2 * 4 + 1] = macro;
        CKeyList held = MakeList({u"Mouse Key Left Down", u"Mouse Key Left UP"}, 9);
        held.m_isAutoInterval = true;
        held.m_delay = 50;
        held.m_playMode = 1;
        m.m_keyMode[2 * 5] = KeyMode::Macro;
        m.m_comboKeys[2 * 5] = held;
        m.m_keyMode[2 * 6] = KeyMode::Emulation;
        m.m_comboKeys[2 * 6] = MakeList({u"H", u"I", u"SPACEBAR"}, 9);
        m.m_comboKeys[2 * 6].m_delay = 40;
        m.m_keyMode[2 * 7 + 1] = KeyMode::Mouse;
        m.m_hwCode[2 * 7 + 1] = 199;
        m.m_keyMode[2 * 8] = KeyMode::NotSet;
        m.m_keyMode[2 * 9 + 1] = KeyMode::Power;
        m.m_hwCode[2 * 9 + 1] = 76;
        m.m_keyMode[2 * 10] = KeyMode::Function;
        m.m_hwCode[2 * 10] = 207;
    }

    // Reports are never acknowledged: the keyboard may still be taking in what was written
    // when the write returns.
    kbsim::Memory SettledMemory(const std::function<bool(const kbsim::Memory&)>& done)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        kbsim::Memory memory = keyboard->memory();
        while (!done(memory) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            memory = keyboard->memory();
        }
        return memory;
    }

    static std::vector<int32_t> Record(const CKeyboardModel& m, int slot)
    {
        std::vector<int32_t> buf(kRecordBufferInts);
        buf.resize(size_t(m.buildKeyRecord(slot, buf.data(), kRecordBufferInts)));
        return buf;
    }

    std::string root;
    std::unique_ptr<kbsim::Keyboard> keyboard;
    std::unique_ptr<CKeyboardModel> model;
};

TEST_P(DeviceConversion, KeysRoundTripThroughTheKeyboard)
{
    Fill(*model);
    int keyCount = layoutKeyCount(GetParam());
    ASSERT_TRUE(model->writeKeysToDevice(nullptr, keyCount));
    kbsim::Memory memory = SettledMemory([](const kbsim::Memory& m) { return m.key_writes_ended == 1; });
    EXPECT_EQ(memory.key_writes_ended, 1);

    // A second program run reads what the keyboard kept.
    model->m_hwi.__closeDev();
    auto reader = Open();
    for (int s = 0; s < kSlotCount; ++s) {
        reader->m_keyMode[s] = KeyMode::Combo;
        reader->m_comboKeys[s] = MakeList({u"stale"});
    }
    ASSERT_TRUE(reader->readKeysFromDevice(nullptr));
    for (int key = 1; key <= kMaxKeyId; ++key) {
        for (int level = 0; level < 2; ++level) {
            int s = 2 * key + level;
            SCOPED_TRACE(testing::Message() << "key " << key << " level " << level);
            if (key > keyCount) {
                EXPECT_EQ(reader->m_keyMode[s], KeyMode::NotSet);
                continue;
            }
            EXPECT_EQ(Record(*reader, s), Record(*model, s));
            if (model->m_keyMode[s] == KeyMode::NotSet) {
                EXPECT_EQ(reader->m_keyMode[s], KeyMode::NotSet);
            }
        }
    }
    EXPECT_EQ(reader->m_keyMode[2 * 3], KeyMode::Combo);
    EXPECT_EQ(Items(reader->m_comboKeys[2 * 3]), (std::vector<std::u16string>{u"LCTRL", u"LALT", u"DEL"}));
    EXPECT_EQ(Items(reader->m_comboKeys[2 * 4 + 1]),
              (std::vector<std::u16string>{u"A", u"<120 ms>", u"B", u"<5 ms>", u"B", u"<1 ms>", u"A"}));
    EXPECT_EQ(reader->m_comboKeys[2 * 4 + 1].m_cycles, 3);
    EXPECT_EQ(reader->m_comboKeys[2 * 5].m_cycles, 0);
    EXPECT_EQ(reader->m_comboKeys[2 * 5].m_playMode, 1);
    EXPECT_TRUE(reader->m_comboKeys[2 * 5].m_isAutoInterval);
    EXPECT_EQ(reader->m_keyMode[2 * 7 + 1], KeyMode::Mouse);
    EXPECT_EQ(reader->m_hwCode[2 * 7 + 1], 199);
    EXPECT_EQ(reader->m_keyMode[2 * 10], KeyMode::Function);
    EXPECT_EQ(reader->m_hwCode[2 * 10], 207);
}

TEST_P(DeviceConversion, LightsAreTheModelsColours)
{
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c) model->m_areaColors[key][c] = (key * 3 + c * 101) % 256;
    model->m_areaColors[0][0] = 77;  // not a key: never sent
    ASSERT_TRUE(model->writeLightToDevice());
    kbsim::Memory memory = SettledMemory([](const kbsim::Memory& m) { return m.light_writes_ended == 1; });
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(memory.lights[size_t(3 * (key - 1) + c)], model->m_areaColors[key][c]) << key << " " << c;

    for (size_t i = 0; i < kbsim::kLightBytes; ++i) memory.lights[i] = uint8_t(255 - i % 256);
    keyboard->set_memory(memory);
    ASSERT_TRUE(model->readLightFromDevice());
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(model->m_areaColors[key][c], 255 - (3 * (key - 1) + c) % 256);
    EXPECT_EQ(model->m_areaColors[0][0], 77);
}

TEST_P(DeviceConversion, PressCounters)
{
    ASSERT_TRUE(model->readPressCounters());
    for (int key = 1; key <= kMaxKeyId; ++key) EXPECT_EQ(model->m_pressCount[key], key % 5 == 0 ? 0 : 1000 - key);
    EXPECT_EQ(model->m_mostPressedKey, 1);
    EXPECT_EQ(model->m_leastPressedKey, 108);
}

TEST_P(DeviceConversion, FailedReadsLeaveTheModel)
{
    Fill(*model);
    for (int key = 1; key <= kMaxKeyId; ++key) model->m_areaColors[key][1] = 9;
    auto before = Record(*model, 2 * 4 + 1);
    keyboard->unplug();
    EXPECT_FALSE(model->readKeysFromDevice(nullptr));
    EXPECT_EQ(Record(*model, 2 * 4 + 1), before);
    EXPECT_EQ(model->m_keyMode[2 * 3], KeyMode::Combo);
    EXPECT_EQ(Items(model->m_comboKeys[2 * 3]), (std::vector<std::u16string>{u"LCTRL", u"LALT", u"DEL"}));
    EXPECT_FALSE(model->readLightFromDevice());
    for (int key = 1; key <= kMaxKeyId; ++key) EXPECT_EQ(model->m_areaColors[key][1], 9);
    EXPECT_FALSE(model->readPressCounters());
    EXPECT_EQ(model->m_pressCount[1], -926365496);
    EXPECT_EQ(model->m_mostPressedKey, -1);
    EXPECT_FALSE(model->writeKeysToDevice(nullptr, layoutKeyCount(GetParam())));
    EXPECT_FALSE(model->writeLightToDevice());
}

INSTANTIATE_TEST_SUITE_P(Families, DeviceConversion, testing::Values(1, 11, 21, 31, 41));

TEST(DeviceConversionClosed, EveryOperationFailsWithoutAKeyboard)
{
    auto model = std::make_unique<CKeyboardModel>();
    model->m_deviceType = 1;
    model->initTables();
    model->resetToDefaults();
    model->m_areaColors[3][0] = 5;
    EXPECT_FALSE(model->writeKeysToDevice(nullptr, 82));
    EXPECT_FALSE(model->readKeysFromDevice(nullptr));
    EXPECT_FALSE(model->writeLightToDevice());
    EXPECT_FALSE(model->readLightFromDevice());
    EXPECT_FALSE(model->readPressCounters());
    EXPECT_EQ(model->m_keyMode[2], KeyMode::Single);
    EXPECT_EQ(model->m_hwCode[2], 1);
    EXPECT_EQ(model->m_areaColors[3][0], 5);
    EXPECT_EQ(model->m_pressCount[1], -926365496);
}

}  // namespace
