/*
 * Checks the mouse device against a fake port whose cursor, buttons and read count are atomics,
 * because the device's polling thread reads them while the test thread writes them. Each test
 * changes the port, then waits in WaitForSamples until the port has been read twice more, so the
 * device's newest sample reflects the change. The cases cover the offset, normalised by a range of
 * 100 by 80 around the centre and clamped to ±1, the three buttons, the enabled flag, recentring,
 * and the thread's end when the device is destroyed.
 */
#include "Engine/InputDeviceMouse.h"

#include "Platform/Win32/Kernel.h"
#include "Platform/Win32/User.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Engine::CInputDevice;
using Engine::CInputDeviceMouse;

namespace {

// A window of 640 by 480 whose cursor the test moves; read from the polling thread.
class FakeMousePort : public Engine::IMousePort {
public:
    void GetClientSize(int& width, int& height) override
    {
        width = 640;
        height = 480;
    }
    void GetCursorPos(int& x, int& y) override
    {
        x = x_;
        y = y_;
        ++reads;
    }
    void SetCursorPos(int x, int y) override
    {
        x_ = x;
        y_ = y;
    }
    bool IsKeyDown(unsigned key) override { return (buttons_ & (1u << key)) != 0; }
    void Press(unsigned key) { buttons_ |= 1u << key; }

    // Counts only GetCursorPos calls, which WaitForSamples treats as one sample each.
    std::atomic<int> reads = 0;

private:
    std::atomic<int> x_ = 320;
    std::atomic<int> y_ = 240;
    std::atomic<unsigned> buttons_ = 0;
};

// Waits until the thread has sampled the port twice since now, so the newest sample is current.
void WaitForSamples(FakeMousePort& port)
{
    // Two reads and not one, since the first may have begun before the test changed the port; the
    // loop gives up after about 2 seconds.
    int start = port.reads;
    for (int i = 0; i < 1000 && port.reads < start + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(port.reads, start + 2);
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
    // Traced with range 100 by 80: 470,200 is 150 right, clamped to 1.0, and 40 above, 40/80 =
    // 0.5; 0,479 is 320 left and 239 below, both clamped to -1.0.
    const Case cases[] = {
        {320 + 150, 240 - 40, 1.0, 0.5}, // beyond the range right, above the centre
        {320 - 50, 240 + 80, -0.5, -1.0},
        {320, 240, 0.0, 0.0},
        {0, 479, -1.0, -1.0},
    };
    for (const Case& c : cases) {
        port.SetCursorPos(c.x, c.y);
        WaitForSamples(port);
        double x = 9.0;
        double y = 9.0;
        mouse.GetOffset(0.0, x, y);
        EXPECT_DOUBLE_EQ(x, c.wantX) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(y, c.wantY) << c.x << "," << c.y;
    }
}

TEST(InputDeviceMouse, ButtonsAndTheEnabledFlag)
{
    FakeMousePort port;
    CInputDeviceMouse mouse(&port, 100, 80);
    port.Press(Win32::VK_RBUTTON);
    port.Press(Win32::VK_MBUTTON);
    // 100 pixels right of the centre, so a disabled device must report 0 although the cursor is
    // off centre.
    port.SetCursorPos(420, 240);
    WaitForSamples(port);
    EXPECT_FALSE(mouse.IsLeftButtonDown(0.0));
    EXPECT_TRUE(mouse.IsRightButtonDown(0.0));
    EXPECT_TRUE(mouse.IsMiddleButtonDown(-0.01));

    mouse.SetEnabled(false);
    WaitForSamples(port);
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
    // The cursor is set straight away, without the polling thread: y goes from 288 by half the
    // range of 80 to 248, and x stays at the centre.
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
        WaitForSamples(port);
        start = Win32::GetTickCount64();
    }
    // Bounded by one poll interval and a read; generous for a loaded machine.
    EXPECT_LT(Win32::GetTickCount64() - start, 2000u);
    // No read in the 30 ms after destruction shows the thread is no longer sampling the port.
    int reads = port.reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(port.reads, reads);
}

} // namespace
