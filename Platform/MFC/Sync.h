#pragma once
// The class library's critical section and worker thread.
// <chrono> itself cannot be included here: with -fexec-charset=CP932 its micro sign
// literal does not convert. <condition_variable> brings the duration types.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CCriticalSection {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds the critical section for one scope.
class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection& section) : section_(section) { section_.Lock(); }
    ~CSingleLock() { section_.Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

private:
    CCriticalSection& section_;
};

// A worker thread that is created suspended and runs once resumed.
class CWinThread {
public:
    explicit CWinThread(std::function<unsigned()> body) : body_(std::move(body)) {}
    // Waits for a running thread unless it has been cut loose.
    ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    void ResumeThread();
    // Waits for the body to return; false when it has not within the time.
    bool Wait(unsigned milliseconds);
    bool HasEnded() const;
    unsigned ExitCode() const;
    // Stands for terminating a hung thread, which a portable thread cannot be: it is left to
    // end on its own and nothing waits for it. Its body must then touch only what it owns.
    void CutLoose();

private:
    // Shared with the running body, so that a thread cut loose outlives this object safely.
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        unsigned exitCode = 0;
    };

    std::function<unsigned()> body_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};
