#pragma once
// A course: the road's speed limit, median strips, buildings, centre-line
// control points, roadside object placements and road surface sections.
#include "GameData/GameDataArray.h"

#include <string>
#include <vector>

namespace GameData {

class CReader;

// A (position, value) pair that applies up to its position.
struct SPositionValue {
    int Position;
    int Value;
    friend bool operator==(const SPositionValue&, const SPositionValue&) = default;
};

// A flat list read from the data as position, value, position, value...; a lone last number is dropped.
std::vector<SPositionValue> ToPositionValues(const std::vector<int>& values);

class CAmbientObjectPositionData {
public:
    int ObjectNumber = 0;
    // Degrees, the remainder of division by 360 (negative values stay negative).
    int Rotation = 0;
    double X = 0.0;
    double Y = 0.0;
    // Only for the parked car (590), whose list holds exactly these two: the car
    // kind and the index of its spec record within that kind. Held in place, since
    // a course has thousands of placements.
    int ParkedCarKind = 0;
    int ParkedCarSpec = 0;
};
using CAmbientObjectPositionDatas = CGameDataArray<CAmbientObjectPositionData>;

class CRoadSurfInfo {
public:
    int Kind = 0;
    int Lane = 0;
    double Start = 0.0;
    double End = 0.0;
};
using CRoadSurfInfoList = CGameDataArray<CRoadSurfInfo>;

class CCourseData {
public:
    // The median piece of the first strip that reaches the position; 400 beyond the last.
    int GetMedianStrip(double position) const;

    enum { DefaultMedianStrip = 400, ParkedCarObject = 590 };
    // The farthest, in metres, the control points of a course may lie from the origin and the
    // longest their line may run, and the most control points, placements and surface sections
    // it may hold: over thirty times the longest shipped course, and small enough that a road sampled
    // every tenth of a metre, with its roadside, is built in a moment and in little memory.
    static constexpr double MaxLength = 100000.0;
    static constexpr int MaxCount = 100000;
    // The road reads its heading, pitch and slope against z, its direction: a stretch between
    // control points at angle a from z pitches the road by its slope over cos a, so at 60 degrees
    // a rider leans twice the real slope, and at 90 the road turns over. No stretch may turn
    // further from z than this cosine allows.
    static constexpr double MinStretchCosine = 0.5;
    // The bike takes the road's pitch, in radians, off its throttle going up and off its brake
    // going down: from one radian up a bike standing at full throttle never moves, and beyond one
    // radian down the held brake pushes it on. Half a radian leaves each half its reach, whatever
    // the bike's own figures: at full throttle a bike climbs to half its top speed, and the held
    // brake stops it at half its force. No stretch may pitch further, up or down.
    static constexpr double MaxPitch = 0.5;
    // The bike starts 200 m along the road and the goal stands 300 m before its end: a road of
    // this many metres, as it is built from the control points (whole blocks of the line that
    // runs round them), puts the goal at least a block ahead of the start.
    static constexpr double MinRoadLength = 600.0;

    int SpeedLimit = 0;
    std::vector<SPositionValue> MedianStrips;
    std::vector<int> BuildingNumbers;
    // Groups of four: x, y (height), z (position along the road), road part kind.
    std::vector<double> Coordinates;
    CAmbientObjectPositionDatas Placements;
    CRoadSurfInfoList RoadSurfaces;
};

class CBuildCourseData : public CCourseData {
public:
    explicit CBuildCourseData(CReader& reader);
};

} // namespace GameData
