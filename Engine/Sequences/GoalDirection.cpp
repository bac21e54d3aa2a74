/*
 * Stages the goal as a five-stage machine driven by Update. It waits for the bike to stop (or for
 * 20 s), removes the bike's logic and sound, flies the camera path, starts the fade, and finishes
 * when the fade ends. With a device, the constructor loads the side-specific camera path and
 * builds two text sprites of the run time. Render places the camera from stage 2 on and draws the
 * sliding time text over the world. clock_ counts from the first Update and drives both the 20 s
 * cut-off and the text slide, and OnKey's skip flag ends the sequence on the next Update.
 */
#include "Engine/Sequences/GoalDirection.h"

#include "DX8/Direct3DDevice.h"
#include "Engine/Vehicles/Bike.h"
#include "GameData/GameDataException.h"
#include "Platform/GDI/GdiTypes.h"

#include <cstdio>

namespace Engine {

CGoalDirection::CGoalDirection(CEngineController* controller, DX8::CDirect3DDevice* device,
                               GameData::CSoundPlayer* /*sound*/)
    : controller_(controller)
{
    // The camera path is chosen by the bike's side of the road: an x below zero takes the first
    // animation file.
    leftSide_ = controller_->GetBike()->GetPosition().x < 0.0;
    if (device) {
        screenWidth_ = device->GetBackBufferWidth();
        screenHeight_ = device->GetBackBufferHeight();
        const char* file = leftSide_ ? "GoalAnimation_1.x" : "GoalAnimation_2.x";
        animations_.reset(device->CreateAnimationSet(file, 30));
        DX8::CAnimation* animation = animations_ ? animations_->FindAnimation("Animation0") : nullptr;
        // A missing file or a missing Animation0 raises the game-data exception with code 20,
        // naming the file and the animation.
        if (!animation)
            GameData::ThrowGameDataException(20, file, "Animation0");
        camera_.Init(animation, false);
        camera_.SetLoop(0);
        hasCamera_ = true;
        // Both sprites are built once here, so the text shows the elapsed time at the moment the
        // goal began.
        const std::string runTime = FormatRunTime(controller_->GetElapsedTime());
        text_ = std::make_unique<CTextSprite>(device, runTime.c_str(), Win32::RGB(60, 26, 228), 45);
        outline_ = std::make_unique<CTextSprite>(device, runTime.c_str(), Win32::RGB(255, 255, 255), 45);
    }
}

CGoalDirection::~CGoalDirection() { camera_.Release(); }

std::string CGoalDirection::FormatRunTime(double seconds)
{
    // Worked example: 125.5 s gives ms 125500, so the fields are 2 minutes, 5 seconds and 500 ms,
    // the last padded to three digits.
    int ms = static_cast<int>(seconds * 1000.0);
    char text[64];
    std::snprintf(text, sizeof text, "所要時間:%d分%d秒%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

double CGoalDirection::TextX(double clock, double screenWidth, double textWidth)
{
    // Example for a 640-wide screen and 240-wide text: centre is 200 and speed 293.3 per second.
    // Because screenWidth minus centre equals textWidth plus centre, x starts at 640, reaches 200
    // at 1.5 s, holds until 4.5 s and reaches -240, fully off the left edge, at 6 s.
    double centre = (screenWidth - textWidth) / 2.0;
    double speed = (textWidth + centre) * 2.0 / 3.0;
    if (clock < 1.5)
        return screenWidth - clock * speed;
    if (clock < 4.5)
        return centre;
    return centre - speed * (clock - 4.5);
}

void CGoalDirection::Begin()
{
    controller_->LoadGoal();
    savedCulling_ = controller_->SetFlag(false);
}

void CGoalDirection::Update()
{
    clock_ += controller_->GetStepTime();
    // A pending skip ends the sequence at once and returns before controller_->Update(), so the
    // world does not advance on that step.
    if (skip_ && !IsDone()) {
        MarkDone(nullptr);
        return;
    }
    switch (stage_) {
    case 0:
        // Once the bike has come to a stop, its handle is centred, its speed is pinned at zero and
        // the stop time is recorded.
        if (controller_->IsBikeStopped()) {
            CBike* bike = controller_->GetBike();
            bike->StopBike();
            bike->SetSpeed(0.0);
            stopTime_ = clock_;
            stage_ = 1;
        }
        // A bike that never pulls over skips the flight.
        if (clock_ >= 20.0) {
            // This test runs after the stop test, so a stop on the same step as the 20 s mark
            // still goes straight to the fade.
            controller_->SetBikeSound(false);
            stage_ = 3;
        }
        break;
    case 1:
        // stopTime_ was set to clock_, so this passes on the next step; the bike's driving logic
        // and sound are then removed before the flight.
        if (clock_ - stopTime_ >= 0.0) {
            controller_->GetBike()->RemoveLogic();
            controller_->SetFlag2(false);
            controller_->SetBikeSound(false);
            stage_ = 2;
        }
        break;
    case 2:
        // Without a camera, stage 2 passes straight to the fade on its first step.
        if (hasCamera_)
            camera_.Advance(static_cast<float>(controller_->GetStepTime()));
        if (!hasCamera_ || camera_.IsFinished())
            stage_ = 3;
        break;
    case 3:
        // The fade is started once, and stage 4 then polls for its end; the IsDone check keeps
        // MarkDone to a single call.
        controller_->SetFlag2(false);
        controller_->StartFadeOut();
        stage_ = 4;
        break;
    default:
        if (controller_->IsFadeFinished() && !IsDone())
            MarkDone(nullptr);
        break;
    }
    controller_->Update();
}

void CGoalDirection::Render()
{
    // The path camera applies only from the flight on; before that the camera is left as it is.
    if (stage_ >= 2 && hasCamera_) {
        C2DPoint bike = controller_->GetBike()->GetPosition();
        D3DXMATRIX place;
        // The path is anchored at the bike's ground position, 1.8 units up, with the bike's 2D y
        // becoming the world z.
        D3DXMatrixTranslation(&place, static_cast<float>(bike.x), 1.8f, static_cast<float>(bike.y));
        SetCameraFromPath(*controller_, camera_.GetMatrix() * place);
    }
    controller_->DrawWorld();
    if (text_) {
        int width = 0;
        int height = 0;
        text_->GetSize(width, height);
        const float x = static_cast<float>(TextX(clock_, screenWidth_, width));
        // The white copy is drawn at four diagonal 2-pixel offsets before the coloured text, so
        // the coloured text sits on top with a white rim; both stand at y 275.
        static constexpr float Around[4][2] = {{-2.0f, -2.0f}, {2.0f, -2.0f}, {-2.0f, 2.0f}, {2.0f, 2.0f}};
        for (const auto& offset : Around)
            outline_->Draw(x + offset[0], 275.0f + offset[1]);
        text_->Draw(x, 275.0f);
    }
}

void CGoalDirection::OnKey(unsigned key)
{
    // Key code 13 is Enter; the flag is acted on by the next Update.
    if (key == 13)
        skip_ = true;
}

} // namespace Engine
