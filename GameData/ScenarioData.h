#pragma once
// The delivery orders: a header of traffic-rule timings, then one scenario per
// order with its course, texts, selectable bikes, traffic and look.
#include "GameData/CourseData.h"
#include "GameData/GameDataArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameData {

class CReader;

class CEvent {
public:
    // 1 taxi, 2 bus, 3 truck.
    int EventNumber = 0;
    int Start = 0;
    int End = 0;
};
using CEventList = CGameDataArray<CEvent>;

struct SColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};
struct SVector3 {
    float x = 0, y = 0, z = 0;
};

// The fields of a Direct3D light, all zero unless the scenario sets them.
struct Light {
    int Type = 0;
    SColorValue Diffuse;
    SColorValue Specular;
    SColorValue Ambient;
    SVector3 Position;
    SVector3 Direction;
    float Range = 0, Falloff = 0, Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0, Theta = 0, Phi = 0;
};

class CScenarioData {
public:
    // Congestion of the first pair, in file order, that reaches the position; 0 beyond the last.
    int LookupCongestion(double position, bool up) const;

    enum { KindCount = 6, LightValueCount = 12 };

    int ScenarioNumber = 0;
    int CourseNumber = 0;
    int TimeLimit = 0;
    int Fare = 0;
    std::string ClearCondition;
    std::vector<std::string> SenderAddress;
    std::string SenderName;
    std::vector<std::string> RecipientAddress;
    std::string RecipientName;
    std::vector<std::string> Goods;
    std::string Bgm;
    // Positions in the bike list.
    std::vector<int> SelectableBikes;
    std::vector<SPositionValue> UpCongestion;
    std::vector<SPositionValue> DownCongestion;
    // Per kind: normal car, truck, bus, taxi, walker, second normal car.
    std::vector<int> AppearanceRates;
    std::vector<int> SmokingRates;
    CEventList Events;
    std::string SkyObject;
    std::string RoadTexture;
    // ARGB ambient colour: light number 1 in the low byte (blue), 3 in the third (red).
    std::uint32_t AmbientColor = 0;
    Light SceneLight;
    std::unique_ptr<CCourseData> Course;
};

class CBuildScenarioData : public CScenarioData {
public:
    CBuildScenarioData(CReader& reader, int index, int scenarioNumber);
};

class CScenarioDatas : public CGameDataArray<CScenarioData> {
public:
    double StopLinePosition = 0.0;
    int GreenLampTime = 1000;
    int YellowLampTime = 1000;
    int RedLampTime = 1000;
    int AllRedTime = 0;
    int CrossYellowTime = 0;
    double HeavyDamageStopTime = 0.0;
    double SignalIgnoreStopTime = 0.0;
    double SpeedingStopTime = 0.0;
    double WrongWayStopTime = 0.0;
    std::string EndingBgm;
};

class CBuildScenarioDatas : public CScenarioDatas {
public:
    using CourseLoader = std::function<std::unique_ptr<CCourseData>(int courseNumber)>;
    // Each scenario's course is loaded before the next scenario is read.
    CBuildScenarioDatas(CReader& reader, const CourseLoader& loadCourse);
};

// The packed ambient colour of light numbers 1 to 3 (0..1 each, clamped).
std::uint32_t PackAmbientColor(double first, double second, double third);

} // namespace GameData
