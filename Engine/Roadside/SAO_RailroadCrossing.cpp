/*
 * Builds a railroad crossing from its spec, when the spec is of the crossing kind, and through the
 * world makes two gates and one of two trains. It also registers the crossing with the road and
 * adds side-street walls. Each update it first handles sounds, then moves the train along a line
 * that wraps modulo its length, centred on the crossing. Each gate's state is set from where the
 * train's x lies against the crossing's half width. The sounds are made only while the bike is
 * within 80, and are released beyond that.
 */
#include "Engine/Roadside/SAO_RailroadCrossing.h"

#include "Engine/Road/Road.h"
#include "Engine/Roadside/SAO_Scenery.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/VirtualWorld.h"
#include "Engine/WorldRandom.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/CourseData.h"
#include "WaveData/SoundPlayer.h"

#include <cmath>

namespace Engine {

namespace {
constexpr double SoundRange = 80.0;
} // namespace

CSAO_RailroadCrossing::CSAO_RailroadCrossing(DX8::CDirect3DDevice* device,
                                             const GameData::CAmbientObjectSpecData& spec,
                                             const GameData::CAmbientObjectPositionData& placement, CRoad* road,
                                             CVirtualWorld* world, GameData::CSoundPlayer* sound)
    : CAmbientObject(device, spec, placement), world_(world), sound_(sound)
{
    // With any other spec type, the members keep their initial values.
    if (const auto* crossing = dynamic_cast<const GameData::CSAO_RailroadCrossing*>(&spec)) {
        railCenter_ = crossing->RailCenterPosition;
        gateOffset_ = crossing->GatePosition;
        // A length of zero or less is ignored, which keeps the divisor of fmod away from zero.
        if (crossing->LineLength > 0.0) {
            lineLength_ = crossing->LineLength;
        }
        // For example, an initial position of 250 on a line of 200 becomes 50.
        trainPosition_ = std::fmod(crossing->InitialTrainPosition, lineLength_);
        trainSpeed_ = crossing->TrainSpeed;
        alarmDistance_ = crossing->AlarmStartDistance;
        loweringDistance_ = crossing->GateOpenDistance;
        clearingDistance_ = crossing->GateCloseDistance;
    }
    const double y = placement.Y;
    if (world_) {
        // Number 506 is made on either side of the crossing at an x of plus or minus 0.001, the
        // second turned 180 degrees.
        gates_[0] = CSharedPtr<CSAO_CrossingGate>(world_->CreateAmbientObject(506, -0.001, y - gateOffset_, 0.0));
        gates_[1] = CSharedPtr<CSAO_CrossingGate>(world_->CreateAmbientObject(506, 0.001, y + gateOffset_, 180.0));
        // The train is one of the numbers 507 and 508, picked at random.
        const int trainNumber = 507 + static_cast<int>(WorldRandom(2));
        train_ = world_->CreateAmbientObject(trainNumber, 0.0, y - railCenter_, 0.0);
    }
    if (road) {
        road->AddRailroadCrossing(y);
        AddSideStreetWalls(*road, world_, y, walls_);
    }
}

CSAO_RailroadCrossing::~CSAO_RailroadCrossing() { ReleaseSounds(); }

double CSAO_RailroadCrossing::SoundVolume(double distance)
{
    // Full volume up to 20, falling linearly to 0 at 80; a distance of 50 gives 0.5.
    if (distance <= 20.0) {
        return 1.0;
    }
    if (distance <= SoundRange) {
        return 1.0 - (distance - 20.0) / 60.0;
    }
    return 0.0;
}

void CSAO_RailroadCrossing::ReleaseSounds()
{
    if (!sound_) {
        return;
    }
    // A handle of -1 means there is no sound.
    for (int* handle : {&warningSound_, &trainSound_}) {
        if (*handle >= 0) {
            sound_->ReleaseSound(*handle);
            *handle = -1;
        }
    }
}

void CSAO_RailroadCrossing::UpdateSounds()
{
    CBike* bike = world_ ? world_->GetBike() : nullptr;
    if (!sound_ || !bike) {
        return;
    }
    const double distance = GetDistance(*bike);
    // Out of range, both sounds are released and are made again when the bike comes back.
    if (distance > SoundRange) {
        ReleaseSounds();
        return;
    }
    if (warningSound_ < 0) {
        warningSound_ = sound_->CreateSound("RCWarning.wav");
        // Both sounds are made silent; the train sound loops from the start and becomes audible
        // only once a volume is set below.
        sound_->SetSoundVolume(warningSound_, 0.0);
    }
    if (trainSound_ < 0) {
        trainSound_ = sound_->CreateSound("Train.wav");
        sound_->SetSoundVolume(trainSound_, 0.0);
        sound_->StartSound(trainSound_, true);
    }
    // Only the first gate decides whether the warning plays.
    if (gates_[0] && gates_[0]->IsWarning()) {
        if (!sound_->IsSoundPlaying(warningSound_)) {
            sound_->StartSound(warningSound_, true);
        }
    } else {
        sound_->StopSound(warningSound_);
    }
    if (sound_->IsSoundPlaying(warningSound_)) {
        // The warning's volume goes by the crossing's distance to the bike, and the train's by the
        // train's own distance to the bike.
        sound_->SetSoundVolume(warningSound_, SoundVolume(distance));
    }
    if (train_ && sound_->IsSoundPlaying(trainSound_)) {
        sound_->SetSoundVolume(trainSound_, SoundVolume(train_->GetDistance(*bike)));
    }
}

void CSAO_RailroadCrossing::Update()
{
    UpdateSounds();
    // For example, a position of 190 on a line of 200, at speed 20 with a 1 s step, wraps to 10.
    trainPosition_ = std::fmod(trainPosition_ + trainSpeed_ * GetStepTime(), lineLength_);
    // Moves the line's centre onto the crossing: a position of 10 on a line of 200 gives x of -90.
    const double x = trainPosition_ - lineLength_ * 0.5;
    if (train_) {
        train_->SetPosition({x, train_->GetPosition().y});
    }
    const double hw = GetHalfWidth();
    for (const auto& gate : gates_) {
        if (!gate) {
            continue;
        }
        // With a half width of 5, an alarm distance of 100, a lowering distance of 50 and a
        // clearing distance of 10: x of -80 warns, x of -30 closes, and x of 20 opens.
        if (x >= -hw - alarmDistance_ && x < -hw - loweringDistance_) {
            gate->StartWarning();
        } else if (x >= -hw - loweringDistance_ && x < hw + clearingDistance_) {
            gate->StartClosing();
        } else {
            gate->StartOpening();
        }
    }
}

} // namespace Engine
