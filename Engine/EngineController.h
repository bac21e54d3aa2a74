#pragma once
// How the run's sequences and the game state drive the engine.
#include "Platform/D3DX/D3DXMath.h"

namespace Engine {

class CBike;

class CEngineController {
public:
    virtual ~CEngineController() = default;
    // The fixed step, seconds.
    virtual double GetStepTime() = 0;
    // The run's elapsed time, seconds.
    virtual double GetElapsedTime() = 0;
    virtual CBike* GetBike() = 0;
    // Eye and target are road-local points; up is taken as it is.
    virtual void SetCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up) = 0;
    // One world update, whatever sequence is current.
    virtual void Update() = 0;
    // Moves the traffic without advancing the run clock.
    virtual void Refresh() = 0;
    virtual void DrawWorld() = 0;
    // Sets the culling flag; returns the old value.
    virtual bool SetFlag(bool culling) = 0;
    // Closes (true) or opens the curb lane; closing clears the cars around the bike.
    virtual void SetReevaluate(bool curbLaneClosed) = 0;
    // Puts the bike back on the road after a crash.
    virtual void PlaceObjects() = 0;
    // The bike drives itself to the roadside.
    virtual void LoadGoal() = 0;
    virtual bool IsBikeStopped() = 0;
    // Shows or hides the heads-up overlays.
    virtual void SetFlag2(bool overlays) = 0;
    virtual void SetInputEnabled(bool enabled) = 0;
    virtual void StartFadeIn() = 0;
    virtual void StartFadeOut() = 0;
    virtual bool IsFadeFinished() = 0;
    virtual void SetBikeSound(bool on) = 0;
    // Result codes: 0 goal, 1 time up, 2 crash, 3 licence suspension.
    virtual void EndRun(int result) = 0;
};

// A camera path's matrix as the camera: the eye at its origin, looking along its z axis, up kept upright.
inline void SetCameraFromPath(CEngineController& controller, const D3DXMATRIX& matrix)
{
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 eye;
    D3DXVECTOR3 at;
    D3DXVec3TransformCoord(&eye, &origin, &matrix);
    D3DXVec3TransformCoord(&at, &ahead, &matrix);
    controller.SetCamera(eye, at, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

} // namespace Engine
