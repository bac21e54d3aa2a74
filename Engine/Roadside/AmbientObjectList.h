#pragma once
// Roadside objects held by counted handles. Objects that are not ordered first (drawn last,
// sorted by distance) are kept together at the end of the list.
#include "Engine/Roadside/AmbientObject.h"
#include "LibTavirno/SharedPtr.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CAmbientObjectList {
public:
    void Add(const CSharedPtr<CAmbientObject>& object);
    // Drops every entry that holds the object.
    void Remove(const CAmbientObject* object);
    void RemoveAll();

    int GetSize() const { return static_cast<int>(objects_.size()); }
    CSharedPtr<CAmbientObject> GetAt(int index) const { return objects_.at(static_cast<std::size_t>(index)); }
    // The object without a counted copy, for loops over a list that nothing changes meanwhile.
    CAmbientObject* PeekAt(int index) const { return objects_.at(static_cast<std::size_t>(index)).Get(); }
    // The number of objects at the end that are not ordered first.
    int GetTrailingCount() const { return trailing_; }
    // Counts the changes of the list's entries, so that what was read from it can tell it is old.
    std::uint64_t GetRevision() const { return revision_; }

    // Each object's step, through a counted copy so that an object may leave the list meanwhile.
    void UpdateAll();
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();

private:
    std::vector<CSharedPtr<CAmbientObject>> objects_;
    int trailing_ = 0;
    std::uint64_t revision_ = 0;
};

} // namespace Engine
