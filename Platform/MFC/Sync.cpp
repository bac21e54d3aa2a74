#include "Platform/MFC/Sync.h"

CWinThread::~CWinThread()
{
    if (thread_.joinable())
        thread_.join();
}

void CWinThread::ResumeThread()
{
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] {
        unsigned code = body_();
        std::lock_guard lock(mutex_);
        exitCode_ = code;
        done_ = true;
        ended_.notify_all();
    });
}

bool CWinThread::Wait(unsigned milliseconds)
{
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done_; });
}

bool CWinThread::HasEnded() const
{
    std::lock_guard lock(mutex_);
    return done_;
}
