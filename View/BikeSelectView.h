#pragma once
// The garage: up to three bikes side by side, each with its turning model, name,
// figures and grades; bikes the order does not offer stay behind a shutter, and
// crashed ones carry a tip. Scrolls one slot at a time when there are more bikes.
#include "View/DGWindow.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DX8 {
class CFrame;
}
namespace GameData {
class CBikeData;
class CBikeDatas;
class CScenarioData;
class CSoundPlayer;
} // namespace GameData

namespace View {

class CAlphaBlendButton;

class CBikeSelectView : public CViewBaseDGW<Tavirno::CBikeSelectEvent, CDGWindow> {
public:
    enum { ScrollLeftCode = 0, ScrollRightCode = 1, FirstSlotCode = 2 };
    enum Availability { Available = 0, Crashed = 1, NotOffered = 2 };
    static constexpr int MaxSlots = 3;
    static constexpr int SlotWidth = 210;
    static constexpr int SlidePerFrame = 21;

    CBikeSelectView(const GameData::CBikeDatas* bikes, const std::vector<int>& crashedBikes,
                    const GameData::CScenarioData* scenario, GameData::CSoundPlayer* player);
    ~CBikeSelectView() override;

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    void Update() override;
    void OnCommand(int code) override;
    void OnRButtonDown(int x, int y) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void DrawOverlay() override;
    void Draw3D() override;
    // The models' buffers live in the default pool and must go before a reset.
    void OnLostDevice() override;
    void OnResetDevice() override;
    bool FireEvent() override;

    Availability GetAvailability(int bikeIndex) const;
    int GetShownSlots() const { return shown_; }
    int GetFirstShown() const { return first_; }
    bool IsScrolling() const { return slideRemaining_ > 0; }
    float GetTurnAngle(int bikeIndex) const { return bikes_[static_cast<std::size_t>(bikeIndex)].angle; }

private:
    struct Bike {
        std::unique_ptr<DX8::CFrame> model;
        std::unique_ptr<DX8::CSprite> nameWindow;
        std::unique_ptr<DX8::CSprite> infoWindow;
        float angle = 0.5f;
    };

    void PaintWindows(int index, Bike& bike);
    void DrawRaised(Win32::HDC dc, int x, int y, const std::string& text) const;
    void UpdateEnabling();
    void Scroll(int step);
    void ChooseBack();

    const GameData::CBikeDatas* bikeDatas_;
    std::vector<int> crashed_;
    const GameData::CScenarioData* scenario_;
    GameData::CSoundPlayer* player_;
    std::vector<Bike> bikes_;
    int shown_ = 0;
    int first_ = 0;
    CAlphaBlendButton* slots_[MaxSlots] = {};
    std::unique_ptr<DX8::CSprite> pointOn_;
    std::unique_ptr<DX8::CSprite> pointOff_;
    std::unique_ptr<DX8::CSprite> shutter_;
    std::unique_ptr<DX8::CSprite> crashedTip_;
    // The slide: pixels still to go, and which way the content moves (-1 left, 1 right).
    int slideRemaining_ = 0;
    int slideDirection_ = 0;
    std::uint32_t lastTick_ = 0;
    int chosenBike_ = 0;
};

} // namespace View
