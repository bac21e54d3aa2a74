#pragma once
// The player's progress ("UserData/UserData.txt") and settings ("UserData/Option.txt").
#include "GameData/GameDataArray.h"
#include "WaveData/SoundDataLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace GameData {

class CReader;

// One cleared scenario; its scenario is its position in the list.
class CUserData {
public:
    int ClearTime = 0; // ms
    int BikeIndex = 0;
    // The bike's remaining durability.
    int Damage = 0;
};

class CUserDatas : public CGameDataArray<CUserData> {
public:
    static constexpr const char* FileName = "UserData/UserData.txt";

    // Keeps the list sorted, without duplicates.
    void AddCrashedBike(int bikeIndex);
    void AddClearRecord(int clearTime, int bikeIndex, int damage);
    void Clear();
    // Writes and commits the save file.
    void Write() const;

    // Positions in the bike list of the bikes crashes have put out of use.
    std::vector<int> CrashedBikes;
};

class CBuildUserDatas : public CUserDatas {
public:
    explicit CBuildUserDatas(CReader& reader);
};

class COptionData : public ISoundOptions {
public:
    COptionData() = default;
    COptionData(const COptionData&) = default;
    COptionData& operator=(const COptionData&) = default;
    virtual ~COptionData() = default;

    static constexpr const char* FileName = "UserData/Option.txt";

    std::unique_ptr<COptionData> Clone() const { return std::make_unique<COptionData>(*this); }
    // Writes and commits the option file.
    void Save() const;

    bool IsBgmOn() const override { return Bgm; }
    bool IsSoundOn() const override { return SoundEffect; }
    double GetBgmVolume() const override { return BgmVolume; }
    double GetSoundVolume() const override { return SoundEffectVolume; }

    int DisplayLevel = 9;
    bool Bgm = true;
    bool SoundEffect = true;
    double BgmVolume = 1.0;
    double SoundEffectVolume = 1.0;
    // The configuration screen's reset request; not saved.
    bool ResetRequest = false;
    bool WindowMode = true;
    bool Ranking = false;
    std::string UserName;
};

class CBuildOptionData : public COptionData {
public:
    explicit CBuildOptionData(CReader& reader);
};

} // namespace GameData
