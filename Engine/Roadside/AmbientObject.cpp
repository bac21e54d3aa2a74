/*
 * Builds a roadside object from its spec record and its course placement: size, position and
 * pass-through come from the spec, the turn from the placement's degrees, and a model matrix of
 * scale then turn about Y is built once. When a device and a model file are given, the loaded
 * frame's extent times the scale replaces the spec sizes. Drawing and device loss or reset go to
 * the owned frame when there is one, and do nothing otherwise. The logic-engine getters turn the
 * 2D state into floats, and every move along the road bumps a counter shared by all roadside
 * objects.
 */
#include "Engine/Roadside/AmbientObject.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/CourseData.h"

namespace Engine {

namespace {
// Pi over 180, rounded; a placement Rotation of 90 becomes about 1.5708 radians.
constexpr double DegreesToRadians = 0.017453292;
}

CAmbientObject::CAmbientObject(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                               const GameData::CAmbientObjectPositionData& placement)
    : number_(spec.ObjectNumber), verticalReference_(spec.VerticalReference),
      rotation_(placement.Rotation * DegreesToRadians)
{
    // The spec's Z size goes second and its Y size third, the same order as the model extent
    // below, so both sources fill the footprint alike.
    SetSize(spec.SizeX, spec.SizeZ, spec.SizeY);
    SetPosition(C2DPoint{placement.X, placement.Y});
    SetPassThrough(!spec.Collision);
    float scale = static_cast<float>(spec.Scale);
    D3DXMATRIX scaling;
    D3DXMATRIX pitch;
    D3DXMATRIX yaw;
    D3DXMatrixScaling(&scaling, scale, scale, scale);
    // A zero angle gives the identity, so the model matrix is in effect the scaling followed by
    // the Y turn.
    D3DXMatrixRotationX(&pitch, 0.0f);
    D3DXMatrixRotationY(&yaw, static_cast<float>(rotation_));
    D3DXMatrixMultiply(&modelMatrix_, &scaling, &pitch);
    D3DXMatrixMultiply(&modelMatrix_, &modelMatrix_, &yaw);
    // With no device or an empty file name, the spec sizes stay and model_ stays empty.
    if (device && !spec.XFile.empty()) {
        model_.reset(device->CreateFrame(spec.XFile.c_str()));
        if (model_) {
            const D3DXVECTOR3& extent = model_->GetExtent();
            // For example, an extent x of 2 at scale 1.5 gives a width of 3.
            SetSize(extent.x * scale, extent.z * scale, extent.y * scale);
        }
    }
}

CAmbientObject::CAmbientObject(DX8::CFrame* model) : model_(model) {}

void CAmbientObject::SetPosition(const C2DPoint& position)
{
    // Only a move along the road counts: a train crossing the road moves across it step after
    // step, and a search along the road need not know.
    if (position.y != GetPosition().y)
        ++moves_;
    // The counter is bumped first because the comparison must read the old position.
    C2DObject::SetPosition(position);
}

CAmbientObject::~CAmbientObject() = default;

void CAmbientObject::Render(const D3DXMATRIX& parent, bool pass)
{
    if (pass && model_)
        model_->Render(parent);
}

void CAmbientObject::ReleaseDeviceObjects()
{
    if (model_)
        model_->OnLostDevice();
}

void CAmbientObject::RestoreDeviceObjects()
{
    if (model_)
        model_->OnResetDevice();
}

void CAmbientObject::GetPosition(float& x, float& y)
{
    C2DPoint position = GetPosition();
    x = static_cast<float>(position.x);
    y = static_cast<float>(position.y);
}

// Roadside objects report no velocity, even those moved step by step through SetPosition.
void CAmbientObject::GetVelocity(float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
}

void CAmbientObject::GetSize(float& width, float& length)
{
    width = static_cast<float>(GetWidth());
    length = static_cast<float>(GetLength());
}

} // namespace Engine
