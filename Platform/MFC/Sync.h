#pragma once
// The class library's critical section and worker thread.
// <chrono> itself cannot be included here: with -fexec-charset=CP932 its micro sign
// literal does not convert. <condition_variable> brings the duration types.
#include <condition_variable>
#include <functional>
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
    ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    void ResumeThread();
    // Waits for the body to return; false when it has not within the time.
    bool Wait(unsigned milliseconds);
    bool HasEnded() const;
    unsigned ExitCode() const { return exitCode_; }

private:
    std::function<unsigned()> body_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    unsigned exitCode_ = 0;
};
