/*
 * Indexes a list in three steps, and every Index call runs them in this order. Start clears the
 * state and stamps the list, its revision and the move count. Add files each object's reach,
 * either among the sorted keys or in always_. Sort orders the keys. IsCurrent compares those
 * stamps so a caller can skip re-indexing, and Near and NearAcross binary-search the sorted
 * entries and then scan forward.
 */
#include "Engine/Road/RoadOrder.h"

#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Roadside/AmbientObjectList.h"
#include "Engine/Vehicles/CarList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Engine {

inline void CRoadOrder::Add(const SReach& reach)
{
    const double length = reach.high - reach.low;
    // A NaN high makes length NaN, so the comparison fails and the object goes to always_ just
    // like a non-finite low.
    if (length <= LongReach && std::isfinite(reach.low)) {
        keys_.push_back(reach.low);
        // longest_ covers only the sorted reaches, and it is what lets a search start early enough
        // to catch a reach that begins before low but ends inside the query.
        longest_ = std::max(longest_, length);
    } else {
        // The minus-infinity key sorts these objects to the front, where First with a finite bound
        // skips them, so they are not found twice.
        keys_.push_back(-std::numeric_limits<double>::infinity());
        always_.push_back(static_cast<int>(reaches_.size()));
    }
    reaches_.push_back(reach);
}

namespace {

template <class Object>
SReach ReachOfObject(const Object& object)
{
    const C2DPoint centre = object.GetPosition();
    const double half = object.GetHalfLength();
    const double halfWidth = object.GetHalfWidth();
    // The box is the body's, then widened to the union with every part's box.
    SReach reach{centre.y - half, centre.y + half, centre.x - halfWidth, centre.x + halfWidth};
    int count = 0;
    C2DObject* const* parts = object.GetParts(count);
    for (int i = 0; i < count; ++i) {
        const C2DPoint at = parts[i]->GetPosition();
        const double partHalf = parts[i]->GetHalfLength();
        const double partHalfWidth = parts[i]->GetHalfWidth();
        reach.low = std::min(reach.low, at.y - partHalf);
        reach.high = std::max(reach.high, at.y + partHalf);
        reach.left = std::min(reach.left, at.x - partHalfWidth);
        reach.right = std::max(reach.right, at.x + partHalfWidth);
    }
    return reach;
}

} // namespace

SReach ReachOf(const C2DObject& object) { return ReachOfObject(object); }

SReach ReachOf(const CCar& car) { return ReachOfObject(car); }

void CRoadOrder::Index(const CAmbientObjectList& objects)
{
    Start(&objects, objects.GetRevision(), CAmbientObject::GetMoveCount());
    for (int j = 0; j < objects.GetSize(); ++j)
        Add(ReachOf(*objects.PeekAt(j)));
    Sort();
}

bool CRoadOrder::IsCurrent(const CAmbientObjectList& objects) const
{
    return list_ == &objects && revision_ == objects.GetRevision() && moves_ == CAmbientObject::GetMoveCount();
}

void CRoadOrder::Index(const CCarList& cars)
{
    Start(&cars, cars.GetRevision(), CCar::GetMoveCount());
    for (int j = 0; j < cars.GetSize(); ++j) {
        const CCar* car = cars.PeekAt(j);
        const C2DPoint centre = car->GetPosition();
        const double half = car->GetHalfLength();
        const double halfWidth = car->GetHalfWidth();
        Add({centre.y - half, centre.y + half, centre.x - halfWidth, centre.x + halfWidth});
    }
    Sort();
}

bool CRoadOrder::IsCurrent(const CCarList& cars) const
{
    return list_ == &cars && revision_ == cars.GetRevision() && moves_ == CCar::GetMoveCount();
}

void CRoadOrder::Start(const void* list, std::uint64_t revision, std::uint64_t moves)
{
    list_ = list;
    revision_ = revision;
    moves_ = moves;
    reaches_.clear();
    keys_.clear();
    always_.clear();
    longest_ = 0.0;
}

void CRoadOrder::Sort()
{
    const std::size_t count = reaches_.size();
    const auto byKey = [this](int a, int b) {
        return keys_[static_cast<std::size_t>(a)] < keys_[static_cast<std::size_t>(b)];
    };
    // When the count changed, the old permutation no longer fits the indices, so it is rebuilt and
    // fully sorted; otherwise one insertion pass mends the small moves since the last reading.
    if (order_.size() != count) {
        order_.resize(count);
        std::iota(order_.begin(), order_.end(), 0);
        std::sort(order_.begin(), order_.end(), byKey);
    } else {
        InsertionSort(order_, byKey);
    }
    // What the searches read, side by side in that order.
    sorted_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t j = static_cast<std::size_t>(order_[k]);
        sorted_[k] = {keys_[j], reaches_[j].left, reaches_[j].right, order_[k]};
    }
}

std::vector<CRoadOrder::SEntry>::const_iterator CRoadOrder::First(double from) const
{
    // This binary search is valid because sorted_ is ordered by key; it returns the first entry
    // whose key is at least from.
    return std::partition_point(sorted_.begin(), sorted_.end(), [from](const SEntry& entry) { return entry.key < from; });
}

void CRoadOrder::Near(double low, double high, std::vector<int>& found) const
{
    // For example, with longest_ 8 and a query [100, 110], the scan runs over keys 91 to 111, so a
    // reach covering 93 to 101 is kept.
    const double from = low - longest_ - 1.0;
    const double to = high + 1.0;
    found.assign(always_.begin(), always_.end());
    for (auto it = First(from); it != sorted_.end() && it->key <= to; ++it)
        found.push_back(it->index);
    // The always_ indices come first and the scanned ones after them, so the list is sorted back
    // into list order.
    SortFound(found);
}

void CRoadOrder::NearAcross(double low, double high, double left, double right, std::vector<int>& found) const
{
    // A little slack across as well: the widths were read when the list was.
    constexpr double Slack = 0.1;
    found.clear();
    for (int j : always_) {
        const SReach& reach = reaches_[static_cast<std::size_t>(j)];
        // The test keeps every reach whose widened span overlaps [left, right]; it rejects only a
        // reach lying wholly to one side.
        if (!(reach.right + Slack < left || reach.left - Slack > right))
            found.push_back(j);
    }
    const double from = low - longest_ - 1.0;
    const double to = high + 1.0;
    for (auto it = First(from); it != sorted_.end() && it->key <= to; ++it) {
        if (!(it->right + Slack < left || it->left - Slack > right))
            found.push_back(it->index);
    }
}

} // namespace Engine
