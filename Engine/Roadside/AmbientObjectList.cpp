/*
 * Keeps the list in two parts: objects ordered first at the front, then trailing_ objects that are
 * not ordered first at the end. Add inserts just ahead of that tail or appends to it, and Remove
 * and RemoveAll keep trailing_ matching. Every change of the entries bumps revision_. The
 * per-object loops go by index.
 */
#include "Engine/Roadside/AmbientObjectList.h"

namespace Engine {

void CAmbientObjectList::Add(const CSharedPtr<CAmbientObject>& object)
{
    // An empty handle changes nothing, not even the revision.
    if (!object)
        return;
    ++revision_;
    if (!object->IsOrderedFirst()) {
        objects_.push_back(object);
        ++trailing_;
        return;
    }
    // For example, with 5 entries of which 2 trail, the object goes in at index 3, just ahead of
    // the tail.
    objects_.insert(objects_.end() - trailing_, object);
}

void CAmbientObjectList::Remove(const CAmbientObject* object)
{
    // After an erase, i is not advanced, so the entry that moved into slot i is checked too and
    // every duplicate goes.
    for (std::size_t i = 0; i < objects_.size();) {
        if (objects_[i].Get() != object) {
            ++i;
            continue;
        }
        // This is read before the erase, which may drop the object's last handle.
        if (!object->IsOrderedFirst())
            --trailing_;
        ++revision_;
        objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CAmbientObjectList::RemoveAll()
{
    objects_.clear();
    trailing_ = 0;
    ++revision_;
}

void CAmbientObjectList::UpdateAll()
{
    // Most of the roadside stands still: its clock moves on without a counted copy or a call.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        CAmbientObject* still = objects_[i].Get();
        if (still->IsStill()) {
            still->AdvanceClock();
            continue;
        }
        // The counted copy keeps the object alive if its step removes it from the list.
        CSharedPtr<CAmbientObject> object = objects_[i];
        object->AdvanceTime();
    }
}

void CAmbientObjectList::ReleaseDeviceObjects()
{
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        CSharedPtr<CAmbientObject> object = objects_[i];
        object->ReleaseDeviceObjects();
    }
}

void CAmbientObjectList::RestoreDeviceObjects()
{
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        CSharedPtr<CAmbientObject> object = objects_[i];
        object->RestoreDeviceObjects();
    }
}

} // namespace Engine
