#pragma once
// A hard crash and a police arrest: fade out, put the bike back on the road, a second of
// black, fade in, and hold the bike for the stop time before the input comes back. An
// arrest with a licence suspension hands over to the suspension ending instead.
#include "Engine/EngineController.h"
#include "Engine/Hud/TextSprite.h"
#include "Engine/Sequences/Direction.h"
#include "Engine/Sequences/FadeOutDirections.h"

#include <memory>

namespace DX8 {
class CDirect3DDevice;
}
namespace GameData {
class CSoundPlayer;
}

namespace Engine {

class IArrestEventSource;

class CHardCrashDirection : public CDirection {
public:
    CHardCrashDirection(CEngineController* controller, GameData::CSoundPlayer* sound, double stopDuration);
    ~CHardCrashDirection() override;

    void Begin() override;
    void Update() override;
    void Render() override { controller_->DrawWorld(); }
    // True: the run goes on after this sequence.
    virtual bool IsOver() { return true; }
    // The sequence that follows when the run does not go on.
    virtual CDirection* TakeNextDirection() { return nullptr; }

    int GetStage() const { return stage_; }

protected:
    CEngineController* Controller() const { return controller_; }
    GameData::CSoundPlayer* Sound() const { return sound_; }
    double GetClock() const { return clock_; }
    double GetStopDuration() const { return stopDuration_; }

private:
    CEngineController* controller_;
    GameData::CSoundPlayer* sound_;
    int stage_ = 0;
    double clock_ = 0.0;
    double stopDuration_;
    int starter_ = 0;
    bool engineRestarted_ = false;
};

class CArrestDirection : public CHardCrashDirection {
public:
    // The stop time, the message and the suspension come from the policeman.
    CArrestDirection(CEngineController* controller, GameData::CSoundPlayer* sound, DX8::CDirect3DDevice* device,
                     IArrestEventSource* source);
    ~CArrestDirection() override;

    void Begin() override;
    void Render() override;
    bool IsOver() override { return !suspended_; }
    CDirection* TakeNextDirection() override { return suspension_.release(); }

private:
    int whistle_ = 0;
    std::unique_ptr<CTextSprite> message_;
    double screenWidth_ = 640.0;
    double screenHeight_ = 480.0;
    bool suspended_ = false;
    std::unique_ptr<CLicenseDeprivationDirection> suspension_;
};

} // namespace Engine
