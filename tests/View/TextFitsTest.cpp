// Every shipped text that a screen paints fits the box it is painted in, in the font that
// screen uses, and the pictures laid over the order sheet leave its names readable.
#include "GameData/BikeData.h"
#include "GameData/DataLoader.h"
#include "GameData/GameFont.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/TextHelpers.h"
#include "Storage/StorageImplNoPack.h"
#include "View/OrderViewBase.h"
#include "View/RankingView.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

using namespace Win32;

// The face the order sheet's text is measured in; other checks pass null for the default game
// font.
constexpr const char* SheetFace = "ＭＳ Ｐゴシック";

struct Rect {
    int x, y, width, height;
    bool Meets(const Rect& other) const
    {
        // Strict overlap on both axes, so rectangles that only touch do not meet: x 0 width 10 and
        // x 10 give 10 < 10, false.
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

class TextFits : public ::testing::Test {
protected:
    // Initialised before loader, which is declared after it, so the loader already reads through
    // the unpacked storage over the source tree's data folder.
    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(SourceDirectory() + "/data/"));
    // Puts the previous storage back so later tests see what they saw before.
    ~TextFits() override { Storage::ReplaceStorage(std::move(previous)); }

    static int Width(const std::string& text, int height, bool bold, const char* face = nullptr)
    {
        // A new font per measurement, deleted straight after, so no font handle outlives the call.
        HFONT font = GameData::CreateGameFont(height, bold, face);
        int width = GameData::MeasureText(font, text);
        DeleteObject(font);
        return width;
    }

    // Width and height of a shipped screen picture.
    static Rect Picture(const std::string& name, int x, int y)
    {
        // Reads only the first 26 bytes of the BMP: the 14-byte file header and the start of the
        // info header, where width is at offset 18 and height at 22.
        std::ifstream file(SourceDirectory() + "/data/GameData/Bitmap/View/" + name, std::ios::binary);
        char header[26] = {};
        file.read(header, sizeof header);
        std::int32_t width = 0, height = 0;
        std::memcpy(&width, header + 18, 4);
        std::memcpy(&height, header + 22, 4);
        // A negative BMP height marks a top-down picture, so its size is the absolute value; a
        // missing file leaves both zero.
        return {x, y, width, height < 0 ? -height : height};
    }

    GameData::CDataLoader loader;
};

TEST_F(TextFits, OrderSheetFields)
{
    auto scenarios = loader.LoadScenarioDatas();
    ASSERT_GT(scenarios->GetSize(), 0);
    for (int i = 0; i < scenarios->GetSize(); ++i) {
        const GameData::CScenarioData& s = *(*scenarios)[i];
        SCOPED_TRACE(FormatStdString("order %d", s.ScenarioNumber));
        struct Box {
            const char* field;
            std::vector<std::string> lines;
            int width, height, font;
        } boxes[] = {
            {"sender address", s.SenderAddress, 205, 50, 25},
            {"sender", {s.SenderName}, 185, 60, 25},
            {"recipient address", s.RecipientAddress, 215, 50, 25},
            {"recipient", {s.RecipientName}, 195, 60, 25},
            {"goods", s.Goods, 220, 60, 25},
            {"clear condition", {s.ClearCondition}, 130, 30, 25},
            {"fare", {View::COrderViewBase::FormatFare(s.Fare)}, 130, 35, 35},
            {"time limit", {FormatStdString("%d", s.TimeLimit / 60)}, 130, 30, 35},
        };
        for (const Box& box : boxes) {
            // Lines are 25 pixels apart, so a box fits lines × 25 up to the larger of its height
            // and font: two address lines give 50 ≤ 50, three would give 75.
            EXPECT_LE(static_cast<int>(box.lines.size()) * 25, std::max(box.height, box.font)) << box.field;
            for (const std::string& line : box.lines)
                EXPECT_LE(Width(line, box.font, false, SheetFace), box.width) << box.field << ": " << line;
        }
        // The sheet prints TimeLimit / 60, so a limit that is not a whole number of minutes would
        // be shown rounded down.
        EXPECT_EQ(s.TimeLimit % 60, 0) << "the sheet shows whole minutes";
    }
}

// The delivery result lays its stamp and its reason over the sheet at fixed places: they must
// miss the names and the addresses as the shipped orders paint them.
TEST_F(TextFits, ResultPicturesLeaveTheNamesReadable)
{
    const Rect pictures[] = {
        Picture("DeriveryResult_Finished.bmp", 280, 120),           Picture("DeriveryResult_Failed.bmp", 280, 120),
        Picture("DeriveryFailed_TimeOver.bmp", 40, 120),            Picture("DeriveryFailed_DamageOver.bmp", 40, 120),
        Picture("DeriveryFailed_LicenseDeprivation.bmp", 40, 120),
    };
    auto scenarios = loader.LoadScenarioDatas();
    for (int i = 0; i < scenarios->GetSize(); ++i) {
        const GameData::CScenarioData& s = *(*scenarios)[i];
        std::vector<std::pair<std::string, Rect>> texts = {
            {s.SenderName, {95, 175, Width(s.SenderName, 25, false, SheetFace), 25}},
            {s.RecipientName, {340, 175, Width(s.RecipientName, 25, false, SheetFace), 25}},
        };
        for (std::size_t line = 0; line < s.SenderAddress.size(); ++line)
            texts.push_back({s.SenderAddress[line], {95, 90 + 25 * static_cast<int>(line),
                                                     Width(s.SenderAddress[line], 25, false, SheetFace), 25}});
        for (std::size_t line = 0; line < s.RecipientAddress.size(); ++line)
            texts.push_back({s.RecipientAddress[line], {340, 90 + 25 * static_cast<int>(line),
                                                        Width(s.RecipientAddress[line], 25, false, SheetFace), 25}});
        // Each picture is tested against every name and address line of every order.
        for (const Rect& picture : pictures)
            for (const auto& [text, rect] : texts)
                EXPECT_FALSE(picture.Meets(rect)) << "order " << s.ScenarioNumber << ": a picture at " << picture.x
                                                  << "," << picture.y << " covers " << text;
    }
}

TEST_F(TextFits, NoRecordsPictureLeavesTheColumnHeadingsFree)
{
    constexpr int headingsTop = 108; // where Results.bmp's heading band begins
    Rect picture = Picture("Results_NoResults.bmp", 159, 80);
    // The picture's bottom edge (its top at 80 plus its height) must not pass the top of the
    // heading band.
    EXPECT_LE(picture.y + picture.height, headingsTop);
}

TEST_F(TextFits, BikeWindows)
{
    constexpr int fontHeight = 14; // the garage's window font
    // Only the pictures' widths are needed, so the position passed is 0, 0.
    const int nameWindow = Picture("BikeSelect_BikeNameWindow.bmp", 0, 0).width;
    const int infoWindow = Picture("BikeSelect_BikeInfoWindow.bmp", 0, 0).width;
    auto bikes = loader.LoadBikeDatas();
    ASSERT_GT(bikes->GetSize(), 0);
    for (int i = 0; i < bikes->GetSize(); ++i) {
        const GameData::CBikeData& bike = *bikes->GetAt(i);
        std::string name = FormatStdString("No.%d %s", i + 1, bike.Name.c_str());
        // Painted at 8 with a one-pixel raised copy, inside a two-pixel frame.
        EXPECT_LE(8 + 1 + Width(name, fontHeight, false), nameWindow - 2) << name;
        for (const std::string& value : {FormatStdString("%dcc", bike.Displacement), bike.Class,
                                         FormatStdString("%dkm/h", bike.TopSpeed), bike.Description})
            EXPECT_LE(78 + 1 + Width(value, fontHeight, false), infoWindow - 2) << value;

        // The ranking screen's bike line cannot fit at 40 pixels: it is made smaller, not cut.
        std::string line = View::CRankingView::BikeLine(bike);
        int height = View::CRankingView::BikeLineFontHeight(line);
        // The ranking line is measured at whatever height BikeLineFontHeight picks for it, and
        // must fit 200 pixels at that height.
        EXPECT_LE(Width(line, height, false, SheetFace), 200) << line;
        EXPECT_LE(height, 40);
        EXPECT_GE(height, 20) << line << " would be too small to read";
    }
}

} // namespace
