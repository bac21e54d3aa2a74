#pragma once
// The base of every roadside object: a footprint and a model placed from the course's
// placement and the object's spec record.
#include "CarLogic/IAmbientObject.h"
#include "Engine/WorldObject/2DObject.h"
#include "Engine/WorldObject/3DObject.h"

#include <cstdint>
#include <memory>

namespace DX8 {
class CDirect3DDevice;
class CFrame;
} // namespace DX8

namespace GameData {
class CAmbientObjectSpecData;
class CAmbientObjectPositionData;
} // namespace GameData

namespace Engine {

class CAmbientObject : public C2DObject, public C3DObject, public virtual CarLogic::IAmbientObject {
public:
    // Sizes from the spec record, or from its model (through the device) times its scale.
    CAmbientObject(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                   const GameData::CAmbientObjectPositionData& placement);
    // An object of a ready model (owned): number -1, no turn, sizes and position left at 0.
    explicit CAmbientObject(DX8::CFrame* model);
    ~CAmbientObject() override;
    CAmbientObject(const CAmbientObject&) = delete;
    CAmbientObject& operator=(const CAmbientObject&) = delete;

    // False for objects drawn after the others, sorted by distance (the billboard).
    virtual bool IsOrderedFirst() const { return true; }

    // 3D part.
    void Render(const D3DXMATRIX& parent, bool pass) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    // Counts the moves of every roadside object along the road, so that what was read of
    // their places can tell it is old.
    void SetPosition(const C2DPoint& position) override;
    static std::uint64_t GetMoveCount() { return moves_; }

    // Logic engine.
    using C2DObject::GetPosition;
    void GetPosition(float& x, float& y) override;
    void GetVelocity(float& x, float& y) override;
    void GetSize(float& width, float& length) override;

    int GetObjectNumber() const { return number_; }
    bool IsVerticalReference() const { return verticalReference_; }
    double GetRotation() const { return rotation_; }
    DX8::CFrame* GetModelFrame() const { return model_.get(); }
    // Whether the lane searches see this object; an object may take itself out of them.
    bool IsSearchable() const { return searchable_; }
    void SetSearchable(bool searchable) { searchable_ = searchable; }

private:
    int number_ = -1;
    bool verticalReference_ = false;
    std::unique_ptr<DX8::CFrame> model_;
    double rotation_ = 0.0;
    bool searchable_ = true;
    static inline std::uint64_t moves_ = 0;
};

} // namespace Engine
