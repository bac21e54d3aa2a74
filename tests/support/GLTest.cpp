/*
 * Lets tests render through the D3D8 layer on a hidden SDL window and inspect the result.
 * OffscreenDevice's constructor records the first step that fails in error_ and stops, so Ok() is
 * false and the destructor releases only what was made, in reverse order. ReadBack copies the back
 * buffer into a Frame. PixelNear compares one pixel channel by channel and, on a mismatch, saves
 * the whole frame as a PNG through WritePng.
 */
#include "support/GLTest.h"

#include "Platform/D3D8/Device.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

void KeepMesaMapped()
{
    // The static initialiser runs the dlopen calls once per process however often this is called.
    // RTLD_NODELETE keeps each library mapped after any later dlclose, and a library that fails to
    // load is ignored.
    static const bool done = [] {
        for (const char* library : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libGLX_mesa.so.0"})
            dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        return true;
    }();
    (void)done;
}

bool Frame::WritePng(const std::string& path) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If libpng later reports an error it longjmps back here with a non-zero value, so ok becomes
    // false and control skips straight to the cleanup.
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // Frames hold 0xAARRGGBB, so alpha is dropped and red, green and blue are written
                // in that order: 0x00FF8000 gives FF 80 00.
                std::uint32_t p = At(x, y);
                row[x * 3] = static_cast<png_byte>(p >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    // Reached on every path after fopen, so the file is closed even when libpng failed.
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

::testing::AssertionResult PixelNear(const Frame& frame, std::uint32_t x, std::uint32_t y, std::uint32_t expected,
                                     int tolerance, bool ignoreAlpha)
{
    if (x >= frame.width || y >= frame.height)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") outside the frame";
    std::uint32_t actual = frame.At(x, y);
    bool near = true;
    // Shifts 0, 8 and 16 cover blue, green and red, and 24 adds alpha only when ignoreAlpha is
    // false. With the default tolerance of 2, 0x7E passes for an expected 0x80.
    for (int shift = 0; shift < (ignoreAlpha ? 24 : 32); shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        near = near && std::abs(a - e) <= tolerance;
    }
    if (near)
        return ::testing::AssertionSuccess();
    std::string picture;
    // A name to save under exists only while a test runs. Any '/' in the name becomes '_', so the
    // file stays directly in the probes folder.
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::string name = std::string(test->test_suite_name()) + "." + test->name() + ".png";
        for (char& c : name)
            if (c == '/')
                c = '_';
        // Tests may run in the source tree; their pictures belong with the build.
        std::filesystem::create_directories(PAVEK_PROBE_DIR);
        picture = (std::filesystem::path(PAVEK_PROBE_DIR) / name).string();
        frame.WritePng(picture);
    }
    char text[96];
    // Both coordinates and colours are 32-bit, so the message stays well within the 96-byte
    // buffer.
    std::snprintf(text, sizeof text, "pixel (%u, %u) is %08X, expected %08X", x, y, actual, expected);
    return ::testing::AssertionFailure() << text << (picture.empty() ? "" : "; frame saved as " + picture);
}

OffscreenDevice::OffscreenDevice(std::uint32_t width, std::uint32_t height)
{
    KeepMesaMapped();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("video: ") + SDL_GetError();
        return;
    }
    window_ = SDL_CreateWindow("test", 0, 0, static_cast<int>(width), static_cast<int>(height),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error_ = std::string("window: ") + SDL_GetError();
        return;
    }
    // From here on, a failed step leaves the window open for the destructor to destroy.
    direct3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    if (!direct3d_) {
        error_ = std::string("no OpenGL adapter: ") + SDL_GetError();
        return;
    }
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window_;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    // A failing CreateDevice leaves device_ null, which is what Ok() reports.
    if (direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &parameters, &device_) != D3D_OK)
        error_ = std::string("no device: ") + SDL_GetError();
}

OffscreenDevice::~OffscreenDevice()
{
    if (device_)
        device_->Release();
    if (direct3d_)
        direct3d_->Release();
    if (window_)
        SDL_DestroyWindow(window_);
    // Runs on every path, matching the InitSubSystem call the constructor always makes.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

D3D8::CDevice* OffscreenDevice::Hooks() const { return D3D8::AsDevice(device_); }

Frame OffscreenDevice::ReadBack() const
{
    Frame frame;
    // Width and height come from the device's back buffer, not from the size passed to the
    // constructor.
    frame.width = Hooks()->BackBufferWidth();
    frame.height = Hooks()->BackBufferHeight();
    frame.pixels = Hooks()->ReadBackBuffer();
    return frame;
}
