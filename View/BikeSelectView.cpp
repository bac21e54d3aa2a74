/*
 * Shows the bikes in a row of slots over a scrollable list. Each bike gets a 3D model and two
 * painted text sprites up front, and each visible slot gets a hover button. Scrolling moves the
 * first shown index at once, while a slide offset counts down over the frames. Hovering spins a
 * model, clicking an available bike chooses Select, and right click or Escape chooses Back;
 * FireEvent then sends the choice to the listener once.
 */
#include "View/BikeSelectView.h"

#include "Bitmap/MemoryDC.h"
#include "DX8/Frame.h"
#include "GameData/BikeData.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/TextHelpers.h"
#include "Platform/Win32/User.h"
#include "View/AlphaBlendButton.h"
#include "View/ClickSound.h"

#include <algorithm>
#include <cmath>

namespace View {

using namespace Win32;

namespace {
constexpr D3DCOLOR WindowKey = 0xFFFF0000;
constexpr float SlotModelStep = 0.376f;
constexpr double TurnPerMillisecond = 0.00025; // one turn in 4 seconds while hovered
constexpr int PointStep = 18;
constexpr int Grades = 5;
} // namespace

// bikes_ has one entry per bike in the data, while shown_ is the slot count, capped at MaxSlots.
CBikeSelectView::CBikeSelectView(const GameData::CBikeDatas* bikes, const std::vector<int>& crashedBikes,
                                 const GameData::CScenarioData* scenario, GameData::CSoundPlayer* player)
    : CViewBaseDGW("Bitmap/View/BikeSelect.bmp", 14, false), bikeDatas_(bikes), crashed_(crashedBikes),
      scenario_(scenario), player_(player), bikes_(static_cast<std::size_t>(bikes->GetSize())),
      shown_(std::min(bikes->GetSize(), static_cast<int>(MaxSlots)))
{
}

CBikeSelectView::~CBikeSelectView() = default;

CBikeSelectView::Availability CBikeSelectView::GetAvailability(int bikeIndex) const
{
    const std::vector<int>& offered = scenario_->SelectableBikes;
    // Offering is checked first, so a bike that is not offered is never reported as crashed.
    if (std::find(offered.begin(), offered.end(), bikeIndex) == offered.end())
        return NotOffered;
    if (std::find(crashed_.begin(), crashed_.end(), bikeIndex) != crashed_.end())
        return Crashed;
    return Available;
}

void CBikeSelectView::OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool*)
{
    // Models and text sprites are made for every bike, not only the shown ones, so a scroll loads
    // nothing.
    for (int i = 0; i < bikeDatas_->GetSize(); ++i) {
        Bike& bike = bikes_[static_cast<std::size_t>(i)];
        bike.model.reset(device->CreateFrame(bikeDatas_->GetAt(i)->SelectObjectFile.c_str()));
        PaintWindows(i, bike);
    }
    for (int slot = 0; slot < shown_; ++slot)
        slots_[slot] = AddAlphaBlendButton(slot * SlotWidth + 10, 50, 200, 180, 200, 180, 0xFF0000FF, 0xFF00FF00, 0.2f,
                                           0.4f, FirstSlotCode + slot);
    AddButton(15, 420, "Bitmap/View/BikeSelect_ScrollLeft_Off.bmp", "Bitmap/View/BikeSelect_ScrollLeft_On.bmp",
              ScrollLeftCode);
    AddButton(600, 420, "Bitmap/View/BikeSelect_ScrollRight_Off.bmp", "Bitmap/View/BikeSelect_ScrollRight_On.bmp",
              ScrollRightCode);
    auto sprite = [this](const char* name) {
        std::unique_ptr<DX8::CSprite> made(CreateSpriteFromFile(name));
        if (made)
            made->SetAlpha(0.9f);
        return made;
    };
    pointOn_ = sprite("Bitmap/View/BikeSelect_ParamPoint.bmp");
    pointOff_ = sprite("Bitmap/View/BikeSelect_ParamPoint_Off.bmp");
    shutter_ = sprite("Bitmap/View/BikeSelect_GarageShutter.bmp");
    crashedTip_ = sprite("Bitmap/View/BikeSelect_TipCrashed.bmp");
    UpdateEnabling();
    // Starting the clock here keeps the first Update from counting the time spent before creation.
    lastTick_ = View::GetTickCount();
}

void CBikeSelectView::DrawRaised(HDC dc, int x, int y, const std::string& text) const
{
    // The width is 9 pixels per byte of text. The text is drawn in light grey one pixel right and
    // one pixel down, then in black on top.
    int width = 9 * static_cast<int>(text.size());
    constexpr COLORREF light = 0xC0C0C0;
    DrawTextBox(dc, x + 1, y, width, 18, text, light, DT_LEFT);
    DrawTextBox(dc, x, y + 1, width, 18, text, light, DT_LEFT);
    DrawTextBox(dc, x, y, width, 18, text, RGB(0, 0, 0), DT_LEFT);
}

void CBikeSelectView::PaintWindows(int index, Bike& bike)
{
    const GameData::CBikeData& data = *bikeDatas_->GetAt(index);
    std::unique_ptr<CMemoryDC> name = LoadPicture("View/BikeSelect_BikeNameWindow.bmp");
    // Bikes are numbered from 1 in the name.
    DrawRaised(name->GetSafeHdc(), 8, 8, FormatStdString("No.%d %s", index + 1, data.Name.c_str()));
    bike.nameWindow.reset(CreateSprite(*name, WindowKey));

    std::unique_ptr<CMemoryDC> info = LoadPicture("View/BikeSelect_BikeInfoWindow.bmp");
    HDC dc = info->GetSafeHdc();
    // Rows are 18 pixels apart. The rows at 62 and 80 get no value text because DrawOverlay puts
    // grade points there: with the window at y 240, 240 + 62 = 302 and 240 + 80 = 320.
    const std::pair<int, const char*> labels[] = {{26, "　排気量"}, {44, "　　分類"}, {62, "加速性能"}, {80, "減速性能"},
                                                  {98, "最高速度"}, {116, "　耐久力"}, {134, "　　特徴"}};
    for (auto [y, label] : labels)
        DrawRaised(dc, 8, y, label);
    DrawRaised(dc, 78, 26, FormatStdString("%dcc", data.Displacement));
    DrawRaised(dc, 78, 44, data.Class);
    DrawRaised(dc, 78, 98, FormatStdString("%dkm/h", data.TopSpeed));
    DrawRaised(dc, 78, 116, FormatStdString("%d", data.Durability));
    DrawRaised(dc, 78, 134, data.Description);
    bike.infoWindow.reset(CreateSprite(*info, WindowKey));
    for (DX8::CSprite* window : {bike.nameWindow.get(), bike.infoWindow.get()})
        if (window)
            window->SetAlpha(0.99f);
}

void CBikeSelectView::UpdateEnabling()
{
    int count = bikeDatas_->GetSize();
    // Example: with 5 bikes, 3 shown and first_ at 2, left is enabled and right is not, since 2 +
    // 3 = 5.
    FindControl(ScrollLeftCode)->SetEnabled(!IsScrolling() && first_ > 0);
    FindControl(ScrollRightCode)->SetEnabled(!IsScrolling() && first_ + shown_ < count);
    for (int slot = 0; slot < shown_; ++slot)
        slots_[slot]->SetEnabled(!IsScrolling() && GetAvailability(first_ + slot) == Available);
}

void CBikeSelectView::Update()
{
    std::uint32_t now = View::GetTickCount();
    // Unsigned subtraction keeps elapsed right across a wrap of the tick counter.
    std::uint32_t elapsed = now - lastTick_;
    lastTick_ = now;
    for (int slot = 0; slot < shown_; ++slot)
        if (slots_[slot] && slots_[slot]->IsHovered()) {
            float& angle = bikes_[static_cast<std::size_t>(first_ + slot)].angle;
            // The angle is kept in turns from 0 to 1, and fmod drops whole turns.
            angle = static_cast<float>(std::fmod(angle + TurnPerMillisecond * elapsed, 1.0));
        }
    CViewBaseDGW::Update();
    if (IsScrolling()) {
        // The slide shrinks toward 0, and the enabling is refreshed on the frame it ends.
        slideRemaining_ = std::max(0, slideRemaining_ - SlidePerFrame);
        if (!IsScrolling())
            UpdateEnabling();
    }
}

void CBikeSelectView::Scroll(int step)
{
    // Clamped to the range 0 to count − shown_; a step past either end leaves first_ unchanged and
    // starts no slide.
    int first = std::clamp(first_ + step, 0, bikeDatas_->GetSize() - shown_);
    if (first == first_)
        return;
    first_ = first;
    // The direction is opposite to the step's sign, and Draw3D turns the remaining width into a
    // model offset.
    slideDirection_ = step > 0 ? -1 : 1;
    slideRemaining_ = SlotWidth;
    UpdateEnabling();
}

void CBikeSelectView::OnCommand(int code)
{
    PlayClick(player_);
    if (code == ScrollLeftCode || code == ScrollRightCode) {
        Scroll(code == ScrollLeftCode ? -1 : 1);
        return;
    }
    // Once any event is chosen, later slot clicks do nothing, so only the first choice counts.
    if (code >= FirstSlotCode && code < FirstSlotCode + shown_ && GetPhase() == Active && !IsEventChosen()) {
        chosenBike_ = first_ + code - FirstSlotCode;
        ChooseEvent(Tavirno::CBikeSelectEvent::Select);
    }
}

void CBikeSelectView::ChooseBack()
{
    // chosenBike_ is reset only when ChooseEvent accepts Back.
    if (ChooseEvent(Tavirno::CBikeSelectEvent::Back))
        chosenBike_ = 0;
}

void CBikeSelectView::OnRButtonDown(int x, int y)
{
    if (GetChildWindow()) {
        CViewBaseDGW::OnRButtonDown(x, y);
        return;
    }
    ChooseBack();
}

void CBikeSelectView::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (GetChildWindow()) {
        CViewBaseDGW::OnKeyDown(key, repeat, flags);
        return;
    }
    if (key == VK_ESCAPE)
        ChooseBack();
}

bool CBikeSelectView::FireEvent()
{
    // MarkFired keeps the listener from getting the same choice twice; this always returns false.
    if (IsEventChosen() && !IsEventFired()) {
        MarkFired();
        NotifyListener(Tavirno::CBikeSelectEvent{GetEventCode(), chosenBike_});
    }
    return false;
}

void CBikeSelectView::DrawOverlay()
{
    if (IsScrolling())
        return;
    auto draw = [this](DX8::CSprite* sprite, int x, int y) {
        if (sprite)
            sprite->Draw(static_cast<float>(GetLeft() + x), static_cast<float>(GetTop() + y));
    };
    for (int slot = 0; slot < shown_; ++slot) {
        int index = first_ + slot;
        const Bike& bike = bikes_[static_cast<std::size_t>(index)];
        const GameData::CBikeData& data = *bikeDatas_->GetAt(index);
        int x = slot * SlotWidth;
        Availability availability = GetAvailability(index);
        if (availability != Available)
            draw(shutter_.get(), x + 10, 50);
        if (availability == Crashed)
            draw(crashedTip_.get(), x + 10, 50);
        draw(bike.nameWindow.get(), x + 50, 10);
        draw(bike.infoWindow.get(), x + 10, 240);
        // Five grades per row, lit up to the bike's points; x 88 is the info window's value column
        // 78 plus the window's offset of 10.
        for (int point = 0; point < Grades; ++point) {
            draw(point < data.AccelerationPoint ? pointOn_.get() : pointOff_.get(), x + 88 + point * PointStep, 302);
            draw(point < data.BrakePoint ? pointOn_.get() : pointOff_.get(), x + 88 + point * PointStep, 320);
        }
    }
}

void CBikeSelectView::Draw3D()
{
    // While sliding, the bike beside the window comes in (or goes out) as well.
    float slide = static_cast<float>(slideDirection_ * -slideRemaining_) * SlotModelStep / SlotWidth;
    // During a slide one more bike is drawn on each side. Example: just after scrolling right, the
    // direction is −1 and the remaining width is SlotWidth, so the slide is +SlotModelStep: each
    // model starts at its old slot and reaches its new one as the remaining width falls to 0.
    int from = IsScrolling() ? first_ - 1 : first_;
    int to = IsScrolling() ? first_ + shown_ : first_ + shown_ - 1;
    for (int index = std::max(0, from); index <= to && index < bikeDatas_->GetSize(); ++index) {
        const Bike& bike = bikes_[static_cast<std::size_t>(index)];
        if (!bike.model || GetAvailability(index) != Available)
            continue;
        int slot = index - first_;
        D3DXMATRIX scale, turn, tilt, move;
        D3DXMatrixScaling(&scale, 0.14f, 0.14f, 0.14f);
        D3DXMatrixRotationY(&turn, static_cast<float>(-2 * M_PI * bike.angle));
        D3DXMatrixRotationX(&tilt, -0.3491f);
        // x is (slot − 1) model steps, so slot 1 sits at 0.
        D3DXMatrixTranslation(&move, -SlotModelStep + slot * SlotModelStep + slide, 0.12f, 0.8f);
        // The model is scaled, spun about Y by its angle, tilted about X, then moved.
        bike.model->Render(scale * turn * tilt * move);
    }
}

void CBikeSelectView::OnLostDevice()
{
    CViewBaseDGW::OnLostDevice();
    for (Bike& bike : bikes_)
        if (bike.model)
            bike.model->OnLostDevice();
}

void CBikeSelectView::OnResetDevice()
{
    CViewBaseDGW::OnResetDevice();
    for (Bike& bike : bikes_)
        if (bike.model)
            bike.model->OnResetDevice();
}

} // namespace View
