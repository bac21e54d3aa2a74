#pragma once
// The smoking driver's hand out of the window: a footprint beside its car that swings up to
// tap the ash as the cigarette state's progress runs.
#include "Engine/WorldObject/2DObject.h"
#include "Platform/D3DX/D3DXMath.h"

#include <string>

namespace DX8 {
class CDirect3DDevice;
class CFrame;
} // namespace DX8

namespace Engine {

class CCigaretteHand : public CChild2DObject {
public:
    // offset: the window in the car's model coordinates; the model is loaded through the device.
    CCigaretteHand(C2DObject* car, DX8::CDirect3DDevice* device, const std::string& modelFile,
                   const D3DXVECTOR3& offset);
    ~CCigaretteHand() override;
    CCigaretteHand(const CCigaretteHand&) = delete;
    CCigaretteHand& operator=(const CCigaretteHand&) = delete;

    // progress 0 (lowered) to 1 (raised).
    void SetProgress(double progress);
    double GetSwingAngle() const { return swing_; }
    double GetLiftAngle() const { return lift_; }
    void Render(const D3DXMATRIX& carMatrix);
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();

private:
    DX8::CFrame* frame_ = nullptr;
    D3DXVECTOR3 offset_;
    double swing_ = 0.0;
    double lift_ = 0.0;
};

} // namespace Engine
