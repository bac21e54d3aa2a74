// The object pool: where the device wrapper's files come from, textures and
// bitmaps by name, and the views' fonts.
#include "GameData/GameFont.h"
#include "GameData/ObjectPool.h"

#include "Bitmap/MemoryDC.h"
#include "DX8/BmpFixture.h"
#include "DX8/DeviceFixture.h"
#include "GameDataTestHelpers.h"
#include "Platform/XFile/XModelWriter.h"

#include <cstring>

using namespace GameData;

namespace {

// Builds a string from exactly GetSize bytes, so the loaded data needs no terminating byte.
std::string Text(const DX8::CFileData& data)
{
    return std::string(reinterpret_cast<const char*>(data.GetData()), data.GetSize());
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The tree member is declared before the loader, so the loader is constructed once the storage
// already points at the test folder.
class ObjectPoolTest : public NullWrapperTest {
protected:
    ScopedDataTree tree;
    CDataLoader loader;
};

// A name starting with "Bitmap/", in any letter case, is read from GameData/Bitmap/. Any other
// image name is read from GameData/Object/Texture/. A backslash does not match that prefix, yet
// the storage treats it as a separator, so "Bitmap\a.bmp" resolves to Texture/Bitmap/a.bmp.
// LoadFile reads from GameData/Object/binary/.
TEST_F(ObjectPoolTest, ImageNamesRouteToBitmapOrTexture)
{
    tree.Put("GameData/Bitmap/a.bmp", "bitmap a");
    tree.Put("GameData/Object/Texture/a.bmp", "texture a");
    // The backslash is a separator of the storage's paths, but not of the prefix.
    tree.Put("GameData/Object/Texture/Bitmap/a.bmp", "texture under a Bitmap folder");
    tree.Put("GameData/Object/binary/car.x", "xof car");
    CObjectPool::CDXFileLoaderImpl files(&loader);
    const std::pair<const char*, const char*> rows[] = {
        {"Bitmap/a.bmp", "bitmap a"},
        {"bItMaP/a.bmp", "bitmap a"},
        {"a.bmp", "texture a"},
        {"Bitmap\\a.bmp", "texture under a Bitmap folder"},
    };
    for (auto [name, content] : rows)
        EXPECT_EQ(Text(files.LoadImage(name)), content) << name;
    EXPECT_EQ(Text(files.LoadFile("car.x")), "xof car");

    // A missing file throws code 0 with the full path under the folder the name was routed to.
    DataFailure failure = CatchData([&] { files.LoadImage("Bitmap/none.bmp"); });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, "GameData/Bitmap/none.bmp");
    failure = CatchData([&] { files.LoadFile("none.x"); });
    EXPECT_EQ(failure.fileName, "GameData/Object/binary/none.x");
}

TEST_F(ObjectPoolTest, InstallsItsLoaderForItsLifetime)
{
    tree.Put("GameData/Object/binary/car.x", "xof car");
    {
        // While the pool exists, the wrapper's LoadFile goes through the pool's loader to the
        // binary folder.
        CObjectPool pool(&loader, wrapper.get());
        EXPECT_NE(wrapper->GetFileLoader(), nullptr);
        EXPECT_EQ(Text(wrapper->LoadFile("car.x")), "xof car");
        // The default material: diffuse red 0.5, ambient blue 0.3, every alpha 0, and no specular,
        // emissive or power.
        const D3DMATERIAL8& material = pool.GetDefaultMaterial();
        EXPECT_EQ(material.Diffuse.r, 0.5f);
        EXPECT_EQ(material.Diffuse.a, 0.0f);
        EXPECT_EQ(material.Ambient.b, 0.3f);
        EXPECT_EQ(material.Ambient.a, 0.0f);
        EXPECT_EQ(material.Specular.r, 0.0f);
        EXPECT_EQ(material.Emissive.g, 0.0f);
        EXPECT_EQ(material.Power, 0.0f);
    }
    // Once the pool is destroyed, the wrapper no longer has a file loader.
    EXPECT_EQ(wrapper->GetFileLoader(), nullptr);
}

TEST_F(ObjectPoolTest, TexturesAreSharedByNameWhateverTheCase)
{
    tree.Put("GameData/Object/Texture/road.bmp", Bytes(MakeBmp(20, 10, 24, [](int, int) { return 0x808080u; })));
    tree.Put("GameData/Bitmap/View/Back.bmp", Bytes(MakeBmp(3, 5, 24, [](int, int) { return 0xFF0000u; })));
    CObjectPool pool(&loader, wrapper.get());
    std::unique_ptr<DX8::CTexture> road = pool.GetTexture("road.bmp", 0);
    // A name that differs only in letter case returns the same device texture.
    std::unique_ptr<DX8::CTexture> again = pool.GetTextureWithFormat("ROAD.BMP", 0, false);
    ASSERT_TRUE(road && again);
    EXPECT_EQ(road->GetTexture(), again->GetTexture());
    EXPECT_EQ(road->GetImageWidth(), 20);
    // The 20-pixel-wide image sits in a texture 32 pixels wide, while the image width stays 20.
    EXPECT_EQ(road->GetTextureWidth(), 32);
    std::unique_ptr<DX8::CTexture> back = pool.GetTextureWithFormat("Bitmap/View/Back.bmp", 0, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetImageHeight(), 5);
    // The handler has recorded no errors, so none of the loads above reported a problem.
    EXPECT_TRUE(handler.errors.empty());

    DataFailure failure = CatchData([&] { pool.GetTexture("missing.png", 0); });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, "GameData/Object/Texture/missing.png");
}

TEST_F(ObjectPoolTest, BitmapsBecomeMemoryContexts)
{
    // MakeBmp colours are 0xRRGGBB, so the single pixel at (1, 2) reads back as pure blue.
    std::vector<std::uint8_t> image = MakeBmp(4, 3, 24, [](int x, int y) { return x == 1 && y == 2 ? 0x0000FFu : 0xFFFFFFu; });
    tree.Put("GameData/Bitmap/View/Button.bmp", Bytes(image));
    CObjectPool pool(&loader, wrapper.get());
    std::unique_ptr<CMemoryDC> dc = pool.GetBitmap("View/Button.bmp");
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->GetPixel(1, 2), Win32::RGB(0, 0, 255));
    EXPECT_EQ(dc->GetPixel(3, 0), Win32::RGB(255, 255, 255));

    // Bitmaps cut short at different points, plus a file that is not a bitmap at all. All of them
    // throw code 2 with the wording about the image; only a missing file gives code 0.
    struct Row {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"only the file header", Bytes(image).substr(0, 14)},
        {"headers without pixels", Bytes(image).substr(0, 54)},
        {"one pixel row short", Bytes(image).substr(0, image.size() - 16)},
        {"not a bitmap", std::string(80, 'x')},
    };
    for (const Row& row : damaged) {
        tree.Put("GameData/Bitmap/Bad.bmp", row.bytes);
        DataFailure failure = CatchData([&] { pool.GetBitmap("Bad.bmp"); });
        EXPECT_EQ(failure.code, 2) << row.name;
        EXPECT_EQ(failure.fileName, "GameData/Bitmap/Bad.bmp") << row.name;
        EXPECT_EQ(failure.message, "GameData/Bitmap/Bad.bmpの画像は型が一致しません") << row.name;
    }
    EXPECT_EQ(CatchData([&] { pool.GetBitmap("None.bmp"); }).code, 0);
}

TEST(GameFont, RequestAndFace)
{
    // Bold maps to weight 700, while plain leaves the weight as FW_DONTCARE. Without a face name,
    // the default face is filled in.
    Win32::LOGFONTA plain = GameFontRequest(16, false);
    EXPECT_EQ(plain.lfHeight, 16);
    EXPECT_EQ(plain.lfWidth, 0);
    EXPECT_EQ(plain.lfWeight, Win32::FW_DONTCARE);
    EXPECT_EQ(plain.lfItalic, 0);
    EXPECT_EQ(plain.lfCharSet, 128);
    EXPECT_EQ(plain.lfOutPrecision, 4);
    EXPECT_EQ(plain.lfClipPrecision, 32);
    EXPECT_EQ(plain.lfQuality, 4);
    EXPECT_EQ(plain.lfPitchAndFamily, 48);
    EXPECT_STREQ(plain.lfFaceName, "ＭＳ ゴシック");
    Win32::LOGFONTA bold = GameFontRequest(25, true, "ＭＳ Ｐゴシック");
    EXPECT_EQ(bold.lfWeight, 700);
    EXPECT_STREQ(bold.lfFaceName, "ＭＳ Ｐゴシック");

    // The default face is the fixed-pitch gothic, the named one the proportional.
    struct Row {
        bool bold;
        const char* face;
        int weight;
        bool proportional;
    } rows[] = {{false, nullptr, 400, false}, {true, nullptr, 700, false}, {false, "ＭＳ Ｐゴシック", 400, true}};
    for (const Row& row : rows) {
        Win32::HFONT font = CreateGameFont(20, row.bold, row.face);
        ASSERT_TRUE(font);
        CMemoryDC dc(8, 8);
        // The font is selected into a small memory context to read its realized metrics. The
        // previous object is selected back before the font is deleted, because GDI objects must
        // not be deleted while they are selected.
        Win32::HGDIOBJ previous = dc.SelectObject(font);
        Win32::TEXTMETRICA metrics{};
        ASSERT_TRUE(Win32::GetTextMetricsA(dc, &metrics));
        EXPECT_EQ(metrics.tmHeight, 20);
        EXPECT_EQ(metrics.tmWeight, row.weight);
        // In GDI text metrics, a set low bit means the font is not fixed-pitch.
        EXPECT_EQ((metrics.tmPitchAndFamily & 1) != 0, row.proportional);
        dc.SelectObject(previous);
        Win32::DeleteObject(font);
    }
}

} // namespace

namespace {

using XFile::XAnimation;
using XFile::XAnimationKeys;
using XFile::XFrame;
using XFile::XModel;

// Frames "Body" and "Arm"; animation set "Walk" with "Swing" (two position keys) on the arm.
std::string Walker()
{
    // The model is built in memory and written in binary .x form, so the pool parses it as it
    // would a file in the data folder.
    XModel model;
    model.frames = {XFrame{"Body", std::nullopt, {}, {XFrame{"Arm", std::nullopt, {}, {}}}}};
    XAnimation swing{"Swing", "Arm", {}};
    swing.keys.push_back(XAnimationKeys{2, {{0, {0, 0, 0}}, {1, {10, 0, 0}}}});
    model.animationSets = {{"Walk", {swing}}};
    return XFile::WriteXModel(model, XFile::CXFileWriter::Encoding::Binary);
}

TEST_F(ObjectPoolTest, FramesAndAnimationsOfTheObjectFolder)
{
    tree.Put("GameData/Object/binary/Walker.x", Walker());
    CObjectPool pool(&loader, wrapper.get());
    // Frame names are matched regardless of letter case, and FindFrame reaches the nested "Arm"
    // frame.
    std::unique_ptr<DX8::CFrame> frame = pool.GetFrame("walker.X");
    ASSERT_TRUE(frame);
    EXPECT_NE(frame->FindFrame("Arm"), nullptr);

    // The animation is returned as its own copy, built with 30 as the rate argument. The two
    // position keys give a frame count of 2.
    std::unique_ptr<DX8::CAnimation> swing = pool.GetAnimation("Walker.x", "Swing", 30);
    ASSERT_TRUE(swing);
    EXPECT_EQ(swing->GetFrameCount(), 2u);
    // The copy plays on its own: past its end, its last key.
    swing->SetLoop(0);
    // With looping off, sampling at time 1.0 holds the last key, an x translation of 10 in the
    // matrix's translation row.
    EXPECT_FLOAT_EQ(swing->GetMatrix(1.0f).m[3][0], 10.0f);
    EXPECT_TRUE(handler.errors.empty());

    // An unknown animation throws code 20. The file name is reported exactly as passed, not as a
    // folder path, and the animation name is the item.
    DataFailure failure = CatchData([&] { pool.GetAnimation("Walker.x", "Run", 30); });
    EXPECT_EQ(failure.code, 20);
    EXPECT_EQ(failure.fileName, "Walker.x");
    EXPECT_EQ(failure.itemName, "Run");
    EXPECT_EQ(failure.message, "指定のアニメーションは存在しません(Walker.x Run)");

    // A missing model file throws code 0 with its path under the binary folder.
    failure = CatchData([&] { pool.GetFrame("None.x"); });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, "GameData/Object/binary/None.x");
}

} // namespace
