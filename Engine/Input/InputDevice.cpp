#include "Engine/Input/InputDevice.h"

#include <thread>

namespace Engine {

CInputDevice::CInputDevice() = default;

CInputDevice::~CInputDevice() { StopThread(); }

void CInputDevice::SetCenter(int x, int y)
{
    centerX_ = x;
    centerY_ = y;
}

void CInputDevice::StartThread()
{
    ring_->stop = false;
    thread_ = std::make_unique<CWinThread>([this, ring = ring_] { return PollLoop(this, ring); });
    thread_->ResumeThread();
}

void CInputDevice::StopThread(unsigned timeout)
{
    if (!thread_)
        return;
    ring_->stop = true;
    // The loop ends within one interval and one read; a read that hangs must not hang the
    // program with it.
    if (!thread_->Wait(timeout))
        thread_->CutLoose();
    thread_.reset();
}

unsigned CInputDevice::PollLoop(CInputDevice* device, const std::shared_ptr<SRing>& ring)
{
    // The device is used only before the stop flag is seen: after a hung read the stopping
    // side has gone on without this thread.
    while (!ring->stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PollInterval));
        SState sample;
        device->Read(sample);
        CSingleLock lock(ring->lock);
        ring->writeIndex = (ring->writeIndex + 1) % RingSize;
        ring->samples[static_cast<std::size_t>(ring->writeIndex)] = sample;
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
    CSingleLock lock(ring_->lock);
    return ring_->samples[static_cast<std::size_t>(((ring_->writeIndex + back) % RingSize + RingSize) % RingSize)];
}

void CInputDevice::GetOffset(double age, double& x, double& y)
{
    SState sample = SampleAt(age);
    x = sample.x;
    y = sample.y;
}

} // namespace Engine
