#pragma once
// A simulated keyboard in a runtime directory of the process's own, for the programs run by hand (benches,
// screenshot tools): made and started by the constructor, stopped and removed with the object, whichever way
// the program leaves.
#include "private_hid_roots.h"

#include <kbsim/kbsim.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

class PrivateKeyboard {
public:
    // `program` names the directory (/tmp/PROGRAM-XXXXXX) and the caller in what is printed when the directory
    // or the keyboard cannot be had.
    PrivateKeyboard(const char* program, int type) : m_root(make_private_hid_roots(program))
    {
        if (m_root.empty()) {
            std::fprintf(stderr, "%s: cannot make a runtime directory\n", program);
            return;
        }
        kbsim::Options o;
        o.type = type;
        o.dir = m_root + "/sim";
        m_keyboard.emplace(o);
        std::string error;
        if (!m_keyboard->start(&error)) {
            std::fprintf(stderr, "%s: simulated keyboard: %s\n", program, error.c_str());
            m_keyboard.reset();
        }
    }
    ~PrivateKeyboard()
    {
        m_keyboard.reset();  // stopped first, so that its files go before the directory does
        std::error_code ec;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    }
    PrivateKeyboard(const PrivateKeyboard&) = delete;
    PrivateKeyboard& operator=(const PrivateKeyboard&) = delete;

    bool started() const { return m_keyboard.has_value(); }
    const std::string& root() const { return m_root; }

private:
    std::string m_root;
    std::optional<kbsim::Keyboard> m_keyboard;
};
