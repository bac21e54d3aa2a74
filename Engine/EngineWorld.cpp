// The world's queries: what the logic engine and the world's own objects ask of the engine.
#include "Engine/Engine.h"
#include "Engine/ObjectFactory.h"
#include "Engine/Road/Road.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/Vehicles/Taxi.h"
#include "GameData/CourseData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

int SignOf(double value) { return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0); }

// The element of the vector on the wanted side, within [from, to] along the road, nearest to
// the reference; ties keep the earlier element.
CSharedPtr<CAmbientObject> NearestAlongRoad(const CAmbientObjectVector& vector, double reference, double from,
                                            double to, bool up)
{
    int wanted = up ? -1 : 1;
    double best = std::numeric_limits<double>::max();
    CSharedPtr<CAmbientObject> result;
    for (const CSharedPtr<CAmbientObject>& element : vector) {
        C2DPoint position = element->GetPosition();
        if (SignOf(position.x) != wanted || position.y < from || position.y > to)
            continue;
        double distance = std::fabs(reference - position.y);
        if (distance < best) {
            best = distance;
            result = element;
        }
    }
    return result;
}

// The footprint window test of the lane search and its distance from the reference.
bool InWindow(const C2DObject& object, double left, double right, double y1, double y2, double reference,
              double& distance)
{
    // Most objects lie in another lane: the length is asked only of those across the window.
    C2DPoint position = object.GetPosition();
    double w = object.GetHalfWidth();
    if (position.x + w < left || position.x - w > right)
        return false;
    double l = object.GetHalfLength();
    if (position.y + l < y1 || position.y - l > y2)
        return false;
    distance = std::min(std::fabs(reference - (position.y + l)), std::fabs(reference - (position.y - l)));
    return true;
}

} // namespace

CSharedPtr<CarLogic::IAmbientCar> CEngine::GetPlayerBike()
{
    if (!bike_)
        return CSharedPtr<CarLogic::IAmbientCar>();
    return CSharedPtr<CarLogic::IAmbientCar>(static_cast<CarLogic::IAmbientCar*>(bike_.get()), false);
}

CSharedPtr<CarLogic::ILane> CEngine::GetLane(float x, int laneChoice)
{
    int n = road_->GetLaneIndex(x);
    int lanes = road_->GetLaneCount();
    if (n == 0)
        return CSharedPtr<CarLogic::ILane>();
    int magnitude = std::abs(n);
    if (laneChoice == 1)
        magnitude += n < 0 ? -1 : 1;
    else if (laneChoice == 2)
        magnitude += n < 0 ? 1 : -1;
    if (magnitude == 0 || magnitude > lanes)
        return CSharedPtr<CarLogic::ILane>();
    n = n < 0 ? -magnitude : magnitude;
    if (curbLaneClosed_ && n == -1)
        return CSharedPtr<CarLogic::ILane>();
    std::size_t index = static_cast<std::size_t>(n < 0 ? -n - 1 : n + lanes - 1);
    return CSharedPtr<CarLogic::ILane>(static_cast<CarLogic::ILane*>(lanes_.at(index).get()), false);
}

CSharedPtr<CarLogic::ISidewalk> CEngine::GetSidewalk(int side)
{
    return CSharedPtr<CarLogic::ISidewalk>(side ? rightSidewalk_ : leftSidewalk_);
}

CSharedPtr<CarLogic::IAmbientObject> CEngine::FindTaxiVisitor(float from, float to, bool up)
{
    return CSharedPtr<CarLogic::IAmbientObject>(NearestAlongRoad(taxiPassengers_, up ? from : to, from, to, up));
}

int CEngine::GetSpeedLimit(float) { return course_->SpeedLimit; }

CSharedPtr<CarLogic::IBusStop> CEngine::FindBusStop(float from, float to, bool up)
{
    return CSharedPtr<CarLogic::IBusStop>(NearestAlongRoad(busStops_, up ? from : to, from, to, up));
}

CSharedPtr<CarLogic::IAmbientObject> CEngine::FindObjectAhead(float reference, float lower, float upper, bool up)
{
    return CSharedPtr<CarLogic::IAmbientObject>(NearestAlongRoad(signals_, reference, lower, upper, up));
}

float CEngine::GetGoalPosition() { return static_cast<float>(road_->GetLength() - GoalBeforeRoadEnd + 50.0); }

CSharedPtr<CTaxi> CEngine::FindEmptyTaxi(C2DObject* object)
{
    double x = object->GetPosition().x;
    CCarList& cars = x >= 0.0 ? downCars_ : upCars_;
    double best = std::numeric_limits<double>::max();
    CSharedPtr<CTaxi> result;
    for (int i = 0; i < cars.GetSize(); ++i) {
        CSharedPtr<CCar> car = cars.GetAt(i);
        if (car->GetKind() != CCar::KindTaxi)
            continue;
        CSharedPtr<CTaxi> taxi(car);
        if (!taxi || SignOf(taxi->GetPosition().x) != SignOf(x) || !taxi->IsEmpty())
            continue;
        double distance = taxi->GetDistance(*object);
        if (distance < best) {
            best = distance;
            result = taxi;
        }
    }
    return result;
}

void CEngine::AddBuildObject(const CSharedPtr<CAmbientObject>& object)
{
    allObjects_.Add(object);
    placedOrder_.Add(allObjects_, object.Get());
    if (object->GetPosition().x - object->GetHalfWidth() <= road_->GetEdge(true))
        edgeObjects_.Add(object);
}

void CEngine::AddObject(CSharedPtr<CAmbientObject> object)
{
    if (!object)
        return;
    AddBuildObject(object);
    upObjects_.Add(object);
}

CSharedPtr<CAmbientObject> CEngine::CreateAmbientObject(int type, double x, double y, double parameter)
{
    GameData::CAmbientObjectPositionData placement;
    placement.ObjectNumber = type;
    placement.X = x;
    placement.Y = y;
    placement.Rotation = static_cast<int>(parameter);
    CSharedPtr<CAmbientObject> object = factory_->CreateObject(placement);
    if (object)
        AddBuildObject(object);
    return object;
}

void CEngine::RemoveObject(CAmbientObject* object)
{
    allObjects_.Remove(object);
    edgeObjects_.Remove(object);
    upObjects_.Remove(object);
    downObjects_.Remove(object);
    // A passenger who has boarded is no longer someone a taxi's rules may head for.
    std::erase_if(taxiPassengers_, [object](const CSharedPtr<CAmbientObject>& passenger) {
        return passenger.Get() == object;
    });
}

CSharedPtr<CAmbientObject> CEngine::GetTaxiPassenger(CAmbientObject* object)
{
    for (const CSharedPtr<CAmbientObject>& passenger : taxiPassengers_) {
        if (passenger.Get() == object)
            return passenger;
    }
    return CSharedPtr<CAmbientObject>();
}

CSharedPtr<CarLogic::IAmbientObject> CEngine::FindAmbientObject(CarLogic::IAmbientObject* searcher, bool up,
                                                                double centerX, double width, double y1, double y2)
{
    float searcherX = 0.0f;
    float searcherY = 0.0f;
    searcher->GetPosition(searcherX, searcherY);
    double reference = searcherY;
    double left = centerX - width / 2.0;
    double right = centerX + width / 2.0;
    double best = std::numeric_limits<double>::max();
    CSharedPtr<CarLogic::IAmbientObject> result;
    double distance = 0.0;

    // A search runs in every decision pass: the lists are read without counted copies, and only
    // the nearest is taken as a handle. Of each list only the entries about the window are
    // looked at, in the order of its index: one at the same distance as the nearest so far wins
    // only when it is earlier in the list, so that ties end as in a look at every entry in list
    // order. The roadside is searched first and keeps a tie against any car. (A roadside object
    // may cross the road without its index knowing: across the road all of them are looked at.)
    const bool ordered = std::isfinite(y1) && std::isfinite(y2);
    constexpr double Everywhere = std::numeric_limits<double>::infinity();
    CAmbientObjectList& objects = up ? upObjects_ : downObjects_;
    CRoadOrder& objectOrder = up ? upOrder_ : downOrder_;
    if (ordered) {
        if (!objectOrder.IsCurrent(objects))
            objectOrder.Index(objects);
        objectOrder.NearAcross(std::min(y1, y2), std::max(y1, y2), -Everywhere, Everywhere, searchFound_);
    }
    const int objectCount = ordered ? static_cast<int>(searchFound_.size()) : objects.GetSize();
    int nearestObject = -1;
    for (int k = 0; k < objectCount; ++k) {
        const int i = ordered ? searchFound_[static_cast<std::size_t>(k)] : k;
        CAmbientObject* object = objects.PeekAt(i);
        if (static_cast<CarLogic::IAmbientObject*>(object) == searcher || !object->IsSearchable())
            continue;
        if (InWindow(*object, left, right, y1, y2, reference, distance) &&
            (distance < best || (distance == best && nearestObject >= 0 && i < nearestObject))) {
            best = distance;
            nearestObject = i;
        }
    }
    if (nearestObject >= 0)
        result = CSharedPtr<CarLogic::IAmbientObject>(objects.GetAt(nearestObject));
    CCarList& cars = up ? upCars_ : downCars_;
    CRoadOrder& order = up ? upCarOrder_ : downCarOrder_;
    if (ordered) {
        if (!order.IsCurrent(cars))
            order.Index(cars);
        order.NearAcross(std::min(y1, y2), std::max(y1, y2), left, right, searchFound_);
    }
    const int count = ordered ? static_cast<int>(searchFound_.size()) : cars.GetSize();
    int nearestCar = -1;
    for (int k = 0; k < count; ++k) {
        const int i = ordered ? searchFound_[static_cast<std::size_t>(k)] : k;
        CCar* car = cars.PeekAt(i);
        if (static_cast<CarLogic::IAmbientObject*>(car) == searcher)
            continue;
        if (InWindow(*car, left, right, y1, y2, reference, distance) &&
            (distance < best || (distance == best && nearestCar >= 0 && i < nearestCar))) {
            best = distance;
            nearestCar = i;
        }
    }
    if (nearestCar >= 0)
        result = CSharedPtr<CarLogic::IAmbientObject>(cars.GetAt(nearestCar));
    if (bike_ && static_cast<CarLogic::IAmbientObject*>(bike_.get()) != searcher) {
        C2DPoint bike = bike_->GetPosition();
        bool ahead = up ? bike.y > reference : bike.y < reference;
        // The lanes are looked up last: a bike outside the window is the usual answer.
        if (ahead && InWindow(*bike_, left, right, y1, y2, reference, distance) && distance < best) {
            CSharedPtr<CarLogic::ILane> bikeLane = GetLane(static_cast<float>(bike.x), 0);
            CSharedPtr<CarLogic::ILane> searcherLane = GetLane(searcherX, 0);
            // A bike on no lane (sidewalk, median, shoulder) is in no car's lane.
            if (!bikeLane.IsNull() && bikeLane.Get() == searcherLane.Get()) {
                result = CSharedPtr<CarLogic::IAmbientObject>(
                    static_cast<CarLogic::IAmbientObject*>(static_cast<CarLogic::IAmbientCar*>(bike_.get())), false);
            }
        }
    }
    return result;
}

bool CEngine::IsFreeAt(double x, double y)
{
    if (!road_->IsOnRoad(y))
        return false;
    for (int i = 0; i < edgeObjects_.GetSize(); ++i) {
        CSharedPtr<CAmbientObject> object = edgeObjects_.GetAt(i);
        C2DPoint position = object->GetPosition();
        if (std::fabs(x - position.x) <= object->GetHalfWidth() && std::fabs(y - position.y) <= object->GetHalfLength())
            return false;
    }
    return true;
}

} // namespace Engine
