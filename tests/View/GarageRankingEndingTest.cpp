// The bike-select, ranking and ending screens: what can be chosen, the slide, the
// name entry through the keyboard, the ranking displays and the end of the scroll.
#include "ViewFixture.h"

#include "GameData/BikeData.h"
#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"
#include "Platform/Win32/User.h"
#include "View/AlphaBlendButton.h"
#include "View/BikeSelectView.h"
#include "View/EndView.h"
#include "View/RankingView.h"

using namespace View;

namespace {

// The pointer helpers aim 100 pixels into a slot, and slots lie 210 pixels apart.
class GarageTest : public ViewTest {
protected:
    void MakeBikes(int count)
    {
        // Cleared first because one test may refill the list several times.
        bikes.RemoveAll();
        for (int i = 0; i < count; ++i) {
            auto bike = std::make_unique<GameData::CBikeData>();
            // Bike numbers start at 1, while SelectableBikes, the crash list and the slots use
            // zero-based indices.
            bike->BikeNumber = i + 1;
            bike->Name = "カブ";
            bike->SelectObjectFile = "bike_1.x";
            bike->AccelerationPoint = 2;
            bike->BrakePoint = 3;
            bikes.Add(std::move(bike));
        }
    }
    void Hover(CBikeSelectView& view, int slot) { view.OnMouseMove(slot * 210 + 100, 100); }
    void ClickSlot(CBikeSelectView& view, int slot) { Click(view, slot * 210 + 100, 100); }
    void Slide(CBikeSelectView& view)
    {
        // Ten frames finish one 210-pixel slide at 21 pixels a frame.
        for (int frame = 0; frame < 10; ++frame)
            view.Update();
    }

    GameData::CBikeDatas bikes;
    GameData::CScenarioData scenario;
    std::vector<int> crashed;
};

TEST_F(GarageTest, AvailabilityFollowsTheOrderAndTheCrashes)
{
    MakeBikes(4);
    // Index 2 is not offered, and index 3 is both offered and crashed; crashed is what
    // GetAvailability reports for it.
    scenario.SelectableBikes = {0, 1, 3};
    crashed = {3};
    CBikeSelectView view(&bikes, crashed, &scenario, &player);
    EXPECT_EQ(view.GetAvailability(0), CBikeSelectView::Available);
    EXPECT_EQ(view.GetAvailability(2), CBikeSelectView::NotOffered);
    EXPECT_EQ(view.GetAvailability(3), CBikeSelectView::Crashed);
    Open(view);
    EXPECT_TRUE(handler.errors.empty());
    // Slot n is control n + 2, so control 4 is slot 2, and clicking that disabled slot leaves the
    // view Active.
    EXPECT_TRUE(view.FindControl(2)->IsEnabled());
    EXPECT_TRUE(view.FindControl(3)->IsEnabled());
    EXPECT_FALSE(view.FindControl(4)->IsEnabled()) << "bike 2 is not offered";
    ClickSlot(view, 2);
    EXPECT_EQ(view.GetPhase(), view.Active);
}

TEST_F(GarageTest, FewBikesShowFewSlotsAndNoScrolling)
{
    // A fresh view for each count, so no control exists at codes from 2 + count upward.
    for (int count : {1, 2, 3}) {
        MakeBikes(count);
        scenario.SelectableBikes = {0, 1, 2};
        CBikeSelectView view(&bikes, crashed, &scenario, &player);
        Open(view);
        EXPECT_EQ(view.GetShownSlots(), count);
        EXPECT_EQ(view.FindControl(2 + count), nullptr);
        EXPECT_FALSE(view.FindControl(CBikeSelectView::ScrollLeftCode)->IsEnabled());
        EXPECT_FALSE(view.FindControl(CBikeSelectView::ScrollRightCode)->IsEnabled());
    }
}

TEST_F(GarageTest, ScrollingSlidesOneSlotWithTheButtonsOff)
{
    MakeBikes(5);
    scenario.SelectableBikes = {0, 1, 2, 3, 4};
    CBikeSelectView view(&bikes, crashed, &scenario, &player);
    RecordingListener<Tavirno::CBikeSelectEvent> listener;
    view.SetListener(&listener);
    Open(view);
    EXPECT_FALSE(view.FindControl(CBikeSelectView::ScrollLeftCode)->IsEnabled());
    // One step moves the first shown bike by one and disables controls 0 to 4 until the slide
    // ends.
    ClickControl(view, CBikeSelectView::ScrollRightCode);
    EXPECT_EQ(view.GetFirstShown(), 1);
    EXPECT_TRUE(view.IsScrolling());
    for (int code = 0; code < 5; ++code)
        EXPECT_FALSE(view.FindControl(code)->IsEnabled()) << code;
    // Nine frames move 189 of the 210 pixels, so the tenth frame ends the slide.
    for (int frame = 0; frame < 9; ++frame)
        view.Update();
    EXPECT_TRUE(view.IsScrolling()) << "210 pixels at 21 a frame take ten frames";
    view.Update();
    EXPECT_FALSE(view.IsScrolling());
    EXPECT_TRUE(view.FindControl(CBikeSelectView::ScrollLeftCode)->IsEnabled());
    EXPECT_TRUE(view.FindControl(CBikeSelectView::ScrollRightCode)->IsEnabled());
    ClickControl(view, CBikeSelectView::ScrollRightCode);
    Slide(view);
    EXPECT_EQ(view.GetFirstShown(), 2);
    EXPECT_FALSE(view.FindControl(CBikeSelectView::ScrollRightCode)->IsEnabled());
    // Calling OnCommand directly bypasses the disabled button, so the view itself must refuse to
    // scroll past the last bike.
    view.OnCommand(CBikeSelectView::ScrollRightCode);
    EXPECT_FALSE(view.IsScrolling()) << "already at the end";

    // With bike 2 shown first, slot 1 holds bike index 3, and that index is what the Select event
    // carries.
    ClickSlot(view, 1);
    Close(view);
    EXPECT_EQ(listener.events, (std::vector<Tavirno::CBikeSelectEvent>{{Tavirno::CBikeSelectEvent::Select, 3}}));
    EXPECT_EQ(sound.Count("ButtonClick.wav"), 4);
}

TEST_F(GarageTest, HoveringTurnsTheBike)
{
    MakeBikes(2);
    scenario.SelectableBikes = {0, 1};
    CBikeSelectView view(&bikes, crashed, &scenario, &player);
    Open(view);
    view.Update();
    Hover(view, 1);
    // Exactly one second between the two Updates.
    now += 1000;
    view.Update();
    EXPECT_FLOAT_EQ(view.GetTurnAngle(0), 0.5f);
    EXPECT_FLOAT_EQ(view.GetTurnAngle(1), 0.75f) << "a quarter turn a second";
}

TEST_F(GarageTest, RightButtonAndEscapeGoBack)
{
    MakeBikes(2);
    scenario.SelectableBikes = {0, 1};
    // A fresh view for each way of going back.
    for (bool escape : {false, true}) {
        CBikeSelectView view(&bikes, crashed, &scenario, &player);
        RecordingListener<Tavirno::CBikeSelectEvent> listener;
        view.SetListener(&listener);
        Open(view);
        if (escape)
            view.OnKeyDown(Win32::VK_ESCAPE, 1, 0);
        else
            view.OnRButtonDown(5, 5);
        ClickSlot(view, 0); // too late: the first choice stands
        Close(view);
        EXPECT_EQ(listener.events, (std::vector<Tavirno::CBikeSelectEvent>{{Tavirno::CBikeSelectEvent::Back, 0}}));
    }
}

TEST_F(GarageTest, TheModelsLetTheDeviceBeReset)
{
    MakeBikes(2);
    scenario.SelectableBikes = {0, 1};
    CBikeSelectView view(&bikes, crashed, &scenario, &player);
    Open(view);
    // Direct3D 8 Reset fails while default-pool resources are alive. Losing the device must
    // therefore free every one, and the view must come back without errors after the reset.
    ASSERT_GT(Hooks()->LiveDefaultPoolResources(), 0) << "the models hold device buffers";
    view.OnLostDevice();
    EXPECT_EQ(Hooks()->LiveDefaultPoolResources(), 0);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    view.OnResetDevice();
    view.Update();
    EXPECT_TRUE(handler.errors.empty());
}

class RankingTest : public ViewTest {
protected:
    // Every ranking test starts from an opened view with a delivery time of 83456 ms.
    RankingTest() : view(&bike, &scenario, 83456, &player)
    {
        bike.BikeNumber = 2;
        bike.Name = "スクーター";
        bike.SelectObjectFile = "bike_1.x";
        scenario.ScenarioNumber = 3;
        view.SetListener(&listener);
        Open(view);
    }
    void Type(unsigned code)
    {
        const CSoftwareKeyboard::Key* key = view.GetKeyboard().FindKey(code);
        // Key rectangles are relative to the keyboard, so the click adds the keyboard's position
        // plus 5 pixels into the key.
        Click(view, view.GetKeyboard().GetLeft() + key->left + 5, view.GetKeyboard().GetTop() + key->top + 5);
    }
    // Opens the keyboard, types the text and takes it with OK.
    void EnterName(const std::string& name)
    {
        // A click on the name box at 100,300 opens the keyboard as the child window. The 300 ms
        // waits cover its fade in and, after Enter, its fade out.
        Click(view, 100, 300);
        ASSERT_EQ(view.GetChildWindow(), &view.GetKeyboard());
        view.Update();
        now += 300;
        view.Update();
        // SplitCharacters yields one code per character, so the multi-byte あ is typed as a single
        // key.
        for (unsigned character : CSoftwareKeyboard::SplitCharacters(name))
            Type(character);
        Type(CSoftwareKeyboard::Enter);
        view.Update();
        now += 300;
        view.Update();
        view.Update();
    }

    GameData::CBikeData bike;
    GameData::CScenarioData scenario;
    CRankingView view;
    RecordingListener<Tavirno::ERankingEvent> listener;
};

TEST_F(RankingTest, DeliveryTimesShowMinutesSecondsAndMilliseconds)
{
    // 83456 ms is 1 minute, 23 seconds and 456 ms. Seconds are padded to two places with a space
    // and milliseconds to three digits with zeros, as 5007 shows.
    EXPECT_EQ(CRankingView::FormatDeliveryTime(83456), "1分23秒456");
    EXPECT_EQ(CRankingView::FormatDeliveryTime(5007), "0分 5秒007");
}

TEST_F(RankingTest, TheNameIsTypedOnTheKeyboard)
{
    EXPECT_EQ(view.GetKeyboard().GetMaxLength(), 10);
    EnterName("ABあ");
    EXPECT_EQ(view.GetUserName(), "ABあ");
    EXPECT_EQ(view.GetChildWindow(), nullptr);
    EXPECT_EQ(view.GetKeyboard().GetText(), "") << "reset for the next time";
    // Opened again it shows the name with the cursor at its end; cancel keeps the old name.
    Click(view, 100, 300);
    EXPECT_EQ(view.GetKeyboard().GetText(), "ABあ");
    EXPECT_EQ(view.GetKeyboard().GetCursor(), 3);
    view.Update();
    now += 300;
    view.Update();
    // Clear empties the field, then a right click cancels; the old name stays because only Enter
    // takes the text.
    Type(CSoftwareKeyboard::Clear);
    view.OnRButtonDown(0, 0);
    view.Update();
    now += 300;
    view.Update();
    view.Update();
    EXPECT_EQ(view.GetUserName(), "ABあ");
    EXPECT_EQ(view.GetChildWindow(), nullptr);
    EXPECT_TRUE(listener.events.empty()) << "the keyboard's keys never reach the ranking";
}

TEST_F(RankingTest, AKeyBeyondTheLongestNameBeeps)
{
    Click(view, 100, 300);
    view.Update();
    now += 300;
    view.Update();
    for (char letter : std::string("ABCDEFGHIJK"))
        Type(static_cast<unsigned char>(letter));
    EXPECT_EQ(view.GetKeyboard().GetText(), "ABCDEFGHIJ");
    EXPECT_EQ(sound.Count("Beep.wav"), 1);
}

TEST_F(RankingTest, ANameEnteredClearsThePromptOfAnEmptySend)
{
    view.SetMessage("ユーザ名を入力してください");
    // The prompt set beforehand is cleared once a name is taken.
    EnterName("C");
    EXPECT_EQ(view.GetUserName(), "C");
    EXPECT_EQ(view.GetMessage(), "");
}

TEST_F(RankingTest, SendStaysOpenAndTheDisplaysSwitchTheButtons)
{
    // Send fires an event without closing, and OK stays hidden until a rank is shown.
    ClickControl(view, CRankingView::SendCode);
    EXPECT_EQ(listener.events, std::vector<Tavirno::ERankingEvent>{Tavirno::RankingSend});
    EXPECT_EQ(view.GetPhase(), view.Active);
    EXPECT_FALSE(view.FindControl(CRankingView::OkCode)->IsVisible());

    view.SetSendingDisplay();
    EXPECT_EQ(view.GetMode(), CRankingView::Sending);
    EXPECT_EQ(view.GetMessage(), "サーバーに送信中です・・・");
    EXPECT_FALSE(view.FindControl(CRankingView::SendCode)->IsEnabled());
    Click(view, 100, 300);
    EXPECT_EQ(view.GetChildWindow(), nullptr) << "no name entry while sending";

    view.SetMessage("ユーザ名を入力してください");
    // SetInputDisplay keeps the message already set, so the prompt survives the return to input.
    view.SetInputDisplay();
    EXPECT_TRUE(view.FindControl(CRankingView::SendCode)->IsEnabled());
    EXPECT_EQ(view.GetMessage(), "ユーザ名を入力してください");

    // The rank display replaces Send and Skip with OK, and OK closes the view, which is the second
    // event.
    view.SetRankDisplay(12);
    EXPECT_EQ(view.GetMessage(), "あなたのランキングは12位です!");
    EXPECT_FALSE(view.FindControl(CRankingView::SendCode)->IsVisible());
    EXPECT_FALSE(view.FindControl(CRankingView::SkipCode)->IsVisible());
    ASSERT_TRUE(view.FindControl(CRankingView::OkCode)->IsVisible());
    ClickControl(view, CRankingView::OkCode);
    Close(view);
    EXPECT_EQ(listener.events, (std::vector<Tavirno::ERankingEvent>{Tavirno::RankingSend, Tavirno::RankingClose}));
}

TEST_F(RankingTest, TheModelLetsTheDeviceBeReset)
{
    // Checks that the loss frees every default-pool resource and that an Update after the reset
    // holds some again.
    view.OnLostDevice();
    EXPECT_EQ(Hooks()->LiveDefaultPoolResources(), 0);
    view.OnResetDevice();
    view.Update();
    EXPECT_GT(Hooks()->LiveDefaultPoolResources(), 0);
}

TEST_F(RankingTest, SkipCloses)
{
    ClickControl(view, CRankingView::SkipCode);
    Close(view);
    EXPECT_EQ(listener.events, std::vector<Tavirno::ERankingEvent>{Tavirno::RankingClose});
    EXPECT_EQ(sound.Count("ButtonClick.wav"), 1);
}

class EndingTest : public ViewTest {
protected:
    EndingTest()
    {
        for (int i = 0; i < 2; ++i) {
            auto entry = std::make_unique<GameData::CScenarioData>();
            // Two scenarios, with only a number and a sender name set.
            entry->ScenarioNumber = i + 1;
            entry->SenderName = "花屋";
            scenarios.Add(std::move(entry));
        }
    }
    GameData::CScenarioDatas scenarios;
    GameData::CUserDatas userDatas;
};

TEST_F(EndingTest, CreditsAreTheLinesBeforeEachLineFeed)
{
    // Only text followed by a line feed becomes a line: the trailing "c" is dropped, a "\r" before
    // the feed is removed, and empty lines are kept.
    EXPECT_EQ(CEndView::SplitCredits("a\nb\r\nc"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CEndView::SplitCredits("no line feed"), std::vector<std::string>{});
    EXPECT_EQ(CEndView::SplitCredits("\n\n"), (std::vector<std::string>{"", ""}));
}

TEST_F(EndingTest, TheListEndsOnTheFinPictureWhenTheLastLineHasScrolledOff)
{
    struct Case {
        int records;
        const char* credits;
        int lines;
    };
    for (Case c : {Case{2, "制作\nスタッフ\n", 12}, Case{1, "", 5}, Case{0, "", 0}}) {
        userDatas.Clear();
        for (int i = 0; i < c.records; ++i)
            userDatas.AddClearRecord(90000, 0, 50);
        CEndView view(&player, &scenarios, &userDatas, c.credits);
        Open(view);
        EXPECT_EQ(view.GetLineCount(), c.lines);
        // The last line starts at 479 + 20 x (lines - 1) and scrolls 0.02 pixels a millisecond.
        int travel = 479 + 20 * (c.lines - 1);
        // With no lines there is nothing to scroll, and the first Update 100 ms later already
        // reports Finished.
        if (c.lines > 0) {
            now += static_cast<std::uint32_t>(travel * 50 - 300);
            view.Update();
            EXPECT_EQ(view.GetScrollPhase(), CEndView::Scrolling) << c.lines;
        }
        now += 100;
        view.Update();
        EXPECT_EQ(view.GetScrollPhase(), CEndView::Finished) << c.lines;
    }
}

TEST_F(EndingTest, AnyButtonOrEscapeEnds)
{
    // Left button, right button and Escape are each tried on a fresh view. The extra left click
    // after them must not add a second event.
    for (int way = 0; way < 3; ++way) {
        CEndView view(&player, &scenarios, &userDatas, "");
        RecordingListener<Tavirno::EEndEvent> listener;
        view.SetListener(&listener);
        Open(view);
        if (way == 0)
            view.OnLButtonDown(10, 10);
        else if (way == 1)
            view.OnRButtonDown(10, 10);
        else
            view.OnKeyDown(Win32::VK_ESCAPE, 1, 0);
        view.OnLButtonDown(10, 10);
        Close(view);
        EXPECT_EQ(listener.events, std::vector<Tavirno::EEndEvent>{Tavirno::EndOk});
    }
    // Two click sounds per run over the three runs.
    EXPECT_EQ(sound.Count("ButtonClick.wav"), 6);
}

} // namespace
