#pragma once
// The goal: the bike drives itself to the roadside and stops, a camera flies round it, the
// run time slides across the screen, and the world fades out. Enter skips to the end.
#include "DX8/AnimationSet.h"
#include "Engine/EngineController.h"
#include "Engine/Hud/TextSprite.h"
#include "Engine/Sequences/Direction.h"

#include <memory>
#include <string>

namespace DX8 {
class CDirect3DDevice;
}
namespace GameData {
class CSoundPlayer;
}

namespace Engine {

class CGoalDirection : public CDirection {
public:
    // Without a device there is neither camera flight nor text.
    CGoalDirection(CEngineController* controller, DX8::CDirect3DDevice* device, GameData::CSoundPlayer* sound);
    ~CGoalDirection() override;

    void Begin() override;
    void Update() override;
    void Render() override;
    void Finish() override { controller_->EndRun(0); }
    void OnKey(unsigned key) override;

    // "所要時間:%d分%d秒%03d" of the run time.
    static std::string FormatRunTime(double seconds);
    // Where the text stands at the clock: it slides in from the right by 1.5 s, holds until
    // 4.5 s and slides out to the left.
    static double TextX(double clock, double screenWidth, double textWidth);
    int GetStage() const { return stage_; }

private:
    CEngineController* controller_;
    std::unique_ptr<DX8::CAnimationSet> animations_;
    DX8::CAnimationPlayback camera_;
    bool hasCamera_ = false;
    std::unique_ptr<CTextSprite> text_;
    // The same text in white, drawn around it so that it reads on a dark sky as on a bright one.
    std::unique_ptr<CTextSprite> outline_;
    int stage_ = 0;
    bool skip_ = false;
    bool leftSide_ = false;
    double clock_ = 0.0;
    double stopTime_ = 0.0;
    bool savedCulling_ = true;
    double screenWidth_ = 640.0;
    double screenHeight_ = 480.0;
};

} // namespace Engine
