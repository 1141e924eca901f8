// The key-definition record classes and their 64-byte packets, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CContinousKeyDefine.h"
#include "CMacroKeyDefine.h"
#include "CNormalKeyDefine.h"

namespace {

std::vector<BYTE> packets_of(const CKeyDefine& def)
{
    int size = -1;
    EXPECT_FALSE(def.serialize(nullptr, 64, &size));
    std::vector<BYTE> buffer(size, 0);
    if (size > 0)
        def.serialize(buffer.data(), 64, &size);
    return buffer;
}

std::vector<BYTE> packet(std::initializer_list<BYTE> head)
{
    std::vector<BYTE> p(64, 0);
    std::copy(head.begin(), head.end(), p.begin());
    return p;
}

std::unique_ptr<CMacroKeyDefine> macro(int events, int withDelays, int firstCode = 10)
{
    auto def = std::make_unique<CMacroKeyDefine>(7, 2);
    def->setType(3);
    def->setParameter(5);
    def->setWithDelays(withDelays);
    def->setValue(0x0102);
    def->setEventCount(events);
    for (int i = 0; i < events; ++i)
        def->setEvent(i, firstCode + i, 1000 + i);
    return def;
}

TEST(HwiKeyRecord, NormalSingleKey)
{
    CNormalKeyDefine def(5, 1);
    def.setCodes({0x29});
    EXPECT_EQ(packets_of(def), packet({0x00, 0xF0, 1, 5, 0, 1, 0x29}));
    int size = 0, head = 0;
    def.serialize(nullptr, 64, &size, &head);
    EXPECT_EQ(size, 64);
    EXPECT_EQ(head, 6);
}

TEST(HwiKeyRecord, NormalCodesAreCutToWhatFitsThePacket)
{
    CNormalKeyDefine def(108, 2);
    std::vector<int> codes;
    for (int i = 0; i < 60; ++i)
        codes.push_back(0x100 + i);  // only the low byte reaches the keyboard
    def.setCodes(codes);
    EXPECT_EQ(def.count(), 58);
    const std::vector<BYTE> p = packets_of(def);
    ASSERT_EQ(p.size(), 64u);
    EXPECT_EQ(p[5], 58);
    EXPECT_EQ(p[6], 0x00);
    EXPECT_EQ(p[63], 57);
}

TEST(HwiKeyRecord, Continuous)
{
    CContinousKeyDefine def(3, 2);
    def.setValue(0x12345);  // 16 bits reach the keyboard
    def.setCodes({4, 5, 6});
    EXPECT_EQ(packets_of(def), packet({0x00, 0xF0, 2, 3, 1, 0x23, 0x45, 3, 4, 5, 6}));
    int size = 0, head = 0;
    def.serialize(nullptr, 64, &size, &head);
    EXPECT_EQ(head, 8);

    std::vector<int> many(57, 9);
    def.setCodes(many);
    EXPECT_EQ(def.count(), 56);
}

TEST(HwiKeyRecord, ContinuousWithoutCodesWritesOnlyItsHead)
{
    CContinousKeyDefine def(3, 1);
    def.setValue(500);
    std::vector<BYTE> buffer(64, 0);
    int size = 64;
    EXPECT_FALSE(def.serialize(buffer.data(), 64, &size));
    EXPECT_EQ(buffer, packet({0x00, 0xF0, 1, 3, 1}));
}

TEST(HwiKeyRecord, MacroOf53EventsFillsOnePacket)
{
    const std::vector<BYTE> p = packets_of(*macro(53, 0));
    ASSERT_EQ(p.size(), 64u);
    const std::vector<BYTE> head = {0x00, 0xF0, 2, 7, 3, 5, 0, 0x01, 0x02, 0, 53};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), p.begin()));
    EXPECT_EQ(p[11], 10);
    EXPECT_EQ(p[63], 10 + 52);
}

TEST(HwiKeyRecord, MacroOf54EventsNeedsTwoPackets)
{
    const std::vector<BYTE> p = packets_of(*macro(54, 0));
    ASSERT_EQ(p.size(), 128u);
    // Both packets carry the head with the total length.
    const std::vector<BYTE> head = {0x00, 0xF0, 2, 7, 3, 5, 0, 0x01, 0x02, 0, 54};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), p.begin()));
    EXPECT_TRUE(std::equal(head.begin(), head.end(), p.begin() + 64));
    EXPECT_EQ(p[64 + 11], 10 + 53);
    for (int i = 64 + 12; i < 128; ++i)
        EXPECT_EQ(p[i], 0) << i;
}

TEST(HwiKeyRecord, MacroOf14EventsWithDelays)
{
    const std::vector<BYTE> p = packets_of(*macro(14, 1));
    ASSERT_EQ(p.size(), 128u);
    EXPECT_EQ(p[6], 1);
    EXPECT_EQ(p[9], 0);
    EXPECT_EQ(p[10], 56);
    // Event 0: code, 0xC8, delay high, delay low.
    EXPECT_EQ(p[11], 10);
    EXPECT_EQ(p[12], 0xC8);
    EXPECT_EQ(p[13], 1000 >> 8);
    EXPECT_EQ(p[14], 1000 & 0xff);
    // Data bytes 52..55 are event 13; 53..55 go to the second packet.
    EXPECT_EQ(p[63], 10 + 13);
    EXPECT_EQ(p[64 + 10], 56);
    EXPECT_EQ(p[64 + 11], 0xC8);
    EXPECT_EQ(p[64 + 12], 1013 >> 8);
    EXPECT_EQ(p[64 + 13], 1013 & 0xff);
    EXPECT_EQ(p[64 + 14], 0);
}

TEST(HwiKeyRecord, MacroWithoutEventsHasNoPacket)
{
    EXPECT_TRUE(packets_of(*macro(0, 0)).empty());
    EXPECT_TRUE(packets_of(*macro(0, 1)).empty());
}

TEST(HwiKeyRecord, MacroEventCountIsBoundByTheLengthField)
{
    CMacroKeyDefine def(1, 1);
    def.setEventCount(-3);
    EXPECT_EQ(def.eventCount(), 0);
    def.setEventCount(70000);
    EXPECT_EQ(def.eventCount(), 65535);
    def.setWithDelays(1);
    def.setEventCount(20000);
    EXPECT_EQ(def.eventCount(), 16383);
    EXPECT_EQ(def.dataLength(), 65532);
}

TEST(HwiKeyRecord, SerializeRefusesABufferTooSmall)
{
    auto def = macro(54, 0);
    std::vector<BYTE> buffer(64, 0);
    int size = 64;
    EXPECT_FALSE(def->serialize(buffer.data(), 64, &size));
    EXPECT_EQ(buffer, std::vector<BYTE>(64, 0));
}

TEST(HwiKeyRecordParse, MacroWithDelaysOfLength8IsTwoEvents)
{
    std::vector<BYTE> p = packet({0x00, 0xF0, 1, 1, 2, 4, 1, 0, 0, 0, 8, 0x1E, 0xC8, 0x01, 0x2C, 0x1F, 0xC8, 0x77, 0x77});
    CMacroKeyDefine def(1, 1);
    EXPECT_TRUE(def.deserialize(p.data(), 64, 64));
    ASSERT_EQ(def.eventCount(), 2);
    EXPECT_EQ(def.parameter(), 4);
    EXPECT_EQ(def.code(0), 0x1E);
    EXPECT_EQ(def.delay(0), 300);
    EXPECT_EQ(def.code(1), 0x1F);
    EXPECT_EQ(def.delay(1), 0);  // the last event's delay bytes are not taken
}

TEST(HwiKeyRecordParse, MacroWithDelaysOfLength0HasNoEvent)
{
    std::vector<BYTE> p = packet({0x00, 0xF0, 1, 1, 2, 0, 1, 0, 0, 0, 0});
    CMacroKeyDefine def(1, 1);
    def.deserialize(p.data(), 64, 64);
    EXPECT_EQ(def.eventCount(), 0);
}

TEST(HwiKeyRecordParse, MacroLengthPastThePacketsIsReadAsFarAsTheyGo)
{
    std::vector<BYTE> p = packet({0x00, 0xF0, 1, 1, 2, 0, 0, 0, 0, 0x01, 0x00});  // claims 256 bytes
    CMacroKeyDefine def(1, 1);
    def.deserialize(p.data(), 64, 64);
    EXPECT_EQ(def.eventCount(), 53);
}

TEST(HwiKeyRecordParse, RoundTrips)
{
    CNormalKeyDefine normal(9, 1);
    normal.setCodes({1, 2, 3});
    CNormalKeyDefine normalBack(9, 1);
    const std::vector<BYTE> np = packets_of(normal);
    normalBack.deserialize(np.data(), 64, 64);
    EXPECT_EQ(normalBack.codes(), normal.codes());

    CContinousKeyDefine cont(9, 1);
    cont.setValue(250);
    cont.setCodes({7, 8});
    CContinousKeyDefine contBack(9, 1);
    const std::vector<BYTE> cp = packets_of(cont);
    contBack.deserialize(cp.data(), 64, 64);
    EXPECT_EQ(contBack.value(), 250);
    EXPECT_EQ(contBack.codes(), cont.codes());

    for (int withDelays : {0, 1}) {
        SCOPED_TRACE(withDelays);
        auto m = macro(54, withDelays);
        const std::vector<BYTE> mp = packets_of(*m);
        CMacroKeyDefine back(7, 2);
        back.deserialize(mp.data(), 64, static_cast<int>(mp.size()));
        ASSERT_EQ(back.eventCount(), 54);
        EXPECT_EQ(back.parameter(), 5);
        EXPECT_EQ(back.value(), 0x0102);
        for (int i = 0; i < 54; ++i) {
            EXPECT_EQ(back.code(i), 10 + i);
            EXPECT_EQ(back.delay(i), withDelays && i < 53 ? 1000 + i : 0);
        }
    }
}

}  // namespace
