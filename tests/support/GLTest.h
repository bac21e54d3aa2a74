#pragma once
// Offscreen OpenGL for tests: a hidden window, the adapter object and a device over it,
// read-back of the back buffer, and pixel probes that save the frame as a PNG on failure.
#include "Platform/D3D8/D3D8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace D3D8 {
class CDevice;
}

// Keeps Mesa's driver libraries mapped to the end of the process, so that the leak check
// can still read their stacks (their own leaks are then matched by the suppressions).
void KeepMesaMapped();

// A picture of the back buffer: 0xAARRGGBB, rows from the top.
struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool WritePng(const std::string& path) const;
};

// Each channel of the pixel within tolerance of the expected colour (alpha ignored when
// ignoreAlpha). On failure the frame is written as "<suite>.<test>.png" in the build's probes folder.
::testing::AssertionResult PixelNear(const Frame& frame, std::uint32_t x, std::uint32_t y, std::uint32_t expected,
                                     int tolerance = 2, bool ignoreAlpha = true);

// A windowed device on a hidden window of the given size.
class OffscreenDevice {
public:
    explicit OffscreenDevice(std::uint32_t width = 640, std::uint32_t height = 480);
    ~OffscreenDevice();
    OffscreenDevice(const OffscreenDevice&) = delete;
    OffscreenDevice& operator=(const OffscreenDevice&) = delete;

    bool Ok() const { return device_ != nullptr; }
    // Why the device could not be made.
    const std::string& Error() const { return error_; }
    IDirect3D8* Direct3D() const { return direct3d_; }
    IDirect3DDevice8* Device() const { return device_; }
    D3D8::CDevice* Hooks() const;
    struct SDL_Window* Window() const { return window_; }
    Frame ReadBack() const;

private:
    struct SDL_Window* window_ = nullptr;
    IDirect3D8* direct3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    std::string error_;
};
