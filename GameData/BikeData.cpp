/*
 * Reads the garage's bike list. CBuildBikeDatas reads the acceleration and brake tables first and
 * checks that both hold TableSize entries. It then builds one CBuildBikeData per bike number until
 * -1. Each bike reads its fields under SetIndex(bikeNumber) and turns its two points into
 * performance values by looking them up in those tables.
 */
#include "GameData/BikeData.h"

#include "GameData/Reader.h"

namespace GameData {

CBuildBikeData::CBuildBikeData(CReader& reader, int bikeNumber, const std::vector<int>& accelerationTable,
                               const std::vector<int>& brakeTable)
{
    BikeNumber = bikeNumber;
    reader.SetIndex(bikeNumber);
    reader.ReadString(Name, "名称");
    reader.ReadInt(Displacement, "排気量");
    reader.ReadString(Class, "分類");
    reader.ReadInt(AccelerationPoint, "加速性能ポイント");
    // Checked before the lookup below, which indexes point - 1. With TableSize 5, a point of 3
    // reads entry 2, while 0 or 6 throws code 16 instead of reading outside the table.
    reader.ThrowIf(16, AccelerationPoint < 1 || AccelerationPoint > CBikeDatas::TableSize);
    reader.ReadInt(BrakePoint, "ブレーキ性能ポイント");
    reader.ThrowIf(17, BrakePoint < 1 || BrakePoint > CBikeDatas::TableSize);
    AccelerationPerformance = accelerationTable[static_cast<std::size_t>(AccelerationPoint - 1)];
    BrakePerformance = brakeTable[static_cast<std::size_t>(BrakePoint - 1)];
    reader.ReadInt(TopSpeed, "最高速度");
    reader.ReadInt(Durability, "耐久力");
    reader.ReadString(Description, "特徴");
    reader.ReadInt(SteeringSpeed, "ハンドル回転速度");
    reader.ReadString(PictureFile, "画像ファイル名");
    reader.ReadString(SelectObjectFile, "オブジェクトファイル名（バイク選択画面用）");
    reader.ReadString(ObjectFile, "オブジェクトファイル名");
    // The world reads three values of each.
    reader.ReadDoubleList(Size, "xyzサイズ");
    reader.ThrowIf(2, Size.size() != 3);
    reader.ReadDoubleList(EyePosition, "視点位置");
    reader.ThrowIf(2, EyePosition.size() != 3);
    reader.ReadString(StartEngineSound, "スタートエンジンサウンド名");
    reader.ReadString(EngineSound, "エンジンサウンド名");
    reader.ReadString(StarterSound, "セルモータサウンド名");
    reader.ReadString(MeterFrame, "メータ部分フレーム名");
    reader.ClearIndex();
}

CBuildBikeDatas::CBuildBikeDatas(CReader& reader)
{
    std::vector<int> accelerationTable, brakeTable;
    reader.ReadIntList(accelerationTable, "加速性能テーブル");
    reader.ReadIntList(brakeTable, "ブレーキ性能テーブル");
    // These size checks make every point from 1 to TableSize a valid index into the tables each
    // bike receives.
    reader.ThrowIf(14, accelerationTable.size() != TableSize);
    reader.ThrowIf(15, brakeTable.size() != TableSize);
    for (;;) {
        int number = reader.ReadRequiredIntValue("バイク番号");
        if (number == -1)
            break;
        Add(std::make_unique<CBuildBikeData>(reader, number, accelerationTable, brakeTable));
    }
}

} // namespace GameData
