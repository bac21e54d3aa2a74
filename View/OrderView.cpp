/*
 * Shows the next order's sheet with four buttons along the bottom, whose command codes are the
 * order events themselves.
 */
#include "View/OrderView.h"

#include "View/ClickSound.h"

namespace View {

COrderView::COrderView(const GameData::CScenarioDatas* scenarios, const GameData::CScenarioData* current,
                       GameData::CSoundPlayer* player)
    : CViewBaseDGW(scenarios), current_(current), player_(player)
{
}

void COrderView::OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool)
{
    // The sheet is painted before the buttons are added.
    COrderViewBase::OnCreate(device, pool);
    AddButton(400, 425, "Bitmap/View/Order_OK_Off.bmp", "Bitmap/View/Order_OK_On.bmp", Tavirno::OrderAccept);
    AddButton(520, 425, "Bitmap/View/Order_Cancel_Off.bmp", "Bitmap/View/Order_Cancel_On.bmp", Tavirno::OrderQuit);
    AddButton(20, 425, "Bitmap/View/Order_Results_Off.bmp", "Bitmap/View/Order_Results_On.bmp", Tavirno::OrderResults);
    AddButton(200, 425, "Bitmap/View/Order_Config_Off.bmp", "Bitmap/View/Order_Config_On.bmp", Tavirno::OrderConfig);
}

void COrderView::OnCommand(int code)
{
    PlayClick(player_);
    // Every command plays the click, but only codes from OrderAccept to OrderConfig are passed on
    // as the chosen event.
    if (code >= Tavirno::OrderAccept && code <= Tavirno::OrderConfig)
        ChooseEvent(code);
}

} // namespace View
