// The program's int-array records (KeyConfigRecord) to definitions and back.
#include <gtest/gtest.h>

#include <vector>

#include "CMacroKeyDefine.h"
#include "CNormalKeyDefine.h"
#include "KeyConfigRecord.h"

namespace {

// Exactly count ints on the heap, so a read past the count shows under AddressSanitizer.
std::unique_ptr<CKeyDefine> from(const std::vector<int>& record, int count = -1)
{
    const int n = count < 0 ? static_cast<int>(record.size()) : count;
    std::unique_ptr<int[]> exact(new int[n > 0 ? n : 1]);
    std::copy(record.begin(), record.begin() + n, exact.get());
    return keyDefineFromRecord(2, 17, exact.get(), n);
}

std::vector<int> to(const CKeyDefine* def, int capacity = 65536)
{
    std::vector<int> out(capacity, -7);
    const int n = keyDefineToRecord(def, out.data(), capacity);
    out.resize(n);
    return out;
}

struct RoundTrip {
    const char* name;
    std::vector<int> record;
};
const RoundTrip kRoundTrips[] = {
    {"single key", {0, 1, 41}},
    {"mouse double-click", {0, 2, 130, 130}},
    {"combination", {0, 3, 224, 225, 4}},
    {"emulation", {1, 150, 3, 4, 5, 6}},
    {"macro without delays", {2, 0, 3, 0, 20, 3, 4, 5, 6}},
    {"macro played while held", {2, 2, 0, 0, 0, 1, 9}},
    {"macro with delays", {2, 0, 3, 1, 0, 2, 30, 100, 31}},
    {"macro with delays, one event", {2, 1, 0, 1, 0, 1, 30}},
    // Held narrow as the keyboard holds them, but a value that does not fit still reads back as it was set.
    {"macro codes past a byte", {2, 0, 3, 0, 20, 3, 4, 300, -1}},
    {"macro delays past 16 bits", {2, 0, 3, 1, 0, 3, 30, 70000, 31, -5, 256}},
    {"macro with a delay only at the end", {2, 0, 3, 1, 0, 3, 30, 0, 31, 9, 32}},
};

TEST(HwiKeyConfigRecord, RoundTrips)
{
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CKeyDefine> def = from(c.record);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->layer(), 2);
        EXPECT_EQ(def->key(), 17);
        EXPECT_EQ(to(def.get()), c.record);
    }
}

TEST(HwiKeyConfigRecord, MacroTypeIsPlayModePlusTwo)
{
    EXPECT_EQ(from({2, 0, 1, 0, 0, 1, 4})->type(), 2);
    EXPECT_EQ(from({2, 2, 1, 0, 0, 1, 4})->type(), 4);
}

TEST(HwiKeyConfigRecord, LastDelayIsTakenOnlyWhenTheCountCoversIt)
{
    auto nine = from({2, 0, 3, 1, 0, 2, 30, 100, 31});
    auto* m = static_cast<CMacroKeyDefine*>(nine.get());
    ASSERT_EQ(m->eventCount(), 2);
    EXPECT_EQ(m->delay(0), 100);
    EXPECT_EQ(m->delay(1), 0);

    auto ten = from({2, 0, 3, 1, 0, 2, 30, 100, 31, 50});
    EXPECT_EQ(static_cast<CMacroKeyDefine*>(ten.get())->delay(1), 50);
    // Read back, the last event has no delay.
    EXPECT_EQ(to(ten.get()), (std::vector<int>{2, 0, 3, 1, 0, 2, 30, 100, 31}));
}

TEST(HwiKeyConfigRecord, EmptySlotReadsZeroZero)
{
    EXPECT_EQ(to(nullptr), (std::vector<int>{0, 0}));
}

TEST(HwiKeyConfigRecord, NeverWritesPastTheCapacity)
{
    auto def = from({0, 3, 7, 8, 9});
    std::vector<int> out(6, -7);
    EXPECT_EQ(keyDefineToRecord(def.get(), out.data(), 3), 3);
    EXPECT_EQ(out, (std::vector<int>{0, 3, 7, -7, -7, -7}));
    EXPECT_EQ(keyDefineToRecord(def.get(), out.data(), 0), 0);
    EXPECT_EQ(keyDefineToRecord(nullptr, out.data(), 1), 1);

    auto macro = from({2, 0, 3, 0, 20, 3, 4, 5, 6});
    std::vector<int> codes(10, -7);
    EXPECT_EQ(keyDefineToRecord(macro.get(), codes.data(), 8), 8);
    EXPECT_EQ(codes, (std::vector<int>{2, 0, 3, 0, 20, 3, 4, 5, -7, -7}));
    EXPECT_EQ(keyDefineToRecord(macro.get(), codes.data(), 5), 5);
}

struct Limited {
    const char* name;
    std::vector<int> record;
    int count;
    std::vector<int> readBack;
};
const Limited kLimited[] = {
    {"codes past the count read as 0", {0, 3, 7}, 3, {0, 3, 7, 0, 0}},
    {"negative code count", {0, -4, 7}, 3, {0, 0}},
    {"negative emulation count", {1, 10, -1}, 3, {1, 10, 0}},
    {"negative macro count", {2, 0, 0, 0, 0, -2}, 6, {2, 0, 0, 0, 0, 0}},
    {"macro delays past the count", {2, 0, 0, 1, 0, 3, 5, 10, 6}, 9, {2, 0, 0, 1, 0, 3, 5, 10, 6, 0, 0}},
    {"head past the count", {0}, 1, {0, 0}},
};

TEST(HwiKeyConfigRecord, ReadsNothingAtOrPastTheCount)
{
    for (const Limited& c : kLimited) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CKeyDefine> def = from(c.record, c.count);
        ASSERT_TRUE(def);
        EXPECT_EQ(to(def.get()), c.readBack);
    }
}

TEST(HwiKeyConfigRecord, CodesPastWhatARecordHoldsAreCut)
{
    std::vector<int> normal = {0, 70};
    std::vector<int> cont = {1, 5, 70};
    for (int i = 0; i < 70; ++i) {
        normal.push_back(i);
        cont.push_back(i);
    }
    EXPECT_EQ(static_cast<CNormalKeyDefine*>(from(normal).get())->count(), 58);
    EXPECT_EQ(to(from(cont).get())[2], 56);
}

struct Refused {
    const char* name;
    std::vector<int> record;
};
const Refused kRefused[] = {
    {"unknown kind", {3, 1, 4}},
    {"negative kind", {-1, 1, 4}},
    {"play mode 3", {2, 3, 0, 0, 0, 1, 4}},
    {"play mode -1", {2, -1, 0, 0, 0, 1, 4}},
    {"with-delays flag 2", {2, 0, 0, 2, 0, 1, 4}},
};

TEST(HwiKeyConfigRecord, RefusesWhatTheKeyboardCannotStore)
{
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(from(c.record));
    }
    EXPECT_FALSE(keyDefineFromRecord(1, 1, nullptr, 3));
    const int one[] = {0};
    EXPECT_FALSE(keyDefineFromRecord(1, 1, one, 0));
}

}  // namespace
