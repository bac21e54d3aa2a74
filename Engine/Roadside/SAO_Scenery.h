#pragma once
// The scenery members of the special roadside objects: buildings, crosswalks, intersections,
// trains, kerbs and billboards.
#include "DX8/Vertex.h"
#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Roadside/TransparentWall.h"

namespace DX8 {
class CTexture;
}

namespace GameData {
class CScenarioData;
}

namespace Engine {

class C3DObjectFactory;
class CCar;
class CRoad;
class CVirtualWorld;

// The two invisible walls along a side street or a railway beyond each road edge.
void AddSideStreetWalls(CRoad& road, CVirtualWorld* world, double y, CSharedPtr<CTransparentWall> (&walls)[2]);

class CSAO_Building : public CAmbientObject {
public:
    // Hides the model's collision box.
    CSAO_Building(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                  const GameData::CAmbientObjectPositionData& placement);
};

class CSAO_Crosswalk : public CAmbientObject {
public:
    // Registers its position with the road, which paints the stripes.
    CSAO_Crosswalk(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                   const GameData::CAmbientObjectPositionData& placement, CRoad* road);
    void Render(const D3DXMATRIX&, bool) override {}
};

class CSAO_Crossing : public CAmbientObject {
public:
    // The intersection surface in the scenario's road texture; registers with the road and
    // walls off the side street.
    CSAO_Crossing(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                  const GameData::CAmbientObjectPositionData& placement, const GameData::CScenarioData& scenario,
                  CRoad* road, CVirtualWorld* world);

private:
    CSharedPtr<CTransparentWall> walls_[2];
};

// Moved by its railroad crossing.
class CSAO_Train : public CAmbientObject {
public:
    using CAmbientObject::CAmbientObject;
};

class CSAO_Shoulder : public CAmbientObject {
public:
    // The kerb along the whole road on the side of the placement.
    CSAO_Shoulder(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                  const GameData::CAmbientObjectPositionData& placement, const CRoad& road);
    // How far from the centre line the kerb's face stands: it reaches a little into the roadway.
    static double GetInnerEdge(const CRoad& road);
};

class CSAO_Billboard : public CAmbientObject {
public:
    CSAO_Billboard(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                   const GameData::CAmbientObjectPositionData& placement);
    ~CSAO_Billboard() override;

    // Drawn blended after the others.
    bool IsOrderedFirst() const override { return false; }
    void Render(const D3DXMATRIX& parent, bool pass) override;

private:
    DX8::CDirect3DDevice* device_;
    DX8::CTexture* texture_ = nullptr;
    DX8::D3DLVERTEX vertices_[4];
};

// A parked car: made by the factory from the placement's kind and type, standing still.
class CSAO_Car : public CAmbientObject {
public:
    CSAO_Car(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
             const GameData::CAmbientObjectPositionData& placement, C3DObjectFactory& factory);
    ~CSAO_Car() override;

    void Render(const D3DXMATRIX& parent, bool pass) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;
    CCar* GetCar() const { return car_.Get(); }

private:
    CSharedPtr<CCar> car_;
};

} // namespace Engine
