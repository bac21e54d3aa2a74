#pragma once
// The player's input, sampled on a worker thread into a ring that the world reads once
// per step under the device's lock.
#include "Platform/MFC/Sync.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Engine {

class CInputDevice {
public:
    struct SState {
        double x = 0.0;
        double y = 0.0;
        // 1 left, 2 right, 4 middle.
        int buttons = 0;
    };
    enum { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

    CInputDevice();
    // A subclass stops the thread in its own destructor: the thread calls its Read.
    virtual ~CInputDevice();
    CInputDevice(const CInputDevice&) = delete;
    CInputDevice& operator=(const CInputDevice&) = delete;

    // Moves the input to the offset (x, y), each -1..1.
    virtual void Recenter(double x, double y) = 0;
    // Takes the device's state on the main thread, where the window system may be called,
    // for the polling thread to read.
    virtual void Capture() = 0;
    // Fills one sample from the state last captured; called on the polling thread.
    virtual void Read(SState& state) = 0;

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    void SetCenter(int x, int y);
    int GetCenterX() const { return centerX_; }
    int GetCenterY() const { return centerY_; }

    // Readers of the sample of the given age (seconds, zero or negative: the engine's lag).
    // A disabled device reads zeros and no buttons.
    void GetOffset(double age, double& x, double& y);
    bool IsLeftButtonDown(double age) { return (Buttons(age) & LeftButton) != 0; }
    bool IsRightButtonDown(double age) { return (Buttons(age) & RightButton) != 0; }
    bool IsMiddleButtonDown(double age) { return (Buttons(age) & MiddleButton) != 0; }

    // Milliseconds between two samples.
    static constexpr unsigned PollInterval = 10;
    static constexpr int RingSize = (1000 / PollInterval) * 5;

    // How long stopping waits for the thread before cutting it loose.
    static constexpr unsigned StopTimeout = 10000;

protected:
    void StartThread();
    // Returns within about one poll interval; a thread hung in Read is cut loose after the
    // timeout and the caller goes on.
    void StopThread(unsigned timeout = StopTimeout);

private:
    // The ring and its lock, shared with the polling thread: a thread cut loose writes its
    // last sample here, never into a device that is gone.
    struct SRing {
        CCriticalSection lock;
        std::vector<SState> samples = std::vector<SState>(RingSize);
        int writeIndex = 0;
        std::atomic<bool> stop = false;
    };

    static unsigned PollLoop(CInputDevice* device, const std::shared_ptr<SRing>& ring);
    SState SampleAt(double age);
    int Buttons(double age) { return SampleAt(age).buttons; }

    std::atomic<bool> enabled_ = true;
    std::atomic<int> centerX_ = 0;
    std::atomic<int> centerY_ = 0;
    std::shared_ptr<SRing> ring_ = std::make_shared<SRing>();
    std::unique_ptr<CWinThread> thread_;
};

} // namespace Engine
