#pragma once
// The delivery bikes of the garage, in file order.
#include "GameData/GameDataArray.h"

#include <string>
#include <vector>

namespace GameData {

class CReader;

class CBikeData {
public:
    int BikeNumber = 0;
    std::string Name;
    int Displacement = 0;
    std::string Class;
    int AccelerationPoint = 0;
    int BrakePoint = 0;
    // Looked up from the file's tables by the points.
    int AccelerationPerformance = 0;
    int BrakePerformance = 0;
    int TopSpeed = 0;
    int Durability = 0;
    std::string Description;
    // Degrees per second.
    int SteeringSpeed = 720;
    std::string PictureFile;
    std::string SelectObjectFile;
    std::string ObjectFile;
    // Exactly three values each.
    std::vector<double> Size;
    std::vector<double> EyePosition;
    std::string StartEngineSound;
    std::string EngineSound;
    std::string StarterSound;
    std::string MeterFrame;
};

class CBuildBikeData : public CBikeData {
public:
    CBuildBikeData(CReader& reader, int bikeNumber, const std::vector<int>& accelerationTable,
                   const std::vector<int>& brakeTable);
};

class CBikeDatas : public CGameDataArray<CBikeData> {
public:
    enum { TableSize = 5 };
};

class CBuildBikeDatas : public CBikeDatas {
public:
    explicit CBuildBikeDatas(CReader& reader);
};

} // namespace GameData
