/*
 * Declares the screen factory that the states use. Each Create method returns a freshly allocated
 * screen wrapping a view built from its arguments. CreateWorld is the exception: it builds nothing
 * and returns null, so anything that asks this factory for a game world gets none.
 */
#pragma once
// The game's screens: its views behind the interfaces the states use. There is no
// game world to make yet.
#include "Controller/Screens.h"

namespace Controller {

// Concrete factory with no data members, so one instance can serve every request.
class CViewScreens : public CScreenFactory {
public:
    // The notice text and the display enumeration pointer go straight to the start-menu view.
    CStartMenuScreen* CreateStartMenu(const std::string& notice, CDisplayEnumeration* displays) override;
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
    // The crashed-bike list is taken by const reference and passed on to the bike-select view's
    // constructor.
    CEventScreen<Tavirno::CBikeSelectEvent>* CreateBikeSelect(GameData::CBikeDatas* bikes,
                                                              const std::vector<int>& crashedBikes,
                                                              GameData::CScenarioData* scenario,
                                                              GameData::CSoundPlayer* sound) override;
    CRankingScreen* CreateRanking(GameData::CBikeData* bike, GameData::CScenarioData* scenario, int deliveryTime,
                                  GameData::CSoundPlayer* sound) override;
    CEventScreen<Tavirno::EEndEvent>* CreateEnd(GameData::CSoundPlayer* sound, GameData::CScenarioDatas* scenarios,
                                                GameData::CUserDatas* userDatas, const std::string& credits) override;
    // Both arguments are ignored and no world is made; the result is always null.
    CGameWorld* CreateWorld(GameData::CDataLoader*, GameData::CObjectPool*) override { return nullptr; }
};

} // namespace Controller
