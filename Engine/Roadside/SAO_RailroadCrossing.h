#pragma once
// A railroad crossing: a train on an endless loop across the road, two gates that warn, close
// and open as it comes and goes, and the warning bell and train sounds near the bike.
#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Roadside/SAO_Signal.h"

namespace GameData {
class CSoundPlayer;
}

namespace Engine {

class CRoad;

class CSAO_RailroadCrossing : public CAmbientObject {
public:
    // Makes its gates (number 506) and its train (507 or 508) through the world.
    CSAO_RailroadCrossing(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                          const GameData::CAmbientObjectPositionData& placement, CRoad* road, CVirtualWorld* world,
                          GameData::CSoundPlayer* sound);
    ~CSAO_RailroadCrossing() override;

    void Update() override;

    // Full up to 20 m, fading to nothing at 80 m.
    static double SoundVolume(double distance);
    double GetTrainPosition() const { return trainPosition_; }
    CSAO_CrossingGate* GetGate(int index) const { return gates_[index].Get(); }

private:
    void UpdateSounds();
    void ReleaseSounds();

    double railCenter_ = 0.0;
    double gateOffset_ = 0.0;
    double lineLength_ = 1.0;
    double trainSpeed_ = 0.0;
    double alarmDistance_ = 0.0;
    double loweringDistance_ = 0.0;
    double clearingDistance_ = 0.0;
    CVirtualWorld* world_;
    CSharedPtr<CSAO_CrossingGate> gates_[2];
    CSharedPtr<CAmbientObject> train_;
    CSharedPtr<CTransparentWall> walls_[2];
    double trainPosition_ = 0.0;
    GameData::CSoundPlayer* sound_;
    int warningSound_ = -1;
    int trainSound_ = -1;
};

} // namespace Engine
