/*
 * A hand that is a child footprint of a car: 0.2 in each size, placed at the window offset, with a
 * frame loaded through the device and deleted in the destructor. SetProgress turns a 0 to 1
 * progress into a swing about Y and a lift about Z. Render puts lift, swing, the window offset and
 * the car's matrix together in that order.
 */
#include "Engine/Roadside/CigaretteHand.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"

#include <cmath>

namespace Engine {

namespace {
constexpr double Degree = D3DX_PI / 180.0;
constexpr double HandSize = 0.2;
} // namespace

CCigaretteHand::CCigaretteHand(C2DObject* car, DX8::CDirect3DDevice* device, const std::string& modelFile,
                               const D3DXVECTOR3& offset)
    : CChild2DObject(car), offset_(offset)
{
    if (device) {
        frame_ = device->CreateFrame(modelFile.c_str());
    }
    SetSize(HandSize, HandSize, HandSize);
    // The model's z offset becomes the footprint's y.
    SetPosition({offset.x, offset.z});
    SetProgress(0.0);
}

CCigaretteHand::~CCigaretteHand() { delete frame_; }

void CCigaretteHand::SetProgress(double a)
{
    // Progress 0 turns the hand by minus pi; progress 1 gives no swing.
    swing_ = -(1.0 - a) * D3DX_PI;
    // Up to 30 degrees and back down to -15.
    lift_ = a < 0.5 ? a * 2.0 * 30.0 * Degree : (30.0 - (a - 0.5) * 2.0 * 45.0) * Degree;
}

void CCigaretteHand::Render(const D3DXMATRIX& carMatrix)
{
    if (!frame_) {
        return;
    }
    D3DXMATRIX swing, lift, at;
    D3DXMatrixRotationY(&swing, static_cast<float>(swing_));
    D3DXMatrixRotationZ(&lift, static_cast<float>(lift_));
    D3DXMatrixTranslation(&at, offset_.x, offset_.y, offset_.z);
    // For example, progress 0.25 gives a lift of 15 degrees, 0.5 gives 30 degrees, and 1 gives 30
    // minus 45, or minus 15 degrees.
    frame_->Render(lift * swing * at * carMatrix);
}

void CCigaretteHand::ReleaseDeviceObjects()
{
    if (frame_) {
        frame_->OnLostDevice();
    }
}

void CCigaretteHand::RestoreDeviceObjects()
{
    if (frame_) {
        frame_->OnResetDevice();
    }
}

} // namespace Engine
