#pragma once
// The simulated keyboard: the keyboard's side of the 65-byte report protocol, served on a SOCK_SEQPACKET socket
// in a runtime directory that the HID layer enumerates. Runs in-process (tests) or as tarvik-kbsim.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kbsim {

// One report as it crosses the wire: report ID (always 0 here) followed by the 64 payload bytes p[0] to p[63].
constexpr size_t kReportSize = 65;
constexpr size_t kPacketSize = 64;
constexpr size_t kLightBytes = 324;
constexpr size_t kCounterBytes = 432;
constexpr size_t kVersionBytes = 62;
using Report = std::array<uint8_t, kReportSize>;
using Packet = std::array<uint8_t, kPacketSize>;

// Command bytes of the protocol, as the keyboard sees them.
enum Command : uint8_t {
    kCmdKeysBegin = 0xF1,
    kCmdKeyRecord = 0xF0,
    kCmdKeysEnd = 0xF6,
    kCmdKeysRead = 0xF2,
    kCmdLightBegin = 0xE1,
    kCmdLightChunk = 0xE0,
    kCmdDataEnd = 0xE6,
    kCmdLightRead = 0xE2,
    kCmdCounterRead = 0xE3,
    kCmdVersion = 0xF9,
    kCmdFirmwareRecord = 0x3A,
};

// Device types and their USB identity.
struct DeviceType {
    int type;
    uint16_t product_id;
};
extern const DeviceType kDeviceTypes[24];
// 0 when the type is not one of the 24.
uint16_t product_id_of(int type);
constexpr uint16_t kVendorId = 0x0483;
constexpr int kConfigInterface = 1;
constexpr uint16_t kMacVendorId = 0x05ac;
constexpr uint16_t kMacProductId = 0x0220;
constexpr int kMacInterface = 2;

// What the keyboard keeps.
struct Memory {
    // Key records by slot ((layer - 1) * 108 + key - 1), each the packets it arrived in.
    std::map<int, std::vector<Packet>> key_records;
    std::array<uint8_t, kLightBytes> lights{};
    std::array<uint8_t, kCounterBytes> counters{};  // 108 little-endian int32, key 1 first
    std::vector<Packet> firmware_records;             // kept for inspection, in arrival order
    int key_writes_begun = 0;
    int key_writes_ended = 0;
    int light_writes_ended = 0;

    int32_t counter(int key) const;  // key 1 to 108
    void set_counter(int key, int32_t value);
};

// The keyboard's protocol engine: no I/O. Feed it one received report, get the reports it answers with.
class Engine {
public:
    explicit Engine(std::string version_text = default_version_text());
    static std::string default_version_text();

    std::vector<Report> handle(const Report& in);
    Memory& memory() { return m_memory; }
    const Memory& memory() const { return m_memory; }
    // A report that changed what must be kept across runs (end of a key or light write, a counter seed).
    bool take_dirty();

private:
    void key_record(const Report& in);
    std::vector<Report> chunks(uint8_t command, const uint8_t* data, size_t size) const;

    std::string m_version;
    Memory m_memory;
    size_t m_light_offset = 0;
    // A macro record whose later packets are still to come.
    int m_pending_slot = -1;
    size_t m_pending_left = 0;
    std::vector<Packet> m_pending;
    bool m_dirty = false;
};

struct Options {
    int type = 21;
    bool mac = false;        // appear as a keyboard in Mac mode: vendor 05ac, product 0220, interface 2
    std::string dir;         // runtime directory; empty: WINPORT_HID_SIM_DIR or the per-user default
    std::string version_text;  // empty: Engine::default_version_text()
    std::string state_file;  // memory kept across runs; empty: none
    std::vector<int32_t> counters;  // press counters to seed, key 1 first

    // Faults for tests. Each can also be changed while the keyboard runs: by its setter, by control() or
    // through the control socket (see control()).
    bool silent = false;          // reads and logs, never answers
    int unplug_after = 0;         // goes away after receiving this many reports (0: never)
    int unplug_after_sent = 0;    // goes away after sending this many reports (0: never)
    int junk_before_reply = 0;    // reports of no command sent before each answer
    bool busy = false;            // every open for reading or writing refused, as if another program held it
    std::chrono::microseconds report_delay{0};  // per report received and sent (1 ms: full-speed USB)
    bool stall = false;           // takes no reports at all: the host's writes back up, then wait
    std::chrono::milliseconds reply_delay{0};  // each answer comes this much after its request
    // Takes no report until this long after it starts (or after set_take_after), then takes them as usual: the
    // host's writes back up meanwhile, as with stall.
    std::chrono::milliseconds take_after{0};
    // Bytes of every report it sends, report ID included, 1 to kMaxSentLength; 0: kReportSize. Fewer cut each
    // report short, more lengthen it with kFillByte.
    int sent_length = 0;
};

constexpr int kMaxSentLength = 256;
constexpr uint8_t kFillByte = 0xEE;

// Per-user default runtime directory: $XDG_RUNTIME_DIR/tarvik-hid-sim or /tmp/tarvik-hid-sim-$UID;
// WINPORT_HID_SIM_DIR overrides both.
std::string runtime_dir();

class Keyboard {
public:
    explicit Keyboard(Options options);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Appears in the runtime directory. False (with a reason) when it cannot.
    bool start(std::string* error = nullptr);
    // Goes away cleanly: connections closed, files removed, state saved.
    void stop();
    // Goes away at once, as a pulled cable: pending reads on the host fail. The memory and log stay readable.
    void unplug();
    bool present() const;

    // Every report received, in order.
    std::vector<Report> log() const;
    void clear_log();
    // Waits until at least n reports were received; false on timeout.
    bool wait_for_reports(size_t n, std::chrono::milliseconds timeout) const;
    Memory memory() const;
    void set_memory(const Memory& memory);
    // Open connections that may read or write (not counting watchers).
    int open_count() const;
    // Faults may change while it runs.
    void set_silent(bool silent);
    void set_busy(bool busy);
    void set_junk_before_reply(int count);
    void set_report_delay(std::chrono::microseconds delay);
    void set_unplug_after(int reports);
    void set_unplug_after_sent(int reports);
    void set_stall(bool stall);
    void set_reply_delay(std::chrono::milliseconds delay);
    // Counts from now.
    void set_take_after(std::chrono::milliseconds delay);
    void set_sent_length(int bytes);

    // Sends count junk reports at once, unasked (counted by sent_count()).
    void send_junk(int count);

    // One control command; the answer is "ok", "ok <status>" or "error: <why>". Commands:
    //   silent on|off   stall on|off   busy on|off   junk N   delay-us N   reply-delay-ms N   sent-length N
    //   take-after-ms N   unplug-after N   unplug-after-sent N   send-junk N   unplug   status
    // "status" answers "ok received=N sent=N held-back=N". The same commands, one per message, reach a running
    // keyboard through its control socket, a SOCK_SEQPACKET socket at control_path(); each is answered with one
    // message (tarvik-kbsim --control PATH COMMAND sends one from the shell).
    std::string control(const std::string& command);
    // "<runtime dir>/<interface name>.ctl", while the keyboard is present.
    std::string control_path() const;

    // Reports sent to the host (once per report, whatever the number of readers), and a wait for them.
    size_t sent_count() const;
    bool wait_for_sent(size_t n, std::chrono::milliseconds timeout) const;
    // Reports that had to wait because a host was not reading and its buffer was full; and a wait for one.
    size_t held_back_count() const;
    bool wait_for_held_back(size_t n, std::chrono::milliseconds timeout) const;

    // The interface part of its device path: "vid_0483&pid_5031&mi_01#kbsim_<pid>_<n>".
    std::string interface_name() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// State file: the memory as text, one record per line.
bool save_state(const std::string& file, const Memory& memory, std::string* error = nullptr);
bool load_state(const std::string& file, Memory* memory, std::string* error = nullptr);

}  // namespace kbsim
