#pragma once
// The start of a run: a camera flight over the start, then the bike's starter motor; Enter
// skips both. The traffic moves meanwhile but the run clock stands.
#include "DX8/AnimationSet.h"
#include "Engine/EngineController.h"
#include "Engine/Sequences/Direction.h"

#include <memory>

namespace DX8 {
class CDirect3DDevice;
}
namespace GameData {
class CSoundPlayer;
}

namespace Engine {

class CStartDirection : public CDirection {
public:
    // Without a device there is no flight: the starter runs at once.
    CStartDirection(CEngineController* controller, DX8::CDirect3DDevice* device, GameData::CSoundPlayer* sound);
    ~CStartDirection() override;

    void Begin() override;
    void Update() override;
    void Render() override;
    void Finish() override;
    void OnKey(unsigned key) override;
    // The starter's end no longer ends the start; only Enter does.
    void EndOnlyBySkip() { endOnlyBySkip_ = true; }

private:
    CEngineController* controller_;
    GameData::CSoundPlayer* sound_;
    std::unique_ptr<DX8::CAnimationSet> animations_;
    DX8::CAnimationPlayback camera_;
    bool hasCamera_ = false;
    int starter_ = 0;
    int stage_ = 0;
    bool skip_ = false;
    bool endOnlyBySkip_ = false;
    bool savedCulling_ = true;
};

} // namespace Engine
