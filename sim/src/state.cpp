// The keyboard's memory kept across runs, as text: a header line, then "key SLOT HEX..." per record,
// "lights HEX" and "counters HEX". Written to a temporary file and renamed, so a crash leaves the old file.
#include <kbsim/kbsim.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kbsim {

namespace {
const char kHeader[] = "tarvik-kbsim-state 1";

std::string to_hex(const uint8_t* b, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

bool from_hex(const std::string& s, uint8_t* b, size_t n)
{
    if (s.size() != 2 * n) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < n; ++i) {
        int hi = nibble(s[2 * i]), lo = nibble(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        b[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}
}  // namespace

bool save_state(const std::string& file, const Memory& memory, std::string* error)
{
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << kHeader << '\n';
        for (const auto& [slot, packets] : memory.key_records) {
            out << "key " << slot;
            for (const Packet& p : packets) out << ' ' << to_hex(p.data(), p.size());
            out << '\n';
        }
        out << "lights " << to_hex(memory.lights.data(), memory.lights.size()) << '\n';
        out << "counters " << to_hex(memory.counters.data(), memory.counters.size()) << '\n';
        out.flush();
        if (!out) {
            if (error) *error = "cannot write " + tmp;
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        if (error) *error = "cannot replace " + file;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool load_state(const std::string& file, Memory* memory, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader) {
        if (error) *error = file + ": not a simulated keyboard state file";
        return false;
    }
    Memory m;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream fields(line);
        std::string what, hex;
        fields >> what;
        bool ok = true;
        if (what == "key") {
            int slot = -1;
            fields >> slot;
            std::vector<Packet> packets;
            while (ok && fields >> hex) {
                Packet p;
                ok = from_hex(hex, p.data(), p.size());
                packets.push_back(p);
            }
            ok = ok && slot >= 0 && slot < 216 && !packets.empty();
            if (ok) m.key_records[slot] = std::move(packets);
        } else if (what == "lights") {
            ok = fields >> hex && from_hex(hex, m.lights.data(), m.lights.size());
        } else if (what == "counters") {
            ok = fields >> hex && from_hex(hex, m.counters.data(), m.counters.size());
        } else {
            ok = what.empty();
        }
        if (!ok) {
            if (error) *error = file + ":" + std::to_string(number) + ": bad line";
            return false;
        }
    }
    *memory = std::move(m);
    return true;
}

}  // namespace kbsim
