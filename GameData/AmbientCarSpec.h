#pragma once
// The ambient traffic's specifications: a table of car types, and one list per
// kind of vehicle (normal cars twice, trucks, buses, taxis, walkers).
#include "GameData/GameDataArray.h"

#include <memory>
#include <string>
#include <vector>

namespace GameData {

class CReader;

struct SCarTypeInfo {
    int Code = 0;
    std::string Name;
    // The driver's window, where the smoking hand sits.
    double WindowX = 0.0, WindowY = 0.0, WindowZ = 0.0;
    std::string HandXFile;
};

class CAmbientCarSpecCommon {
public:
    // The first row of the code; code 18 when there is none.
    const SCarTypeInfo& Find(int code) const;
    std::vector<SCarTypeInfo> Rows;
};

class CBuildAmbientCarSpecCommon : public CAmbientCarSpecCommon {
public:
    explicit CBuildAmbientCarSpecCommon(CReader& reader);
};

// What every vehicle has; the type code itself is not kept.
class CCarSpec {
public:
    virtual ~CCarSpec() = default;
    double SizeX = 0.0, SizeY = 0.0, SizeZ = 0.0;
    double TopSpeed = 0.0;
    double TopAcceleration = 0.0;
    std::string MipXFile;
    std::string BodyXFile;
    std::string BrakeLampXFile;
    std::string WinkerXFile;
    // Copied from the car type.
    double WindowX = 0.0, WindowY = 0.0, WindowZ = 0.0;
    std::string HandXFile;

protected:
    // Reads the common part and looks its type up (code 18 before anything of the own part is read).
    void ReadCommon(CReader& reader, const CAmbientCarSpecCommon& types);
};

class CNormalCarSpec : public CCarSpec {
public:
    CNormalCarSpec(CReader& reader, const CAmbientCarSpecCommon& types);
};

class CTruckSpec : public CCarSpec {
public:
    CTruckSpec(CReader& reader, const CAmbientCarSpecCommon& types);
    double ContainerSizeX = 0.0, ContainerSizeY = 0.0, ContainerSizeZ = 0.0;
    std::string ContainerXFile;
    std::string ContainerFrame;
};

class CBusSpec : public CCarSpec {
public:
    CBusSpec(CReader& reader, const CAmbientCarSpecCommon& types, const std::string& logicFile);
    std::string StopLampXFile;
    // Rules of the bus event.
    std::string LogicFile;
};

class CTaxiSpec : public CCarSpec {
public:
    CTaxiSpec(CReader& reader, const CAmbientCarSpecCommon& types, const std::string& logicFile);
    std::string LeftDoorFrame;
    std::string RightDoorFrame;
    // Rules of the taxi event.
    std::string LogicFile;
};

class CWalkerSpec : public CCarSpec {
public:
    CWalkerSpec(CReader& reader, const CAmbientCarSpecCommon& types, const std::string& logicFile);
    std::string AnimationSetFile;
    // The walkers' own rules.
    std::string LogicFile;
};

using CNormalCarSpecArray = CGameDataArray<CNormalCarSpec>;
using CTruckSpecArray = CGameDataArray<CTruckSpec>;
using CBusSpecArray = CGameDataArray<CBusSpec>;
using CTaxiSpecArray = CGameDataArray<CTaxiSpec>;
using CWalkerSpecArray = CGameDataArray<CWalkerSpec>;

class CAmbientCarSpec {
public:
    enum Kind { KindNormalCar = 0, KindTruck, KindBus, KindTaxi, KindWalker, KindNormalCar2, KindCount };
    // Number of specifications of a kind (0 to 5).
    int GetCount(int kind) const;

    CAmbientCarSpecCommon CarTypes;
    CNormalCarSpecArray NormalCars;
    CTruckSpecArray Trucks;
    CBusSpecArray Buses;
    CTaxiSpecArray Taxis;
    CWalkerSpecArray Walkers;
    CNormalCarSpecArray NormalCars2;
};

class CBuildAmbientCarSpec : public CAmbientCarSpec {
public:
    // The car type table, then files 00 to 05 in that order.
    CBuildAmbientCarSpec(CReader& typeTable, CReader* const (&files)[KindCount]);
};

} // namespace GameData
