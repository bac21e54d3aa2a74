/*
 * Builds a truck whose container model comes from the spec's X file. The container sits at the
 * point of a named frame in the body, and that frame is hidden. While the container is carried,
 * the truck passes it its time step, its drawing and its device hooks. DropContainer hands it to
 * the world at most once; after that carried_ is false and the truck forwards nothing. The
 * destructor makes the container forget the truck, since a dropped container can outlive it.
 */
#include "Engine/Vehicles/Truck.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "Engine/Vehicles/TruckContainer.h"
#include "Engine/VirtualWorld.h"
#include "GameData/AmbientCarSpec.h"
#include "LibTavirno/TavirnoException.h"

namespace Engine {

CTruck::CTruck(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CTruckSpec& spec,
               const CString& ruleFile, CVirtualWorld* world)
    : CCar(KindTruck), world_(world)
{
    // Identity first, so mount_ is defined on the early return without a device.
    D3DXMatrixIdentity(&mount_);
    Setup(loader, device, spec, ruleFile, world);
    // Without a device there are no models at all, and so no container to carry.
    if (!device) {
        carried_ = false;
        return;
    }
    DX8::CFrame* model = device->CreateFrame(spec.ContainerXFile.c_str());
    DX8::CFrame* mountFrame = GetModelFrame() ? GetModelFrame()->FindFrame(spec.ContainerFrame.c_str()) : nullptr;
    if (!mountFrame) {
        // No container takes ownership of the model, so it is deleted before the exception.
        delete model;
        const std::string text = spec.BodyXFile + ":" + spec.ContainerFrame;
        Tavirno::ThrowTavirnoException(9, text.c_str());
    }
    mount_ = mountFrame->GetTransformMatrix();
    mountFrame->SetVisible(false);
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 mountPoint;
    // Transforming the origin through the mount matrix gives the mount's translation. That is
    // where the container's bottom-middle origin sits, in the truck's model coordinates.
    D3DXVec3TransformCoord(&mountPoint, &origin, &mount_);
    container_ = CSharedPtr<CTruckContainer>(new CTruckContainer(this, world, model, mountPoint));
}

CTruck::~CTruck()
{
    if (container_) {
        container_->ForgetTruck();
    }
}

void CTruck::DropContainer()
{
    if (!carried_ || !container_) {
        return;
    }
    // Registered as a roadside object before Drop copies the truck's speed and position into it.
    world_->AddObject(CSharedPtr<CAmbientObject>(container_));
    container_->Drop();
    // From here Update, Render and the device hooks leave the container alone.
    carried_ = false;
}

void CTruck::Update()
{
    CCar::Update();
    if (carried_ && container_) {
        container_->AdvanceTime();
    }
}

void CTruck::Render(const D3DXMATRIX& parent, bool pass)
{
    CCar::Render(parent, pass);
    if (carried_ && container_) {
        // With D3DX row vectors the mount matrix applies first, then the truck's, so the container
        // follows the truck.
        container_->RenderObject(mount_ * parent, pass);
    }
}

void CTruck::ReleaseDeviceObjects()
{
    CCar::ReleaseDeviceObjects();
    if (carried_ && container_) {
        container_->ReleaseDeviceObjects();
    }
}

void CTruck::RestoreDeviceObjects()
{
    CCar::RestoreDeviceObjects();
    if (carried_ && container_) {
        container_->RestoreDeviceObjects();
    }
}

} // namespace Engine
