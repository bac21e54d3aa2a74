#include "GameData/CourseData.h"

#include "GameData/CourseLine.h"
#include "GameData/Reader.h"

#include <cmath>

namespace GameData {

int CCourseData::GetMedianStrip(double position) const
{
    for (const SPositionValue& strip : MedianStrips)
        if (strip.Position >= position)
            return strip.Value;
    return DefaultMedianStrip;
}

std::vector<SPositionValue> ToPositionValues(const std::vector<int>& values)
{
    std::vector<SPositionValue> pairs;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        pairs.push_back({values[i], values[i + 1]});
    return pairs;
}

namespace {

void ReadPlacements(CReader& reader, CAmbientObjectPositionDatas& placements)
{
    std::vector<int> parkedCar;
    for (;;) {
        int number = reader.ReadRequiredIntValue("環境オブジェクト番号");
        if (number == -1)
            break;
        reader.ThrowIf(2, placements.GetSize() >= CCourseData::MaxCount);
        auto placement = std::make_unique<CAmbientObjectPositionData>();
        placement->ObjectNumber = number;
        reader.SetIndex(number);
        reader.ReadDouble(placement->Y, "配置y座標");
        reader.ReadDouble(placement->X, "配置x座標");
        placement->Rotation = reader.ReadIntValue("Y軸回転角度") % 360;
        if (number == CCourseData::ParkedCarObject) {
            parkedCar.clear();
            reader.ReadIntList(parkedCar, "形式、車種コード");
            reader.ThrowIf(12, parkedCar.size() != 2);
            placement->ParkedCarKind = parkedCar[0];
            placement->ParkedCarSpec = parkedCar[1];
        }
        reader.ClearIndex();
        placements.Add(std::move(placement));
    }
}

void ReadRoadSurfaces(CReader& reader, CRoadSurfInfoList& surfaces)
{
    for (;;) {
        int kind = reader.ReadRequiredIntValue("路面情報/種別");
        if (kind == -1)
            break;
        reader.ThrowIf(2, surfaces.GetSize() >= CCourseData::MaxCount);
        auto surface = std::make_unique<CRoadSurfInfo>();
        surface->Kind = kind;
        reader.ReadInt(surface->Lane, "車線番号");
        reader.ReadDouble(surface->Start, "開始位置");
        reader.ReadDouble(surface->End, "終了位置");
        surfaces.Add(std::move(surface));
    }
}

// No more points than a course may hold, every position a number within its reach, every part
// kind an integer, and the line through the points no longer than a course may be.
bool IsWithinReach(const std::vector<double>& coordinates)
{
    if (coordinates.size() / 4 > static_cast<std::size_t>(CCourseData::MaxCount))
        return false;
    double length = 0.0;
    for (std::size_t i = 0; i + 3 < coordinates.size(); i += 4) {
        for (std::size_t k = i; k < i + 3; ++k) {
            if (!(std::fabs(coordinates[k]) <= CCourseData::MaxLength))
                return false;
        }
        const double kind = coordinates[i + 3];
        if (!(kind > -2147483649.0 && kind < 2147483648.0))
            return false;
        if (i >= 4) {
            length += std::hypot(coordinates[i] - coordinates[i - 4], coordinates[i + 1] - coordinates[i - 3],
                                 coordinates[i + 2] - coordinates[i - 2]);
            if (length > CCourseData::MaxLength)
                return false;
        }
    }
    return true;
}

// Every stretch from one control point to the next runs forward along z, within the angle the
// road's readings hold to, and pitches, as the road reads it against z, no steeper than a bike
// rides up and brakes down.
bool RunsAlongTheRoad(const std::vector<double>& coordinates)
{
    for (std::size_t i = 4; i + 3 < coordinates.size(); i += 4) {
        const double dx = coordinates[i] - coordinates[i - 4];
        const double dy = coordinates[i + 1] - coordinates[i - 3];
        const double dz = coordinates[i + 2] - coordinates[i - 2];
        if (!(dz > 0.0 && dz >= std::hypot(dx, dy, dz) * CCourseData::MinStretchCosine))
            return false;
        if (!(std::atan2(std::fabs(dy), dz) <= CCourseData::MaxPitch))
            return false;
    }
    return true;
}

} // namespace

CBuildCourseData::CBuildCourseData(CReader& reader)
{
    std::vector<int> medianValues;
    reader.ReadInt(SpeedLimit, "制限速度");
    reader.ReadIntList(medianValues, "中央分離帯リスト");
    reader.ReadIntList(BuildingNumbers, "ビルオブジェクト番号リスト");
    reader.ReadDoubleList(Coordinates, "コース座標列");

    reader.SetItemName("中央分離帯リスト");
    reader.ThrowIf(10, medianValues.size() % 2 != 0);
    MedianStrips = ToPositionValues(medianValues);
    reader.SetItemName("コース座標列");
    reader.ThrowIf(9, Coordinates.size() % 4 != 0);
    reader.ThrowIf(2, !IsWithinReach(Coordinates) || !RunsAlongTheRoad(Coordinates) ||
                          !CCourseLine::BuildsRoadOf(Coordinates, CCourseData::MinRoadLength));
    // Buildings are drawn at random from this list: it must not be empty.
    reader.SetItemName("ビルオブジェクト番号リスト");
    reader.ThrowIf(2, BuildingNumbers.empty());

    ReadPlacements(reader, Placements);
    ReadRoadSurfaces(reader, RoadSurfaces);
}

} // namespace GameData
