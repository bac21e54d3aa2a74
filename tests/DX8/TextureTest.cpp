/*
 * Tests how the device wrapper makes CTexture objects, from files served by an in-memory loader
 * and from picture bytes in memory. File textures are shared by name whatever the letter case, and
 * every texture is a square power of two at least the picture's size. Unreadable, oversized or
 * device-refused pictures give a null texture and exactly one report, with code and text, to the
 * error handler.
 */
#include "DX8/Texture.h"

#include "BmpFixture.h"
#include "DeviceFixture.h"
#include "Platform/D3DX/D3DXTexture.h"

namespace {

class TextureTest : public NullWrapperTest {
protected:
    // Installed in the constructor so every test body's file reads go to the loader, whose load
    // count the sharing test checks.
    TextureTest() { wrapper->SetFileLoader(&loader); }
    MemoryLoader loader;
};

TEST_F(TextureTest, FileTexturesAreSharedByNameWhateverTheCase)
{
    loader.files["a.bmp"] = SolidBmp(5, 3, 0x123456);
    DX8::CTexture* first = wrapper->CreateTexture("a.bmp", D3DX_DEFAULT, 0);
    // Same name in other case, different last argument: still one load, one device texture and a
    // reference count of 3. Width 5 rounds up to a texture width of 8 while the image size stays 5
    // x 3.
    DX8::CTexture* second = wrapper->CreateTexture("A.BMP", D3DX_DEFAULT, 0xFFFF0000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(loader.loads, 1);
    EXPECT_EQ(first->GetTexture(), second->GetTexture());
    EXPECT_EQ(first->GetReferenceCount(), 3);
    EXPECT_EQ(first->GetTextureWidth(), 8);
    EXPECT_EQ(first->GetImageWidth(), 5);
    EXPECT_EQ(first->GetImageHeight(), 3);
    EXPECT_EQ(Hooks()->LiveResources(), 1);
    // The device texture lives until the last CTexture sharing it is deleted, and its name leaves
    // the shared list with it.
    delete first;
    EXPECT_EQ(Hooks()->LiveResources(), 1);
    delete second;
    EXPECT_EQ(Hooks()->LiveResources(), 0);
    EXPECT_EQ(wrapper->FindShared(DX8::CDirect3DDevice::SharedList::Textures, "a.bmp"), nullptr);
}

TEST_F(TextureTest, TexturesFromMemoryAreSquarePowersOfTwo)
{
    struct Case {
        int width, height;
        bool topDown;
        int side;
    };
    // The side is the next power of two at or above the larger picture side, with 2 as the
    // smallest: 1x1 gives 2, 3x5 gives 8, 640x480 gives 1024, and 256x3 stays 256.
    for (Case c : {Case{1, 1, false, 2}, Case{3, 5, true, 8}, Case{640, 480, false, 1024}, Case{256, 3, false, 256}}) {
        std::vector<std::uint8_t> image = MakeBmp(c.width, c.height, 24, [](int, int) { return 0u; }, c.topDown);
        DX8::CTexture* texture = wrapper->CreateTextureFromDIB(image.data(), static_cast<std::uint32_t>(image.size()),
                                                               D3DX_FILTER_NONE, 0);
        ASSERT_NE(texture, nullptr) << c.width << "x" << c.height;
        D3DSURFACE_DESC description{};
        texture->GetTexture()->GetLevelDesc(0, &description);
        EXPECT_EQ(description.Width, static_cast<std::uint32_t>(c.side)) << c.width << "x" << c.height;
        EXPECT_EQ(description.Height, static_cast<std::uint32_t>(c.side));
        EXPECT_EQ(texture->GetTexture()->GetLevelCount(), 1u);
        EXPECT_EQ(texture->GetImageHeight(), c.height);
        EXPECT_EQ(texture->GetFileName(), "create from DIB");
        EXPECT_EQ(texture->GetId(), 0);
        delete texture;
    }
    EXPECT_TRUE(handler.errors.empty());
}

TEST_F(TextureTest, UnreadableImagesAreReportedAndGiveNoTexture)
{
    std::vector<std::uint8_t> image = SolidBmp(4, 4, 0);
    // Each size cuts the bitmap short, so each call gives null and adds one error; the first reads
    // D3DXERR_INVALIDDATA with the text shown below.
    const std::uint32_t sizes[] = {0, 20, 60};
    for (std::uint32_t size : sizes)
        EXPECT_EQ(wrapper->CreateTextureFromDIB(image.data(), size, D3DX_FILTER_NONE, 0), nullptr) << size;
    ASSERT_EQ(handler.errors.size(), 3u);
    EXPECT_EQ(handler.errors[0].code, D3DXERR_INVALIDDATA);
    EXPECT_EQ(handler.errors[0].text, "create texture from DIB");

    // A missing file is reported under its own name, and none of the failures leaves a device
    // resource behind.
    EXPECT_EQ(wrapper->CreateTexture("missing.bmp", D3DX_DEFAULT, 0), nullptr);
    ASSERT_EQ(handler.errors.size(), 4u);
    EXPECT_EQ(handler.errors[3].text, "missing.bmp");
    EXPECT_EQ(Hooks()->LiveResources(), 0);
}

TEST_F(TextureTest, PicturesLargerThanTheDeviceTakesAreRefusedBeforeDecoding)
{
    // The wrapper is rebuilt after the limit is set, so the new one is made with the 256 maximum
    // in place.
    wrapper.reset();
    Hooks()->SetMaxTextureSize(256);
    wrapper = std::make_unique<DX8::CDirect3DDevice>(direct3d, device, &handler);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"a width above 2^30", PictureFixture("width-above-2-30.bmp")},
        {"the most negative height", PictureFixture("height-int-min.bmp")},
        {"a short PNG of 16384 x 16384", PictureFixture("16384-square.png")},
        {"an intact picture above the maximum", SolidBmp(300, 200, 0)},
    };
    // Damaged header or merely too large, each picture yields exactly one INVALIDDATA report and
    // no texture; errors are cleared per case so the count is per picture.
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        handler.errors.clear();
        EXPECT_EQ(wrapper->CreateTextureFromDIB(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), 1, 0), nullptr)
            << c.what;
        ASSERT_EQ(handler.errors.size(), 1u) << c.what;
        EXPECT_EQ(handler.errors[0].code, D3DXERR_INVALIDDATA) << c.what;
    }
    // 256 wide is exactly the limit, so it is accepted at width 256.
    std::vector<std::uint8_t> fits = SolidBmp(256, 100, 0);
    DX8::CTexture* texture = wrapper->CreateTextureFromDIB(fits.data(), static_cast<std::uint32_t>(fits.size()), 1, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureWidth(), 256);
    delete texture;
}

TEST_F(TextureTest, DeviceFailuresAreReported)
{
    // The device's own failure code reaches the handler unchanged.
    Hooks()->FailCall(D3D8::CDevice::Call::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    std::vector<std::uint8_t> image = SolidBmp(4, 4, 0);
    EXPECT_EQ(wrapper->CreateTextureFromDIB(image.data(), static_cast<std::uint32_t>(image.size()), 1, 0), nullptr);
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].code, D3DERR_OUTOFVIDEOMEMORY);
}

// Textures are square: a thin picture is stretched over the whole of a large one, which must
// not take long. The damaged one came from fuzzing and ends in the loading error.
TEST_F(TextureTest, ThinPicturesAreStretchedOverASquareTexture)
{
    loader.files["thin.bmp"] = SolidBmp(2304, 5, 0x3366CC);
    DX8::CTexture* texture = wrapper->CreateTexture("thin.bmp", D3DX_DEFAULT, 0);
    ASSERT_NE(texture, nullptr);
    // 2304 rounds up to 4096, and the texture is square, so the 5-row picture is stretched over
    // 4096 x 4096.
    EXPECT_EQ(texture->GetTextureWidth(), 4096);
    EXPECT_EQ(texture->GetTextureHeight(), 4096);
    EXPECT_EQ(texture->GetImageHeight(), 5);
    delete texture;
    EXPECT_TRUE(handler.errors.empty());

    std::vector<std::uint8_t> damaged = PictureFixture("thin-2304x5-damaged.jpg");
    ASSERT_FALSE(damaged.empty());
    EXPECT_EQ(wrapper->CreateTextureFromDIB(damaged.data(), static_cast<std::uint32_t>(damaged.size()), D3DX_DEFAULT, 0),
              nullptr);
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].code, D3DXERR_INVALIDDATA);
}

} // namespace
