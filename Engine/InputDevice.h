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
    // Fills one sample from the device; called on the polling thread.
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

protected:
    void StartThread();
    // Returns within about one poll interval.
    void StopThread();

private:
    unsigned PollLoop();
    SState SampleAt(double age);
    int Buttons(double age) { return SampleAt(age).buttons; }

    std::atomic<bool> enabled_ = true;
    int centerX_ = 0;
    int centerY_ = 0;
    int writeIndex_ = 0;
    std::vector<SState> ring_;
    CCriticalSection lock_;
    std::atomic<bool> stop_ = false;
    std::unique_ptr<CWinThread> thread_;
};

} // namespace Engine
