/*
 * Declares the roadside object records. Each CSAO_ class adds its kind's fields to
 * CAmbientObjectSpecData, and a CBSAO_ subclass of each adds only a constructor that fills those
 * fields from a reader. The built records are therefore used through the data classes.
 * CBuildAmbientObjectSpecDatas fills the array, and Find searches it by ObjectNumber.
 */
#pragma once
// Roadside objects by number; the number decides which record follows the
// plain part (signals, crossings, trains, billboards...).
#include "GameData/GameDataArray.h"

#include <string>

namespace GameData {

class CReader;

class CAmbientObjectSpecData {
public:
    // Virtual, so records of any derived kind held through base pointers in the array are
    // destroyed as their own class.
    virtual ~CAmbientObjectSpecData() = default;
    // The number the record was read under; it both chose the record's class and is what Find
    // matches.
    int ObjectNumber = 0;
    bool VerticalReference = false;
    // May be empty for an object with no model.
    std::string XFile;
    double SizeX = 0.0, SizeY = 0.0, SizeZ = 0.0;
    // Every constructor shown overwrites this with the scale read from the file.
    double Scale = 1.0;
    bool Collision = false;
};

class CBuildAmbientObjectSpecData : public CAmbientObjectSpecData {
public:
    CBuildAmbientObjectSpecData(CReader& reader, int number);
};

// Reads the plain part into any record of the family.
void ReadAmbientObjectSpecPlainPart(CReader& reader, int number, CAmbientObjectSpecData& spec);

// No fields of its own; the class alone marks a crosswalk.
class CSAO_Crosswalk : public CAmbientObjectSpecData {};

class CSAO_TrafficLight : public CAmbientObjectSpecData {
public:
    // Six strings, one per colour and lamp state, read in declaration order.
    std::string BlueOn, BlueOff, YellowOn, YellowOff, RedOn, RedOff;
};

class CSAO_RailroadCrossing : public CAmbientObjectSpecData {
public:
    double RailCenterPosition = 0.0;
    double GatePosition = 0.0;
    double LineLength = 0.0;
    double InitialTrainPosition = 0.0;
    double TrainSpeed = 0.0;
    double AlarmStartDistance = 0.0;
    double GateOpenDistance = 0.0;
    double GateCloseDistance = 0.0;
};

class CSAO_CrossingGate : public CAmbientObjectSpecData {
public:
    std::string GateFrame;
    std::string LampFrame1, LampFrame2;
    std::string LampOffFrame1, LampOffFrame2;
    double BlinkInterval = 0.0;
    double StopLinePosition = 0.0;
    double GateSpeed = 0.0;
    double GateLowestPosition = 0.0;
    double GateHitHeight = 0.0;
};

// Like the crosswalk, this has no fields beyond the plain part.
class CSAO_Train : public CAmbientObjectSpecData {};

class CSAO_Billboard : public CAmbientObjectSpecData {
public:
    std::string TextureFile;
};

// Each CBSAO_ class adds nothing but a constructor that reads its record for the given number.
class CBSAO_Crosswalk : public CSAO_Crosswalk {
public:
    CBSAO_Crosswalk(CReader& reader, int number);
};
class CBSAO_TrafficLight : public CSAO_TrafficLight {
public:
    CBSAO_TrafficLight(CReader& reader, int number);
};
class CBSAO_RailroadCrossing : public CSAO_RailroadCrossing {
public:
    CBSAO_RailroadCrossing(CReader& reader, int number);
};
class CBSAO_CrossingGate : public CSAO_CrossingGate {
public:
    CBSAO_CrossingGate(CReader& reader, int number);
};
class CBSAO_Train : public CSAO_Train {
public:
    CBSAO_Train(CReader& reader, int number);
};
class CBSAO_Billboard : public CSAO_Billboard {
public:
    CBSAO_Billboard(CReader& reader, int number);
};

class CAmbientObjectSpecDatas : public CGameDataArray<CAmbientObjectSpecData> {
public:
    // The first specification of the number; code 11 naming the number when there is none.
    const CAmbientObjectSpecData& Find(int number) const;
};

class CBuildAmbientObjectSpecDatas : public CAmbientObjectSpecDatas {
public:
    // Reads records until the object number -1.
    explicit CBuildAmbientObjectSpecDatas(CReader& reader);
};

} // namespace GameData
