// Threads: real pthreads behind waitable handles.
#include "kernel_internal.h"
#include "kobject.h"

#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <new>

namespace winport {

namespace {

class ThreadObject : public WaitableObject {
public:
    ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
        : start_(start), parameter_(parameter), suspend_count_(suspended ? 1 : 0)
    {
    }

    bool signaled_locked() const override { return finished_; }

    // Runs on the new thread.
    void run();

    DWORD exit_code()
    {
        std::lock_guard<std::mutex> g(sync_mutex());
        return finished_ ? exit_code_ : STILL_ACTIVE;
    }

    DWORD resume()
    {
        std::lock_guard<std::mutex> g(sync_mutex());
        DWORD previous = suspend_count_;
        if (suspend_count_ > 0 && --suspend_count_ == 0) sync_cv().notify_all();
        return previous;
    }

    DWORD wait_for_id()
    {
        std::unique_lock<std::mutex> lock(sync_mutex());
        sync_cv().wait(lock, [this] { return id_ != 0; });
        return id_;
    }

    void finish(DWORD code)
    {
        std::lock_guard<std::mutex> g(sync_mutex());
        exit_code_ = code;
        finished_ = true;
        sync_cv().notify_all();
    }

private:
    LPTHREAD_START_ROUTINE start_;
    LPVOID parameter_;
    DWORD suspend_count_;
    DWORD id_ = 0;
    DWORD exit_code_ = STILL_ACTIVE;
    bool finished_ = false;
};

// The exit code of the running thread: what its start routine returned, or what it gave ExitThread.
thread_local DWORD t_exit_code = 0;

// Marks the thread finished however it ends: on return, and while ExitThread's pthread_exit unwinds the stack.
struct FinishOnExit {
    std::shared_ptr<ThreadObject> thread;
    ~FinishOnExit() { thread->finish(t_exit_code); }
};

void ThreadObject::run()
{
    {
        std::unique_lock<std::mutex> lock(sync_mutex());
        id_ = GetCurrentThreadId();
        sync_cv().notify_all();
        sync_cv().wait(lock, [this] { return suspend_count_ == 0; });
    }
    t_exit_code = start_(parameter_);
}

void* thread_main(void* arg)
{
    FinishOnExit finish{std::move(*static_cast<std::shared_ptr<ThreadObject>*>(arg))};
    delete static_cast<std::shared_ptr<ThreadObject>*>(arg);
    finish.thread->run();
    return nullptr;
}

}  // namespace

}  // namespace winport

using winport::fail;

// Linux: a detached pthread; the handle is signalled when the thread ends. Security attributes are ignored.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD creationFlags, LPDWORD threadId)
{
    if (!start || (creationFlags & ~static_cast<DWORD>(CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION))) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<winport::ThreadObject> thread;
    HANDLE handle = nullptr;
    std::shared_ptr<winport::ThreadObject>* arg = nullptr;
    try {
        thread = std::make_shared<winport::ThreadObject>(start, parameter, (creationFlags & CREATE_SUSPENDED) != 0);
        handle = winport::handle_insert(thread);
        arg = new std::shared_ptr<winport::ThreadObject>(thread);
    } catch (const std::bad_alloc&) {
        if (handle) CloseHandle(handle);
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize) {
        long page = sysconf(_SC_PAGESIZE);
        size_t size = (stackSize + page - 1) / page * page;
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attr, size);
    }
    pthread_t id;
    int rc = pthread_create(&id, &attr, winport::thread_main, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete arg;
        CloseHandle(handle);
        fail(ERROR_NOT_ENOUGH_MEMORY);  // what Windows reports when no thread can be had
        return nullptr;
    }
    // The thread id is the kernel's id of the new thread, which only it can tell.
    DWORD tid = thread->wait_for_id();
    if (threadId) *threadId = tid;
    return handle;
}

// Linux: pthread_exit, which unwinds the stack (destructors run) and ends the thread.
[[noreturn]] void WINAPI ExitThread(DWORD exitCode)
{
    winport::t_exit_code = exitCode;
    pthread_exit(nullptr);
}

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    if (!exitCode) return fail(ERROR_INVALID_PARAMETER);
    try {
        auto t = winport::handle_lookup_as<winport::ThreadObject>(thread);
        if (!t) return FALSE;
        *exitCode = t->exit_code();
        return TRUE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// Linux: a thread can be held only before it starts (CREATE_SUSPENDED); there is no SuspendThread.
DWORD WINAPI ResumeThread(HANDLE thread)
{
    try {
        auto t = winport::handle_lookup_as<winport::ThreadObject>(thread);
        if (!t) return static_cast<DWORD>(-1);
        return t->resume();
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return static_cast<DWORD>(-1);
    }
}
