#pragma once
// A pedestrian: a car of kind 4 that walks on the sidewalks and crosses the road, drawn as an
// animated figure facing its way, and that can be made to run out into the road.
#include "Engine/Vehicles/Car.h"

#include <memory>

namespace DX8 {
class CAnimationSetD3D;
}

namespace GameData {
class CWalkerSpec;
}

namespace Engine {

class CWalker : public CCar {
public:
    static constexpr const char* RunOutRuleFile = "WalkerLogic_RunOut.txt";

    // The rule file is the spec record's own; the animation is loaded through the device.
    CWalker(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CWalkerSpec& spec,
            CVirtualWorld* world);
    ~CWalker() override;

    // Switches to the run-out rules (a fresh program each time).
    void RunOut();

    // Footprint: a walker's speed is its walking factor, not a stored speed.
    void SetSpeed(double) override {}

    // Logic engine: the heading is the sideways command, the accelerator the walking factor.
    void GetVelocity(float& x, float& y) override;
    float GetMaxMovePerformance() override;
    void Steer(int side, float amount) override;
    void Accelerate(float amount) override;

    void Update() override;
    void Render(const D3DXMATRIX& parent, bool pass) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    double GetAnimationClock() const { return animationClock_; }
    const D3DXVECTOR3& GetFacing() const { return facing_; }

private:
    CVirtualWorld* world_;
    const GameData::CDataLoader& loader_;
    std::unique_ptr<CarLogic::LogicEngine::CLogicProgram> own_;
    // Along the road until the walker first moves: looking along the up vector has no direction.
    D3DXVECTOR3 facing_{0.0f, 0.0f, 1.0f};
    std::unique_ptr<DX8::CAnimationSetD3D> animation_;
    float animationClock_ = 0.0f;
};

} // namespace Engine
