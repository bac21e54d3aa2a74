#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace Engine {

class C2DObject;
class CAmbientObject;
class CAmbientObjectList;

// The roadside objects of a list by the centre of each along the road, for the overlap test of
// their footprints (C2DObject::Overlaps) while the world is built: each object placed is sorted
// in on its own, so that placing one tests it against its neighbours only and building stays
// about linear in the road's length. Nothing placed moves along the road before the build ends;
// an object added or removed behind the order's back leaves it out of date for good.
class CPlacedOrder {
public:
    // Reads every object of the list.
    void Start(const CAmbientObjectList& objects);
    // Forgets the list: the order is out of date from now on.
    void Stop();
    // The object the list has just taken, sorted in when the order was up to date before.
    void Add(const CAmbientObjectList& objects, CAmbientObject* object);
    bool IsCurrent(const CAmbientObjectList& objects) const;
    // Every object whose footprint may overlap the object's, and some more, in no order.
    void Near(const C2DObject& object, std::vector<CAmbientObject*>& found) const;

private:
    void Insert(CAmbientObject* object);

    const CAmbientObjectList* list_ = nullptr;
    std::uint64_t revision_ = 0;
    std::multimap<double, CAmbientObject*> byCentre_;
    // Those reaching along much of the road (the kerbs run its whole length), and any whose
    // place or length is not a plain number: taken for every object.
    std::vector<CAmbientObject*> always_;
    // The longest half length of the others.
    double longestHalf_ = 0.0;
};

} // namespace Engine
