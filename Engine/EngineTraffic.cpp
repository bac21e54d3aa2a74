// The traffic passes: every vehicle moved and clipped against what blocks it, and a stretch
// of traffic kept around the bike by culling and spawning.
#include "Engine/Engine.h"
#include "Engine/ObjectFactory.h"
#include "Engine/Road/Road.h"
#include "Engine/Roadside/Walker.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/WorldRandom.h"
#include "GameData/ScenarioData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Engine {

namespace {

double Sign(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

// Only a clip that shortens the move is a collision; being pushed out of an overlap is not.
bool Shortened(const C2DPoint& clipped, const C2DPoint& move)
{
    return (clipped.x != move.x || clipped.y != move.y) &&
           std::hypot(clipped.x, clipped.y) < std::hypot(move.x, move.y);
}

// Whether clipping a move of dy along the road against the other object can change it. Objects
// further apart along the road than the move is long leave every clip as it is, so most pairs
// need no clip at all; the slack keeps the clip's own rounding on the safe side, and a move
// that is not a number is always clipped.
bool MayMeet(const CEngine::SReach& mover, double dy, const CEngine::SReach& other)
{
    const double reach = std::fabs(dy) + 1e-6;
    return !(mover.high + reach < other.low || other.high + reach < mover.low);
}

// The same across the road as well, for movers, whose reaches are read afresh as each one
// moves: most neighbours along the road drive in another lane. (The roadside's reaches are kept
// from step to step and a train crosses the road, so across the road they are not compared.)
bool MayMeet(const CEngine::SReach& mover, const C2DPoint& move, const CEngine::SReach& other)
{
    const double across = std::fabs(move.x) + 1e-6;
    return MayMeet(mover, move.y, other) && !(mover.right + across < other.left || other.right + across < mover.left);
}

// Where a visit of a list in order goes next while the move stays within the bounds the near
// indices were found for (along the road, and across it for movers): j itself when the move
// has grown past them (then every later entry is visited), else the first near index from j
// on. False when no near index is left.
bool NextNear(int& j, const std::vector<int>& near, std::size_t& next, const C2DPoint& move, double bound,
              double boundAcross = std::numeric_limits<double>::infinity())
{
    // A move that is not a number visits every entry too.
    if (!(std::fabs(move.y) <= bound) || !(std::fabs(move.x) <= boundAcross))
        return true;
    while (next < near.size() && near[next] < j)
        ++next;
    if (next == near.size())
        return false;
    j = near[next++];
    return true;
}

// Whether the vehicle stands further from the bike than the line. The squared distance answers
// unless the two stand about at the line, where the distance itself is taken.
bool FartherThan(const C2DObject& bike, const C2DObject& vehicle, double line)
{
    const C2DPoint a = bike.GetPosition();
    const C2DPoint b = vehicle.GetPosition();
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double squared = dx * dx + dy * dy;
    if (line > 0.0 && std::isfinite(line)) {
        const double lineSquared = line * line;
        if (squared > lineSquared * (1.0 + 1e-9))
            return true;
        if (squared < lineSquared * (1.0 - 1e-9))
            return false;
    }
    return bike.GetDistance(vehicle) > line;
}

// The movers by the low end of their reach, kept in that order as each one moves, so that the
// ones a mover may meet are found without a look at every other. The low ends are kept beside
// the order, so that a search reads them side by side.
struct SReachOrder {
    std::vector<int>& order;
    std::vector<int>& place;
    std::vector<double>& lows;
    double longest = 0.0;

    double Low(const std::vector<CEngine::SReach>& reaches, int j) const
    {
        return reaches[static_cast<std::size_t>(j)].low;
    }

    // The movers come sorted by place along the road, furthest ahead first: in that order, or
    // its reverse for descending, they are already about in order of their low ends.
    void Build(const std::vector<CEngine::SReach>& reaches, bool descending)
    {
        order.resize(reaches.size());
        for (std::size_t j = 0; j < order.size(); ++j)
            order[j] = static_cast<int>(descending ? order.size() - 1 - j : j);
        InsertionSort(order, [&](int a, int b) { return Low(reaches, a) < Low(reaches, b); });
        place.resize(order.size());
        lows.resize(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            place[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
            lows[k] = Low(reaches, order[k]);
        }
        for (const CEngine::SReach& reach : reaches)
            longest = std::max(longest, reach.high - reach.low);
    }

    // A move is short: the mover is walked back or forth to its new place.
    void Moved(const std::vector<CEngine::SReach>& reaches, int i)
    {
        const CEngine::SReach& reach = reaches[static_cast<std::size_t>(i)];
        longest = std::max(longest, reach.high - reach.low);
        std::size_t k = static_cast<std::size_t>(place[static_cast<std::size_t>(i)]);
        while (k > 0 && lows[k - 1] > reach.low) {
            order[k] = order[k - 1];
            lows[k] = lows[k - 1];
            place[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
            --k;
        }
        while (k + 1 < order.size() && lows[k + 1] < reach.low) {
            order[k] = order[k + 1];
            lows[k] = lows[k + 1];
            place[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
            ++k;
        }
        order[k] = i;
        lows[k] = reach.low;
        place[static_cast<std::size_t>(i)] = static_cast<int>(k);
    }

    // In list order, every mover that one with a move of at most bound along the road and
    // boundAcross across it may meet, and some more: a metre of slack along the road and half a
    // metre across keep rounding on the safe side, as each is still tested.
    void Near(const std::vector<CEngine::SReach>& reaches, const CEngine::SReach& mover, double bound,
              double boundAcross, std::vector<int>& found) const
    {
        const double from = mover.low - bound - longest - 1.0;
        const double to = mover.high + bound + 1.0;
        const double across = boundAcross + 0.5;
        found.clear();
        std::size_t k = static_cast<std::size_t>(std::partition_point(lows.begin(), lows.end(), [from](double low) {
                                                     return low < from;
                                                 }) - lows.begin());
        for (; k < lows.size() && lows[k] <= to; ++k) {
            const CEngine::SReach& other = reaches[static_cast<std::size_t>(order[k])];
            if (!(other.right + across < mover.left || mover.right + across < other.left))
                found.push_back(order[k]);
        }
        SortFound(found);
    }
};

} // namespace

void CEngine::MovementPass(int side)
{
    CCarList& list = side == 1 ? upCars_ : downCars_;
    // The lists of the last pass, taken over for their room: a pass allocates nothing.
    std::vector<CCar*> movers;
    movers.swap(movers_);
    CCarList held;
    std::swap(held, moversHeld_);
    std::vector<SReach> reaches;
    reaches.swap(reaches_);
    double bikeX = bike_->GetPosition().x;
    const bool withBike = (side == 0 && bikeX > 0.0) || (side == 1 && bikeX <= 0.0);
    movers.clear();
    if (!SortMovers(side, withBike, movers)) {
        for (int i = 0; i < list.GetSize(); ++i)
            held.Add(list.GetAt(i));
        if (withBike)
            held.Add(CSharedPtr<CCar>(bike_.get(), false));
        held.Sort(side == 1);
        for (int i = 0; i < held.GetSize(); ++i)
            movers.push_back(held.PeekAt(i));
    }
    const int moverCount = static_cast<int>(movers.size());
    reaches.clear();
    for (CCar* mover : movers)
        reaches.push_back(ReachOf(*mover));
    SReachOrder order{moverOrder_, moverPlace_, moverLows_};
    order.Build(reaches, side == 1);
    std::vector<int> near;
    near.swap(near_);

    const double step = StepTime;
    CAmbientObjectList& sideObjects = side == 1 ? upObjects_ : downObjects_;
    // The roadside stands still during the pass: the reach of each obstacle is taken once.
    CRoadOrder& sideOrder = side == 1 ? upOrder_ : downOrder_;
    if (!sideOrder.IsCurrent(sideObjects))
        sideOrder.Index(sideObjects);
    for (int i = 0; i < moverCount; ++i) {
        CCar* vehicle = movers[static_cast<std::size_t>(i)];
        bool isBike = vehicle == bike_.get();
        float vx = 0.0f;
        float vy = 0.0f;
        vehicle->GetVelocity(vx, vy);
        C2DPoint wanted{vx / 3.6 * step, vy / 3.6 * step};
        if (isBike && wanted.y == 0.0 && std::fabs(bike_->GetHeading()) >= CBike::MaxHandle) {
            // A standing bike with the handle fully turned is walked sideways at 2 km/h.
            wanted.x = -Sign(bike_->GetHeading()) * step * 2.0 / 3.6;
        }
        if (vehicle->GetKind() == CCar::KindWalker) {
            wanted.y = vehicle->GetAccelerator() * step * 8.0 / 3.6;
            wanted.x = -Sign(vehicle->GetHeading()) * step * 8.0 / 3.6;
        }
        if (!vehicle->IsUpLane()) {
            wanted.x = -wanted.x;
            wanted.y = -wanted.y;
        }
        C2DPoint move = wanted;
        C2DObject* blocker = nullptr;
        int partsBefore = 0;
        vehicle->GetParts(partsBefore);
        const bool hadParts = partsBefore != 0;
        // The movers near this one are visited in list order while the move stays within the
        // bound they were found for; a move pushed longer than that visits every later one.
        const double bound = std::fabs(move.y);
        const double boundAcross = std::fabs(move.x);
        order.Near(reaches, reaches[static_cast<std::size_t>(i)], bound, boundAcross, near);
        std::size_t next = 0;
        for (int j = 0; j < moverCount; ++j) {
            if (!NextNear(j, near, next, move, bound, boundAcross))
                break;
            if (j == i || !MayMeet(reaches[static_cast<std::size_t>(i)], move, reaches[static_cast<std::size_t>(j)]))
                continue;
            CCar* other = movers[static_cast<std::size_t>(j)];
            C2DPoint clipped = vehicle->ClipMove(move, *other);
            if (Shortened(clipped, move))
                blocker = other;
            move = clipped;
        }
        CAmbientObjectList& obstacles = isBike ? allObjects_ : sideObjects;
        // The bike meets the whole roadside, as it stands then.
        if (isBike && !allOrder_.IsCurrent(allObjects_))
            allOrder_.Index(allObjects_);
        const CRoadOrder& index = isBike ? allOrder_ : sideOrder;
        // A sequence begun by the bike's collision may have changed the side's list. The side's
        // own few obstacles are all looked at, and so is the whole roadside by a bike whose reach
        // or move is not a number.
        const SReach& own = reaches[static_cast<std::size_t>(i)];
        const bool taken = obstacles.GetSize() == index.GetSize();
        const double objectBound =
            isBike && taken && std::isfinite(own.low) && std::isfinite(own.high) ? std::fabs(move.y) : -1.0;
        if (objectBound >= 0.0)
            index.Near(own.low - objectBound, own.high + objectBound, near);
        next = 0;
        for (int j = 0; j < obstacles.GetSize(); ++j) {
            // Without a bound every obstacle is visited.
            if (objectBound >= 0.0 && !NextNear(j, near, next, move, objectBound))
                break;
            CAmbientObject* obstacle = obstacles.PeekAt(j);
            const SReach reach = taken ? index.GetReach(j) : ReachOf(*obstacle);
            if (!MayMeet(own, move.y, reach))
                continue;
            C2DPoint clipped = vehicle->ClipMove(move, *obstacle);
            if (Shortened(clipped, move))
                blocker = obstacle;
            move = clipped;
        }
        C2DPoint position = vehicle->GetPosition();
        vehicle->SetPosition({position.x + move.x, position.y + move.y});
        if (isBike && blocker) {
            // Nothing but a collision's sequence may take cars out of the list, and with them
            // the movers of this pass: they are held from here on, as the list holds them now.
            if (held.GetSize() == 0) {
                for (int k = 0; k < list.GetSize(); ++k)
                    held.Add(list.GetAt(k));
            }
            OnCollision(blocker, wanted.x - move.x, wanted.y - move.y);
        }
        vehicle->SetFar(FartherThan(*bike_, *vehicle, mipLine_));
        if (!isBike && blocker && std::fabs(move.y) < std::fabs(wanted.y))
            vehicle->SetSpeed(blocker->GetSpeed());
        // Without parts before and after, the reach moves with the car: it only narrows the
        // clips, whose own slack is far above the rounding of the sum.
        SReach& reach = reaches[static_cast<std::size_t>(i)];
        int parts = 0;
        vehicle->GetParts(parts);
        if (parts == 0 && !hadParts)
            reach = {reach.low + move.y, reach.high + move.y, reach.left + move.x, reach.right + move.x};
        else
            reach = ReachOf(*vehicle);
        order.Moved(reaches, i);
    }
    movers.clear();
    movers.swap(movers_);
    held.RemoveAll();
    std::swap(held, moversHeld_);
    reaches.swap(reaches_);
    near.swap(near_);
}

// When no two movers stand at the same place along the road there is one order by place, which
// any sort gives: the last pass's order, mended by insertion, is then taken while the list
// keeps its entries. Equal places (or places that are not numbers) are left to the list's own
// sort, which puts them as it always has.
bool CEngine::SortMovers(int side, bool withBike, std::vector<CCar*>& movers)
{
    CCarList& list = side == 1 ? upCars_ : downCars_;
    std::vector<int>& sorted = sideSorted_[side];
    std::vector<double>& keys = sideKeys_;
    const int count = list.GetSize();
    const std::size_t total = static_cast<std::size_t>(count) + (withBike ? 1 : 0);
    keys.resize(total);
    for (int i = 0; i < count; ++i)
        keys[static_cast<std::size_t>(i)] = list.PeekAt(i)->GetPosition().y;
    if (withBike)
        keys[static_cast<std::size_t>(count)] = bike_->GetPosition().y;
    for (double key : keys) {
        if (!std::isfinite(key)) {
            sorted.clear();
            return false;
        }
    }
    const bool descending = side == 1;
    auto before = [&](int a, int b) {
        const double ka = keys[static_cast<std::size_t>(a)];
        const double kb = keys[static_cast<std::size_t>(b)];
        return descending ? ka > kb : ka < kb;
    };
    if (sorted.size() == total && sideSortedRevision_[side] == list.GetRevision()) {
        InsertionSort(sorted, before);
    } else {
        sorted.resize(total);
        for (std::size_t k = 0; k < total; ++k)
            sorted[k] = static_cast<int>(k);
        std::sort(sorted.begin(), sorted.end(), before);
    }
    sideSortedRevision_[side] = list.GetRevision();
    for (std::size_t k = 0; k < total; ++k) {
        if (k > 0 && !before(sorted[k - 1], sorted[k])) {
            sorted.clear();
            return false;
        }
    }
    for (int index : sorted)
        movers.push_back(index == count ? bike_.get() : list.PeekAt(index));
    return true;
}

void CEngine::SpawnAndCullPass(int side)
{
    CCarList& list = side == 1 ? upCars_ : downCars_;
    CAmbientObjectList& sideObjects = side == 1 ? upObjects_ : downObjects_;
    double b = bike_->GetPosition().y;
    // Places and overlaps are read without counted copies.
    for (int i = 0; i < list.GetSize();) {
        C2DPoint position = list.PeekAt(i)->GetPosition();
        if (std::fabs(position.x) > 25.0 || position.y < b - 110.0 || position.y > b + 310.0)
            list.RemoveAt(i);
        else
            ++i;
    }

    int lanes = road_->GetLaneCount();
    int density = scenario_->LookupCongestion(static_cast<int>(b), side == 1);
    int target = static_cast<int>(lanes * 400 * density * 0.001);
    int count = list.GetSize();
    int tries = count < target ? std::min(target - count, lanes) : 0;
    if (tries == 0)
        return;
    std::vector<double> entries = road_->CrosswalksBetween(b, b + 200.0);

    CSharedPtr<CCar> candidate;
    for (int n = 0; n < tries; ++n) {
        int g = static_cast<int>(WorldRandom(static_cast<std::uint32_t>(lanes)));
        int lane = side == 0 ? g + 1 : -(g + 1);
        double laneX = road_->GetLaneCenter(lane);
        if (!candidate)
            candidate = CreateRandomCar(laneX);
        if (!candidate)
            continue;
        double offset = 100.0 - candidate->GetHalfLength() + WorldRandom(10) + 1;
        double y = WorldRandom(2) == 1 ? b - offset : b + offset;
        candidate->SetUpLane(side == 1);
        candidate->SetPosition({laneX, y});
        candidate->SetSpeed(driver_ ? 20.0 + (static_cast<int>(WorldRandom(200)) - 100) * 0.08 : 20.0);
        if (candidate->GetKind() == CCar::KindWalker && !PlaceWalker(candidate.Get(), side, y, entries))
            continue;
        bool blocked = false;
        for (int i = 0; i < list.GetSize() && !blocked; ++i)
            blocked = candidate->OverlapsAlongRoad(*list.PeekAt(i), 8.0);
        for (int i = 0; i < sideObjects.GetSize() && !blocked; ++i)
            blocked = candidate->OverlapsWithMargin(*sideObjects.PeekAt(i), 20.0);
        if (blocked || (lane == -1 && curbLaneClosed_))
            continue;
        list.Add(candidate);
        candidate = CSharedPtr<CCar>();
    }
}

bool CEngine::PlaceWalker(CCar* walker, int side, double y, std::vector<double>& entries)
{
    double sidewalk = (side == 0 ? rightSidewalk_ : leftSidewalk_)->GetOffset();
    if (WorldRandom(9) + 1 > 7) {
        walker->SetPosition({0.0, y});
        if (!OverlapsAnyObject(*walker, false))
            static_cast<CWalker*>(walker)->RunOut();
        walker->SetPosition({sidewalk, y});
    } else {
        if (entries.empty())
            return false;
        walker->SetPosition({sidewalk, side == 0 ? entries.front() - 1.0 : entries.front() + 1.0});
        entries.erase(entries.begin());
    }
    CCarList& list = side == 1 ? upCars_ : downCars_;
    double walkerY = walker->GetPosition().y;
    for (int i = 0; i < list.GetSize(); ++i) {
        const CCar* other = list.PeekAt(i);
        if (other->GetKind() == CCar::KindWalker && std::fabs(other->GetPosition().y - walkerY) <= 1.0)
            return false;
    }
    return true;
}

CSharedPtr<CCar> CEngine::CreateRandomCar(double laneX)
{
    std::uint32_t total = 0;
    for (const auto& row : kinds_)
        total += static_cast<std::uint32_t>(std::max(row[1], 0));
    // A scenario without any weight has no traffic.
    if (total == 0)
        return CSharedPtr<CCar>();
    int r = static_cast<int>(WorldRandom(total));
    int kind = 0;
    int running = 0;
    for (const auto& row : kinds_) {
        running += std::max(row[1], 0);
        if (running > r) {
            kind = row[0];
            break;
        }
    }
    int model = static_cast<int>(WorldRandom(static_cast<std::uint32_t>(factory_->GetSpecCount(kind))));
    int variant = static_cast<int>(WorldRandom(3));
    CSharedPtr<CCar> car = factory_->CreateCar(kind, model, variant);
    if (!car)
        return car;
    if (laneX < 0.0) {
        int type = std::clamp(car->GetKind(), 0, 5);
        car->SetSmoking(static_cast<int>(WorldRandom(100)) < kinds_[static_cast<std::size_t>(type)][2]);
    } else {
        car->SetSmoking(false);
    }
    return car;
}

void CEngine::ClearCarsAroundBike()
{
    C2DPoint bike = bike_->GetPosition();
    for (int i = 0; i < upCars_.GetSize();) {
        CSharedPtr<CCar> car = upCars_.GetAt(i);
        C2DPoint position = car->GetPosition();
        if (bike_->OverlapsWithMargin(*car, 5.0) ||
            (position.y < bike.y && road_->GetLaneIndex(position.x) == -1))
            upCars_.RemoveAt(i);
        else
            ++i;
    }
}

void CEngine::Refresh()
{
    upCars_.UpdateAll();
    downCars_.UpdateAll();
    allObjects_.UpdateAll();
    MovementPass(1);
    MovementPass(0);
    SpawnAndCullPass(1);
    SpawnAndCullPass(0);
}

} // namespace Engine
