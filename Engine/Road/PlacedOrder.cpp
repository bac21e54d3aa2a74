#include "Engine/Road/PlacedOrder.h"

#include "Engine/Road/RoadOrder.h"
#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Roadside/AmbientObjectList.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void CPlacedOrder::Start(const CAmbientObjectList& objects)
{
    Stop();
    list_ = &objects;
    revision_ = objects.GetRevision();
    for (int i = 0; i < objects.GetSize(); ++i)
        Insert(objects.PeekAt(i));
}

void CPlacedOrder::Stop()
{
    list_ = nullptr;
    byCentre_.clear();
    always_.clear();
    longestHalf_ = 0.0;
}

void CPlacedOrder::Add(const CAmbientObjectList& objects, CAmbientObject* object)
{
    if (list_ != &objects)
        return;
    // Up to date before the list took it only if the list has changed by this one object since.
    if (revision_ + 1 != objects.GetRevision()) {
        Stop();
        return;
    }
    revision_ = objects.GetRevision();
    Insert(object);
}

bool CPlacedOrder::IsCurrent(const CAmbientObjectList& objects) const
{
    return list_ == &objects && revision_ == objects.GetRevision();
}

void CPlacedOrder::Insert(CAmbientObject* object)
{
    const double centre = object->GetPosition().y;
    const double half = object->GetHalfLength();
    if (std::isfinite(centre) && half >= 0.0 && half <= CRoadOrder::LongReach * 0.5) {
        byCentre_.emplace(centre, object);
        longestHalf_ = std::max(longestHalf_, half);
    } else {
        always_.push_back(object);
    }
}

void CPlacedOrder::Near(const C2DObject& object, std::vector<CAmbientObject*>& found) const
{
    found.assign(always_.begin(), always_.end());
    const double centre = object.GetPosition().y;
    const double half = object.GetHalfLength();
    if (!std::isfinite(centre) || !(half >= 0.0) || !std::isfinite(half)) {
        // No stretch to look along: everything is taken.
        for (const auto& [key, other] : byCentre_)
            found.push_back(other);
        return;
    }
    // Footprints overlap only when their centres are closer along the road than their half
    // lengths together; the slack keeps the rounding of these sums on the safe side.
    const double reach = half + longestHalf_;
    const double slack = 1.0 + (std::fabs(centre) + reach) * 1e-9;
    const auto end = byCentre_.upper_bound(centre + reach + slack);
    for (auto it = byCentre_.lower_bound(centre - reach - slack); it != end; ++it)
        found.push_back(it->second);
}

} // namespace Engine
