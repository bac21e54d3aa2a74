#include "Controller/ViewScreens.h"

#include "Controller/ViewScreen.h"
#include "View/ConfigView.h"
#include "View/DeliveryResultView.h"
#include "View/OrderView.h"
#include "View/ResultsView.h"

namespace Controller {

CEventScreen<Tavirno::EOrderEvent>* CViewScreens::CreateOrder(GameData::CScenarioDatas* scenarios,
                                                              GameData::CScenarioData* current,
                                                              GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::COrderView, Tavirno::EOrderEvent>(new View::COrderView(scenarios, current, sound));
}

CEventScreen<Tavirno::EConfigEvent>* CViewScreens::CreateConfig(GameData::COptionData* options,
                                                                GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::CConfigView, Tavirno::EConfigEvent>(new View::CConfigView(options, sound));
}

CEventScreen<Tavirno::EResultsEvent>* CViewScreens::CreateResults(GameData::CUserDatas* userDatas,
                                                                  GameData::CScenarioDatas* scenarios,
                                                                  GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::CResultsView, Tavirno::EResultsEvent>(
        new View::CResultsView(userDatas, scenarios, sound));
}

CEventScreen<Tavirno::EDeliveryResultEvent>* CViewScreens::CreateDeliveryResult(int resultCode,
                                                                                GameData::CScenarioDatas* scenarios,
                                                                                GameData::CScenarioData* current,
                                                                                GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::CDeliveryResultView, Tavirno::EDeliveryResultEvent>(
        new View::CDeliveryResultView(resultCode, scenarios, current, sound));
}

} // namespace Controller
