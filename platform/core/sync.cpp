// Waits, events and critical sections.
#include "kernel_internal.h"
#include "kobject.h"
#include "user_internal.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <vector>

namespace winport {

std::mutex& sync_mutex()
{
    static std::mutex* m = new std::mutex;  // never destroyed: detached threads may still signal during exit
    return *m;
}

std::condition_variable& sync_cv()
{
    static std::condition_variable* cv = new std::condition_variable;
    return *cv;
}

namespace {

WaitCounts g_wait_counts{0, 0};  // guarded by sync_mutex()

// A wait asleep until a time on the fake clock, for advance_fake_clock_to_next_time_out.
struct ClockSleeper {
    WaitableObject* const* objects;
    size_t count;
    bool all;
    uint64_t end;
};
// Both guarded by sync_mutex() and never destroyed, as it is.
std::vector<const ClockSleeper*>& clock_sleepers()
{
    static auto* v = new std::vector<const ClockSleeper*>;
    return *v;
}
// Notified when one more is asleep.
std::condition_variable& clock_sleeper_came()
{
    static auto* cv = new std::condition_variable;
    return *cv;
}

// Lock held: whether the wait could take its object(s) now.
bool satisfiable_locked(const ClockSleeper& s)
{
    size_t signalled = 0;
    for (size_t i = 0; i < s.count; ++i)
        if (s.objects[i]->signaled_locked()) ++signalled;
    return s.all ? signalled == s.count : signalled > 0;
}

// Takes the signalled object (all of them for a wait for all) with the lock held; WAIT_TIMEOUT when it cannot.
DWORD try_take_locked(WaitableObject* const* objects, size_t count, bool all)
{
    if (all) {
        for (size_t i = 0; i < count; ++i)
            if (!objects[i]->signaled_locked()) return WAIT_TIMEOUT;
        for (size_t i = 0; i < count; ++i) objects[i]->acquire_locked();
        return WAIT_OBJECT_0;
    }
    for (size_t i = 0; i < count; ++i) {
        if (objects[i]->signaled_locked()) {
            objects[i]->acquire_locked();
            return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        }
    }
    return WAIT_TIMEOUT;
}

// Where a wait with a time-out ends. While a test runs the fake clock, the end is a time on it, reached only when
// the test advances it, so that a pause or a time-out cannot pass while a test looks at what the program does
// meanwhile. A wait that sees the clock change kind keeps what was left of its time.
class WaitEnd {
public:
    // Lock held.
    explicit WaitEnd(DWORD ms) : switches_(last_clock_switch().count)
    {
        uint64_t now;
        fake_ = fake_clock_now(&now);
        if (fake_)
            fake_end_ = now + ms;
        else
            real_end_ = Clock::now() + std::chrono::milliseconds(ms);
    }

    // Lock held.
    bool passed()
    {
        follow_clock();
        uint64_t now;
        return fake_ ? fake_clock_now(&now) && now >= fake_end_ : Clock::now() >= real_end_;
    }

    // Lock held: until woken, or until the end on the real clock. The fake clock wakes every wait when it moves
    // or stops; meanwhile the wait is one that a test may move the clock on to.
    void sleep(std::unique_lock<std::mutex>& lock, WaitableObject* const* objects, size_t count, bool all)
    {
        if (!fake_) {
            sync_cv().wait_until(lock, real_end_);
            return;
        }
        const ClockSleeper me{objects, count, all, fake_end_};
        std::vector<const ClockSleeper*>& all_asleep = clock_sleepers();
        all_asleep.push_back(&me);
        clock_sleeper_came().notify_all();
        sync_cv().wait(lock);
        all_asleep.erase(std::find(all_asleep.begin(), all_asleep.end(), &me));
    }

private:
    using Clock = std::chrono::steady_clock;

    // The rest of the time is measured from where both clocks stood when the other one took over.
    void follow_clock()
    {
        const ClockSwitch last = last_clock_switch();
        if (last.count == switches_) return;
        switches_ = last.count;
        uint64_t now;
        const bool fake = fake_clock_now(&now);
        if (fake == fake_) return;
        if (fake) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(real_end_ - last.real).count();
            fake_end_ = last.fake_ms + static_cast<uint64_t>(std::max<decltype(left)>(left, 0));
        } else {
            real_end_ = last.real + std::chrono::milliseconds(fake_end_ > last.fake_ms ? fake_end_ - last.fake_ms : 0);
        }
        fake_ = fake;
    }

    uint64_t switches_;
    bool fake_;
    uint64_t fake_end_ = 0;
    Clock::time_point real_end_;
};

// Waits until one (or, with all, every one) of the objects is signalled and takes it (them) in one step under the
// lock, as Windows does: a wait for all never takes some of the objects and leaves the rest.
DWORD wait_objects(WaitableObject* const* objects, size_t count, bool all, DWORD ms)
{
    std::unique_lock<std::mutex> lock(sync_mutex());
    WaitEnd end(ms);
    for (;;) {
        DWORD r = try_take_locked(objects, count, all);
        if (r != WAIT_TIMEOUT || ms == 0) return r;
        if (ms != INFINITE && end.passed()) return WAIT_TIMEOUT;
        ++g_wait_counts.asleep;
        if (ms == INFINITE)
            sync_cv().wait(lock);
        else
            end.sleep(lock, objects, count, all);
        --g_wait_counts.asleep;
        ++g_wait_counts.woken;
    }
}

class EventObject : public WaitableObject {
public:
    EventObject(bool manual, bool initial) : manual_(manual), signaled_(initial) {}
    bool signaled_locked() const override { return signaled_; }
    void acquire_locked() override
    {
        if (!manual_) signaled_ = false;  // an auto-reset event releases one waiter
    }
    void set(bool state)
    {
        std::lock_guard<std::mutex> g(sync_mutex());
        signaled_ = state;
        if (state) sync_cv().notify_all();
    }

private:
    const bool manual_;
    bool signaled_;
};

}  // namespace

bool advance_fake_clock_to_next_time_out(DWORD timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock<std::mutex> lock(sync_mutex());
    for (;;) {
        uint64_t now, end = UINT64_MAX;
        // A request that a device has not been asked for yet could still end a wait: not before it was.
        if (fake_clock_now(&now) && hid_requests_on_the_way() == 0)
            for (const ClockSleeper* s : clock_sleepers())
                if (s->end > now && !satisfiable_locked(*s)) end = std::min(end, s->end);
        if (end != UINT64_MAX) {
            move_fake_clock_locked(end);
            lock.unlock();
            clock_moved();
            return true;
        }
        if (Clock::now() >= deadline) return false;
        // Requests reaching a device are not announced: look again shortly.
        clock_sleeper_came().wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(2)));
    }
}

WaitCounts wait_counts()
{
    std::lock_guard<std::mutex> g(sync_mutex());
    return g_wait_counts;
}

DWORD WaitableObject::wait(DWORD ms)
{
    WaitableObject* self = this;  // the caller holds a reference for the whole wait
    return wait_objects(&self, 1, false, ms);
}

}  // namespace winport

using winport::fail;

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    try {
        auto obj = winport::handle_lookup(handle);
        if (!obj) return WAIT_FAILED;
        return obj->wait(milliseconds);
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
    }
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        fail(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    try {
        std::vector<std::shared_ptr<winport::WaitableObject>> objects;  // held for the whole wait
        std::vector<winport::WaitableObject*> raw;
        for (DWORD i = 0; i < count; ++i) {
            auto obj = winport::handle_lookup_as<winport::WaitableObject>(handles[i]);
            if (!obj) return WAIT_FAILED;  // ERROR_INVALID_HANDLE is set
            // Windows refuses the same object twice in a wait for all.
            if (waitAll)
                for (const auto& o : objects)
                    if (o == obj) {
                        fail(ERROR_INVALID_PARAMETER);
                        return WAIT_FAILED;
                    }
            raw.push_back(obj.get());
            objects.push_back(std::move(obj));
        }
        return winport::wait_objects(raw.data(), raw.size(), waitAll != FALSE, milliseconds);
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
    }
}

// Linux: events are unnamed; a name (a kernel object shared between processes) fails with ERROR_NOT_SUPPORTED.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name && name[0]) {
        fail(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    try {
        return winport::handle_insert(std::make_shared<winport::EventObject>(manualReset != FALSE, initialState != FALSE));
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL WINAPI SetEvent(HANDLE event)
{
    try {
        auto e = winport::handle_lookup_as<winport::EventObject>(event);
        if (!e) return FALSE;
        e->set(true);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL WINAPI ResetEvent(HANDLE event)
{
    try {
        auto e = winport::handle_lookup_as<winport::EventObject>(event);
        if (!e) return FALSE;
        e->set(false);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// A recursive pthread mutex in the section's reserved bytes; OwningThread and RecursionCount mirror it.
namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Reserved), "the lock must fit");
static_assert(alignof(pthread_mutex_t) <= 16, "the lock must be aligned");

pthread_mutex_t* section_mutex(LPCRITICAL_SECTION cs) { return reinterpret_cast<pthread_mutex_t*>(cs->Reserved); }

}  // namespace

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount)
{
    if (!cs) return fail(ERROR_INVALID_PARAMETER);
    cs->DebugInfo = nullptr;
    cs->LockCount = -1;
    cs->RecursionCount = 0;
    cs->OwningThread = nullptr;
    cs->LockSemaphore = nullptr;
    cs->SpinCount = spinCount;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(section_mutex(cs), &attr);
    pthread_mutexattr_destroy(&attr);
    return rc == 0 ? TRUE : fail(ERROR_NOT_ENOUGH_MEMORY);
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) { InitializeCriticalSectionAndSpinCount(cs, 0); }

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_lock(section_mutex(cs));
    cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
    ++cs->RecursionCount;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    if (pthread_mutex_trylock(section_mutex(cs)) != 0) return FALSE;
    cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
    ++cs->RecursionCount;
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
    pthread_mutex_unlock(section_mutex(cs));
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(section_mutex(cs)); }
