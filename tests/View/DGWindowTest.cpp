// The window and control framework: the fading view's single event, hit tests,
// button, radio and slider states, and the child window taking all input.
#include "ViewFixture.h"

#include "DX8/Sprite.h"
#include "View/AlphaBlendButton.h"
#include "View/Button.h"
#include "View/RadioButton.h"
#include "View/Slider.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

using namespace View;

namespace {

// The hit-test test asserts that the button built from this bitmap is 100 by 40, so buttons placed
// at x 0, 200 and 400 never overlap.
constexpr const char* Off = "Bitmap/View/Order_OK_Off.bmp"; // 100 x 40
constexpr const char* On = "Bitmap/View/Order_OK_On.bmp";

// Two buttons side by side, codes 0 and 1; code 9 is a button the view does not know.
class TwoButtonView : public CViewBaseDGW<Tavirno::EOrderEvent, CDGWindow> {
public:
    void OnCreate(DX8::CDirect3DDevice*, GameData::CObjectPool*) override
    {
        AddButton(0, 0, Off, On, 0);
        AddButton(200, 0, Off, On, 1);
        AddButton(400, 0, Off, On, 9);
    }
    // Every press is counted, even ones that choose nothing, so a test can tell a press that
    // arrived apart from one that never did.
    void OnCommand(int code) override
    {
        ++presses;
        // Code 9 is counted but chooses nothing; the first test shows that a later choice does not
        // replace the first one taken while Active.
        if (code == 0 || code == 1)
            ChooseEvent(code);
    }
    int presses = 0;
};

class DGWindowTest : public ViewTest {};

TEST_F(DGWindowTest, OneEventAfterTheClosingFadeForTheFirstButtonOnly)
{
    TwoButtonView view;
    RecordingListener<Tavirno::EOrderEvent> listener;
    view.SetListener(&listener);
    view.Create(wrapper.get(), &pool);

    view.Update();
    // The click reaches OnCommand, yet the phase stays Opening, so a command during the fade does
    // not start closing.
    Click(view, 210, 10); // during the opening fade: heard, not taken
    EXPECT_EQ(view.presses, 1);
    EXPECT_EQ(view.GetPhase(), view.Opening);
    // Still Opening after 250 ms but Active after 251, which pins the end of the opening fade
    // between the two.
    now += 250;
    view.Update();
    EXPECT_EQ(view.GetPhase(), view.Opening) << "the fade lasts more than 250 ms";
    now += 1;
    view.Update();
    ASSERT_EQ(view.GetPhase(), view.Active);

    Click(view, 410, 10); // unknown code
    EXPECT_EQ(view.GetPhase(), view.Active);
    // Button 1 starts the close with event code 1; the press of button 0 after it is counted but
    // leaves that code as it is.
    Click(view, 210, 10);
    Click(view, 10, 10);
    EXPECT_EQ(view.presses, 4);
    EXPECT_EQ(view.GetPhase(), view.Closing);
    EXPECT_EQ(view.GetEventCode(), 1);

    // The closing fade is timed from this first Update after the choice: nothing at 200 ms, and
    // Closed at 300 ms, yet the listener hears nothing in that same frame.
    view.Update();
    now += 200;
    view.Update();
    EXPECT_TRUE(listener.events.empty()) << "no event before the fade has ended";
    now += 100;
    view.Update();
    EXPECT_EQ(view.GetPhase(), view.Closed);
    EXPECT_TRUE(listener.events.empty());
    // Over the following three frames the listener receives exactly one event.
    for (int frame = 0; frame < 3; ++frame)
        view.Update();
    EXPECT_EQ(listener.events, std::vector<Tavirno::EOrderEvent>{Tavirno::OrderQuit});
}

TEST_F(DGWindowTest, AClosedViewWithoutListenerStaysBlack)
{
    TwoButtonView view;
    Open(view);
    ClickControl(view, 0);
    Close(view);
    EXPECT_EQ(view.GetPhase(), view.Closed);
    EXPECT_TRUE(view.IsEventFired());
}

TEST_F(DGWindowTest, ReleasingOffTheButtonIsNoClick)
{
    TwoButtonView view;
    Open(view);
    auto* button = static_cast<CButton*>(view.FindControl(0));
    // Pressing arms and lights the button; moving off and back changes only the highlight while it
    // stays pressed.
    view.OnLButtonDown(10, 10);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(button->IsHighlighted());
    view.OnMouseMove(150, 10);
    EXPECT_FALSE(button->IsHighlighted()) << "the highlight follows the pointer while held";
    view.OnMouseMove(20, 10);
    EXPECT_TRUE(button->IsHighlighted());
    view.OnMouseMove(150, 10);
    view.OnLButtonUp(150, 10);
    EXPECT_EQ(view.presses, 0);
    EXPECT_FALSE(button->IsPressed());
    // Released over the other button, which was never pressed: still nothing.
    view.OnLButtonDown(10, 10);
    // Button 1 was never pressed, so releasing over it sends nothing either: only the control that
    // took the press can fire.
    view.OnLButtonUp(210, 10);
    EXPECT_EQ(view.presses, 0);
    EXPECT_EQ(view.GetPhase(), view.Active);
}

TEST_F(DGWindowTest, ASecondPressWhileHeldIsIgnored)
{
    TwoButtonView view;
    Open(view);
    view.OnLButtonDown(10, 10);
    // While button 0 is held, a second down over button 1 does not press it, and the release over
    // button 0 fires button 0 alone.
    view.OnLButtonDown(210, 10);
    EXPECT_FALSE(view.FindControl(1)->IsPressed());
    view.OnLButtonUp(10, 10);
    EXPECT_EQ(view.presses, 1);
}

TEST_F(DGWindowTest, DisabledButtonsAreDimAndDeaf)
{
    TwoButtonView view;
    Open(view);
    auto* button = static_cast<CButton*>(view.FindControl(0));
    button->SetEnabled(false);
    EXPECT_EQ(button->IsEnabled(), false);
    Click(view, 10, 10);
    EXPECT_EQ(view.presses, 0);
    // With true, HitTest skips disabled controls and finds nothing here; with false it still
    // returns the disabled button.
    EXPECT_EQ(view.HitTest(10, 10, true), nullptr);
    EXPECT_EQ(view.HitTest(10, 10, false), button);
    button->SetEnabled(true);
    Click(view, 10, 10);
    EXPECT_EQ(view.presses, 1);
}

TEST_F(DGWindowTest, HitTestsTakeTheFirstVisibleControlAndExcludeTheFarEdges)
{
    TwoButtonView view;
    Open(view);
    CControl* first = view.FindControl(0);
    ASSERT_EQ(first->GetWidth(), 100);
    ASSERT_EQ(first->GetHeight(), 40);
    struct Case {
        int x, y;
        int code; // -1: none
    };
    // Bounds are half-open. The 100 by 40 button at 0,0 covers x 0 to 99 and y 0 to 39, so 100,0
    // and 0,40 miss, as does -1,0. The second button spans x 200 to 299.
    const Case cases[] = {{0, 0, 0}, {99, 39, 0}, {100, 0, -1}, {0, 40, -1}, {-1, 0, -1}, {200, 0, 1}, {299, 20, 1}};
    for (const Case& c : cases) {
        CControl* hit = view.HitTest(c.x, c.y, true);
        EXPECT_EQ(hit ? hit->GetCode() : -1, c.code) << c.x << "," << c.y;
    }
    // A later control over the same place loses to the earlier one until that one is hidden.
    view.AddButton(50, 0, Off, On, 5);
    EXPECT_EQ(view.HitTest(60, 10, true)->GetCode(), 0);
    first->SetVisible(false);
    EXPECT_EQ(view.HitTest(60, 10, true)->GetCode(), 5);
    EXPECT_EQ(view.FindControl(7), nullptr);
}

TEST_F(DGWindowTest, AChildWindowTakesAllInput)
{
    TwoButtonView view;
    TwoButtonView child;
    Open(view);
    Open(child);
    // Once a child is set, the parent passes clicks and moves to it. The child's button at the
    // same place counts the press, and the parent neither counts a press nor lights its own
    // button.
    view.SetChildWindow(&child);
    Click(view, 10, 10);
    view.OnMouseMove(20, 10);
    EXPECT_EQ(view.presses, 0);
    EXPECT_EQ(child.presses, 1);
    EXPECT_FALSE(static_cast<CButton*>(view.FindControl(0))->IsHighlighted());
    view.ClearChildWindow();
    Click(view, 10, 10);
    EXPECT_EQ(view.presses, 1);
}

TEST_F(DGWindowTest, RadioGroupsSelectOneMember)
{
    CDGWindow window;
    window.Create(wrapper.get(), &pool);
    const char* radioOff = "Bitmap/View/Control_Radio_Off.bmp"; // 24 x 24
    const char* radioOn = "Bitmap/View/Control_Radio_On.bmp";
    // The last argument is the member to join, and null starts a new group. A lone, unselected
    // group still reports index 1.
    CRadioButton* first = window.AddRadioButton(0, 0, radioOff, radioOn, nullptr);
    EXPECT_FALSE(first->IsSelected()) << "a group of one starts unselected";
    EXPECT_EQ(first->GetSelectedIndex(), 1);
    // The third joins through the second, so all three share one group and indices are counted
    // from the first.
    CRadioButton* second = window.AddRadioButton(40, 0, radioOff, radioOn, first);
    CRadioButton* third = window.AddRadioButton(80, 0, radioOff, radioOn, second);
    EXPECT_TRUE(second->IsSelected()) << "joining selects the member joined";
    first->SelectIndex(0);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(first->GetSelectedIndex(), 0);
    EXPECT_EQ(second->GetCode(), CControl::NoCode);

    // x 90 falls on the third radio (x 80 to 103 for a 24-pixel bitmap), so the group index
    // becomes 2 and the first loses its selection.
    Click(window, 90, 10);
    EXPECT_EQ(first->GetSelectedIndex(), 2);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_TRUE(third->IsSelected());
    first->SelectIndex(1);
    EXPECT_TRUE(second->IsSelected());
    first->SelectIndex(7);
    EXPECT_TRUE(third->IsSelected()) << "beyond the end: the last member";
    EXPECT_EQ(second->GetSelectedIndex(), 1) << "counted from the member asked";
}

// Records the code given to SetListener on each reported change.
struct SliderEvents : CSlider::CListener {
    void OnSliderChanged(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

TEST_F(DGWindowTest, SlidersStopAtTheirEndsAndTellOnlyChanges)
{
    CDGWindow window;
    window.Create(wrapper.get(), &pool);
    CSlider* slider = window.AddSlider(100, 50, 150, 3); // knob 16 x 24: 134 pixels of travel
    SliderEvents events;
    slider->SetListener(&events, 3);
    ASSERT_EQ(slider->GetWidth(), 150);
    ASSERT_EQ(slider->GetHeight(), 24);

    // On the knob: grabbed where it was taken, no move.
    window.OnLButtonDown(105, 60);
    EXPECT_TRUE(events.codes.empty());
    // The value is the knob's offset over the travel: 67 / 134 = 0.5, and that is the first
    // change.
    window.OnMouseMove(105 + 67, 60);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.5);
    // A fast drag leaves the slider in one step: the knob still goes to the end.
    window.OnMouseMove(400, 60);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 1.0);
    // At 249 the grab offset puts the knob's left at 244, beyond the last position of 234, so the
    // value stays 1.0. A move outside the slider keeps dragging but reports nothing new.
    window.OnMouseMove(249, 70);
    window.OnMouseMove(300, 200); // further out, below: still the end, no news
    EXPECT_DOUBLE_EQ(slider->GetValue(), 1.0);
    EXPECT_EQ(events.codes, (std::vector<int>{3, 3}));
    window.OnMouseMove(-50, 60);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.0);
    window.OnLButtonUp(-50, 60);
    window.OnMouseMove(170, 60); // released: no drag
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.0);

    // Off the knob: the knob's middle jumps to the point.
    window.OnLButtonDown(100 + 8 + 67, 60);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.5);
    window.OnLButtonUp(175, 60);
    EXPECT_EQ(events.codes.size(), 4u);
    EXPECT_EQ(slider->GetKnobLeft(), 100 + 67);
}

TEST_F(DGWindowTest, HoverFramesLightWhileThePointerIsOverThem)
{
    CDGWindow window;
    window.Create(wrapper.get(), &pool);
    CAlphaBlendButton* frame =
        window.AddAlphaBlendButton(10, 50, 200, 180, 200, 180, 0xFF0000FF, 0xFF00FF00, 0.2f, 0.4f, 2);
    EXPECT_EQ(frame->GetWidth(), 200);
    // 20,60 is inside the frame that starts at x 10 and is 200 wide; 210 is its excluded right
    // edge.
    window.OnMouseMove(20, 60);
    EXPECT_TRUE(frame->IsHovered());
    window.OnMouseMove(210, 60);
    EXPECT_FALSE(frame->IsHovered());
}

} // namespace
