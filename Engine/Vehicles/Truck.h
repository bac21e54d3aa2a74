#pragma once
// A truck: a car carrying a container that it can drop on the road once.
#include "Engine/Vehicles/Car.h"
#include "Engine/Vehicles/TruckContainer.h"

namespace GameData {
class CTruckSpec;
}

namespace Engine {

class CTruck : public CCar {
public:
    // Throws the product exception 9 naming the model and the frame when the body has no
    // container frame.
    CTruck(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CTruckSpec& spec,
           const CString& ruleFile, CVirtualWorld* world);
    // A dropped container outlives its truck on the roadside.
    ~CTruck() override;

    // Hands the container to the roadside; after that the truck is a plain car.
    void DropContainer();
    bool IsCarrying() const { return carried_; }
    const CSharedPtr<CTruckContainer>& GetContainer() const { return container_; }

    void Update() override;
    void Render(const D3DXMATRIX& parent, bool pass) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

private:
    CVirtualWorld* world_;
    D3DXMATRIX mount_;
    CSharedPtr<CTruckContainer> container_;
    bool carried_ = true;
};

} // namespace Engine
