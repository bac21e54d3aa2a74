#include "Engine/InputDevice.h"

#include <thread>

namespace Engine {

CInputDevice::CInputDevice() : ring_(RingSize) {}

CInputDevice::~CInputDevice() { StopThread(); }

void CInputDevice::SetCenter(int x, int y)
{
    centerX_ = x;
    centerY_ = y;
}

void CInputDevice::StartThread()
{
    stop_ = false;
    thread_ = std::make_unique<CWinThread>([this] { return PollLoop(); });
    thread_->ResumeThread();
}

void CInputDevice::StopThread()
{
    if (!thread_)
        return;
    stop_ = true;
    // The loop ends within one interval and one read; the join of the thread object
    // then returns at once.
    thread_->Wait(10000);
    thread_.reset();
}

unsigned CInputDevice::PollLoop()
{
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PollInterval));
        SState sample;
        Read(sample);
        CSingleLock lock(lock_);
        writeIndex_ = (writeIndex_ + 1) % RingSize;
        ring_[writeIndex_] = sample;
    }
    return 0;
}

CInputDevice::SState CInputDevice::SampleAt(double age)
{
    if (!enabled_)
        return SState{};
    // The age is divided by the interval's figure as it stands: the engine's lags (below one
    // step) always read the newest sample.
    int back = static_cast<int>(-(age / PollInterval));
    if (back > RingSize - 1)
        back = RingSize - 1;
    CSingleLock lock(lock_);
    return ring_[((writeIndex_ + back) % RingSize + RingSize) % RingSize];
}

void CInputDevice::GetOffset(double age, double& x, double& y)
{
    SState sample = SampleAt(age);
    x = sample.x;
    y = sample.y;
}

} // namespace Engine
