// The engine's controls for the sequences, its camera and the drawing of the world.
#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "DX8/Sprite.h"
#include "Engine/Engine.h"
#include "Engine/Host/TextRenderer.h"
#include "Engine/Hud/Pointers.h"
#include "Engine/Input/InputDeviceMouse.h"
#include "Engine/Road/Road.h"
#include "Engine/Roadside/SAO_Scenery.h"
#include "Engine/Sequences/EventActivator.h"
#include "Engine/Vehicles/Bike.h"
#include "GameData/FadeInOut.h"
#include "GameData/ScenarioData.h"
#include "Platform/Win32/Kernel.h"
#include "WaveData/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Engine {

namespace {

constexpr double Pi = 3.14159265358979323846;

D3DXVECTOR3 Transform(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, &matrix);
    return out;
}

D3DCOLORVALUE ColourOf(const GameData::SColorValue& value) { return {value.r, value.g, value.b, value.a}; }

} // namespace

// Eye and target arrive in road coordinates and are turned into world points by the road, while up
// is kept as given. Each branch of UpdateCamera overwrites all three, so a camera set here lasts
// only until the next UpdateCamera.
void CEngine::SetCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up)
{
    eye_ = road_->GetWorldPoint(eye, true);
    target_ = road_->GetWorldPoint(target, true);
    up_ = up;
}

// Returns the previous culling flag, so a caller can restore it later. UpdateCamera overwrites the
// flag for camera types 1, 2 and the free camera, but not for type 0.
bool CEngine::SetFlag(bool culling) { return std::exchange(culling_, culling); }

// Cars are cleared only when the kerb lane goes from open to closed. Repeating true, or opening
// the lane, clears nothing.
void CEngine::SetReevaluate(bool curbLaneClosed)
{
    bool closing = curbLaneClosed && !curbLaneClosed_;
    curbLaneClosed_ = curbLaneClosed;
    if (closing)
        ClearCarsAroundBike();
}

// Puts the stopped bike at the kerb, steps it clear of the up-side objects, then clear of parked
// cars, and finally resets the camera, shake, nearby cars and input centre to the new spot.
void CEngine::PlaceObjects()
{
    bike_->StopBike();
    bike_->SetSpeed(0.0);
    C2DPoint at = bike_->GetPosition();
    at.x = GetBikeKerbX();
    bike_->SetPosition(at);
    for (int i = 0; i < upObjects_.GetSize(); ++i) {
        CSharedPtr<CAmbientObject> object = upObjects_.GetAt(i);
        // The probe asks to move 2 forward. If the whole move comes back unchanged, this object
        // does not block the bike. The test is an exact comparison of both components.
        C2DPoint probe = C2DObject::ClipMoveAgainst({0.0, 2.0}, *bike_, *object);
        if (probe.x == 0.0 && probe.y == 2.0)
            continue;
        at = bike_->GetPosition();
        // Example with bike half width 0.5: an object of width 3 with the bike at x -3 gives 0 >
        // -0.5, so the bike moves back 5. An object of width 2 gives -1 > -0.5, which is false, so
        // the bike steps aside to x -1.
        if (object->GetWidth() + at.x > -bike_->GetHalfWidth())
            at.y -= 5.0;
        else
            at.x += object->GetWidth();
        bike_->SetPosition(at);
    }
    // A step aside by a parked car's width can still leave the bike inside it, and a car
    // parked at the kerb stands exactly where the bike goes: the bike goes back to the kerb
    // behind every such car (a row of them one after another) instead.
    constexpr double ParkedCarGap = 1.0;
    // Each move puts the bike behind one car, which can land it inside the next car of a row. The
    // passes repeat until a whole pass finds no car within the 0.5 margin.
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 0; i < allObjects_.GetSize(); ++i) {
            const CAmbientObject* object = allObjects_.PeekAt(i);
            if (!dynamic_cast<const CSAO_Car*>(object) || !object->OverlapsWithMargin(*bike_, 0.5))
                continue;
            at.x = GetBikeKerbX();
            // Example: a car at y 100 with half length 2 and a bike with half length 1 gives y =
            // 100 - 2 - 1 - 1 = 96.
            at.y = object->GetPosition().y - object->GetHalfLength() - bike_->GetHalfLength() - ParkedCarGap;
            bike_->SetPosition(at);
            moved = true;
        }
    }
    // The camera must follow the new position before the shake is reset and the cars around the
    // bike are cleared.
    UpdateCamera();
    bike_->SetShakeTime(0.0);
    ClearCarsAroundBike();
    if (input_)
        input_->Recenter(0.0, 0.0);
}

void CEngine::LoadGoal()
{
    bike_->SetLogic(this, CString("BikeLogic_Goal.txt"), *loader_);
    // A negative lane index means the bike is on the up side. Only that side's cars switch to the
    // direction logic, and bikes and walkers keep their own logic.
    CCarList& cars = road_->GetLaneIndex(bike_->GetPosition().x) < 0 ? upCars_ : downCars_;
    for (int i = 0; i < cars.GetSize(); ++i) {
        CSharedPtr<CCar> car = cars.GetAt(i);
        if (car->GetKind() != CCar::KindBike && car->GetKind() != CCar::KindWalker)
            car->SetLogic(this, CString("CarLogic_Direction.txt"), *loader_);
    }
    SetInputEnabled(false);
    // The goal sprite is made only when there is a device. reset releases any earlier sprite.
    // DrawHeadsUp blinks this sprite while the bike is driven by logic.
    if (device_) {
        autoDriveSprite_.reset(device_->CreateSpriteFromFile("Bitmap/Engine/Goal.bmp", 0));
        autoDriveSprite_->SetAlpha(0.8f);
        autoDriveSprite_->SetTextureStageState(D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        autoDriveSprite_->SetTextureStageState(D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    }
}

// True only when the speed is at most 0.5 and the bike is in a kerb lane (index -1 or 1) within
// 1.5 of the road's edge. With a half width of 7, lane -1 needs x <= -5.5 and lane 1 needs x >=
// 5.5.
bool CEngine::IsBikeStopped()
{
    if (bike_->GetSpeed() > 0.5)
        return false;
    double x = bike_->GetPosition().x;
    int lane = road_->GetLaneIndex(x);
    double half = road_->GetHalfWidth();
    return (lane == -1 && x <= 1.5 - half) || (lane == 1 && x >= half - 1.5);
}

// Disabling only turns the input off. Enabling also starts a recentering run timed from this tick
// count.
void CEngine::SetInputEnabled(bool enabled)
{
    if (input_)
        input_->SetEnabled(enabled);
    if (enabled) {
        recentering_ = true;
        recenterStart_ = Win32::GetTickCount64();
    }
}

void CEngine::StartFadeIn() { fade_->StartFadeIn(1.0); }

void CEngine::StartFadeOut() { fade_->StartFadeOut(1.0); }

bool CEngine::IsFadeFinished() { return fade_->IsFinished(); }

void CEngine::SetBikeSound(bool on)
{
    if (on) {
        // The engine sound is updated before it starts, so it starts from the bike's present state
        // rather than an old one.
        UpdateEngineSound();
        sound_->StartSound(engineSound_, true);
    } else {
        sound_->StopSound(engineSound_);
    }
}

void CEngine::UpdateCamera()
{
    C2DPoint bike = bike_->GetPosition();
    switch (cameraType_) {
    // Rider view. The eye is the bike's road position plus its viewpoint, and the target is 100
    // ahead, turned by -lookAngle_ about the vertical. Both go through the road's orientation at
    // the bike. The shake offset is scaled by the forward distance, so it tilts the line of sight.
    // Up follows the bike's rotation.
    case 0: {
        D3DXVECTOR3 pivot = road_->GetWorldPosition(bike.x, bike.y, true);
        D3DXVECTOR3 eye = pivot + bike_->GetViewpoint();
        float look = static_cast<float>(-lookAngle_);
        D3DXVECTOR3 target = eye + D3DXVECTOR3(100.0f * std::sin(look), 0.0f, 100.0f * std::cos(look));
        D3DXMATRIX orientation = road_->GetOrientation(bike.y, pivot, false);
        eye_ = Transform(eye, orientation);
        target_ = Transform(target + bike_->GetShakeOffset() * (100.0f * std::cos(look)), orientation);
        D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXVec3TransformNormal(&up_, &up, &bike_->GetRotation());
        viewer_ = bike_.get();
        break;
    }
    // Overhead view: the eye is 50 above the bike and 1 behind it, looking down at the bike. Only
    // type 2 turns culling on.
    case 1:
    case 2:
        target_ = road_->GetWorldPosition(bike.x, bike.y, false);
        eye_ = road_->GetWorldPosition(bike.x, bike.y, true) + D3DXVECTOR3(0.0f, 50.0f, -1.0f);
        up_ = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        viewer_ = bike_.get();
        culling_ = cameraType_ == 2;
        break;
    // Free camera at velder_'s position and height, looking at a point 10 below it turned by tilt,
    // then heading. Culling is always off here.
    default: {
        D3DXMATRIX tilt;
        D3DXMATRIX heading;
        D3DXMatrixRotationX(&tilt, static_cast<float>(velder_.tilt));
        D3DXMatrixRotationY(&heading, static_cast<float>(velder_.heading));
        D3DXMATRIX turn = tilt * heading;
        C2DPoint at = velder_.GetPosition();
        eye_ = road_->GetWorldPosition(at.x, at.y, false) + D3DXVECTOR3(0.0f, static_cast<float>(velder_.height), 0.0f);
        target_ = eye_ + Transform(D3DXVECTOR3(0.0f, -10.0f, 0.0f), turn);
        up_ = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        viewer_ = &velder_;
        culling_ = false;
        break;
    }
    }
}

// An object is rejected if it lies off the road's length, if there is no viewer, or if it is at
// least cameraDepth_ from the viewer. With culling on, it is drawn when any corner lies on or
// ahead of the line through the viewer across the look direction. With lookAngle_ 0 that direction
// is (0, 1), so an object wholly behind the viewer along the road gives negative products at all
// four corners and is hidden.
bool CEngine::IsVisible(const C2DObject& object) const
{
    C2DPoint position = object.GetPosition();
    if (position.y < 0.0 || position.y > road_->GetLength())
        return false;
    if (!viewer_ || viewer_->GetDistance(object) >= cameraDepth_)
        return false;
    if (!culling_)
        return true;
    C2DPoint from = viewer_->GetPosition();
    double angle = Pi / 2.0 + lookAngle_;
    double dx = std::cos(angle);
    double dy = std::sin(angle);
    for (C2DPoint corner : {object.GetFrontLeft(), object.GetFrontRight(), object.GetRearLeft(), object.GetRearRight()}) {
        if ((corner.x - from.x) * dx + (corner.y - from.y) * dy >= 0.0)
            return true;
    }
    return false;
}

// D3DX multiplies row vectors left to right. So the model's local matrix acts first, then the move
// to the lifted world point, then the road's orientation at the object's place along the road;
// reordering would turn the model about the wrong point.
D3DXMATRIX CEngine::PlacementMatrix(const C2DObject& object, const D3DXMATRIX& local, double lift, bool flat) const
{
    C2DPoint position = object.GetPosition();
    D3DXVECTOR3 point = road_->GetWorldPosition(position.x, position.y, true);
    point.y += static_cast<float>(lift);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, point.x, point.y, point.z);
    return local * translation * road_->GetOrientation(position.y, point, flat);
}

void CEngine::DrawWorld()
{
    IDirect3DDevice8* d3d = device_->GetD3DDevice();
    // The field of view blends linearly by zoom_. Example: zoom_ 0.25, cameraFov_ 1.0 and zoomFov_
    // 0.5 give 0.75 + 0.125 = 0.875.
    double fov = (1.0 - zoom_) * cameraFov_ + zoom_ * zoomFov_;
    float aspect = static_cast<float>(device_->GetBackBufferWidth()) / static_cast<float>(device_->GetBackBufferHeight());
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, static_cast<float>(fov), aspect, 0.1f, 300.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye_, &target_, &up_);
    device_->SetTransform(D3DTS_PROJECTION, projection);
    device_->SetTransform(D3DTS_VIEW, view);
    drawnCars_ = 0;
    drawnObjects_ = 0;

    // The sky is centred on the bike and drawn with depth testing and lighting off, so it never
    // hides the scene drawn after it. Both states are restored afterwards.
    if (layers_[0] && sky_) {
        C2DPoint bike = bike_->GetPosition();
        D3DXVECTOR3 at = road_->GetWorldPosition(bike.x, bike.y, true);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, at.x, at.y, at.z);
        d3d->SetRenderState(D3DRS_ZENABLE, 0);
        d3d->SetRenderState(D3DRS_LIGHTING, 0);
        sky_->Render(world);
        d3d->SetRenderState(D3DRS_ZENABLE, 1);
        d3d->SetRenderState(D3DRS_LIGHTING, 1);
    }
    if (layers_[1]) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device_->SetTransform(D3DTS_WORLD, identity);
        double viewerY = viewer_ ? viewer_->GetPosition().y : 0.0;
        // Only the stretch within cameraDepth_ of the viewer is drawn, clamped to [0, length].
        // With no viewer the window is centred on 0.
        road_->Draw(std::max(viewerY - cameraDepth_, 0.0), std::min(viewerY + cameraDepth_, road_->GetLength()));
    }
    // Order: the first object pass, then the bike and the first car pass, then the second object
    // pass and the second car pass, so everything drawn in a second pass follows all first-pass
    // geometry.
    if (layers_[2])
        DrawObjects(true);
    if (layers_[3]) {
        D3DXMATRIX world = PlacementMatrix(*bike_, bike_->GetModelMatrix(), 0.0, false);
        bike_->RenderObject(world, true);
        DrawCars(true);
    }
    if (layers_[2])
        DrawObjects(false);
    if (layers_[3])
        DrawCars(false);

    if (overlays_) {
        if (timeLimit_)
            timeLimit_->Draw();
        if (distance_)
            distance_->Draw();
    }
    DrawOverlay();
}

// The first pass takes all but the trailing entries in list order. The second pass takes only the
// trailing entries, sorted from farthest to nearest by ground distance to the eye: road x against
// eye x, and road y against eye z.
void CEngine::DrawObjects(bool firstPass)
{
    int count = allObjects_.GetSize();
    int trailing = allObjects_.GetTrailingCount();
    std::vector<CSharedPtr<CAmbientObject>> taken;
    for (int i = firstPass ? 0 : count - trailing; i < (firstPass ? count - trailing : count); ++i)
        taken.push_back(allObjects_.GetAt(i));
    if (!firstPass) {
        auto distance = [this](const CSharedPtr<CAmbientObject>& object) {
            C2DPoint p = object->GetPosition();
            return std::hypot(p.x - eye_.x, p.y - eye_.z);
        };
        std::sort(taken.begin(), taken.end(), [&](const CSharedPtr<CAmbientObject>& a, const CSharedPtr<CAmbientObject>& b) {
            return distance(a) > distance(b);
        });
    }
    // Objects standing on a pavement piece (number 25) are lifted onto it.
    std::vector<CAmbientObject*> pavements;
    // Pavement pieces are gathered from the whole list, not only this pass's share, so an object
    // in either pass can be lifted by any of them.
    for (int i = 0; i < count; ++i) {
        CSharedPtr<CAmbientObject> object = allObjects_.GetAt(i);
        if (object->GetObjectNumber() == 25)
            pavements.push_back(object.Get());
    }
    for (const CSharedPtr<CAmbientObject>& object : taken) {
        if (!IsVisible(*object))
            continue;
        double lift = 0.0;
        // A pavement piece is never lifted by another one. Any other object is raised 0.2 by the
        // first pavement it overlaps.
        if (object->GetObjectNumber() != 25) {
            for (CAmbientObject* pavement : pavements) {
                if (pavement->Overlaps(*object)) {
                    lift = 0.2;
                    break;
                }
            }
        }
        D3DXMATRIX world = PlacementMatrix(*object, object->GetModelMatrix(), lift, object->IsVerticalReference());
        object->RenderObject(world, firstPass);
        ++drawnObjects_;
    }
}

void CEngine::DrawCars(bool pass)
{
    // Up cars are drawn before down cars, and each visible car counts toward the statistics line
    // of the debug overlay.
    for (CCarList* list : {&upCars_, &downCars_}) {
        for (int i = 0; i < list->GetSize(); ++i) {
            CSharedPtr<CCar> car = list->GetAt(i);
            if (!IsVisible(*car))
                continue;
            D3DXMATRIX world = PlacementMatrix(*car, car->GetModelMatrix(), 0.0, false);
            car->RenderObject(world, pass);
            ++drawnCars_;
        }
    }
}

void CEngine::DrawOverlay()
{
    // The eleven debug lines are drawn 14 pixels apart from y 20, each prefixed by its index. The
    // line equal to debugSelection_ is white and the rest are grey. The %.* precision keeps each
    // read within its buffer.
    if (debugMode_ && textRenderer_) {
        char lines[11][128];
        D3DXVECTOR3 offset = bike_->GetViewpointOffset();
        std::snprintf(lines[0], sizeof lines[0], "CameraDepth :%3.3f", cameraDepth_);
        std::snprintf(lines[1], sizeof lines[1], "MipLine     :%3.3f", mipLine_);
        std::snprintf(lines[2], sizeof lines[2], "CameraFOV   :%3.3f", cameraFov_);
        std::snprintf(lines[3], sizeof lines[3], "ZoomFOV     :%3.3f", zoomFov_);
        std::snprintf(lines[4], sizeof lines[4], "CameraPosX  :%3.3f", offset.x);
        std::snprintf(lines[5], sizeof lines[5], "CameraPosY  :%3.3f", offset.y);
        std::snprintf(lines[6], sizeof lines[6], "CameraPosZ  :%3.3f", offset.z);
        std::snprintf(lines[7], sizeof lines[7], "CameraType  :%d", cameraType_);
        std::snprintf(lines[8], sizeof lines[8], "TotalCar    :%d", upCars_.GetSize() + downCars_.GetSize());
        std::snprintf(lines[9], sizeof lines[9], "BikePos(%.1f) Car(%d) Obj(%d) %s", bike_->GetPosition().y, drawnCars_,
                      drawnObjects_, activeActivator_ ? activeActivator_->GetName().c_str() : "");
        DX8::DrawStatistics statistics = device_->GetDrawStatistics();
        std::snprintf(lines[10], sizeof lines[10], "V:%d IV:%d P:%d DPC:%d", statistics.Vertices, statistics.Indices,
                      statistics.Primitives, statistics.DrawCalls);
        for (int line = 0; line < 11; ++line) {
            char text[sizeof lines[0] + 16];
            std::snprintf(text, sizeof text, "%2d : %.*s", line, static_cast<int>(sizeof lines[0]), lines[line]);
            textRenderer_->DrawText(0, 20 + 14 * line, line == debugSelection_ ? 0xffffffffu : 0xff808080u, text);
        }
    }
    DrawHeadsUp();
    // Last, so that no gauge covers the question.
    if (exitQuestion_ && textRenderer_)
        textRenderer_->DrawText(260, 220, 0xffffff32u, "Exit? [Yes/No]");
}

void CEngine::DrawHeadsUp()
{
    if (meterFrameSprite_)
        meterFrameSprite_->Draw(384.0f, 0.0f);
    // The meter is drawn even without overlays. Everything after the return needs overlays_.
    bike_->DrawMeter(debugMode_);
    if (!overlays_)
        return;
    float width = static_cast<float>(device_->GetBackBufferWidth());
    float height = static_cast<float>(device_->GetBackBufferHeight());
    // The goal sprite shows during the first 300 of every 600 ticks, centred on the back buffer,
    // and only while logic drives the bike.
    if (bike_->IsDrivenByLogic() && Win32::GetTickCount() % 600 < 300 && autoDriveSprite_) {
        autoDriveSprite_->Draw((width - autoDriveSprite_->GetWidth()) / 2.0f,
                               (height - autoDriveSprite_->GetHeight()) / 2.0f);
    }
    if (input_ && input_->IsEnabled() && cursorRangeSprite_) {
        cursorRangeSprite_->Draw(input_->GetCenterX() - cursorRangeSprite_->GetWidth() / 2.0f,
                                 input_->GetCenterY() - cursorRangeSprite_->GetHeight() / 2.0f);
    }
    // The mouse cursor is drawn only while the player drives, at the position the mouse device
    // reports.
    if (!bike_->IsDrivenByLogic() && mouse_) {
        int x = 0;
        int y = 0;
        mouse_->GetCursorPos(x, y);
        cursor_.Draw(static_cast<float>(x), static_cast<float>(y), device_);
    }
}

void CEngine::SetDeviceStates()
{
    IDirect3DDevice8* d3d = device_->GetD3DDevice();
    // Texture stage 0 multiplies the texture by the diffuse colour for both colour and alpha.
    // Textures mirror across U and repeat along V.
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d3d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d3d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d3d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    d3d->SetTextureStageState(0, D3DTSS_MAXANISOTROPY, 1);
    d3d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
    d3d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    d3d->SetRenderState(D3DRS_ZENABLE, 1);
    d3d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d3d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d3d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // The blend factors are set for ordinary alpha blending, but blending and alpha testing stay
    // off. The alpha reference 8 with GREATEREQUAL takes effect only if alpha testing is turned
    // on.
    d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d3d->SetRenderState(D3DRS_ALPHAREF, 8);
    d3d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d3d->SetRenderState(D3DRS_DITHERENABLE, 0);
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3d->SetRenderState(D3DRS_FOGENABLE, 0);
    d3d->SetRenderState(D3DRS_EDGEANTIALIAS, 0);
    d3d->SetRenderState(D3DRS_SPECULARENABLE, 0);
    d3d->SetRenderState(D3DRS_STENCILENABLE, 0);
    d3d->SetRenderState(D3DRS_CLIPPING, 1);
    d3d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    d3d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
    d3d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    d3d->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);

    // One directional light takes its three colours from the scenario. Its direction (1, -10, 1)
    // points mostly downward.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = ColourOf(scenario_->SceneLight.Diffuse);
    light.Specular = ColourOf(scenario_->SceneLight.Specular);
    light.Ambient = ColourOf(scenario_->SceneLight.Ambient);
    light.Direction = D3DXVECTOR3(1.0f, -10.0f, 1.0f);
    d3d->SetLight(0, &light);
    d3d->LightEnable(0, 1);
    d3d->SetRenderState(D3DRS_LIGHTING, 1);
    d3d->SetRenderState(D3DRS_AMBIENT, scenario_->AmbientColor);
}

} // namespace Engine
