/*
 * Builds the roadside object table from a reader. CBuildAmbientObjectSpecDatas reads object
 * numbers until -1, and BuildObject picks a record class from each number. Every record's
 * constructor first reads the shared plain part through ReadAmbientObjectSpecPlainPart, then its
 * own fields. Each pass of reads is bracketed by SetIndex(number) and ClearIndex, so the derived
 * constructors set the index again after the plain part has cleared it. Afterwards, Find looks
 * records up by their number.
 */
#include "GameData/AmbientObjectSpec.h"

#include "GameData/Reader.h"

namespace GameData {

// Stores the number before reading, so Find can match it later whatever the record's class. The
// reader's index is cleared on return, so a caller that reads more fields for the same object must
// set it again.
void ReadAmbientObjectSpecPlainPart(CReader& reader, int number, CAmbientObjectSpecData& spec)
{
    spec.ObjectNumber = number;
    reader.SetIndex(number);
    // Any nonzero integer counts as true, -1 or 2 as well as 1; the collision flag below is read
    // the same way.
    spec.VerticalReference = reader.ReadIntValue("垂直基準") != 0;
    reader.ReadString(spec.XFile, "環境オブジェクトXファイル名");
    reader.ReadDouble(spec.SizeX, "環境オブジェクト Xサイズ");
    reader.ReadDouble(spec.SizeY, "環境オブジェクト Yサイズ");
    reader.ReadDouble(spec.SizeZ, "環境オブジェクト Zサイズ");
    reader.ReadDouble(spec.Scale, "環境オブジェクト 拡大、縮小率");
    spec.Collision = reader.ReadIntValue("あたり判定あり？") != 0;
    reader.ClearIndex();
}

CBuildAmbientObjectSpecData::CBuildAmbientObjectSpecData(CReader& reader, int number)
{
    ReadAmbientObjectSpecPlainPart(reader, number, *this);
}

CBSAO_Crosswalk::CBSAO_Crosswalk(CReader& reader, int number)
{
    // A crosswalk reads no fields of its own; its class alone tells it apart from a plain object.
    ReadAmbientObjectSpecPlainPart(reader, number, *this);
}

CBSAO_TrafficLight::CBSAO_TrafficLight(CReader& reader, int number)
{
    ReadAmbientObjectSpecPlainPart(reader, number, *this);
    // Set again because the plain part ended with ClearIndex; without it the lamp names would be
    // read without the object's index.
    reader.SetIndex(number);
    reader.ReadString(BlueOn, "信号機ランプ 青 On");
    reader.ReadString(BlueOff, "信号機ランプ 青 Off");
    reader.ReadString(YellowOn, "信号機ランプ 黄 On");
    reader.ReadString(YellowOff, "信号機ランプ 黄 Off");
    reader.ReadString(RedOn, "信号機ランプ 赤 On");
    reader.ReadString(RedOff, "信号機ランプ 赤 Off");
    reader.ClearIndex();
}

CBSAO_RailroadCrossing::CBSAO_RailroadCrossing(CReader& reader, int number)
{
    ReadAmbientObjectSpecPlainPart(reader, number, *this);
    // As with the traffic light, the index must be set again after the plain part.
    reader.SetIndex(number);
    reader.ReadDouble(RailCenterPosition, "レール中心相対位置(m)");
    reader.ReadDouble(GatePosition, "遮断機相対位置(m)");
    reader.ReadDouble(LineLength, "路線長(m)");
    reader.ReadDouble(InitialTrainPosition, "初期電車位置(m)");
    reader.ReadDouble(TrainSpeed, "電車速度(m/s)");
    reader.ReadDouble(AlarmStartDistance, "警報開始距離(m)");
    reader.ReadDouble(GateOpenDistance, "ゲート開距離(m)");
    reader.ReadDouble(GateCloseDistance, "ゲート閉距離(m)");
    reader.ClearIndex();
}

CBSAO_CrossingGate::CBSAO_CrossingGate(CReader& reader, int number)
{
    ReadAmbientObjectSpecPlainPart(reader, number, *this);
    reader.SetIndex(number);
    reader.ReadString(GateFrame, "ゲートフレーム");
    reader.ReadString(LampFrame1, "警告灯ランプフレーム(1)");
    reader.ReadString(LampFrame2, "警告灯ランプフレーム(2)");
    reader.ReadString(LampOffFrame1, "警告灯(消灯)ランプフレーム(1)");
    reader.ReadString(LampOffFrame2, "警告灯(消灯)ランプフレーム(2)");
    reader.ReadDouble(BlinkInterval, "警告灯点滅間隔(m)");
    reader.ReadDouble(StopLinePosition, "自動車停止線相対位置(m)");
    reader.ReadDouble(GateSpeed, "ゲート昇降スピード(m/s)");
    reader.ReadDouble(GateLowestPosition, "ゲート最下位置(m)");
    reader.ReadDouble(GateHitHeight, "ゲート辺り判定開始高さ(m)");
    reader.ClearIndex();
}

CBSAO_Train::CBSAO_Train(CReader& reader, int number)
{
    // Two numbers, 507 and 508, build this record, and neither reads more than the plain part.
    ReadAmbientObjectSpecPlainPart(reader, number, *this);
}

CBSAO_Billboard::CBSAO_Billboard(CReader& reader, int number)
{
    ReadAmbientObjectSpecPlainPart(reader, number, *this);
    reader.SetIndex(number);
    reader.ReadString(TextureFile, "ビルボード/テクスチャファイル名");
    reader.ClearIndex();
}

const CAmbientObjectSpecData& CAmbientObjectSpecDatas::Find(int number) const
{
    // A linear scan in file order, so when the file lists a number twice, the first record is
    // returned.
    for (const auto& spec : *this)
        if (spec->ObjectNumber == number)
            return *spec;
    ThrowGameDataException(11, std::to_string(number).c_str());
}

namespace {

bool IsPlainObject(int number)
{
    // Numbers whose record is the plain part alone. For example, 504 and 511 are plain, 505 and
    // 520 go to the switch below, and 509 or 1000 reach its default.
    return (number >= 0 && number <= 499) || number == 504 || (number >= 510 && number <= 512) || number == 590 ||
           number == 600 || number == 700 || number == 710 || number == 720 || number == 900;
}

std::unique_ptr<CAmbientObjectSpecData> BuildObject(CReader& reader, int number)
{
    // Tested before the switch, so the switch lists only the numbers with record classes of their
    // own.
    if (IsPlainObject(number))
        return std::make_unique<CBuildAmbientObjectSpecData>(reader, number);
    switch (number) {
    case 500: return std::make_unique<CBSAO_Crosswalk>(reader, number);
    // Three traffic light numbers share one record layout.
    case 501: case 502: case 503: return std::make_unique<CBSAO_TrafficLight>(reader, number);
    case 505: return std::make_unique<CBSAO_RailroadCrossing>(reader, number);
    case 506: return std::make_unique<CBSAO_CrossingGate>(reader, number);
    case 507: case 508: return std::make_unique<CBSAO_Train>(reader, number);
    case 520: return std::make_unique<CBSAO_Billboard>(reader, number);
    default:
        // Reserved numbers, and any outside 0 to 999, which would misread the rest of the file.
        ThrowGameDataException(11, "", std::to_string(number).c_str());
    }
}

} // namespace

CBuildAmbientObjectSpecDatas::CBuildAmbientObjectSpecDatas(CReader& reader)
{
    for (;;) {
        // A required value, so the loop ends only on -1. Records are appended in file order,
        // duplicates included.
        int number = reader.ReadRequiredIntValue("環境オブジェクト番号");
        if (number == -1)
            break;
        Add(BuildObject(reader, number));
    }
}

} // namespace GameData
