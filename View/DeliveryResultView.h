#pragma once
// The order sheet after a run, stamped finished or failed, with the reason of a failure.
#include "View/OrderViewBase.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

#include <memory>

namespace GameData {
class CSoundPlayer;
}

namespace View {

class CDeliveryResultView : public CViewBaseDGW<Tavirno::EDeliveryResultEvent, COrderViewBase> {
public:
    // resultCode: 0 goal, 1 time up, 2 crash, 3 licence suspension.
    CDeliveryResultView(int resultCode, const GameData::CScenarioDatas* scenarios,
                        const GameData::CScenarioData* current, GameData::CSoundPlayer* player);
    ~CDeliveryResultView() override;

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    void OnCommand(int code) override;
    void DrawOverlay() override;
    const GameData::CScenarioData* GetScenario() const override { return current_; }

    static const char* StampPicture(int resultCode);
    // Null for a goal.
    static const char* ReasonPicture(int resultCode);

    static constexpr int OkCode = 1;

private:
    const GameData::CScenarioData* current_;
    int resultCode_;
    GameData::CSoundPlayer* player_;
    std::unique_ptr<DX8::CSprite> stamp_;
    std::unique_ptr<DX8::CSprite> reason_;
};

} // namespace View
