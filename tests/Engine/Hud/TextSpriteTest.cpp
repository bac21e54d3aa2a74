/*
 * Builds text sprites on a null Direct3D 8 device and checks that their size grows with the text
 * and shrinks with the last constructor argument. It also checks that drawing raises no device
 * error.
 */
#include "Engine/Hud/TextSprite.h"

#include "DX8/Direct3DDevice.h"
#include "Platform/D3D8/D3D8.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the errors the device wrapper reports, so the test can require none.
struct Handler : DX8::CExceptionHandler {
    void OnError(Com::HRESULT, const char*) override { ++errors; }
    int errors = 0;
};

class TextSpriteTest : public ::testing::Test {
protected:
    // The fixture makes a 640 by 480 windowed device on the null Direct3D and wraps it together
    // with the handler.
    TextSpriteTest()
    {
        direct3d = D3D8::CreateNullDirect3D();
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 640;
        parameters.BackBufferHeight = 480;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.Windowed = 1;
        direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &d3d);
        device = std::make_unique<DX8::CDirect3DDevice>(direct3d, d3d, &handler);
    }
    ~TextSpriteTest() override
    {
        // The wrapper is dropped before the raw interfaces it was given are released, in reverse
        // order of creation.
        device.reset();
        d3d->Release();
        direct3d->Release();
    }

    Handler handler;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* d3d = nullptr;
    std::unique_ptr<DX8::CDirect3DDevice> device;
};

TEST_F(TextSpriteTest, SizeFollowsTheTextAndTheFont)
{
    Engine::CTextSprite shortText(device.get(), "所要時間", 0x00E41A3C, 45);
    Engine::CTextSprite longText(device.get(), "所要時間:1分23秒456", 0x00E41A3C, 45);
    // Passing 20 in place of 45 must give a smaller height and width for the same text.
    Engine::CTextSprite small(device.get(), "所要時間", 0, 20);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    shortText.GetSize(w1, h1);
    longText.GetSize(w2, h2);
    small.GetSize(w3, h3);
    EXPECT_GT(w1, 0);
    EXPECT_GT(h1, 20);
    EXPECT_GT(w2, w1);
    EXPECT_EQ(h2, h1);
    EXPECT_LT(h3, h1);
    EXPECT_LT(w3, w1);
    // Drawing through the null device reports nothing.
    longText.SetAlpha(0.5f);
    longText.Draw(10.0f, 20.0f);
    EXPECT_EQ(handler.errors, 0);
}

} // namespace
