/*
 * Runs a CWinThread body on a std::thread and records its end in a state it shares with the
 * running lambda. Wait, HasEnded and ExitCode read that state under its mutex, even after
 * CutLoose.
 */
#include "Platform/MFC/Sync.h"

CWinThread::~CWinThread()
{
    if (thread_.joinable())
        thread_.join();
}

void CWinThread::ResumeThread()
{
    if (thread_.joinable() || !body_)
        return;
    // The lambda keeps its own shared pointer, so the state outlives this object.
    thread_ = std::thread([state = state_, body = std::move(body_)] {
        unsigned code = body();
        std::lock_guard lock(state->mutex);
        state->exitCode = code;
        state->done = true;
        state->ended.notify_all();
    });
}

bool CWinThread::Wait(unsigned milliseconds)
{
    std::unique_lock lock(state_->mutex);
    return state_->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return state_->done; });
}

bool CWinThread::HasEnded() const
{
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

unsigned CWinThread::ExitCode() const
{
    std::lock_guard lock(state_->mutex);
    return state_->exitCode;
}

void CWinThread::CutLoose()
{
    if (thread_.joinable())
        thread_.detach();
}
