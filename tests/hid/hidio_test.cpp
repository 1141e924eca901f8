// Reports through CreateFileW/ReadFile/WriteFile against the in-process simulated keyboard: each read
// command, the fault modes, share rules, unplugging and overlapped reads.
#include "hid_test_util.h"
#include "../support/call_watchdog.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>

using namespace hidtest;
using kbsim::Report;

namespace {

class HidIo : public ::testing::Test {
protected:
    HidRoots roots;
    std::unique_ptr<kbsim::Keyboard> kb;
    HANDLE h = INVALID_HANDLE_VALUE;

    void start(kbsim::Options o = {}, DWORD flags = 0)
    {
        o.dir = roots.sim;
        kb = std::make_unique<kbsim::Keyboard>(o);
        std::string error;
        ASSERT_TRUE(kb->start(&error)) << error;
        h = open_device(path_of(*kb), flags);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    }

    void TearDown() override
    {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }

    bool send(const Report& r)
    {
        DWORD put = 0;
        BOOL ok = WriteFile(h, r.data(), static_cast<DWORD>(r.size()), &put, nullptr);
        EXPECT_EQ(put, ok ? 65u : 0u);
        return ok;
    }

    Report receive()
    {
        Report r{};
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(h, r.data(), static_cast<DWORD>(r.size()), &got, nullptr)) << GetLastError();
        EXPECT_EQ(got, 65u);
        return r;
    }

    // Reads until the report that ends a reply, checked by end(), and returns all of them.
    template <class End> std::vector<Report> receive_until(End end)
    {
        std::vector<Report> out;
        do out.push_back(receive());
        while (!end(out.back()) && out.size() < 5000);
        return out;
    }
};

Report record(uint8_t layer, uint8_t key, uint8_t code)
{
    Report r{};
    r[2] = 0xF0;
    r[3] = layer;
    r[4] = key;
    r[6] = 1;
    r[7] = code;
    return r;
}

}  // namespace

TEST_F(HidIo, EveryReadCommandIsAnsweredByteExact)
{
    kbsim::Options o;
    o.version_text = "TK-87;V2.1.3;";
    o.counters = {5, 0, -1};
    start(o);
    // Key definitions written, then read back: the same packets, then a report with p[0] = 0xF6.
    ASSERT_TRUE(send(request(0xF1)));
    ASSERT_TRUE(send(record(1, 1, 0x04)));
    ASSERT_TRUE(send(record(2, 108, 0x29)));
    Report end_keys;
    end_keys.fill(0xF6);
    end_keys[0] = end_keys[1] = 0;
    ASSERT_TRUE(send(end_keys));
    ASSERT_TRUE(send(request(0xF2)));
    std::vector<Report> keys = receive_until([](const Report& r) { return r[1] == 0xF6; });
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], record(1, 1, 0x04));
    EXPECT_EQ(keys[1], record(2, 108, 0x29));

    ASSERT_TRUE(send(request(0xE2)));
    std::vector<Report> lights = receive_until([](const Report& r) { return r[2] == 0xE6; });
    EXPECT_EQ(lights.size(), 7u);

    ASSERT_TRUE(send(request(0xE3)));
    std::vector<Report> counters = receive_until([](const Report& r) { return r[2] == 0xE6; });
    ASSERT_EQ(counters.size(), 9u);
    EXPECT_EQ(counters[0][2], 0xE3);
    EXPECT_EQ(counters[0][3], 61);
    const uint8_t first[12] = {5, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(&counters[0][4], first, sizeof first), 0);

    ASSERT_TRUE(send(request(0xF9)));
    Report version = receive();
    Report want{};
    want[2] = 0xF9;
    std::memcpy(&want[3], "TK-87;V2.1.3;", 13);
    EXPECT_EQ(version, want);

    // Everything the host sent, in order, in the log.
    std::vector<Report> log = kb->log();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[1], record(1, 1, 0x04));
    EXPECT_EQ(log[7], request(0xF9));
}

// A full key read of long macros answers with more reports than a socket buffer holds: none may be lost.
TEST_F(HidIo, FullKeyReadLosesNoReport)
{
    start();
    kbsim::Memory m;
    for (int slot = 0; slot < 216; ++slot) {
        std::vector<kbsim::Packet> packets(3);  // a macro of 159 events without delays
        for (int k = 0; k < 3; ++k) {
            kbsim::Packet& p = packets[k];
            p[1] = 0xF0;
            p[2] = static_cast<uint8_t>(slot / 108 + 1);
            p[3] = static_cast<uint8_t>(slot % 108 + 1);
            p[4] = 2;
            p[10] = 159;
            p[11] = static_cast<uint8_t>(slot);
            p[12] = static_cast<uint8_t>(k);
        }
        m.key_records[slot] = packets;
    }
    kb->set_memory(m);
    // Overlapped, so that a lost end marker fails the test instead of hanging it.
    CloseHandle(h);
    h = open_device(path_of(*kb), FILE_FLAG_OVERLAPPED);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!WriteFile(h, request(0xF2).data(), 65, nullptr, &ov)) {
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    }
    DWORD put = 0;
    ASSERT_TRUE(GetOverlappedResult(h, &ov, &put, TRUE));
    // The reply piles up unread until the keyboard has to wait for the host to read.
    ASSERT_TRUE(kb->wait_for_held_back(1, std::chrono::seconds(10))) << "the reply never filled the host's buffer";
    std::vector<Report> reply;
    for (Report r{}; reply.empty() || reply.back()[1] != 0xF6; reply.push_back(r)) {
        DWORD n = 0;
        if (!ReadFile(h, r.data(), 65, nullptr, &ov)) {
            ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        }
        if (WaitForSingleObject(ov.hEvent, 10000) != WAIT_OBJECT_0) {
            CancelIo(h);
            GetOverlappedResult(h, &ov, &n, TRUE);
            break;
        }
        ASSERT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
    }
    CloseHandle(ov.hEvent);
    ASSERT_EQ(reply.size(), 216u * 3 + 1);
    for (size_t i = 0; i + 1 < reply.size(); ++i) {
        EXPECT_EQ(reply[i][12], i / 3);
        EXPECT_EQ(reply[i][13], i % 3);
    }
}

// A report the keyboard sends short or long reaches the caller at the report length: zeros after a short one's
// end, a long one's tail cut off.
TEST_F(HidIo, ReportsOfAnyLengthAreFittedToTheReportLength)
{
    kbsim::Options o;
    o.version_text = "TK-87;V2.1.3;";
    start(o);
    Report full{};
    full[2] = 0xF9;
    std::memcpy(&full[3], "TK-87;V2.1.3;", 13);
    for (int length : {1, 2, 9, 64, 65, 66, 100, kbsim::kMaxSentLength}) {
        SCOPED_TRACE(length);
        kb->set_sent_length(length);
        ASSERT_TRUE(send(request(0xF9)));
        BYTE buf[2 * 65];
        std::memset(buf, 0xAB, sizeof buf);
        DWORD got = 0;
        ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr)) << GetLastError();
        ASSERT_EQ(got, 65u);  // also into a larger buffer
        Report want = full;
        for (int i = length; i < 65; ++i) want[i] = 0;
        EXPECT_EQ(std::memcmp(buf, want.data(), 65), 0);
        EXPECT_EQ(buf[65], 0xAB);
    }
}

TEST_F(HidIo, ReportSizesAndAccess)
{
    start();
    BYTE buf[128] = {};
    DWORD n = 7;
    struct Case {
        const char* name;
        std::function<BOOL()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"write 64 bytes", [&] { return WriteFile(h, buf, 64, &n, nullptr); }, ERROR_INVALID_USER_BUFFER},
        {"write 66 bytes", [&] { return WriteFile(h, buf, 66, &n, nullptr); }, ERROR_INVALID_USER_BUFFER},
        {"read into 64 bytes", [&] { return ReadFile(h, buf, 64, &n, nullptr); }, ERROR_INVALID_USER_BUFFER},
        {"write report ID 1", [&] { buf[0] = 1; return WriteFile(h, buf, 65, &n, nullptr); }, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(kb->log().empty());
    // A handle opened for reading only cannot write, and one for writing only cannot read.
    HANDLE ro = open_device(path_of(*kb), 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(ro, INVALID_HANDLE_VALUE);
    buf[0] = 0;
    EXPECT_FALSE(WriteFile(ro, buf, 65, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(ro);
}

TEST_F(HidIo, EveryReadingHandleGetsEveryInputReport)
{
    start();
    HANDLE second = open_device(path_of(*kb), 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE) << GetLastError();
    ASSERT_TRUE(send(request(0xF9)));
    Report a = receive(), b{};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(second, b.data(), 65, &got, nullptr));
    EXPECT_EQ(a, b);
    CloseHandle(second);
}

// Windows share rules between the keyboard's handles, the simulator enforcing them across processes.
TEST_F(HidIo, ShareRules)
{
    start();  // held: GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, as the program opens it
    struct Case {
        const char* name;
        DWORD access, share;
        DWORD error;  // 0: allowed
    };
    const DWORD rw = GENERIC_READ | GENERIC_WRITE;
    const Case cases[] = {
        {"second writer, share read", rw, FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
        {"second writer, share all", rw, FILE_SHARE_READ | FILE_SHARE_WRITE, ERROR_SHARING_VIOLATION},
        {"reader sharing read only", GENERIC_READ, FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
        {"reader sharing both", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0},
        {"no access (query)", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        HANDLE other = open_device(path_of(*kb), 0, c.access, c.share);
        if (c.error) {
            EXPECT_EQ(other, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), c.error);
        } else {
            EXPECT_NE(other, INVALID_HANDLE_VALUE);
            CloseHandle(other);
        }
    }
    // Once the first handle is closed the keyboard can be opened again the same way.
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    HANDLE again = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 200 && again == INVALID_HANDLE_VALUE; ++i) {  // the simulator sees the close shortly
        again = open_device(path_of(*kb));
        if (again == INVALID_HANDLE_VALUE) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    h = again;
}

TEST_F(HidIo, OpenFailures)
{
    start();
    kb->set_busy(true);
    HANDLE busy = open_device(path_of(*kb));
    EXPECT_EQ(busy, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    std::string gone = path_of(*kb);
    kb->stop();
    EXPECT_EQ(open_device(gone), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(HidIo, JunkComesBeforeTheReply)
{
    kbsim::Options o;
    o.junk_before_reply = 2;
    start(o);
    ASSERT_TRUE(send(request(0xF9)));
    for (int i = 0; i < 2; ++i) {
        Report junk = receive();
        EXPECT_EQ(junk[0], 0);
        EXPECT_NE(junk[2], 0xF9);
        EXPECT_NE(junk[1], 0xF6);
    }
    EXPECT_EQ(receive()[2], 0xF9);
}

TEST_F(HidIo, ReportDelayHoldsEachReport)
{
    kbsim::Options o;
    o.report_delay = std::chrono::milliseconds(20);
    start(o);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(send(request(0xF9)));
    receive();
    // One report in, one out: at least two delays.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(40));
}

// A keyboard that takes reports only after a while: from its start, and again from when it is told.
TEST_F(HidIo, TakeAfterHoldsReportsUntilThen)
{
    using std::chrono::milliseconds;
    kbsim::Options o;
    o.take_after = milliseconds(300);
    auto t0 = std::chrono::steady_clock::now();
    start(o);
    for (bool told : {false, true}) {
        SCOPED_TRACE(told ? "from when it is told" : "from the start");
        if (told) {
            t0 = std::chrono::steady_clock::now();
            kb->set_take_after(milliseconds(300));
        }
        ASSERT_TRUE(send(request(0xF9)));
        EXPECT_EQ(receive()[2], 0xF9);
        EXPECT_GE(std::chrono::steady_clock::now() - t0, milliseconds(300));
    }
}

TEST_F(HidIo, SynchronousReadFailsWhenTheKeyboardIsUnplugged)
{
    start();
    auto reader = std::async(std::launch::async, [&] {
        Report r;
        DWORD got = 99;
        BOOL ok = ReadFile(h, r.data(), 65, &got, nullptr);
        return std::make_pair(ok, GetLastError());
    });
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "blocks meanwhile";
    kb->unplug();
    auto [ok, error] = reader.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // Later calls fail at once, and the keyboard is no longer listed.
    Report r{};
    DWORD n;
    EXPECT_FALSE(WriteFile(h, r.data(), 65, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_TRUE(walk().empty());
}

TEST_F(HidIo, UnplugAfterNReports)
{
    kbsim::Options o;
    o.unplug_after = 3;
    start(o);
    ASSERT_TRUE(send(request(0xF9)));
    receive();
    ASSERT_TRUE(send(request(0xF9)));
    receive();
    ASSERT_TRUE(send(request(0xF9)));  // the third: received, never answered
    Report r;
    DWORD got;
    EXPECT_FALSE(ReadFile(h, r.data(), 65, &got, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(kb->log().size(), 3u);
    EXPECT_FALSE(kb->present());
}

// Reports that came before the keyboard went are read, in order, before the read that tells of its going.
TEST_F(HidIo, ReportsSentBeforeAnUnplugAreReadFirst)
{
    kbsim::Options o;
    o.unplug_after_sent = 5;
    start(o);
    ASSERT_TRUE(send(request(0xE2)));  // seven light chunks would follow
    for (int i = 0; i < 500 && kb->present(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(kb->present());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(receive()[2], 0xE0);
    }
    Report r;
    DWORD got;
    EXPECT_FALSE(ReadFile(h, r.data(), 65, &got, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
}

class HidOverlapped : public HidIo {
protected:
    OVERLAPPED ov{};
    Report buf{};

    void SetUp() override { ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    void TearDown() override
    {
        HidIo::TearDown();
        CloseHandle(ov.hEvent);
    }
    void start_overlapped(kbsim::Options o = {}) { start(o, FILE_FLAG_OVERLAPPED); }

    BOOL write_overlapped(const Report& r)
    {
        OVERLAPPED wov{};
        wov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD n = 0;
        BOOL ok = WriteFile(h, r.data(), 65, nullptr, &wov);
        if (!ok && GetLastError() == ERROR_IO_PENDING) {
            ok = GetOverlappedResult(h, &wov, &n, TRUE);
        } else if (ok) {
            EXPECT_TRUE(GetOverlappedResult(h, &wov, &n, FALSE));
        }
        EXPECT_EQ(WaitForSingleObject(wov.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(wov.hEvent);
        if (ok) {
            EXPECT_EQ(n, 65u);
        }
        return ok;
    }

    // Starts a read; one that finds its report already waiting completes at once, as Windows may.
    void begin_read()
    {
        DWORD got = 7;
        if (!ReadFile(h, buf.data(), 65, &got, &ov)) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        }
    }

    // A whole read; its result and last error.
    BOOL read_now()
    {
        DWORD n = 0;
        BOOL ok = ReadFile(h, buf.data(), 65, nullptr, &ov);
        if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(h, &ov, &n, TRUE);
        return ok;
    }
};

TEST_F(HidOverlapped, ReadCompletesThroughTheEvent)
{
    start_overlapped();
    begin_read();
    DWORD n = 0;
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
    ASSERT_TRUE(write_overlapped(request(0xF9)));
    ASSERT_EQ(WaitForSingleObject(ov.hEvent, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE));
    EXPECT_EQ(n, 65u);
    EXPECT_EQ(buf[2], 0xF9);
    // The next read resets the event until its report comes.
    begin_read();
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(write_overlapped(request(0xF9)));
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
    EXPECT_EQ(n, 65u);
}

TEST_F(HidOverlapped, ReadOfAWaitingReportCompletesAtOnce)
{
    start_overlapped();
    ASSERT_TRUE(write_overlapped(request(0xF9)));
    ASSERT_TRUE(kb->wait_for_sent(1, std::chrono::seconds(10)));
    DWORD got = 0;
    // The keyboard has sent it, so it is in the host's buffer: no wait.
    ASSERT_TRUE(ReadFile(h, buf.data(), 65, &got, &ov)) << GetLastError();
    EXPECT_EQ(got, 65u);
    EXPECT_EQ(buf[2], 0xF9);
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD n = 0;
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE));
    EXPECT_EQ(n, 65u);
    // Nothing else waits: the next read pends.
    EXPECT_FALSE(ReadFile(h, buf.data(), 65, &got, &ov));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_TRUE(CancelIo(h));
}

TEST_F(HidOverlapped, SilentKeyboardTimesOutAndCancelIoEndsTheRead)
{
    kbsim::Options o;
    o.silent = true;
    start_overlapped(o);
    ASSERT_TRUE(write_overlapped(request(0xF9)));
    begin_read();
    {
        CallWatchdog watch("a wait of 50 ms", std::chrono::seconds(2));
        EXPECT_EQ(WaitForSingleObject(ov.hEvent, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    CallWatchdog watch("the cancel and the wait for the cancelled read", std::chrono::seconds(2));
    EXPECT_TRUE(CancelIo(h));
    DWORD n = 5;
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, TRUE));
    watch.stop();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The handle still works: the keyboard speaks again.
    kb->set_silent(false);
    ASSERT_TRUE(write_overlapped(request(0xF9)));
    begin_read();
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
    EXPECT_EQ(buf[2], 0xF9);
}

TEST_F(HidOverlapped, PendingReadFailsOnUnplugAndOnClose)
{
    start_overlapped();
    begin_read();
    kb->unplug();
    ASSERT_EQ(WaitForSingleObject(ov.hEvent, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD n;
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));

    // Closing a handle ends what is pending on it.
    ASSERT_TRUE(kb->start());
    CloseHandle(h);
    h = open_device(path_of(*kb), FILE_FLAG_OVERLAPPED);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ResetEvent(ov.hEvent);
    begin_read();
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_NE(ov.Internal, 0u);
}

TEST_F(HidOverlapped, OverlappedHandleNeedsAnOverlapped)
{
    start_overlapped();
    DWORD n;
    EXPECT_FALSE(ReadFile(h, buf.data(), 65, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(WriteFile(h, buf.data(), 65, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Overlapped writes pend, and a keyboard that takes no more reports leaves them pending until the caller gives
// up: its wait times out and CancelIo ends the write, which never reaches the keyboard.
TEST_F(HidOverlapped, WriteToAStalledKeyboardPendsUntilCancelled)
{
    start_overlapped();
    kb->set_stall(true);
    Report record{};
    record[2] = 0x3A;  // a firmware record: never answered
    DWORD n = 0;
    size_t written = 0;
    bool pending = false;
    while (written < 1000 && !pending) {
        SetLastError(0);
        EXPECT_FALSE(WriteFile(h, record.data(), 65, nullptr, &ov));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        if (WaitForSingleObject(ov.hEvent, 200) == WAIT_TIMEOUT) {
            pending = true;
            break;
        }
        ASSERT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE)) << GetLastError();
        EXPECT_EQ(n, 65u);
        ++written;
    }
    ASSERT_TRUE(pending) << "the stalled keyboard took every report";
    EXPECT_LE(written, 16u) << "a stalled keyboard takes a few reports, not a socket buffer's worth";
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
    EXPECT_TRUE(CancelIo(h));
    n = 7;
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(n, 0u);

    // Taking reports again, the keyboard gets those written before the cancel, not the cancelled one.
    kb->set_stall(false);
    ASSERT_TRUE(write_overlapped(request(0xF9)));
    begin_read();
    ASSERT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
    EXPECT_EQ(buf[2], 0xF9);
    const std::vector<Report> log = kb->log();
    ASSERT_EQ(log.size(), written + 1);
    EXPECT_EQ(log.back(), request(0xF9));
}

// CancelIo returns only once the requests it cancelled have completed: right after it each one reads as
// cancelled and its event is set, with no wait, so a caller that goes on at once finds them done.
TEST_F(HidOverlapped, CancelIoCompletesWhatItCancelsBeforeItReturns)
{
    // A stalled keyboard holds a few reports at most: of this many writes the last ones pend for good.
    constexpr int kWrites = 24;
    struct Case {
        const char* name;
        bool read, write;
    };
    const Case kCases[] = {{"read", true, false}, {"write", false, true}, {"read and write", true, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        kbsim::Options o;
        o.silent = true;
        o.stall = true;
        start_overlapped(o);
        std::vector<OVERLAPPED> writes(kWrites);
        for (OVERLAPPED& w : writes) w.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (c.write) {
            Report record{};
            record[2] = 0x3A;
            for (OVERLAPPED& w : writes) {
                EXPECT_FALSE(WriteFile(h, record.data(), 65, nullptr, &w));
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
            }
        }
        if (c.read) {
            ResetEvent(ov.hEvent);
            DWORD got = 0;
            EXPECT_FALSE(ReadFile(h, buf.data(), 65, &got, &ov));  // the keyboard is silent: nothing waits
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        }
        ASSERT_TRUE(CancelIo(h));

        std::vector<OVERLAPPED*> cancelled;
        if (c.read) cancelled.push_back(&ov);
        if (c.write) cancelled.push_back(&writes.back());
        for (OVERLAPPED* p : cancelled) {
            EXPECT_EQ(p->Internal, 0xC0000120u);  // STATUS_CANCELLED
            EXPECT_EQ(WaitForSingleObject(p->hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
            DWORD n = 7;
            EXPECT_FALSE(GetOverlappedResult(h, p, &n, FALSE));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
            EXPECT_EQ(n, 0u);
        }
        // Nothing the cancel caught is still pending: every write went out before it or was cancelled.
        if (c.write) {
            for (OVERLAPPED& w : writes) EXPECT_NE(w.Internal, 0x103u) << &w - writes.data();  // STATUS_PENDING
        }
        for (OVERLAPPED& w : writes) CloseHandle(w.hEvent);
    }
}

TEST_F(HidOverlapped, PendingWriteFailsOnUnplugAndOnClose)
{
    Report record{};
    record[2] = 0x3A;
    for (bool unplug : {true, false}) {
        SCOPED_TRACE(unplug ? "unplug" : "close");
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        start_overlapped();
        kb->set_stall(true);
        bool pending = false;
        for (int i = 0; i < 1000 && !pending; ++i) {
            EXPECT_FALSE(WriteFile(h, record.data(), 65, nullptr, &ov));
            pending = WaitForSingleObject(ov.hEvent, 200) == WAIT_TIMEOUT;
        }
        ASSERT_TRUE(pending);
        if (unplug) {
            kb->unplug();
        } else {
            CloseHandle(h);
            h = INVALID_HANDLE_VALUE;
        }
        ASSERT_EQ(WaitForSingleObject(ov.hEvent, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(ov.Internal, unplug ? 0xC000009Du : 0xC0000120u);  // device not connected, cancelled
        kb.reset();
    }
}

// The control socket changes a running keyboard's faults; junk can come unasked.
TEST_F(HidOverlapped, ControlSocketChangesFaultsAtRunTime)
{
    start_overlapped();
    int ctl = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(ctl, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, kb->control_path().c_str());
    ASSERT_EQ(connect(ctl, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << strerror(errno);
    auto command = [&](const std::string& c) {
        EXPECT_EQ(::send(ctl, c.data(), c.size(), 0), static_cast<ssize_t>(c.size()));
        char answer[256];
        ssize_t n = recv(ctl, answer, sizeof answer, 0);
        return std::string(answer, n > 0 ? static_cast<size_t>(n) : 0);
    };
    DWORD n = 0;
    EXPECT_EQ(command("silent on"), "ok");
    ASSERT_TRUE(write_overlapped(request(0xF9)));
    begin_read();
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 200), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(command("silent off"), "ok");
    EXPECT_EQ(command("send-junk 1"), "ok");
    ASSERT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
    EXPECT_EQ(buf[2], 0x55);  // the junk, unasked
    EXPECT_EQ(command("status"), "ok received=1 sent=1 held-back=0");
    EXPECT_EQ(command("stall"), "error: unknown command or bad value: stall");
    EXPECT_EQ(command("unplug"), "ok");
    EXPECT_FALSE(read_now());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    close(ctl);
}
