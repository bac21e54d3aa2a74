#pragma once
// The game's screens: the views that exist, blank ones for the rest.
#include "Controller/BlankScreens.h"

namespace Controller {

class CViewScreens : public CBlankScreens {
public:
    CEventScreen<Tavirno::EOrderEvent>* CreateOrder(GameData::CScenarioDatas* scenarios,
                                                    GameData::CScenarioData* current,
                                                    GameData::CSoundPlayer* sound) override;
    CEventScreen<Tavirno::EConfigEvent>* CreateConfig(GameData::COptionData* options,
                                                      GameData::CSoundPlayer* sound) override;
    CEventScreen<Tavirno::EResultsEvent>* CreateResults(GameData::CUserDatas* userDatas,
                                                        GameData::CScenarioDatas* scenarios,
                                                        GameData::CSoundPlayer* sound) override;
    CEventScreen<Tavirno::EDeliveryResultEvent>* CreateDeliveryResult(int resultCode,
                                                                      GameData::CScenarioDatas* scenarios,
                                                                      GameData::CScenarioData* current,
                                                                      GameData::CSoundPlayer* sound) override;
};

} // namespace Controller
