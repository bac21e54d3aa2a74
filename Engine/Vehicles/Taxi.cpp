/*
 * Builds a taxi from its spec: the car setup, a second logic program from the spec's logic file,
 * and door frames looked up in the body model. Each step runs the car update, then StepDoor with
 * the step time, and turns the left door frame about its hinge. A child footprint is sized and
 * placed to match, so the swinging door takes up road space. That footprint counts as one of the
 * car's parts only from the opening callback to the closing one. SetLogic and the destructor make
 * the taxi's own program current again.
 */
#include "Engine/Vehicles/Taxi.h"

#include "DX8/Frame.h"
#include "Engine/Roadside/AmbientObject.h"
#include "Engine/VirtualWorld.h"
#include "GameData/AmbientCarSpec.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr double MaxDoorAngle = 1.3962634404500327; // 80 degrees
}

CTaxi::CTaxi(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CTaxiSpec& spec,
             const CString& ruleFile, CVirtualWorld* world)
    : CCar(KindTaxi)
{
    Setup(loader, device, spec, ruleFile, world);
    // The taxi owns this program; StartSpecialLogic makes it current.
    special_ = MakeProgram(world, spec.LogicFile.c_str(), loader);
    if (DX8::CFrame* body = GetModelFrame()) {
        doorFrames_[0] = body->FindFrame(spec.LeftDoorFrame.c_str());
        doorFrames_[1] = body->FindFrame(spec.RightDoorFrame.c_str());
    }
    // Only the left door gets a footprint, so the update loop skips the right frame.
    if (doorFrames_[0]) {
        doors_[0] = std::make_unique<CChild2DObject>(this);
    }
}

CTaxi::~CTaxi()
{
    // The car's own program is the one the car deletes; the special one goes with the taxi.
    RestoreLogic();
}

void CTaxi::SetLogic(CVirtualWorld* world, const CString& ruleFile, const GameData::CDataLoader& loader)
{
    CCar::SetLogic(world, ruleFile, loader);
    // After the base reloads the rules, the own program is made current even if the special one
    // was running.
    SetCurrentProgram(GetOwnProgram());
}

void CTaxi::OnDoorOpening()
{
    if (doors_[0]) {
        // As a part, the door footprint is tested by ClipMove while it swings.
        AddPart(doors_[0].get());
    }
}

void CTaxi::OnDoorClosed()
{
    if (doors_[0]) {
        RemovePart(doors_[0].get());
    }
}

void CTaxi::Update()
{
    CCar::Update();
    for (int door = 0; door < 2; ++door) {
        if (doorFrames_[door] && doors_[door]) {
            StepDoor(GetStepTime());
            SwingDoor(door);
        }
    }
}

void CTaxi::SwingDoor(int door)
{
    DX8::CFrame* frame = doorFrames_[door];
    // An opening of 0.5 gives 0.698 rad; the clamp keeps the angle within 0 to 80 degrees.
    const double angle = std::clamp(GetDoorOpening() * MaxDoorAngle, 0.0, MaxDoorAngle);
    D3DXMATRIX hinge = frame->GetTransformMatrix();
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, static_cast<float>(angle));
    // The rotation part swings; the hinge point (the translation) stays.
    rotation._41 = hinge._41;
    rotation._42 = hinge._42;
    rotation._43 = hinge._43;
    frame->SetTransformMatrix(rotation);

    // The door's length lies along z. With g = 1.0 at 80 degrees, across = 0.985 and along =
    // 0.174. When closed, across is 0.
    const double g = frame->GetExtent().z;
    const double across = g * std::sin(angle);
    const double along = g * std::cos(angle);
    doors_[door]->SetSize(across, along, GetHeight());
    // A down-lane taxi is turned half round: its left door is on the road's right.
    const double side = IsUpLane() ? 1.0 : -1.0;
    // The footprint's centre is half the projected size back from the hinge, as an offset from the
    // taxi's centre, mirrored for a down-lane taxi.
    doors_[door]->SetPosition({(hinge._41 - across * 0.5) * side, (hinge._43 - along * 0.5) * side});
}

} // namespace Engine
