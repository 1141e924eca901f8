#pragma once
// Scripted user steps for tests that open modal dialogs from a step: each step is queued only once the one before
// is done, so a dialog opened by a step is still open for the next; a step returning false runs again at the next
// idle moment. Gives up (fails and quits) after 30 s.
#include <gtest/gtest.h>
#include <windows.h>
#include <winport_driver.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace testscript {

using Step = std::function<bool()>;

// A step that acts and is done at once.
inline Step act(std::function<void()> fn)
{
    return [fn] {
        fn();
        return true;
    };
}

class Script {
public:
    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps)) {}
    void start()
    {
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        queue();
    }
    bool finished() const { return m_next == m_steps.size(); }

private:
    void queue()
    {
        winport::driver::step([this] {
            if (finished()) return;
            if (std::chrono::steady_clock::now() > m_deadline) {
                ADD_FAILURE() << "step " << m_next << " never got done";
                m_next = m_steps.size();
                ::PostQuitMessage(0);
                return;
            }
            if (m_steps[m_next]())
                ++m_next;
            else
                ::Sleep(2);
            if (!finished()) queue();
        });
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::chrono::steady_clock::time_point m_deadline;
};

}  // namespace testscript
