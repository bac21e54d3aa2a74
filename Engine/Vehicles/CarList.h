#pragma once
// The cars of one direction of traffic, held by counted handles.
#include "Engine/Vehicles/Car.h"
#include "LibTavirno/SharedPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class CCarList {
public:
    int GetSize() const { return static_cast<int>(cars_.size()); }
    // A counted copy of the handle.
    CSharedPtr<CCar> GetAt(int index) const { return cars_.at(static_cast<std::size_t>(index)); }
    // The car without a counted copy, for loops over a list that nothing changes meanwhile.
    CCar* PeekAt(int index) const { return cars_.at(static_cast<std::size_t>(index)).Get(); }
    void Add(const CSharedPtr<CCar>& car)
    {
        cars_.push_back(car);
        ++revision_;
    }
    void RemoveAt(int index)
    {
        cars_.erase(cars_.begin() + index);
        ++revision_;
    }
    // Drops every entry that holds the car.
    void Remove(const CCar* car);
    void RemoveAll()
    {
        cars_.clear();
        ++revision_;
    }
    // Counts the changes of the list's entries, so that what was read from it can tell it is old.
    std::uint64_t GetRevision() const { return revision_; }

    // Each car's step, through a counted copy so that a car may leave the list meanwhile.
    void UpdateAll();
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();
    // By road position: ascending, or descending when asked (not stable).
    void Sort(bool descending);

private:
    struct SKey {
        double y;
        std::size_t index;
    };

    std::vector<CSharedPtr<CCar>> cars_;
    // The room of the last sort, kept so that sorting allocates nothing.
    std::vector<SKey> keys_;
    std::vector<CSharedPtr<CCar>> sorted_;
    std::uint64_t revision_ = 0;
};

} // namespace Engine
