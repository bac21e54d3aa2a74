/*
 * Shows the result sheet after a delivery. It combines the order sheet painted by COrderViewBase,
 * an OK button, a finished or failed stamp and, for a failure, a sprite giving its reason. The
 * result code picks both pictures, and pressing OK raises DeliveryResultOk.
 */
#include "View/DeliveryResultView.h"

#include "View/ClickSound.h"

namespace View {

CDeliveryResultView::CDeliveryResultView(int resultCode, const GameData::CScenarioDatas* scenarios,
                                         const GameData::CScenarioData* current, GameData::CSoundPlayer* player)
    : CViewBaseDGW(scenarios), current_(current), resultCode_(resultCode), player_(player)
{
}

CDeliveryResultView::~CDeliveryResultView() = default;

const char* CDeliveryResultView::StampPicture(int resultCode)
{
    // Any nonzero code gets the failed stamp, including one above 3.
    return resultCode == 0 ? "Bitmap/View/DeriveryResult_Finished.bmp" : "Bitmap/View/DeriveryResult_Failed.bmp";
}

const char* CDeliveryResultView::ReasonPicture(int resultCode)
{
    switch (resultCode) {
    case 1: return "Bitmap/View/DeriveryFailed_TimeOver.bmp";
    case 2: return "Bitmap/View/DeriveryFailed_DamageOver.bmp";
    case 3: return "Bitmap/View/DeriveryFailed_LicenseDeprivation.bmp";
    // A goal, and any code with no listed reason, draws no reason sprite.
    default: return nullptr;
    }
}

void CDeliveryResultView::OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool)
{
    // The base paints the sheet background first; the button and both sprites are added on top of
    // it.
    COrderViewBase::OnCreate(device, pool);
    AddButton(280, 425, "Bitmap/View/DeriveryResult_OK_Off.bmp", "Bitmap/View/DeriveryResult_OK_On.bmp", OkCode);
    stamp_.reset(CreateSpriteFromFile(StampPicture(resultCode_)));
    if (stamp_)
        stamp_->SetAlpha(0.99f);
    if (const char* reason = ReasonPicture(resultCode_)) {
        reason_.reset(CreateSpriteFromFile(reason));
        if (reason_)
            reason_->SetAlpha(0.99f);
    }
}

void CDeliveryResultView::OnCommand(int code)
{
    // Every command plays the click, but only OkCode moves on.
    PlayClick(player_);
    if (code == OkCode)
        ChooseEvent(Tavirno::DeliveryResultOk);
}

void CDeliveryResultView::DrawOverlay()
{
    if (stamp_)
        stamp_->Draw(static_cast<float>(GetLeft() + 280), static_cast<float>(GetTop() + 120));
    if (reason_)
        reason_->Draw(static_cast<float>(GetLeft() + 40), static_cast<float>(GetTop() + 120));
}

} // namespace View
