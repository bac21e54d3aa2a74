#pragma once
// The order offered next: accept, quit, the list of cleared orders, or the settings.
#include "View/OrderViewBase.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

namespace GameData {
class CSoundPlayer;
}

namespace View {

class COrderView : public CViewBaseDGW<Tavirno::EOrderEvent, COrderViewBase> {
public:
    COrderView(const GameData::CScenarioDatas* scenarios, const GameData::CScenarioData* current,
               GameData::CSoundPlayer* player);

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    void OnCommand(int code) override;
    const GameData::CScenarioData* GetScenario() const override { return current_; }

private:
    const GameData::CScenarioData* current_;
    GameData::CSoundPlayer* player_;
};

} // namespace View
