// The screens drawn through OpenGL: pixel probes where a fault would show (a dim
// disabled button, colour-keyed windows, the fade, the keyboard over the ranking).
// PAVEK_SAVE_FRAMES=FOLDER keeps every frame there as a PNG for a look.
#include "ViewFixture.h"

#include "GameData/BikeData.h"
#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"
#include "View/BikeSelectView.h"
#include "View/ConfigView.h"
#include "View/DeliveryResultView.h"
#include "View/EndView.h"
#include "View/OrderView.h"
#include "View/RankingView.h"
#include "View/ResultsView.h"
#include "support/GLTest.h"

#include <cstdlib>

using namespace View;

namespace {

// Renders real frames through an offscreen OpenGL device behind the Direct3D 8 interface. When no
// context exists, construction stops early and each test skips.
class ScreensRenderTest : public ::testing::Test {
protected:
    ScreensRenderTest() : directory(SourceDirectory())
    {
        // Views read the time from this source, so tests step animations by changing now instead
        // of waiting.
        View::SetTickSource([this] { return now; });
        // Without OpenGL the device wrapper, pool and data stay unbuilt, so each test checks
        // gl.Ok() before touching them.
        if (!gl.Ok())
            return;
        wrapper = std::make_unique<DX8::CDirect3DDevice>(gl.Direct3D(), gl.Device(), &handler);
        pool = std::make_unique<GameData::CObjectPool>(&loader, wrapper.get());
        // Nine scenarios and five bikes with every text filled, so each screen has content to lay
        // out; bike index 2 is never selectable.
        for (int i = 0; i < 9; ++i) {
            auto scenario = std::make_unique<GameData::CScenarioData>();
            scenario->ScenarioNumber = i + 1;
            scenario->Fare = 12345;
            scenario->TimeLimit = 300;
            scenario->ClearCondition = "時間内に配達";
            scenario->SenderName = "山田商店";
            scenario->SenderAddress = {"東京都港区", "一丁目2-3"};
            scenario->RecipientName = "佐藤様";
            scenario->RecipientAddress = {"東京都品川区", "五丁目"};
            scenario->Goods = {"花束", "ダンボール1箱"};
            scenario->SelectableBikes = {0, 1, 3, 4};
            scenarios.Add(std::move(scenario));
        }
        for (int i = 0; i < 5; ++i) {
            auto bike = std::make_unique<GameData::CBikeData>();
            bike->BikeNumber = i + 1;
            bike->Name = "カブ号";
            bike->Class = "原付";
            bike->Displacement = 50;
            bike->TopSpeed = 60;
            bike->Durability = 100;
            bike->Description = "扱いやすい";
            bike->AccelerationPoint = 2;
            bike->BrakePoint = 4;
            bike->SelectObjectFile = "bike_1.x";
            bikes.Add(std::move(bike));
        }
    }
    ~ScreensRenderTest() override
    {
        // The pool goes first because it was built on the wrapper.
        View::SetTickSource({});
        pool.reset();
        wrapper.reset();
    }

    // One frame of the screen, read back before it is presented.
    Frame Render(CDGWindow& view, const char* name)
    {
        IDirect3DDevice8* d3d = gl.Device();
        // The target is cleared to a fixed colour each frame, so no pixels from an earlier frame
        // can satisfy a probe.
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF, 1.0f, 0);
        wrapper->BeginScene();
        // Update both advances the view and draws it inside the scene.
        view.Update();
        d3d->EndScene();
        Frame frame = gl.ReadBack();
        if (const char* folder = std::getenv("PAVEK_SAVE_FRAMES"))
            frame.WritePng(std::string(folder) + "/" + name + ".png");
        return frame;
    }

    template <class View>
    void Open(View& view)
    {
        // Two frames 300 ms apart run the opening fade, so probes see an opened view.
        view.Create(wrapper.get(), pool.get());
        Render(view, "opening");
        now += 300;
        Render(view, "opening");
    }

    OffscreenDevice gl;
    ScopedCurrentDirectory directory;
    RecordingHandler handler;
    std::unique_ptr<DX8::CDirect3DDevice> wrapper;
    GameData::CDataLoader loader;
    std::unique_ptr<GameData::CObjectPool> pool;
    GameData::CSoundPlayer player;
    GameData::CScenarioDatas scenarios;
    GameData::CBikeDatas bikes;
    std::uint32_t now = 1000;
};

// Sum of the red, green and blue bytes, from 0 to 765; the top byte is ignored.
int Brightness(std::uint32_t pixel) { return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)); }

TEST_F(ScreensRenderTest, OrderSheetAndItsFade)
{
    if (!gl.Ok())
        GTEST_SKIP() << "no OpenGL here";
    COrderView view(&scenarios, scenarios[0], &player);
    view.Create(wrapper.get(), pool.get());
    Frame opening = Render(view, "OrderOpening");
    EXPECT_TRUE(PixelNear(opening, 320, 240, 0x000000)) << "the first frame is black";
    now += 300;
    Frame sheet = Render(view, "Order");
    EXPECT_TRUE(PixelNear(sheet, 320, 240, 0xF6F0DE)) << "the paper";
    // Accept starts the closing fade; after 300 ms more, a later frame shows the closed view.
    view.OnCommand(Tavirno::OrderAccept);
    Render(view, "OrderClosing");
    now += 300;
    Render(view, "OrderClosing");
    Frame closed = Render(view, "OrderClosed");
    EXPECT_TRUE(PixelNear(closed, 320, 240, 0x000000)) << "a closed view stays black";
    EXPECT_TRUE(handler.errors.empty());
}

TEST_F(ScreensRenderTest, DisabledButtonsAreDrawnAtHalfBrightness)
{
    if (!gl.Ok())
        GTEST_SKIP() << "no OpenGL here";
    std::vector<int> crashed{4};
    CBikeSelectView view(&bikes, crashed, scenarios[0], &player);
    Open(view);
    Frame frame = Render(view, "BikeSelect");
    // The two scroll buttons are mirror images; only the right one can be used.
    int left = Brightness(frame.At(15 + 20, 420 + 3));
    int right = Brightness(frame.At(600 + 20, 420 + 3));
    EXPECT_NEAR(left * 2, right, 12);
    // The name windows' red corners are keyed out: the garage shows through.
    EXPECT_TRUE(PixelNear(frame, 0 + 50, 10, frame.At(0 + 48, 10), 8));
    EXPECT_TRUE(handler.errors.empty());

    // No checks follow; these frames can be saved for inspection while sliding and after.
    view.OnCommand(CBikeSelectView::ScrollRightCode);
    for (int i = 0; i < 5; ++i)
        Render(view, "BikeSelectSliding");
    for (int i = 0; i < 6; ++i)
        Render(view, "BikeSelectSlid");
}

TEST_F(ScreensRenderTest, TheKeyboardFadesInOverTheRanking)
{
    if (!gl.Ok())
        GTEST_SKIP() << "no OpenGL here";
    CRankingView view(bikes[1], scenarios[2], 83456, &player);
    Open(view);
    Frame ranking = Render(view, "Ranking");
    view.OnLButtonDown(100, 300);
    view.OnLButtonUp(100, 300);
    ASSERT_NE(view.GetChildWindow(), nullptr);
    Frame first = Render(view, "KeyboardOpening");
    // A point just inside the keyboard's bottom-left corner.
    int x = view.GetKeyboard().GetLeft() + 5, y = view.GetKeyboard().GetTop() + view.GetKeyboard().GetHeight() - 5;
    EXPECT_TRUE(PixelNear(first, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), ranking.At(x, y), 4))
        << "the keyboard starts transparent and never darkens the ranking";
    now += 300;
    Render(view, "KeyboardOpening");
    // Text with multi-byte characters is set before the open frame, so those glyphs are drawn too.
    view.GetKeyboard().SetText("ABあいう");
    Frame open = Render(view, "Keyboard");
    EXPECT_TRUE(PixelNear(open, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0xFFFFFF))
        << "the keyboard's white face, opaque once open";
}

// The ink of the ranking picture's "(CLICK TO TYPE)" after the name label, and of the label.
int InkIn(const Frame& frame, int left, int right)
{
    // Counts dark pixels, brightness under 400, in rows 256 to 273 between left and right.
    int ink = 0;
    for (int y = 256; y < 274; ++y)
        for (int x = left; x < right; ++x)
            ink += Brightness(frame.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) < 400 ? 1 : 0;
    return ink;
}

TEST_F(ScreensRenderTest, TheRankingAsksForAClickOnlyWhileTheNameCanBeTyped)
{
    if (!gl.Ok())
        GTEST_SKIP() << "no OpenGL here";
    CRankingView view(bikes[1], scenarios[2], 83456, &player);
    Open(view);
    // Column ranges of the hint and of the name label in the ranking picture.
    constexpr int HintLeft = 180, HintRight = 364, LabelLeft = 48, LabelRight = 158;
    Frame input = Render(view, "RankingInput");
    EXPECT_GT(InkIn(input, HintLeft, HintRight), 100) << "the hint while the name box opens the keyboard";
    EXPECT_GT(InkIn(input, LabelLeft, LabelRight), 100);

    view.SetSendingDisplay();
    Frame sending = Render(view, "RankingSending");
    EXPECT_EQ(InkIn(sending, HintLeft, HintRight), 0) << "no name entry while sending";
    view.SetInputDisplay();
    EXPECT_GT(InkIn(Render(view, "RankingInputAgain"), HintLeft, HintRight), 100) << "a failed send asks again";

    view.SetRankDisplay(7);
    Frame rank = Render(view, "RankingRank");
    EXPECT_EQ(InkIn(rank, HintLeft, HintRight), 0) << "the rank is shown: nothing left to type";
    EXPECT_GT(InkIn(rank, LabelLeft, LabelRight), 100) << "the label of the name stays";
    // 250,265 lies inside the hint's columns and must match the paper at x 170 of the input frame,
    // a column between the label and the hint.
    EXPECT_TRUE(PixelNear(rank, 250, 265, input.At(170, 265), 4)) << "plain paper where the hint was";
    EXPECT_TRUE(handler.errors.empty());
}

TEST_F(ScreensRenderTest, TheOtherScreensDrawWithoutErrors)
{
    if (!gl.Ok())
        GTEST_SKIP() << "no OpenGL here";
    GameData::COptionData options;
    GameData::CUserDatas userDatas;
    // Eight clear records give the results screen rows to show.
    for (int i = 0; i < 8; ++i)
        userDatas.AddClearRecord(65000 + i * 1000, 0, 77);
    {
        CDeliveryResultView view(2, &scenarios, scenarios[0], &player);
        Open(view);
        Render(view, "DeliveryResult");
    }
    {
        CConfigView view(&options, &player);
        Open(view);
        Render(view, "Config");
    }
    {
        CResultsView view(&userDatas, &scenarios, &player);
        Open(view);
        Render(view, "Results");
    }
    {
        CEndView view(&player, &scenarios, &userDatas, "制作\nスタッフ一同\n");
        Open(view);
        // Five seconds into the ending, so the credits have scrolled.
        now += 5000;
        Render(view, "Ending");
    }
    EXPECT_TRUE(handler.errors.empty());
}

} // namespace
