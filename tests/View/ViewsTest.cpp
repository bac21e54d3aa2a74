// The order, delivery-result, configuration and results screens: the event of each
// button, the click of every press, and what each screen changes.
#include "ViewFixture.h"

#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"
#include "View/ConfigView.h"
#include "View/DeliveryResultView.h"
#include "View/OrderView.h"
#include "View/RadioButton.h"
#include "View/ResultsView.h"

using namespace View;

namespace {

// Fixture for every screen test here. It fills a list of nine scenarios, numbered 1 to 9, with
// fares 1200 to 1208, the same time limit and the same sender. Each screen is built from the list
// and its first entry.
class ScreensTest : public ViewTest {
protected:
    ScreensTest()
    {
        // Each scenario's fare is 1200 plus its index, so fares differ by scenario; the third, for
        // example, gets number 3 and fare 1202.
        for (int i = 0; i < 9; ++i) {
            auto scenario = std::make_unique<GameData::CScenarioData>();
            scenario->ScenarioNumber = i + 1;
            scenario->Fare = 1200 + i;
            scenario->TimeLimit = 180;
            scenario->SenderName = "送り主";
            scenario->SenderAddress = {"東京都", "一丁目"};
            scenarios.Add(std::move(scenario));
        }
    }
    GameData::CScenarioDatas scenarios;
};

TEST_F(ScreensTest, OrderButtonsFireTheirCodes)
{
    // A fresh view and listener is made for each code, so one screen's closing cannot leak into
    // the next. The final count of four click sounds expects one press per code in this range.
    for (int code = Tavirno::OrderAccept; code <= Tavirno::OrderConfig; ++code) {
        COrderView view(&scenarios, scenarios[0], &player);
        RecordingListener<Tavirno::EOrderEvent> listener;
        view.SetListener(&listener);
        Open(view);
        // ClickControl adds the window origin to the control's offset and half its size, then
        // presses and releases there.
        ClickControl(view, code);
        Close(view);
        // Exactly one event, equal to the pressed code, is expected. It is checked only after
        // Close has run the fade and the frame after it.
        EXPECT_EQ(listener.events, std::vector<Tavirno::EOrderEvent>{static_cast<Tavirno::EOrderEvent>(code)});
    }
    // Count tallies loader opens by name, so the click sound is opened again for each press rather
    // than loaded once.
    EXPECT_EQ(sound.Count("ButtonClick.wav"), 4);
}

TEST_F(ScreensTest, FaresGetACommaEveryThreeDigits)
{
    // Commas are counted from the right. 0 and 999 get none, 1234567 gets two, and the sign of
    // -1234 stays in front of the first group.
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
    };
    for (auto [fare, text] : cases)
        EXPECT_EQ(COrderViewBase::FormatFare(fare), text);
}

TEST_F(ScreensTest, DeliveryResultShowsTheStampAndReasonOfItsCode)
{
    // Code 0 is a finished delivery, with a stamp and no reason picture. Codes 1 to 3 share the
    // failed stamp and pick their reason by code minus one.
    EXPECT_STREQ(CDeliveryResultView::StampPicture(0), "Bitmap/View/DeriveryResult_Finished.bmp");
    EXPECT_EQ(CDeliveryResultView::ReasonPicture(0), nullptr);
    const char* reasons[] = {"Bitmap/View/DeriveryFailed_TimeOver.bmp", "Bitmap/View/DeriveryFailed_DamageOver.bmp",
                             "Bitmap/View/DeriveryFailed_LicenseDeprivation.bmp"};
    for (int code = 1; code <= 3; ++code) {
        EXPECT_STREQ(CDeliveryResultView::StampPicture(code), "Bitmap/View/DeriveryResult_Failed.bmp");
        EXPECT_STREQ(CDeliveryResultView::ReasonPicture(code), reasons[code - 1]);
        CDeliveryResultView view(code, &scenarios, scenarios[0], &player);
        Open(view);
        // The base fixture's handler collects load errors. Opening the view loads its pictures, so
        // an empty list means the stamp and reason of this code were found.
        EXPECT_TRUE(handler.errors.empty()) << "every picture of a failed run loads";
    }
}

TEST_F(ScreensTest, DeliveryResultOkIsTheOnlyWayOn)
{
    CDeliveryResultView view(0, &scenarios, scenarios[0], &player);
    RecordingListener<Tavirno::EDeliveryResultEvent> listener;
    view.SetListener(&listener);
    Open(view);
    // No control has code 0, and a command with that code must leave the screen Active instead of
    // closing it.
    EXPECT_EQ(view.FindControl(0), nullptr);
    view.OnCommand(0);
    EXPECT_EQ(view.GetPhase(), view.Active);
    ClickControl(view, CDeliveryResultView::OkCode);
    Close(view);
    EXPECT_EQ(listener.events, std::vector<Tavirno::EDeliveryResultEvent>{Tavirno::DeliveryResultOk});
    // Two opens of the click sound are expected over this run.
    EXPECT_EQ(sound.Count("ButtonClick.wav"), 2);
}

class ConfigTest : public ScreensTest {
protected:
    // Values are picked so every group starts on a known choice: music on, effects off, windowed,
    // ranking off, two different volumes.
    ConfigTest()
    {
        options.Bgm = true;
        options.SoundEffect = false;
        options.BgmVolume = 0.25;
        options.SoundEffectVolume = 0.5;
        options.WindowMode = true;
        options.Ranking = false;
        options.UserName = "name";
    }
    GameData::COptionData options;
};

TEST_F(ConfigTest, StartsFromTheOptions)
{
    CConfigView view(&options, &player);
    Open(view);
    // A true option selects index 0 and a false one index 1. Bgm true gives 0, SoundEffect false
    // gives 1, WindowMode true gives 0 and Ranking false gives 1.
    EXPECT_EQ(view.GetGroup(CConfigView::Music)->GetSelectedIndex(), 0);
    EXPECT_EQ(view.GetGroup(CConfigView::Effects)->GetSelectedIndex(), 1);
    EXPECT_EQ(view.GetGroup(CConfigView::Reset)->GetSelectedIndex(), 1) << "reset always starts on keep";
    EXPECT_EQ(view.GetGroup(CConfigView::WindowMode)->GetSelectedIndex(), 0);
    EXPECT_EQ(view.GetGroup(CConfigView::Ranking)->GetSelectedIndex(), 1);
    EXPECT_DOUBLE_EQ(view.GetMusicSlider()->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(view.GetEffectSlider()->GetValue(), 0.5);
}

TEST_F(ConfigTest, OkWritesTheScreenIntoTheOptionsAndClearsTheUserName)
{
    CConfigView view(&options, &player);
    RecordingListener<Tavirno::EConfigEvent> listener;
    view.SetListener(&listener);
    Open(view);
    // The rows sit 41 pixels apart, at y 124, 165, 206, 247 and 288. x 312 is the first choice of
    // a row and 380 or 408 a later one; each click lands 5 pixels inside the button.
    Click(view, 380 + 5, 124 + 5);  // music off
    Click(view, 312 + 5, 165 + 5);  // effects on
    Click(view, 312 + 5, 206 + 5);  // reset
    Click(view, 408 + 5, 247 + 5);  // full screen
    Click(view, 312 + 5, 288 + 5);  // ranking on
    // The press lands 8 pixels inside the knob at the slider's start, x 450. Dragging to 599
    // reaches the far end, which OK later stores as a volume of 1.0.
    view.OnLButtonDown(450 + 8, 124 + 5); // the music knob to the far end
    view.OnMouseMove(599, 124 + 5);
    view.OnLButtonUp(599, 124 + 5);
    EXPECT_DOUBLE_EQ(options.BgmVolume, 0.25) << "nothing changes before OK";
    ClickControl(view, CConfigView::OkCode);
    Close(view);
    EXPECT_EQ(listener.events, std::vector<Tavirno::EConfigEvent>{Tavirno::ConfigOk});
    EXPECT_FALSE(options.Bgm);
    EXPECT_TRUE(options.SoundEffect);
    EXPECT_TRUE(options.ResetRequest);
    EXPECT_FALSE(options.WindowMode);
    EXPECT_TRUE(options.Ranking);
    EXPECT_DOUBLE_EQ(options.BgmVolume, 1.0);
    EXPECT_DOUBLE_EQ(options.SoundEffectVolume, 0.5);
    // The user name held "name" before OK and is emptied by it.
    EXPECT_EQ(options.UserName, "");
}

TEST_F(ConfigTest, EffectPreviewIsUndoneByCancelAndByTheRightButton)
{
    // Effects are on so that moving the effect slider plays a preview.
    options.SoundEffect = true;
    for (bool rightButton : {false, true}) {
        CConfigView view(&options, &player);
        RecordingListener<Tavirno::EConfigEvent> listener;
        view.SetListener(&listener);
        Open(view);
        // Both logs are cleared after opening, so only calls made by the drag are counted.
        sound.channelVolumes.clear();
        sound.started.clear();
        view.OnLButtonDown(450 + 8, 165 + 5);
        // A knob at x 450 means volume 0, which ToDecibel turns into -10000.
        view.OnMouseMove(450, 165 + 5); // the effect knob to 0: silent preview
        view.OnLButtonUp(450, 165 + 5);
        EXPECT_EQ(sound.channelVolumes.back(), -10000);
        EXPECT_EQ(sound.started.size(), 1u) << "the preview click";
        if (rightButton)
            view.OnRButtonDown(10, 10);
        else
            ClickControl(view, CConfigView::CancelCode);
        // Leaving the screen puts the effect channel back to the volume held before the drag:
        // ToDecibel(0.5), which is -1000.
        EXPECT_EQ(sound.channelVolumes.back(), GameData::CSoundPlayer::ToDecibel(0.5));
        Close(view);
        EXPECT_EQ(listener.events, std::vector<Tavirno::EConfigEvent>{Tavirno::ConfigCancel});
        EXPECT_DOUBLE_EQ(options.SoundEffectVolume, 0.5);
        EXPECT_EQ(options.UserName, "name");
    }
    // Two screens are opened across the loop, and each releases its preview sound handle once.
    EXPECT_EQ(sound.released.size(), 2u) << "each screen gives its preview sound back";
}

TEST_F(ConfigTest, ThePreviewClickIsNotRestartedWhilePlaying)
{
    options.SoundEffect = true;
    CConfigView view(&options, &player);
    Open(view);
    sound.started.clear();
    // FakeSound's IsPlaying returns the map entry for a handle. Marking the last handle playing
    // means further drags must not call PlayHandle.
    sound.playing[sound.lastHandle] = 1; // the preview sound was the last one made
    view.OnLButtonDown(450 + 8, 165 + 5);
    view.OnMouseMove(500, 165 + 5);
    view.OnMouseMove(520, 165 + 5);
    EXPECT_TRUE(sound.started.empty());
    // The music slider previews nothing.
    view.OnLButtonUp(520, 165 + 5);
    // Clearing the map makes every handle report not playing. An empty start list after dragging
    // the music knob therefore shows that the music slider starts nothing itself.
    sound.playing.clear();
    view.OnLButtonDown(450 + 8, 124 + 5);
    view.OnMouseMove(520, 124 + 5);
    EXPECT_TRUE(sound.started.empty());
}

class ResultsTest : public ScreensTest {
protected:
    void AddRecords(int count)
    {
        // Records differ only in their first value, 61000 plus the index; the other two arguments
        // are the same for all.
        for (int i = 0; i < count; ++i)
            userDatas.AddClearRecord(61000 + i, 0, 80);
    }
    GameData::CUserDatas userDatas;
};

TEST_F(ResultsTest, ScrollsOnlyWhileRowsAreHidden)
{
    struct Case {
        int records;
        int firstAfterTwoDowns;
    };
    // The expectations imply seven visible rows. With 9 records three downs stop at first row 2,
    // and one up gives 1. Two more ups stop at 0. With 0 or 7 records the first row never leaves
    // 0.
    for (Case c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{9, 2}}) {
        userDatas.Clear();
        AddRecords(c.records);
        CResultsView view(&userDatas, &scenarios, &player);
        Open(view);
        EXPECT_EQ(view.GetRowCount(), c.records);
        ClickControl(view, CResultsView::DownCode);
        ClickControl(view, CResultsView::DownCode);
        ClickControl(view, CResultsView::DownCode);
        EXPECT_EQ(view.GetFirstRow(), std::max(0, c.records - 7)) << c.records;
        ClickControl(view, CResultsView::UpCode);
        EXPECT_EQ(view.GetFirstRow(), std::max(0, c.records - 8)) << c.records;
        ClickControl(view, CResultsView::UpCode);
        ClickControl(view, CResultsView::UpCode);
        EXPECT_EQ(view.GetFirstRow(), 0);
        EXPECT_EQ(view.GetPhase(), view.Active) << "scrolling never closes";
        view.Update();
    }
}

TEST_F(ResultsTest, BackByButtonOrRightButton)
{
    AddRecords(2);
    // The Back button and a right click anywhere must each give exactly one ResultsBack.
    for (bool rightButton : {false, true}) {
        CResultsView view(&userDatas, &scenarios, &player);
        RecordingListener<Tavirno::EResultsEvent> listener;
        view.SetListener(&listener);
        Open(view);
        if (rightButton)
            view.OnRButtonDown(300, 300);
        else
            ClickControl(view, CResultsView::BackCode);
        Close(view);
        EXPECT_EQ(listener.events, std::vector<Tavirno::EResultsEvent>{Tavirno::ResultsBack});
    }
}

} // namespace
