/*
 * Reads the ambient vehicle data. First comes a type table of rows keyed by code. Then each kind's
 * file gives serial-indexed entries, and both the table and the entry lists end at -1. Each
 * vehicle spec reads the common fields, then takes the window position and hand file from its type
 * row. Bus, taxi and walker files give a logic file name ahead of their entries, and every entry
 * of that kind gets a copy.
 */
#include "GameData/AmbientCarSpec.h"

#include "GameData/Reader.h"

namespace GameData {

const SCarTypeInfo& CAmbientCarSpecCommon::Find(int code) const
{
    // A linear search, where the first row with a matching code wins if codes repeat.
    for (const SCarTypeInfo& row : Rows)
        if (row.Code == code)
            return row;
    // Reached only when no row matches the code.
    ThrowGameDataException(18);
}

CBuildAmbientCarSpecCommon::CBuildAmbientCarSpecCommon(CReader& reader)
{
    for (;;) {
        int code = reader.ReadRequiredIntValue("車種コード");
        // -1 ends the table and is not stored.
        if (code == -1)
            break;
        SCarTypeInfo row;
        row.Code = code;
        // The code serves as the item index while this row's fields are read.
        reader.SetIndex(code);
        reader.ReadString(row.Name, "車種名");
        reader.ReadDouble(row.WindowX, "窓座標X");
        reader.ReadDouble(row.WindowY, "窓座標Y");
        reader.ReadDouble(row.WindowZ, "窓座標Z");
        reader.ReadString(row.HandXFile, "タバコ手Xファイル");
        reader.ClearIndex();
        Rows.push_back(std::move(row));
    }
}

void CCarSpec::ReadCommon(CReader& reader, const CAmbientCarSpecCommon& types)
{
    // The code is looked up only after the remaining common fields, so an unknown code throws once
    // they have all been read.
    int code = reader.ReadIntValue("車種コード");
    reader.ReadDouble(SizeX, "xサイズ");
    reader.ReadDouble(SizeY, "yサイズ");
    reader.ReadDouble(SizeZ, "zサイズ");
    reader.ReadDouble(TopSpeed, "最高速度");
    reader.ReadDouble(TopAcceleration, "最大加速度");
    reader.ReadString(MipXFile, "ミップオブジェクトXファイル");
    reader.ReadString(BodyXFile, "ボディXファイル");
    reader.ReadString(BrakeLampXFile, "ブレーキランプXファイル");
    reader.ReadString(WinkerXFile, "ウインカーXファイル");
    // The reference is into Rows, so the values are copied before types could change.
    const SCarTypeInfo& type = types.Find(code);
    WindowX = type.WindowX;
    WindowY = type.WindowY;
    WindowZ = type.WindowZ;
    HandXFile = type.HandXFile;
}

CNormalCarSpec::CNormalCarSpec(CReader& reader, const CAmbientCarSpecCommon& types)
{
    ReadCommon(reader, types);
}

CTruckSpec::CTruckSpec(CReader& reader, const CAmbientCarSpecCommon& types)
{
    ReadCommon(reader, types);
    reader.ReadDouble(ContainerSizeX, "コンテナサイズX");
    reader.ReadDouble(ContainerSizeY, "コンテナサイズY");
    reader.ReadDouble(ContainerSizeZ, "コンテナサイズZ");
    reader.ReadString(ContainerXFile, "コンテナXファイル");
    reader.ReadString(ContainerFrame, "コンテナフレーム名");
}

CBusSpec::CBusSpec(CReader& reader, const CAmbientCarSpecCommon& types, const std::string& logicFile)
    : LogicFile(logicFile)
{
    ReadCommon(reader, types);
    reader.ReadString(StopLampXFile, "とまりますランプ点灯Xファイル");
}

CTaxiSpec::CTaxiSpec(CReader& reader, const CAmbientCarSpecCommon& types, const std::string& logicFile)
    : LogicFile(logicFile)
{
    ReadCommon(reader, types);
    reader.ReadString(LeftDoorFrame, "左ドアフレーム名");
    reader.ReadString(RightDoorFrame, "右ドアフレーム名");
}

CWalkerSpec::CWalkerSpec(CReader& reader, const CAmbientCarSpecCommon& types, const std::string& logicFile)
    : LogicFile(logicFile)
{
    ReadCommon(reader, types);
    reader.ReadString(AnimationSetFile, "アニメーションセットファイル名");
}

namespace {

// Entries ended by -1, each read with its serial as item index.
template <typename Spec, typename... Extra>
void ReadVehicles(CReader& reader, CGameDataArray<Spec>& list, const CAmbientCarSpecCommon& types,
                  const Extra&... extra)
{
    for (;;) {
        int serial = reader.ReadRequiredIntValue("連番");
        if (serial == -1)
            break;
        reader.SetIndex(serial);
        // The extra arguments (the kind's logic file name, if any) go to the spec's constructor
        // after the reader and types.
        auto spec = std::make_unique<Spec>(reader, types, extra...);
        reader.ClearIndex();
        list.Add(std::move(spec));
    }
}

std::string ReadLogicFile(CReader& reader, const char* key)
{
    // Whatever ReadString leaves in name is returned.
    std::string name;
    reader.ReadString(name, key);
    return name;
}

} // namespace

// Unknown kinds count 0.
int CAmbientCarSpec::GetCount(int kind) const
{
    switch (kind) {
    case KindNormalCar: return NormalCars.GetSize();
    case KindTruck: return Trucks.GetSize();
    case KindBus: return Buses.GetSize();
    case KindTaxi: return Taxis.GetSize();
    case KindWalker: return Walkers.GetSize();
    case KindNormalCar2: return NormalCars2.GetSize();
    default: return 0;
    }
}

CBuildAmbientCarSpec::CBuildAmbientCarSpec(CReader& typeTable, CReader* const (&files)[KindCount])
{
    // The type table comes first because every vehicle spec looks its code up in CarTypes.
    CarTypes = CBuildAmbientCarSpecCommon(typeTable);
    ReadVehicles(*files[KindNormalCar], NormalCars, CarTypes);
    ReadVehicles(*files[KindTruck], Trucks, CarTypes);
    // The logic file name is read before the entry loop, so in the file it must come before the
    // first serial.
    std::string busLogic = ReadLogicFile(*files[KindBus], "バス環境車制御ファイル名");
    ReadVehicles(*files[KindBus], Buses, CarTypes, busLogic);
    std::string taxiLogic = ReadLogicFile(*files[KindTaxi], "タクシー環境車制御ファイル名");
    ReadVehicles(*files[KindTaxi], Taxis, CarTypes, taxiLogic);
    std::string walkerLogic = ReadLogicFile(*files[KindWalker], "歩行者環境車制御ファイル名");
    ReadVehicles(*files[KindWalker], Walkers, CarTypes, walkerLogic);
    // The second normal-car list uses the same format as the first.
    ReadVehicles(*files[KindNormalCar2], NormalCars2, CarTypes);
}

} // namespace GameData
