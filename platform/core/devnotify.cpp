// WM_DEVICECHANGE: one watcher thread waits on what the HID backends offer (udev, inotify, watch sockets;
// never a timer) and, when the list of present interfaces has changed, posts WM_DEVICECHANGE with
// DBT_DEVNODES_CHANGED to every top-level window, as Windows does for device arrivals and removals.
// The thread starts on first use of the HID layer (SetupDiGetClassDevsW or opening a HID path): the program
// asks for its keyboard before it opens its first window. It is stopped and joined at exit.
#include "hid_backend.h"
#include "user_internal.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace winport {
namespace hid {

namespace {

std::atomic<void (*)()> g_listener{nullptr};
std::atomic<bool> g_exited{false};  // the watcher has been destroyed at exit: start no other

std::vector<std::u16string> present_paths(std::vector<Interface>* all)
{
    std::vector<std::u16string> paths;
    for (HidBackend* b : {&hidraw_backend(), &sim_backend()}) b->enumerate(*all);
    for (const Interface& i : *all) paths.push_back(interface_path(i));
    return paths;
}

class Watcher {
public:
    Watcher()
    {
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_config = current_config();
        if (m_wake < 0) return;
        // Watching starts before the first enumeration returns, so nothing that comes after it is missed.
        std::vector<std::u16string> snapshot;
        start_watching(&snapshot);
        try {
            m_thread = std::thread([this, snapshot] { run(snapshot); });
        } catch (const std::system_error&) {
            for (HidBackend* b : {&hidraw_backend(), &sim_backend()}) b->watch(false);
        }
    }

    ~Watcher()
    {
        g_exited = true;
        if (!m_thread.joinable()) return;
        m_stop = true;
        poke();
        m_thread.join();
        ::close(m_wake);
    }

    // Moves the watch when the directories it watches are no longer the configured ones.
    void check_config()
    {
        std::string now = current_config();
        std::lock_guard<std::mutex> g(m_lock);
        if (now == m_config) return;
        m_config = now;
        m_reconfigure = true;
        poke();
    }

private:
    static std::string current_config() { return sysfs_root() + '\n' + dev_root() + '\n' + sim_dir(); }

    void poke()
    {
        uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
    }

    void start_watching(std::vector<std::u16string>* snapshot)
    {
        for (HidBackend* b : {&hidraw_backend(), &sim_backend()}) b->watch(true);
        std::vector<Interface> all;
        *snapshot = present_paths(&all);
        sim_backend().watched(all);
        hidraw_backend().watched(all);
    }

    void run(std::vector<std::u16string> snapshot)
    {
        std::vector<pollfd> fds;
        std::vector<HidBackend*> owners;
        while (!m_stop) {
            fds.assign(1, pollfd{m_wake, POLLIN, 0});
            owners.assign(1, nullptr);
            for (HidBackend* b : {&hidraw_backend(), &sim_backend()}) {
                std::vector<int> mine;
                b->watch_fds(mine);
                for (int fd : mine) {
                    fds.push_back(pollfd{fd, POLLIN, 0});
                    owners.push_back(b);
                }
            }
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            bool changed = false;
            if (fds[0].revents) {
                uint64_t v;
                (void)!::read(m_wake, &v, sizeof v);
                bool again;
                {
                    std::lock_guard<std::mutex> g(m_lock);
                    again = m_reconfigure;
                    m_reconfigure = false;
                }
                if (again) {
                    std::vector<std::u16string> before = snapshot;
                    start_watching(&snapshot);
                    if (snapshot != before) notify();
                }
                continue;
            }
            for (size_t k = 1; k < fds.size(); ++k)
                if (fds[k].revents && owners[k]->on_ready(fds[k].fd)) changed = true;
            if (!changed) continue;
            std::vector<Interface> all;
            std::vector<std::u16string> now = present_paths(&all);
            sim_backend().watched(all);
            hidraw_backend().watched(all);
            if (now == snapshot) continue;
            snapshot = std::move(now);
            notify();
        }
        for (HidBackend* b : {&hidraw_backend(), &sim_backend()}) b->watch(false);
    }

    void notify()
    {
        broadcast_top_level(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        if (void (*listener)() = g_listener.load()) listener();
    }

    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::string m_config;
    bool m_reconfigure = false;
};

std::mutex g_start_lock;
Watcher* g_watcher = nullptr;

}  // namespace

void ensure_watcher()
{
    std::lock_guard<std::mutex> g(g_start_lock);
    if (g_exited) return;
    if (!g_watcher) {
        // A function-local static: destroyed (thread stopped and joined) at exit.
        static Watcher watcher;
        g_watcher = &watcher;
        return;
    }
    g_watcher->check_config();
}

void rewatch()
{
    std::lock_guard<std::mutex> g(g_start_lock);
    if (g_watcher && !g_exited) g_watcher->check_config();
}

void set_change_listener(void (*listener)()) { g_listener.store(listener); }

}  // namespace hid
}  // namespace winport
