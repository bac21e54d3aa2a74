/*
 * Plays the opening of a run. The constructor loads the camera path and the bike's starter sound,
 * and Begin sets up the controller and fades in. Update runs stage 0 (the flight) and then stage 1
 * (the starter) before giving back engine sound and input. Finish restores the flag saved in Begin
 * and sets the second flag again, so Begin must precede Finish. An Enter skip, or the starter's
 * end unless EndOnlyBySkip was called, leads to the same ending branch.
 */
#include "Engine/Sequences/StartDirection.h"

#include "DX8/Direct3DDevice.h"
#include "Engine/Vehicles/Bike.h"
#include "GameData/GameDataException.h"
#include "WaveData/SoundPlayer.h"

namespace Engine {

CStartDirection::CStartDirection(CEngineController* controller, DX8::CDirect3DDevice* device,
                                 GameData::CSoundPlayer* sound)
    : controller_(controller), sound_(sound)
{
    if (device) {
        animations_.reset(device->CreateAnimationSet("StartAnimation.x", 30));
        DX8::CAnimation* animation = animations_ ? animations_->FindAnimation("Animation1") : nullptr;
        // A missing file or a missing Animation1 raises the game-data exception with code 20,
        // naming both.
        if (!animation)
            GameData::ThrowGameDataException(20, "StartAnimation.x", "Animation1");
        camera_.Init(animation, false);
        camera_.SetLoop(0);
        hasCamera_ = true;
    }
    // The starter sound is created even without a device, so the starter still plays when there is
    // no flight.
    starter_ = sound_->CreateSound(CString(controller_->GetBike()->GetStarterSound().c_str()));
}

CStartDirection::~CStartDirection()
{
    camera_.Release();
    sound_->ReleaseSound(starter_);
}

void CStartDirection::Begin()
{
    controller_->SetReevaluate(true);
    savedCulling_ = controller_->SetFlag(false);
    controller_->SetFlag2(false);
    controller_->StartFadeIn();
}

void CStartDirection::Update()
{
    // Refresh runs on every step, including skipping steps and steps after the sequence is done.
    controller_->Refresh();
    if (!skip_) {
        if (stage_ == 0) {
            if (hasCamera_)
                camera_.Advance(static_cast<float>(controller_->GetStepTime()));
            // Without a camera, the starter begins on the first step.
            if (!hasCamera_ || camera_.IsFinished()) {
                sound_->StartSound(starter_, false);
                stage_ = 1;
            }
            return;
        }
        // In stage 1 the ending waits while the starter plays; after EndOnlyBySkip it waits for
        // Enter alone.
        if (endOnlyBySkip_ || sound_->IsSoundPlaying(starter_))
            return;
    }
    if (!IsDone()) {
        // A skip can come mid-flight or mid-starter, so the starter is stopped before the engine
        // sound is switched on; the IsDone check keeps this branch to one pass.
        sound_->StopSound(starter_);
        controller_->SetBikeSound(true);
        controller_->SetInputEnabled(true);
        MarkDone(nullptr);
    }
}

void CStartDirection::Render()
{
    if (hasCamera_) {
        D3DXMATRIX place;
        // The path is anchored at a fixed world point rather than at the bike.
        D3DXMatrixTranslation(&place, -30.0f, 0.0f, 195.0f);
        SetCameraFromPath(*controller_, camera_.GetMatrix() * place);
    }
    controller_->DrawWorld();
}

void CStartDirection::Finish()
{
    controller_->SetFlag(savedCulling_);
    controller_->SetFlag2(true);
}

void CStartDirection::OnKey(unsigned key)
{
    if (key == 13)
        skip_ = true;
}

} // namespace Engine
