/*
 * Runs the crash and arrest sequences as a stage machine in Update. The stages are: wait for the
 * fade out and place the objects, one second of black, fade in, then hold for the stop duration
 * before input returns. clock_ times both the black second and the hold, and whether it is reset
 * at fade-in depends on IsOver. CArrestDirection takes its stop duration, message and suspension
 * from the event source, adds a whistle at Begin and draws the message during the hold. When the
 * source reports a suspension, IsOver is false and the sequence ends by passing its prebuilt
 * suspension ending to MarkDone.
 */
#include "Engine/Sequences/HardCrashDirection.h"

#include "DX8/Direct3DDevice.h"
#include "Engine/Roadside/ArrestEventSource.h"
#include "Engine/Vehicles/Bike.h"
#include "Platform/GDI/GdiTypes.h"
#include "Platform/Win32/Kernel.h"
#include "WaveData/SoundPlayer.h"

#include <algorithm>

namespace Engine {

CHardCrashDirection::CHardCrashDirection(CEngineController* controller, GameData::CSoundPlayer* sound,
                                         double stopDuration)
    : controller_(controller), sound_(sound), stopDuration_(stopDuration)
{
    // The starter sound is created from the bike's starter sound name and released in the
    // destructor, so it lives exactly as long as the sequence.
    starter_ = sound_->CreateSound(CString(controller_->GetBike()->GetStarterSound().c_str()));
}

CHardCrashDirection::~CHardCrashDirection() { sound_->ReleaseSound(starter_); }

void CHardCrashDirection::Begin()
{
    // Input and engine sound stay off until the hold ends with the run going on.
    controller_->SetInputEnabled(false);
    controller_->SetBikeSound(false);
    controller_->StartFadeOut();
}

void CHardCrashDirection::Update()
{
    switch (stage_) {
    case 0:
        // The objects are placed only once the screen is fully black.
        if (controller_->IsFadeFinished()) {
            stage_ = 1;
            controller_->PlaceObjects();
        }
        break;
    case 1:
        clock_ += controller_->GetStepTime();
        // clock_ starts counting in stage 1, so the fade in begins on the first step past one
        // second of black.
        if (clock_ > 1.0) {
            controller_->StartFadeIn();
            stage_ = 2;
        }
        break;
    case 2:
        if (controller_->IsFadeFinished()) {
            // With a suspension the time in black already counts toward the stop.
            if (IsOver()) {
                // The starter plays and clock_ restarts, so the hold lasts the full stop duration.
                // Otherwise the clock keeps its stage-1 value just past 1 s, for example 1.02 of a
                // 3 s stop.
                sound_->StartSound(starter_, false);
                clock_ = 0.0;
            }
            stage_ = 3;
        }
        break;
    default:
        // The engine sound returns only after the starter has fallen silent, and engineRestarted_
        // keeps this to one call. Under a suspension IsOver is false, so the sound stays off.
        if (!engineRestarted_ && !sound_->IsSoundPlaying(starter_) && IsOver()) {
            controller_->SetBikeSound(true);
            engineRestarted_ = true;
        }
        clock_ += controller_->GetStepTime();
        // Example: with a 3 s stop and the run going on, the sequence ends on the first step past
        // 3 s after fade-in. The IsDone check limits TakeNextDirection, which for an arrest
        // releases its owned ending, to a single call.
        if (clock_ > stopDuration_ && !IsDone()) {
            if (IsOver()) {
                controller_->SetBikeSound(true);
                controller_->SetInputEnabled(true);
                MarkDone(nullptr);
            } else {
                MarkDone(TakeNextDirection());
            }
        }
        break;
    }
    controller_->Update();
}

CArrestDirection::CArrestDirection(CEngineController* controller, GameData::CSoundPlayer* sound,
                                   DX8::CDirect3DDevice* device, IArrestEventSource* source)
    : CHardCrashDirection(controller, sound, source->GetValue()), suspended_(source->IsLicenseSuspension())
{
    if (device) {
        screenWidth_ = device->GetBackBufferWidth();
        screenHeight_ = device->GetBackBufferHeight();
        // A suspension gets the red message; any other arrest uses the second colour.
        Win32::COLORREF colour = suspended_ ? Win32::RGB(255, 0, 0) : Win32::RGB(255, 43, 162);
        message_ = std::make_unique<CTextSprite>(device, static_cast<const char*>(source->GetMessage()), colour, 48);
    }
    whistle_ = Sound()->CreateSound(CString("Whistle.wav"));
    // The suspension ending exists only for a suspension, so TakeNextDirection yields nullptr in
    // every other case.
    if (suspended_)
        suspension_ = std::make_unique<CLicenseDeprivationDirection>(controller);
}

CArrestDirection::~CArrestDirection() { Sound()->ReleaseSound(whistle_); }

void CArrestDirection::Begin()
{
    CHardCrashDirection::Begin();
    Sound()->StartSound(whistle_, false);
}

void CArrestDirection::Render()
{
    Controller()->DrawWorld();
    // The message shows only during the hold stage, and only when a device built the sprite.
    if (GetStage() != 3 || !message_)
        return;
    int width = 0;
    int height = 0;
    message_->GetSize(width, height);
    // The message blinks on an 800 ms cycle: alpha falls linearly from 1.35 toward 0.35 but is
    // capped at 0.95. It therefore sits at 0.95 for the first 320 ms, is 0.85 at 400 ms and about
    // 0.35 at 799 ms.
    float alpha = static_cast<float>(std::min(1.35 - (Win32::GetTickCount() % 800) * 0.00125, 0.95));
    message_->SetAlpha(alpha);
    // A zero or negative stop duration is replaced by 1 s to keep the division defined.
    double duration = GetStopDuration() > 0.0 ? GetStopDuration() : 1.0;
    // x runs from the right edge at clock 0 to minus the text width at the stop duration, so the
    // text leaves the screen as the hold ends; y centres it vertically.
    double x = screenWidth_ - (screenWidth_ + width) / duration * GetClock();
    message_->Draw(static_cast<float>(x), static_cast<float>(screenHeight_ / 2 - height / 2.0));
}

} // namespace Engine
