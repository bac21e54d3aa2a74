#pragma once
// Traffic events: small scenes staged in front of the player (a taxi stopping for a
// passenger, a bus pulling in, a truck dropping its container). At most one runs at a time.
#include "Engine/Vehicles/Car.h"
#include "Engine/VirtualWorld.h"
#include "LibTavirno/SharedPtr.h"

#include <memory>
#include <string>
#include <vector>

namespace GameData {
class CScenarioData;
}

namespace Engine {

class CEventActivator {
public:
    CEventActivator(CVirtualWorld* world, const char* name) : world_(world), name_(name) {}
    virtual ~CEventActivator() = default;
    CEventActivator(const CEventActivator&) = delete;
    CEventActivator& operator=(const CEventActivator&) = delete;

    // Chooses the car of the scene; false when none fits now.
    virtual bool TryActivate();
    virtual void Start() = 0;
    // True while the scene goes on.
    virtual bool Check(double step) = 0;
    // Lets the car go.
    virtual void End() { car_ = CSharedPtr<CCar>(); }

    const std::string& GetName() const { return name_; }
    double GetTimeSinceStart() const { return sinceStart_; }
    double GetLastEndTime() const { return lastEnd_; }
    CCar* GetCar() const { return car_.Get(); }

protected:
    // Whether a car of the up side may play the scene, the bike's speed given.
    virtual bool Accepts(CCar& car, const C2DObject& bike) = 0;
    CVirtualWorld* World() const { return world_; }
    CSharedPtr<CCar>& Car() { return car_; }

private:
    friend class CEventActivatorList;

    CVirtualWorld* world_;
    std::string name_;
    double sinceStart_ = 0.0;
    double lastEnd_ = 0.0;
    CSharedPtr<CCar> car_;
};

class CTaxiEventActivator : public CEventActivator {
public:
    explicit CTaxiEventActivator(CVirtualWorld* world) : CEventActivator(world, "Event-Taxi") {}
    void Start() override;
    bool Check(double step) override;
    void End() override;

protected:
    bool Accepts(CCar& car, const C2DObject& bike) override;
};

class CBusEventActivator : public CEventActivator {
public:
    explicit CBusEventActivator(CVirtualWorld* world) : CEventActivator(world, "Event-Bus") {}
    void Start() override;
    bool Check(double step) override;
    void End() override;

protected:
    bool Accepts(CCar& car, const C2DObject& bike) override;
};

class CTruckEventActivator : public CEventActivator {
public:
    explicit CTruckEventActivator(CVirtualWorld* world) : CEventActivator(world, "Event-Truck") {}
    void Start() override;
    bool Check(double step) override;

protected:
    bool Accepts(CCar& car, const C2DObject& bike) override;
};

class CEventActivatorList {
public:
    // One activator per event of the scenario, in order; an event number other than 1 to 3
    // is the data exception with code 8.
    CEventActivatorList(CVirtualWorld* world, const GameData::CScenarioData& scenario);
    CEventActivatorList() = default;

    void Add(std::unique_ptr<CEventActivator> activator) { activators_.push_back(std::move(activator)); }
    int GetSize() const { return static_cast<int>(activators_.size()); }
    // One engine step at the run time: start one when none runs and no sequence does, or
    // check the running one.
    void Step(double runTime, double step, bool directionActive);
    CEventActivator* GetActive() const { return active_; }

private:
    std::vector<std::unique_ptr<CEventActivator>> activators_;
    CEventActivator* active_ = nullptr;
};

} // namespace Engine
