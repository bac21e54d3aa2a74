#pragma once
// The player's delivery motorbike: a car of the world (kind 5) that the mouse drives through
// throttle, brake and handle, with its own speed model, damage and camera shake.
#include "Engine/Hud/FPSMeter.h"
#include "Engine/Hud/SpeedMeter.h"
#include "Engine/Vehicles/Car.h"

#include <memory>
#include <string>

namespace GameData {
class CBikeData;
}

namespace Engine {

class CBike : public CCar {
public:
    // Turned 20 degrees at a full offset of the mouse.
    static constexpr double MaxHandle = 0.3490658601125082;

    // Models, meters and sounds come through the device; without one there are none.
    CBike(DX8::CDirect3DDevice* device, const GameData::CBikeData& data);
    ~CBike() override;

    // Footprint: the lean widens the bike.
    double GetWidth() const override;
    // The handle target; the handle turns towards it.
    void SetHeading(double heading) override { handleTarget_ = heading; }
    double GetHeading() const override { return handle_; }
    double GetAccelerationFor(double seconds) const override;
    double GetDecelerationFor(double seconds) const override;
    DX8::CFrame* GetModelFrame() const override { return model_.get(); }
    // A program steers the handle target.
    void Steer(int side, float amount) override;

    void Update() override;
    // Also notes where the meter frame is drawn, for the dial.
    void Render(const D3DXMATRIX& parent, bool pass) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    // One step of the player's input: u vertical (throttle up, brake down), h horizontal,
    // both -1..1; the road's gradient (radians, uphill positive), drag and bump under the bike.
    void ApplyInput(double u, double h, double gradient, double drag, double bump);
    void UpdateSpeed(double step);
    void TakeDamage(double lateral, double forward);
    D3DXVECTOR3 GetShakeOffset() const;
    void StopBike();
    // Switches the program off: the player's input drives again.
    void RemoveLogic() { SetCurrentProgram(nullptr); }
    bool IsDrivenByLogic() const { return GetLogicProgram() != nullptr; }

    double GetDurability() const { return durability_; }
    double GetBrakeFactor() const { return brakeFactor_; }
    double GetLastAcceleration() const { return acceleration_; }
    double GetShakeTime() const { return shakeTime_; }
    void SetShakeTime(double time) { shakeTime_ = time; }
    const D3DXVECTOR3& GetViewpointOffset() const { return viewpointOffset_; }
    const D3DXVECTOR3& GetViewpoint() const { return viewpoint_; }
    void SetViewpointOffset(const D3DXVECTOR3& offset);
    // The lean of the model, which the camera's up vector follows.
    const D3DXMATRIX& GetRotation() const { return modelMatrix_; }
    const std::string& GetStarterSound() const { return starterSound_; }
    const std::string& GetEngineSound() const { return engineSound_; }
    DX8::CFrame* GetSelectFrame() const { return selectFrame_.get(); }

    // The meters.
    void SetFrameRate(int framesPerSecond);
    void SetMeterValues(double covered, double total, double remaining, double limit);
    // The frame-rate counter only when the switch "ShowFPS" asks for it; the dial where the
    // meter frame was last drawn.
    void DrawMeter(bool showFrameRate);
    // The world matrix of the meter frame as last drawn; false before the first drawing or
    // without a meter frame.
    bool GetMeterPlacement(D3DXMATRIX& placement) const;

private:
    void ApplyHandle();

    double acceleration_performance_;
    double brake_performance_;
    double handle_ = 0.0;
    // The lean's tangent for the handle it was taken at.
    mutable double leanHandle_ = 0.0;
    mutable double leanTangent_ = 0.0;
    double handleTarget_ = 0.0;
    double handleSpeed_;
    double durability_;
    double lateralImpact_ = 0.0;
    double forwardImpact_ = 0.0;
    double brakeFactor_ = 1.0;
    double drag_ = 0.0;
    double bump_ = 0.0;
    double shakeAmplitude_ = 0.0;
    double shakeTime_ = 0.0;
    double acceleration_ = 0.0;
    D3DXVECTOR3 viewpointOffset_;
    D3DXVECTOR3 viewpoint_;
    std::unique_ptr<DX8::CFrame> model_;
    std::unique_ptr<DX8::CFrame> selectFrame_;
    DX8::CFrame* meterFrame_ = nullptr;
    D3DXMATRIX meterFrameMatrix_;
    D3DXMATRIX meterPlacement_;
    bool meterPlaced_ = false;
    std::string starterSound_;
    std::string engineSound_;
    std::unique_ptr<CSpeedMeter> speedMeter_;
    std::unique_ptr<CFPSMeter> fpsMeter_;
};

} // namespace Engine
