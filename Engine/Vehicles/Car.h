#pragma once
// Every driven object of the world: ambient cars, taxis, buses, trucks, walkers and the bike.
// A footprint and a 3D part driven by its own logic program, which the car runs once per
// logic interval. The car does not move itself: the engine's movement pass takes its velocity,
// clips it against the other objects and places it.
#include "CarLogic/IAmbientObject.h"
#include "CarLogic/LogicEngine/LogicProgram.h"
#include "Engine/WorldObject/2DObject.h"
#include "Engine/WorldObject/3DObject.h"

#include <cstdint>
#include <memory>

namespace DX8 {
class CDirect3DDevice;
class CFrame;
} // namespace DX8

namespace GameData {
class CCarSpec;
class CDataLoader;
} // namespace GameData

namespace Engine {

class CCigaretteHand;
class CCigaretteSmoke;
class CCigaretteState;
class CVirtualWorld;

class CCar : public C2DObject, public C3DObject, public virtual CarLogic::IAmbientCar {
public:
    enum EKind { KindNormalCar = 0, KindTruck, KindBus, KindTaxi, KindWalker, KindBike };
    enum { MaxParts = 4 };

    explicit CCar(int kind);
    ~CCar() override;
    CCar(const CCar&) = delete;
    CCar& operator=(const CCar&) = delete;

    // Once, by the kind classes: the logic program, the sizes and speeds of the spec record,
    // the models (through the device; none without one) and the smoking driver.
    void Setup(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CCarSpec& spec,
               const CString& ruleFile, CVirtualWorld* world);

    virtual void SetAccelerator(double value) { accelerator_ = value; }
    virtual double GetAccelerator() const { return accelerator_; }
    virtual void SetBrake(double value) { brake_ = value; }
    virtual double GetBrake() const { return brake_; }
    virtual void SetHeading(double heading) { heading_ = heading; }
    virtual double GetHeading() const { return heading_; }
    // Replaces the logic program by one of the rule file.
    virtual void SetLogic(CVirtualWorld* world, const CString& ruleFile, const GameData::CDataLoader& loader);
    virtual DX8::CFrame* GetModelFrame() const { return body_; }
    virtual double GetAccelerationFor(double seconds) const { return seconds * maxAcceleration_; }
    virtual double GetDecelerationFor(double seconds) const { return seconds * maxDeceleration_; }

    // Footprint.
    // No kind of car places or lengthens its footprint otherwise: a call through a car needs no
    // lookup.
    C2DPoint GetPosition() const final { return C2DObject::GetPosition(); }
    double GetLength() const final { return C2DObject::GetLength(); }
    double GetHalfLength() const final { return C2DObject::GetHalfLength(); }
    C2DObject* const* GetParts(int& count) const final;
    // Counts the moves of every car, along the road or across it, so that what was read of their
    // places can tell it is old.
    void SetPosition(const C2DPoint& position) override;
    static std::uint64_t GetMoveCount() { return moves_; }

    // 3D part.
    void Update() override;
    void Render(const D3DXMATRIX& parent, bool pass) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    // Logic engine.
    void GetPosition(float& x, float& y) override;
    void GetVelocity(float& x, float& y) override;
    void GetSize(float& width, float& length) override;
    int GetSpecialState() override;
    float GetMaxMovePerformance() override;
    float GetMaxAccelerationPerformance() override;
    bool IsRunningInUpLane() override { return upLane_; }
    CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(int laneChoice, float lower, float upper) override;
    void Steer(int side, float amount) override;
    void Accelerate(float amount) override;
    int GetWinkerTime(int side) override;
    bool NeedToTapAsh() override;
    void TapAsh() override;
    void SetWinker(int side, bool on) override;

    int GetKind() const { return kind_; }
    // Turns the model round when the direction changes.
    void SetUpLane(bool up);
    bool IsUpLane() const { return upLane_; }
    void SetFar(bool far);
    bool IsFar() const { return far_; }
    void SetSmoking(bool smoking);
    bool IsBraking() const { return braking_; }
    bool IsWinkerOn(int side) const { return winkers_[side & 1].on; }
    double GetMaxSpeed() const { return maxSpeed_; }
    double GetSteeringDisplayAngle() const { return displayAngle_; }
    CCigaretteState* GetCigaretteState() const { return cigaretteState_.get(); }

    // The index of the part; -1 when it is new and four are held already.
    int AddPart(C2DObject* part);
    void RemovePart(C2DObject* part);

    CarLogic::LogicEngine::CLogicProgram* GetLogicProgram() const { return current_; }
    CVirtualWorld* GetWorld() const { return world_; }

    // Published by the engine at start-up: whether cars think at all, and how often.
    static void SetLogicLayer(bool enabled, double interval);
    static bool IsLogicEnabled() { return logicEnabled_; }
    static double GetLogicInterval() { return logicInterval_; }

protected:
    // The program a decision pass runs: the car's own, or one a subclass owns and switches to.
    void SetCurrentProgram(CarLogic::LogicEngine::CLogicProgram* program) { current_ = program; }
    CarLogic::LogicEngine::CLogicProgram* GetOwnProgram() const { return ownProgram_.get(); }
    std::unique_ptr<CarLogic::LogicEngine::CLogicProgram> MakeProgram(CVirtualWorld* world, const CString& ruleFile,
                                                                    const GameData::CDataLoader& loader);
    DX8::CDirect3DDevice* GetDevice() const { return device_; }
    void SetMaxSpeed(double speed) { maxSpeed_ = speed; }

private:
    static inline std::uint64_t moves_ = 0;
    struct SWinker {
        bool on = false;
        double time = 0.0;
    };

    void UpdateCigarette(double step);
    void EaseDisplayAngle(double step);
    DX8::CFrame* LoadFrame(const std::string& name);

    std::unique_ptr<CarLogic::LogicEngine::CLogicProgram> ownProgram_;
    CarLogic::LogicEngine::CLogicProgram* current_ = nullptr;
    double countDown_ = 0.0;
    int kind_;
    bool upLane_ = true;
    double maxSpeed_ = 100.0;
    double maxAcceleration_ = 50.0;
    double maxDeceleration_ = 50.0;
    double heading_ = 0.0;
    double accelerator_ = 0.0;
    double brake_ = 0.0;
    bool braking_ = false;
    SWinker winkers_[2];
    DX8::CFrame* body_ = nullptr;
    DX8::CFrame* brakeLamps_[2] = {};
    // Left off, right off, left on, right on.
    DX8::CFrame* winkerFrames_[4] = {};
    bool far_ = false;
    CVirtualWorld* world_ = nullptr;
    DX8::CDirect3DDevice* device_ = nullptr;
    std::unique_ptr<CCigaretteState> cigaretteState_;
    std::unique_ptr<CCigaretteSmoke> smoke_;
    std::unique_ptr<CCigaretteHand> hand_;
    double displayAngle_ = 0.0;
    C2DObject* parts_[MaxParts] = {};
    int partCount_ = 0;

    static inline bool logicEnabled_ = true;
    static inline double logicInterval_ = 0.2;
};

} // namespace Engine
