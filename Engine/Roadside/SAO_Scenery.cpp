/*
 * Builds the scenery objects from their spec and placement and then fits each one to the road or
 * world. A building hides one model frame. A crosswalk or crossing registers its Y with the road,
 * and a crossing also gets the two side-street walls from AddSideStreetWalls. A kerb is resized to
 * the full road length. A billboard draws a textured quad it owns. A parked car holds a
 * factory-made car and passes drawing and device loss on to it.
 */
#include "Engine/Roadside/SAO_Scenery.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "DX8/Texture.h"
#include "Engine/Hud/BlendedFan.h"
#include "Engine/ObjectFactory.h"
#include "Engine/Road/Road.h"
#include "Engine/VirtualWorld.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/CourseData.h"
#include "GameData/ScenarioData.h"
#include "Platform/D3DX/D3DXTexture.h"

#include <algorithm>

namespace Engine {

namespace {
constexpr double WallThickness = 0.2;
constexpr double WallHeight = 2.0;
constexpr double ShoulderWidth = 0.256;
constexpr D3DCOLOR OpaqueBlack = 0xFF000000;
constexpr D3DCOLOR White = 0xFFFFFFFF;
} // namespace

void AddSideStreetWalls(CRoad& road, CVirtualWorld* world, double y, CSharedPtr<CTransparentWall> (&walls)[2])
{
    // Each wall runs outward from a road edge. For example, a half width of 3.5 gives a length of
    // 107 and a centre at x = ±57, so the wall spans 3.5 to 110.5.
    const double length = road.GetHalfWidth() * 2.0 + 100.0;
    for (int side = 0; side < 2; ++side) {
        const double x = (side == 0 ? -1.0 : 1.0) * (road.GetHalfWidth() + length * 0.5);
        walls[side] = CSharedPtr<CTransparentWall>(new CTransparentWall(x, y, length, WallThickness, WallHeight));
        // With no world the walls are still made and stored in the array; they just never enter
        // the world.
        if (world) {
            world->AddObject(CSharedPtr<CAmbientObject>(walls[side]));
        }
    }
}

CSAO_Building::CSAO_Building(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                             const GameData::CAmbientObjectPositionData& placement)
    : CAmbientObject(device, spec, placement)
{
    if (GetModelFrame()) {
        // If the model lacks this frame, nothing is hidden.
        if (DX8::CFrame* box = GetModelFrame()->FindFrame("Frame1_buil_box_Layer1")) {
            box->SetVisible(false);
        }
    }
}

CSAO_Crosswalk::CSAO_Crosswalk(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                               const GameData::CAmbientObjectPositionData& placement, CRoad* road)
    : CAmbientObject(device, spec, placement)
{
    if (road) {
        road->AddCrosswalk(placement.Y);
    }
}

CSAO_Crossing::CSAO_Crossing(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                             const GameData::CAmbientObjectPositionData& placement,
                             const GameData::CScenarioData& scenario, CRoad* road, CVirtualWorld* world)
    : CAmbientObject(device, spec, placement)
{
    // The model's own "road_1-1.bmp" is kept when the scenario names no road texture.
    if (GetModelFrame() && !scenario.RoadTexture.empty()) {
        GetModelFrame()->ReplaceTexture("road_1-1.bmp", scenario.RoadTexture.c_str(), nullptr);
    }
    if (road) {
        road->AddCrossing(placement.Y);
        AddSideStreetWalls(*road, world, placement.Y, walls_);
    }
}

CSAO_Shoulder::CSAO_Shoulder(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                             const GameData::CAmbientObjectPositionData& placement, const CRoad& road)
    : CAmbientObject(device, spec, placement)
{
    // A placement at exactly X = 0 gives side 0, which puts the kerb on the centre line.
    const double side = placement.X > 0.0 ? 1.0 : (placement.X < 0.0 ? -1.0 : 0.0);
    // It spans the road from Y = 0 to its length, because it is centred at half the length and
    // sits 0.0005 beyond the half width.
    SetSize(ShoulderWidth, road.GetLength(), GetHeight());
    SetPosition({side * (road.GetHalfWidth() + 0.0005), road.GetLength() * 0.5});
}

double CSAO_Shoulder::GetInnerEdge(const CRoad& road)
{
    // The kerb's centre minus half its width. For example, a half width of 3.5 gives 3.5005 -
    // 0.128 = 3.3725.
    return road.GetHalfWidth() + 0.0005 - ShoulderWidth * 0.5;
}

CSAO_Billboard::CSAO_Billboard(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                               const GameData::CAmbientObjectPositionData& placement)
    : CAmbientObject(device, spec, placement), device_(device)
{
    // An 8 × 8 quad standing on its base, mapped once over the whole texture. White vertices leave
    // the texture's colours as they are.
    vertices_[0] = {-4.0f, 8.0f, 0.0f, White, 0.0f, 0.0f};
    vertices_[1] = {4.0f, 8.0f, 0.0f, White, 1.0f, 0.0f};
    vertices_[2] = {4.0f, 0.0f, 0.0f, White, 1.0f, 1.0f};
    vertices_[3] = {-4.0f, 0.0f, 0.0f, White, 0.0f, 1.0f};
    const auto* billboard = dynamic_cast<const GameData::CSAO_Billboard*>(&spec);
    // Without a device, a billboard spec or a file name, texture_ stays null and Render passes
    // null on.
    if (device_ && billboard && !billboard->TextureFile.empty()) {
        texture_ = device_->CreateTexture(billboard->TextureFile.c_str(), D3DX_DEFAULT, OpaqueBlack);
    }
}

CSAO_Billboard::~CSAO_Billboard() { delete texture_; }

void CSAO_Billboard::Render(const D3DXMATRIX& parent, bool pass)
{
    // It draws only in the pass where pass is false, while the parked car draws in the other.
    if (!pass && device_) {
        DrawBlendedFan(*device_, texture_, vertices_, parent);
    }
}

CSAO_Car::CSAO_Car(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                   const GameData::CAmbientObjectPositionData& placement, C3DObjectFactory& factory)
    : CAmbientObject(device, spec, placement)
{
    // Out-of-range data is clamped. For example, with 3 specs of a kind, ParkedCarSpec 7 becomes
    // 2. A kind with no specs makes no car.
    const int kind = std::clamp(placement.ParkedCarKind, 0, 5);
    const int count = factory.GetSpecCount(kind);
    const int type = std::clamp(placement.ParkedCarSpec, 0, std::max(0, count - 1));
    if (count > 0) {
        car_ = factory.CreateCar(kind, type, 0);
    }
    // Without a car, the object keeps the spec's size and Render draws nothing.
    if (car_) {
        car_->SetPosition(GetPosition());
        SetSize(car_->GetWidth(), car_->GetLength(), car_->GetHeight());
    }
}

CSAO_Car::~CSAO_Car() = default;

void CSAO_Car::Render(const D3DXMATRIX& parent, bool pass)
{
    if (pass && car_) {
        if (DX8::CFrame* model = car_->GetModelFrame()) {
            model->Render(parent);
        }
    }
}

// Device loss goes to the held car, which owns the model.
void CSAO_Car::ReleaseDeviceObjects()
{
    if (car_) {
        car_->ReleaseDeviceObjects();
    }
}

void CSAO_Car::RestoreDeviceObjects()
{
    if (car_) {
        car_->RestoreDeviceObjects();
    }
}

} // namespace Engine
