// The game world's pictures: every "Bitmap/Engine/..." name the code loads is shipped, reads
// through the sprite and texture paths, and has the size and atlas cells the meters cut from it.
#include "DX8/SpriteTiles.h"
#include "GameData/DataLoader.h"
#include "GameDataTestHelpers.h"
#include "Platform/D3DX/ImageDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

using namespace GameData;

namespace {

constexpr std::uint32_t Black = 0xFF000000;
constexpr std::uint32_t SpeedDigitKey = 0xFF004040;
constexpr std::uint32_t MeterFrameKey = 0xFF80FFFF;

struct Rect {
    int x, y, w, h;
};

// The names in double quotes under the folders that draw the game world.
std::set<std::string> NamesTheCodeLoads()
{
    const std::regex quoted("\"Bitmap/Engine/([^\"]+)\"");
    std::set<std::string> names;
    for (const char* folder : {"Engine", "Controller", "View"}) {
        std::filesystem::path root = std::filesystem::path(SourceDirectory()) / folder;
        if (!std::filesystem::exists(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    return names;
}

class EngineBitmaps : public ::testing::Test {
protected:
    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(SourceDirectory() + "/data/"));
    ~EngineBitmaps() override { Storage::ReplaceStorage(std::move(previous)); }

    // The file's bytes as the game reads them; empty (and a failure) when it is missing.
    std::string Bytes(const std::string& name)
    {
        try {
            CMemoryBlockHandle block = loader.GetBitmapData("Engine/" + name);
            return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
        } catch (CGameDataException* error) {
            ADD_FAILURE() << "missing " << error->FileName;
            error->Delete();
            return {};
        }
    }

    D3DX::DecodedImage Decode(const std::string& name)
    {
        std::string bytes = Bytes(name);
        std::optional<D3DX::DecodedImage> image = D3DX::DecodeImage(bytes.data(), bytes.size());
        if (!image) {
            ADD_FAILURE() << name << " does not decode";
            return {};
        }
        return *image;
    }

    CDataLoader loader;
};

std::uint32_t Texel(const D3DX::DecodedImage& image, int x, int y)
{
    return image.texels[static_cast<std::size_t>(y) * image.width + x];
}

// How many texels of the rectangle are not the key colour.
int Ink(const D3DX::DecodedImage& image, Rect r, std::uint32_t key)
{
    int count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            count += Texel(image, x, y) != key;
    return count;
}

std::vector<std::uint32_t> Cell(const D3DX::DecodedImage& image, Rect r)
{
    std::vector<std::uint32_t> texels;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            texels.push_back(Texel(image, x, y));
    return texels;
}

TEST_F(EngineBitmaps, EveryNameTheCodeLoadsIsShippedWithTheSizeItsDrawingAssumes)
{
    // Atlases must be exactly as large as the texel counts their cells are divided by; the
    // meter frame reaches from x 384 to the right edge and the loading picture fills the screen.
    // A sprite's texture is the square power of two around it: the speed meter's rectangles are
    // given in 64ths of it.
    struct Expected {
        int width, height;
        int spriteSide; // 0: loaded as a texture, or the side does not matter
    };
    const std::map<std::string, Expected> expected = {
        {"SpeedMeterDigit_2.bmp", {64, 64, 64}}, {"SpeedMeterDigit_3.bmp", {64, 64, 64}},
        {"SpeedMeterDidit.bmp", {64, 64, 64}},   {"FPSMeter.bmp", {128, 128, 0}},
        {"MeterFrame.bmp", {256, 200, 0}},       {"Loading.bmp", {640, 480, 0}},
    };
    std::set<std::string> names = NamesTheCodeLoads();
    ASSERT_FALSE(names.empty()) << "no picture names found under " << SourceDirectory();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string bytes = Bytes(name);
        if (bytes.empty())
            continue;
        std::optional<D3DX::DecodedImage> image = D3DX::DecodeImage(bytes.data(), bytes.size());
        ASSERT_TRUE(image.has_value());
        // The sprite path keeps the palette and cuts the picture whole.
        std::optional<DX8::SpriteTiling> tiling = DX8::CutIntoTiles(bytes.data(), bytes.size(), 2048, 2048, Black);
        ASSERT_TRUE(tiling.has_value());
        EXPECT_EQ(tiling->width, image->width);
        EXPECT_EQ(tiling->height, image->height);
        ASSERT_EQ(tiling->tiles.size(), 1u);
        auto it = expected.find(name);
        if (it == expected.end())
            continue;
        EXPECT_EQ(image->width, it->second.width);
        EXPECT_EQ(image->height, it->second.height);
        if (it->second.spriteSide != 0) {
            EXPECT_EQ(tiling->tiles[0].side, it->second.spriteSide);
        }
    }
}

TEST_F(EngineBitmaps, TexturesAreSquarePowersOfTwoSoTheirCellsAreNotStretched)
{
    for (const char* name : {"FPSMeter.bmp", "CigaretteSmoke.bmp"}) {
        SCOPED_TRACE(name);
        D3DX::DecodedImage image = Decode(name);
        EXPECT_EQ(image.width, image.height);
        EXPECT_EQ(image.width, DX8::TextureSide(image.width));
    }
}

TEST_F(EngineBitmaps, DigitCellsAreDrawnDistinctAndWhereTheMetersCutThem)
{
    struct Atlas {
        const char* name;
        std::uint32_t background; // the key colour, or the face the digits stand on
        int width, height;
        int perRow; // digits in the first row; the rest start the second
    };
    for (const Atlas& atlas : {Atlas{"SpeedMeterDigit_3.bmp", SpeedDigitKey, 10, 18, 6},
                               Atlas{"SpeedMeterDigit_2.bmp", Black, 7, 13, 5},
                               Atlas{"FPSMeter.bmp", 0xFF101018, 19, 27, 6}}) {
        SCOPED_TRACE(atlas.name);
        D3DX::DecodedImage image = Decode(atlas.name);
        ASSERT_FALSE(image.texels.empty());
        std::set<std::vector<std::uint32_t>> cells;
        for (int digit = 0; digit < 10; ++digit) {
            Rect r{digit % atlas.perRow * atlas.width, digit / atlas.perRow * atlas.height, atlas.width, atlas.height};
            EXPECT_GT(Ink(image, r, atlas.background), 0) << "digit " << digit;
            cells.insert(Cell(image, r));
        }
        EXPECT_EQ(cells.size(), 10u);
    }
}

TEST_F(EngineBitmaps, SpeedMeterSignsAndTheBlankCell)
{
    D3DX::DecodedImage large = Decode("SpeedMeterDigit_3.bmp");
    D3DX::DecodedImage small = Decode("SpeedMeterDigit_2.bmp");
    D3DX::DecodedImage bar = Decode("SpeedMeterDidit.bmp");
    ASSERT_FALSE(large.texels.empty() || small.texels.empty() || bar.texels.empty());
    EXPECT_GT(Ink(large, {40, 18, 5, 18}, SpeedDigitKey), 0) << "decimal point";
    EXPECT_GT(Ink(large, {0, 36, 24, 8}, SpeedDigitKey), 0) << "unit label";
    const std::pair<int, const char*> signs[] = {{7, "point"}, {14, "slash"}, {21, "m"}, {28, "s"}};
    for (const auto& [x, sign] : signs)
        EXPECT_GT(Ink(small, {x, 26, sign[0] == 'p' ? 4 : 7, 13}, Black), 0) << sign;
    EXPECT_EQ(Ink(small, {0, 39, 7, 13}, Black), 0) << "a space must draw nothing";
    // A full bar shows 29 texels; every one of them is solid.
    EXPECT_EQ(Ink(bar, {0, 54, 29, 6}, Black), 29 * 6);
}

TEST_F(EngineBitmaps, MeterFrameLetsThePointersThroughAndIsSolidUnderTheReadings)
{
    D3DX::DecodedImage frame = Decode("MeterFrame.bmp");
    ASSERT_FALSE(frame.texels.empty());
    EXPECT_EQ(Texel(frame, 0, frame.height - 1), MeterFrameKey) << "the world shows through the corner";
    // Screen places, less the frame's own place at (384, 0). The pointers (7 by 9, from x 429
    // to 529) are drawn before the frame: wherever they travel the frame must be see-through.
    const std::pair<const char*, Rect> pointers[] = {
        {"distance pointer's travel", {45, 22, 107, 9}}, {"time pointer's travel", {45, 33, 107, 9}}};
    for (const auto& [what, r] : pointers)
        EXPECT_EQ(Ink(frame, r, MeterFrameKey), 0) << what;
    // The readings are drawn over the frame, which gives them a solid ground.
    const std::pair<const char*, Rect> readings[] = {
        {"distance readout", {164, 25, 63, 13}}, {"time readout", {156, 39, 78, 13}},
        {"speed", {160, 58, 73, 18}},            {"bar gauge", {170, 78, 29, 6}},
    };
    for (const auto& [what, r] : readings)
        EXPECT_EQ(Ink(frame, r, MeterFrameKey), r.w * r.h) << what;
}

TEST_F(EngineBitmaps, EverySmokeFrameHasSmoke)
{
    D3DX::DecodedImage smoke = Decode("CigaretteSmoke.bmp");
    ASSERT_FALSE(smoke.texels.empty());
    int side = smoke.width / 4;
    for (int frame = 0; frame < 16; ++frame)
        EXPECT_GT(Ink(smoke, {frame % 4 * side, frame / 4 * side, side, side}, Black), 0) << "frame " << frame;
}

} // namespace
