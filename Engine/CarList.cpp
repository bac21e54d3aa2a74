/*
 * Holds the cars as CSharedPtr entries, removes them and sorts them by y position. Per-step
 * updates, device loss calls and restore calls run over every car in index order.
 */
#include "Engine/CarList.h"

#include <algorithm>

namespace Engine {

void CCarList::Remove(const CCar* car)
{
    // Every entry holding that car is erased, not only the first one.
    std::erase_if(cars_, [car](const CSharedPtr<CCar>& held) { return held.Get() == car; });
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
    // std::sort is not stable, so cars with equal y may come out in any order.
    std::sort(cars_.begin(), cars_.end(), [descending](const CSharedPtr<CCar>& a, const CSharedPtr<CCar>& b) {
        const double ya = a->GetPosition().y;
        const double yb = b->GetPosition().y;
        return descending ? ya > yb : ya < yb;
    });
}

} // namespace Engine
