// The simulated keyboard's protocol engine, byte by byte, without a transport.
#include <kbsim/kbsim.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using kbsim::Engine;
using kbsim::Packet;
using kbsim::Report;

namespace {

// A report from the host: report ID 0, then p[0..].
Report host(std::initializer_list<uint8_t> payload)
{
    Report r{};
    size_t i = 1;
    for (uint8_t b : payload) r[i++] = b;
    return r;
}

Report filled(uint8_t p0, uint8_t rest)
{
    Report r{};
    r[1] = p0;
    for (size_t i = 2; i < r.size(); ++i) r[i] = rest;
    return r;
}

Report normal_record(uint8_t layer, uint8_t key, std::initializer_list<uint8_t> codes)
{
    Report r = host({0x00, 0xF0, layer, key, 0, static_cast<uint8_t>(codes.size())});
    size_t i = 7;
    for (uint8_t c : codes) r[i++] = c;
    return r;
}

// The packets of a macro without delays of n events (codes 1..n), head repeated in every packet.
std::vector<Report> macro_record(uint8_t layer, uint8_t key, int n)
{
    std::vector<Report> out;
    for (int start = 0; start < n || (n == 0 && out.empty()); start += 53) {
        Report r = host({0x00, 0xF0, layer, key, 2, 3, 0, 0, 10, static_cast<uint8_t>(n >> 8),
                         static_cast<uint8_t>(n & 0xff)});
        for (int k = 0; k < 53 && start + k < n; ++k) r[12 + k] = static_cast<uint8_t>(start + k + 1);
        out.push_back(r);
        if (n == 0) break;
    }
    return out;
}

Packet payload_of(const Report& r)
{
    Packet p;
    std::memcpy(p.data(), &r[1], p.size());
    return p;
}

std::vector<Report> run(Engine& e, const std::vector<Report>& in)
{
    std::vector<Report> out;
    for (const Report& r : in) {
        std::vector<Report> got = e.handle(r);
        out.insert(out.end(), got.begin(), got.end());
    }
    return out;
}

}  // namespace

TEST(KbsimDeviceTypes, ProductIdsFollowTheFamilyRule)
{
    const std::map<int, uint8_t> suffix = {{0, 0x2f}, {1, 0x30}, {2, 0x31}, {3, 0x32}, {4, 0x3b}};
    std::set<int> types;
    for (const kbsim::DeviceType& t : kbsim::kDeviceTypes) {
        SCOPED_TRACE(t.type);
        EXPECT_TRUE(types.insert(t.type).second);
        int tens = t.type / 10, d = t.type % 10 - 1;
        EXPECT_EQ(t.product_id, 0x5000 | d << 8 | suffix.at(tens));
        EXPECT_EQ(kbsim::product_id_of(t.type), t.product_id);
    }
    for (int unknown : {0, 6, 10, 16, 27, 35, 45, 50})
        EXPECT_EQ(kbsim::product_id_of(unknown), 0) << unknown;
}

TEST(KbsimEngine, KeyRecordsReadBackByteExactThenEndMarker)
{
    Engine e;
    std::vector<Report> written = {normal_record(2, 5, {0x04, 0x05}), normal_record(1, 108, {}),
                                   host({0x00, 0xF0, 1, 1, 1, 0x01, 0xF4, 2, 0x10, 0x11})};
    std::vector<Report> macro = macro_record(1, 3, 54);
    ASSERT_EQ(macro.size(), 2u);
    std::vector<Report> session = {host({0x00, 0xF1})};
    session.insert(session.end(), written.begin(), written.end());
    session.insert(session.end(), macro.begin(), macro.end());
    session.push_back(filled(0x00, 0xF6));
    EXPECT_TRUE(run(e, session).empty()) << "writes are never answered";
    EXPECT_EQ(e.memory().key_writes_begun, 1);
    EXPECT_EQ(e.memory().key_writes_ended, 1);

    std::vector<Report> reply = e.handle(host({0x00, 0xF2}));
    // Slot order: layer 1 key 1 (slot 0), layer 1 key 3 (two packets), layer 1 key 108, layer 2 key 5.
    std::vector<Report> expected = {written[2], macro[0], macro[1], written[1], written[0]};
    Report end{};
    end[1] = 0xF6;  // the host ends on p[0]
    expected.push_back(end);
    ASSERT_EQ(reply.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(reply[i], expected[i]) << "reply " << i;
}

TEST(KbsimEngine, KeyRecordEdgeCases)
{
    Engine e;
    // A record for a slot already held replaces it.
    e.handle(normal_record(1, 1, {7}));
    e.handle(normal_record(1, 1, {8, 9}));
    ASSERT_EQ(e.memory().key_records.at(0).size(), 1u);
    EXPECT_EQ(e.memory().key_records.at(0)[0], payload_of(normal_record(1, 1, {8, 9})));
    // Slots the keyboard has not: ignored.
    for (Report bad : {normal_record(0, 1, {1}), normal_record(3, 1, {1}), normal_record(1, 0, {1}),
                       normal_record(1, 109, {1}), host({0x00, 0xF0, 1, 2, 5, 0})})
        e.handle(bad);
    EXPECT_EQ(e.memory().key_records.size(), 1u);
    // A macro cut short by another command is dropped whole; the command still counts.
    std::vector<Report> macro = macro_record(2, 7, 60);
    e.handle(macro[0]);
    e.handle(filled(0x00, 0xF6));
    EXPECT_EQ(e.memory().key_records.count(108 + 6), 0u);
    EXPECT_EQ(e.memory().key_writes_ended, 1);
    // 53 events fit one packet; 54 need two.
    run(e, macro_record(1, 10, 53));
    EXPECT_EQ(e.memory().key_records.at(9).size(), 1u);
    run(e, macro_record(1, 11, 106));
    EXPECT_EQ(e.memory().key_records.at(10).size(), 2u);
}

TEST(KbsimEngine, EmptyMemoryAnswersTheKeyReadWithTheEndMarkerOnly)
{
    Engine e;
    std::vector<Report> reply = e.handle(host({0x00, 0xF2}));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0][1], 0xF6);
}

TEST(KbsimEngine, LightsWriteAndReadInChunks)
{
    Engine e;
    std::vector<uint8_t> colours(324);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 7);
    std::vector<Report> session = {host({0x00, 0xE1})};
    for (size_t off = 0; off < 324; off += 61) {
        size_t n = std::min<size_t>(61, 324 - off);
        Report r = host({0x00, 0xE0, static_cast<uint8_t>(n)});
        std::memcpy(&r[4], &colours[off], n);
        session.push_back(r);
    }
    Report end;
    end.fill(0xE6);
    end[0] = 0;
    session.push_back(end);
    EXPECT_TRUE(run(e, session).empty());
    EXPECT_TRUE(std::equal(colours.begin(), colours.end(), e.memory().lights.begin()));
    EXPECT_EQ(e.memory().light_writes_ended, 1);

    std::vector<Report> reply = e.handle(host({0x00, 0xE2}));
    ASSERT_EQ(reply.size(), 7u);  // six chunks (5 x 61 + 19) and the end
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        size_t n = k < 5 ? 61 : 19;
        Report want{};
        want[2] = 0xE0;
        want[3] = static_cast<uint8_t>(n);
        std::memcpy(&want[4], &colours[k * 61], n);
        EXPECT_EQ(reply[k], want);
    }
    Report want_end{};
    want_end[2] = 0xE6;  // the host ends on p[1]
    EXPECT_EQ(reply[6], want_end);
}

TEST(KbsimEngine, LightChunksPastTheEndAreDropped)
{
    Engine e;
    e.handle(host({0x00, 0xE1}));
    for (int k = 0; k < 6; ++k) {
        Report r = host({0x00, 0xE0, 61});
        std::memset(&r[4], 0x40 + k, 61);
        e.handle(r);
    }
    EXPECT_EQ(e.memory().lights[323], 0x45);  // sixth chunk, its first 19 bytes only
    // A chunk claims more than 61 bytes: only 61 count.
    e.handle(host({0x00, 0xE1}));
    Report big = host({0x00, 0xE0, 200});
    std::memset(&big[4], 0x77, 61);
    e.handle(big);
    EXPECT_EQ(e.memory().lights[60], 0x77);
    EXPECT_EQ(e.memory().lights[61], 0x41);
}

TEST(KbsimEngine, CountersAnswerLittleEndianInE3Chunks)
{
    Engine e;
    e.memory().set_counter(1, 0x01020304);
    e.memory().set_counter(108, -2);
    EXPECT_EQ(e.memory().counter(108), -2);
    std::vector<Report> reply = e.handle(host({0x00, 0xE3}));
    ASSERT_EQ(reply.size(), 9u);  // 7 x 61 + 5 bytes, then the end
    std::vector<uint8_t> joined;
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(reply[k][2], 0xE3);
        EXPECT_EQ(reply[k][3], k < 7 ? 61 : 5);
        joined.insert(joined.end(), &reply[k][4], &reply[k][4] + reply[k][3]);
    }
    EXPECT_EQ(reply[8][2], 0xE6);
    ASSERT_EQ(joined.size(), 432u);
    EXPECT_EQ(std::vector<uint8_t>(joined.begin(), joined.begin() + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(joined.end() - 4, joined.end()), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(KbsimEngine, VersionReplyCarriesSixtyTwoTextBytes)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"default", ""},
        {"short", "K;V2.3.4;"},
        {"longer than 62", std::string(70, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e(c.text.empty() ? Engine::default_version_text() : c.text);
        std::string text = c.text.empty() ? Engine::default_version_text() : c.text;
        std::vector<Report> reply = e.handle(host({0x00, 0xF9}));
        ASSERT_EQ(reply.size(), 1u);
        Report want{};
        want[2] = 0xF9;
        std::memcpy(&want[3], text.data(), std::min<size_t>(62, text.size()));
        EXPECT_EQ(reply[0], want);
    }
    EXPECT_NE(Engine::default_version_text().find(";V1.0.0;"), std::string::npos);
}

TEST(KbsimEngine, FirmwareRecordsAreKeptUnanswered)
{
    Engine e;
    Report eof = host({0x00, 0x3A, 0x00, 0x00, 0x00, 0x01, 0xFF});
    Report data = host({0x00, 0x3A, 0x02, 0x12, 0x34, 0x00, 0xAB, 0xCD, 0x30});
    EXPECT_TRUE(e.handle(data).empty());
    EXPECT_TRUE(e.handle(eof).empty());
    ASSERT_EQ(e.memory().firmware_records.size(), 2u);
    EXPECT_EQ(e.memory().firmware_records[0], payload_of(data));
    EXPECT_EQ(e.memory().firmware_records[1], payload_of(eof));
}

TEST(KbsimEngine, ReportsOfNoCommandAreIgnored)
{
    Engine e;
    for (uint8_t c : {0x00, 0x12, 0xFF, 0xF3})
        EXPECT_TRUE(e.handle(host({0x00, c})).empty()) << int(c);
    EXPECT_TRUE(e.memory().key_records.empty());
}

// The udev rule lets the user open exactly the configuration interface of the 24 keyboards.
TEST(KbsimUdevRule, NamesTheConfigurationInterfaceOfEveryProduct)
{
    std::ifstream in(TARVIK_SOURCE_DIR "/platform/udev/70-tarvik-keyboard.rules");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string rule = text.str();
    EXPECT_NE(rule.find("ENV{ID_VENDOR_ID}!=\"0483\""), std::string::npos);
    EXPECT_NE(rule.find("ENV{ID_USB_INTERFACE_NUM}!=\"01\""), std::string::npos);
    EXPECT_NE(rule.find("TAG+=\"uaccess\""), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(rule, m, std::regex("ENV\\{ID_MODEL_ID\\}==\"([0-9a-f|]+)\"")));
    std::set<std::string> listed;
    std::stringstream ids(m[1].str());
    for (std::string id; std::getline(ids, id, '|');) listed.insert(id);
    std::set<std::string> expected;
    for (const kbsim::DeviceType& t : kbsim::kDeviceTypes) {
        char id[8];
        snprintf(id, sizeof id, "%04x", t.product_id);
        expected.insert(id);
    }
    EXPECT_EQ(listed, expected);
}
