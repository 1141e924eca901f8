// The model's cost on hostile input, as time and peak resident memory of this process:
// - a keyboard that answers the key read with the longest macro the protocol allows (65535 events, no delays)
//   in all 216 slots, each event the key code with the longest name: the read into the model, then the write
//   back. The simulated keyboard runs in a child process, so its own memory is not counted.
// - loading a 21 MB profile of malformed markup, and a well-formed one of the same size.
// Peak memory is VmHWM of /proc/self/status, reset before each phase. Run by hand: model_bench [slots]
#include "../../tests/support/private_hid_roots.h"

#include <kbsim/kbsim.h>

#include "CKeyboardModel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs one phase; prints its time, the peak resident memory during it and what it kept.
void phase(const char* name, const std::function<bool()>& work)
{
    malloc_trim(0);  // what earlier phases freed goes back, so that it does not hide this phase's cost
    const long before = status_kb("VmRSS");
    reset_peak();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %s  %7.2f s  peak %7.1f MB  held after %7.1f MB\n", name, ok ? "ok    " : "failed", s,
                (status_kb("VmHWM") - before) / 1024.0, (status_kb("VmRSS") - before) / 1024.0);
}

// The longest macro L can describe without delays: 65535 one-byte events in ceil(65535 / 53) packets.
std::vector<kbsim::Packet> longest_macro(int layer, int key, uint8_t code)
{
    const int length = 65535, perPacket = 53;
    std::vector<kbsim::Packet> packets;
    for (int done = 0; done < length; done += perPacket) {
        kbsim::Packet p{};
        p[1] = kbsim::kCmdKeyRecord;
        p[2] = uint8_t(layer);
        p[3] = uint8_t(key);
        p[4] = 2;  // macro, played a number of times
        p[5] = 1;  // once
        p[9] = uint8_t(length >> 8);
        p[10] = uint8_t(length & 0xff);
        for (int i = 0; i < perPacket && done + i < length; ++i) p[11 + i] = code;
        packets.push_back(p);
    }
    return packets;
}

std::string profile_head() { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tarvik>\r\n"; }

}  // namespace

int main(int argc, char** argv)
{
    // Slots the keyboard fills (216: all of them); fewer for a quick look.
    const int slots = argc > 1 ? std::max(1, std::min(216, std::atoi(argv[1]))) : 216;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string root = make_private_hid_roots("model-bench");
    if (root.empty()) {
        std::perror("mkdtemp");
        return 1;
    }

    // The key code whose name is longest: the most a row's text can cost.
    uint8_t code = 0;
    {
        CKeyboardModel names;
        names.initTables();
        for (int h = 0; h < 256; ++h)
            if (names.hardwareCodeName(h).GetLength() > names.hardwareCodeName(code).GetLength()) code = uint8_t(h);
        const CString name = names.hardwareCodeName(code);
        std::printf("each event: hardware code %d \"%s\"\n", code,
                    std::string(name.GetString(), name.GetString() + name.GetLength()).c_str());
    }

    // The keyboard, in a child process that lives until the pipe closes.
    int ready[2], done[2];
    if (pipe(ready) != 0 || pipe(done) != 0) return 1;
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(done[1]);
        kbsim::Options o;
        o.dir = root + "/sim";
        kbsim::Keyboard keyboard(o);
        kbsim::Memory memory;
        for (int slot = 0; slot < slots; ++slot)
            memory.key_records[slot] = longest_macro(slot / 108 + 1, slot % 108 + 1, code);
        keyboard.set_memory(memory);
        char c = keyboard.start() ? 1 : 0;
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        keyboard.stop();
        _exit(0);
    }
    char started = 0;
    close(ready[1]);
    close(done[0]);
    if (read(ready[0], &started, 1) != 1 || !started) {
        std::fprintf(stderr, "simulated keyboard did not start\n");
        return 1;
    }

    int status = 0;
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("%d slots x 65535 events (limits for 216: 256 MB, 5 s for the read); load average %.1f on %ld cores\n",
                slots, load[0], sysconf(_SC_NPROCESSORS_ONLN));
    auto model = std::make_unique<CKeyboardModel>();
    model->m_deviceType = 44;  // 99 keys
    model->initTables();
    if (!model->m_hwi.__createDev()) {
        std::fprintf(stderr, "no keyboard found\n");
        status = 1;
    } else {
        phase("whole read: keyboard to the model's rows", [&] { return model->readKeysFromDevice(nullptr); });
        size_t rows = 0;
        for (const CKeyList& list : model->m_comboKeys) rows += list.m_items.size();
        std::printf("rows held: %zu\n", rows);

        // The same read in its two halves: the device library's transfer, then the model's rows. The keyboard
        // takes one writer at a time.
        model->m_hwi.__closeDev();
        auto halves = std::make_unique<CKeyboardModel>();
        halves->initTables();
        if (halves->m_hwi.__createDev()) {
            phase("  transfer into the device library", [&] { return halves->m_hwi.readKeyDefinationFromDev(nullptr); });
            phase("  the model's rows from the records", [&] {
                // As readKeysFromDevice does it, with the same budget of rows.
                std::vector<int32_t> record(kRecordBufferInts);
                int64_t left = CKeyboardModel::kMaxReadRows;
                for (int level = 0; level < 2; ++level)
                    for (int key = 1; key <= kMaxKeyId; ++key) {
                        if (!halves->m_hwi.getKeyConfiguration(level, key, record.data(), kRecordBufferInts))
                            return false;
                        left -= halves->applyKeyRecord(2 * key + level, record.data(), kRecordBufferInts,
                                                       int32_t(std::min<int64_t>(left, CKeyList::kMaxRows)));
                    }
                return true;
            });
        }
        halves.reset();
        model->m_hwi.__createDev();
        // Last: the keyboard then holds what was written, cut as the model cut it.
        phase("write the read back", [&] { return model->writeKeysToDevice(nullptr, 99); });
    }
    model.reset();
    close(done[1]);
    waitpid(child, nullptr, 0);

    // Profiles of 21 MB: malformed markup (a declaration "<!x>" repeated inside the root), and well-formed.
    const size_t size = 21u * 1000 * 1000;
    const std::string malformed = root + "/malformed.pro", wellFormed = root + "/well-formed.pro";
    {
        std::string text = profile_head();
        while (text.size() < size) text += "<!x>";
        std::ofstream(malformed, std::ios::binary) << text << "</Tarvik>\r\n";
        text = profile_head() + "<CurrentSettings>\r\n";
        for (int n = 0; text.size() < size; ++n)
            text += "<KEY ID=\"" + std::to_string(n % 108 + 1) + "\" Level=\"0\" Mode=\"1\" HWCode=\"4\"/>\r\n";
        std::ofstream(wellFormed, std::ios::binary) << text << "</CurrentSettings>\r\n</Tarvik>\r\n";
    }
    {
        auto profiles = std::make_unique<CKeyboardModel>();
        profiles->initTables();
        const CString m(std::u16string(malformed.begin(), malformed.end()).c_str());
        const CString w(std::u16string(wellFormed.begin(), wellFormed.end()).c_str());
        phase("refuse a 21 MB malformed profile", [&] { return !profiles->loadProfile(m); });
        phase("load a 21 MB well-formed profile", [&] { return profiles->loadProfile(w); });
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}
