#include "Engine/Input/InputDeviceMouse.h"

#include "Platform/Win32/Kernel.h"
#include "Platform/Win32/User.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using Engine::CInputDevice;
using Engine::CInputDeviceMouse;

namespace {

// A window of 640 by 480 whose cursor the test moves. It stands for the window system,
// which only the main thread may call: it notes every call from another thread.
class FakeMousePort : public Engine::IMousePort {
public:
    void GetClientSize(int& width, int& height) override
    {
        Note();
        width = 640;
        height = 480;
    }
    void GetCursorPos(int& x, int& y) override
    {
        Note();
        x = x_;
        y = y_;
    }
    void SetCursorPos(int x, int y) override
    {
        Note();
        x_ = x;
        y_ = y;
    }
    bool IsKeyDown(unsigned key) override
    {
        Note();
        return (buttons_ & (1u << key)) != 0;
    }
    void Press(unsigned key) { buttons_ |= 1u << key; }

    std::atomic<int> foreignCalls = 0;

private:
    void Note()
    {
        if (std::this_thread::get_id() != main_)
            ++foreignCalls;
    }

    const std::thread::id main_ = std::this_thread::get_id();
    int x_ = 320;
    int y_ = 240;
    unsigned buttons_ = 0;
};

// Captures the port's state and waits until the polling thread has turned it into samples
// that satisfy the test (bounded; the thread samples every 10 ms).
template <class Test>
void CaptureAndWait(CInputDeviceMouse& mouse, Test test)
{
    mouse.Capture();
    for (int i = 0; i < 1000 && !test(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Two more intervals, so that the sample read is the thread's and not a stale one.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * CInputDevice::PollInterval + 5));
}

TEST(InputDeviceMouse, OffsetIsNormalisedAndClampedToTheRange)
{
    FakeMousePort port;
    CInputDeviceMouse mouse(&port, 100, 80);
    EXPECT_EQ(mouse.GetCenterX(), 320);
    EXPECT_EQ(mouse.GetCenterY(), 240);
    struct Case {
        int x, y;
        double wantX, wantY;
    };
    const Case cases[] = {
        {320 + 150, 240 - 40, 1.0, 0.5}, // beyond the range right, above the centre
        {320 - 50, 240 + 80, -0.5, -1.0},
        {320, 240, 0.0, 0.0},
        {0, 479, -1.0, -1.0},
    };
    for (const Case& c : cases) {
        port.SetCursorPos(c.x, c.y);
        double x = 9.0;
        double y = 9.0;
        CaptureAndWait(mouse, [&] {
            mouse.GetOffset(0.0, x, y);
            return x == c.wantX && y == c.wantY;
        });
        mouse.GetOffset(0.0, x, y);
        EXPECT_DOUBLE_EQ(x, c.wantX) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(y, c.wantY) << c.x << "," << c.y;
    }
    EXPECT_EQ(port.foreignCalls, 0);
}

TEST(InputDeviceMouse, ButtonsAndTheEnabledFlag)
{
    FakeMousePort port;
    CInputDeviceMouse mouse(&port, 100, 80);
    port.Press(Win32::VK_RBUTTON);
    port.Press(Win32::VK_MBUTTON);
    port.SetCursorPos(420, 240);
    CaptureAndWait(mouse, [&] { return mouse.IsRightButtonDown(0.0); });
    EXPECT_FALSE(mouse.IsLeftButtonDown(0.0));
    EXPECT_TRUE(mouse.IsRightButtonDown(0.0));
    EXPECT_TRUE(mouse.IsMiddleButtonDown(-0.01));

    mouse.SetEnabled(false);
    CaptureAndWait(mouse, [] { return true; });
    double x = 9.0;
    double y = 9.0;
    mouse.GetOffset(0.0, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_FALSE(mouse.IsRightButtonDown(0.0));
    EXPECT_FALSE(mouse.IsMiddleButtonDown(0.0));
}

TEST(InputDeviceMouse, RecenterMovesTheCursorByTheRange)
{
    FakeMousePort port;
    CInputDeviceMouse mouse(&port, 100, 80);
    mouse.SetCenter(320, 288);
    mouse.Recenter(0.0, -0.5);
    int x = 0;
    int y = 0;
    port.GetCursorPos(x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 288 - 40);
}

TEST(InputDeviceMouse, DestroyingJoinsThePollingThreadPromptly)
{
    FakeMousePort port;
    std::uint64_t start = 0;
    {
        CInputDeviceMouse mouse(&port, 100, 80);
        CaptureAndWait(mouse, [] { return true; });
        start = Win32::GetTickCount64();
    }
    // Bounded by one poll interval and a read; generous for a loaded machine.
    EXPECT_LT(Win32::GetTickCount64() - start, 2000u);
    EXPECT_EQ(port.foreignCalls, 0);
}

// A device whose read blocks until the test lets it go, as a driver that hangs would. The gate
// outlives the device: the read touches nothing else once it has been let go.
class HangingDevice : public CInputDevice {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool open = false;
    };

    HangingDevice(std::shared_ptr<Gate> gate, unsigned timeout) : gate_(std::move(gate)), timeout_(timeout)
    {
        StartThread();
    }
    ~HangingDevice() override { StopThread(timeout_); }

    void Recenter(double, double) override {}
    void Capture() override {}
    void Read(SState&) override
    {
        std::shared_ptr<Gate> gate = gate_;
        std::unique_lock lock(gate->mutex);
        gate->entered = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->open; });
    }

private:
    std::shared_ptr<Gate> gate_;
    unsigned timeout_;
};

TEST(InputDevice, AThreadHungInAReadIsCutLooseAndTheRunGoesOn)
{
    auto gate = std::make_shared<HangingDevice::Gate>();
    std::mutex mutex;
    std::condition_variable destroyed;
    bool done = false;
    // Destroyed on a helper thread, so that a stop that hangs fails the test instead of hanging it.
    std::thread owner([&] {
        auto device = std::make_unique<HangingDevice>(gate, 200);
        {
            std::unique_lock lock(gate->mutex);
            gate->changed.wait(lock, [&] { return gate->entered; });
        }
        device.reset();
        std::lock_guard lock(mutex);
        done = true;
        destroyed.notify_all();
    });
    bool stopped = false;
    {
        std::unique_lock lock(mutex);
        stopped = destroyed.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
    }
    // Let the hung read go: the thread cut loose ends on its own without the device.
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
    }
    owner.join();
    EXPECT_TRUE(stopped) << "stopping waited for the hung read";
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * CInputDevice::PollInterval));
}

} // namespace
