#include "Engine/Vehicles/CarList.h"

#include <algorithm>
#include <utility>

namespace Engine {

void CCarList::Remove(const CCar* car)
{
    std::erase_if(cars_, [car](const CSharedPtr<CCar>& held) { return held.Get() == car; });
    ++revision_;
}

void CCarList::UpdateAll()
{
    for (int i = 0; i < GetSize(); ++i) {
        CSharedPtr<CCar> car = GetAt(i);
        car->AdvanceTime();
    }
}

void CCarList::ReleaseDeviceObjects()
{
    for (int i = 0; i < GetSize(); ++i) {
        CSharedPtr<CCar> car = GetAt(i);
        car->ReleaseDeviceObjects();
    }
}

void CCarList::RestoreDeviceObjects()
{
    for (int i = 0; i < GetSize(); ++i) {
        CSharedPtr<CCar> car = GetAt(i);
        car->RestoreDeviceObjects();
    }
}

void CCarList::Sort(bool descending)
{
    // Each position is read once instead of at every comparison. The comparisons are those of
    // sorting the cars themselves, so cars at the same position end in the same order.
    keys_.clear();
    for (std::size_t i = 0; i < cars_.size(); ++i)
        keys_.push_back({cars_[i]->GetPosition().y, i});
    std::sort(keys_.begin(), keys_.end(), [descending](const SKey& a, const SKey& b) {
        return descending ? a.y > b.y : a.y < b.y;
    });
    sorted_.clear();
    for (const SKey& key : keys_)
        sorted_.push_back(std::move(cars_[key.index]));
    cars_.swap(sorted_);
    sorted_.clear();
    ++revision_;
}

} // namespace Engine
