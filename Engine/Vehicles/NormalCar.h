#pragma once
// An ordinary ambient car: nothing beyond the car itself.
#include "Engine/Vehicles/Car.h"

namespace Engine {

class CNormalCar : public CCar {
public:
    CNormalCar(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CCarSpec& spec,
               const CString& ruleFile, CVirtualWorld* world)
        : CCar(KindNormalCar)
    {
        Setup(loader, device, spec, ruleFile, world);
    }
};

} // namespace Engine
