#pragma once
// The objects of a roadside list or a car list by where they stand along the road, so that a
// search or a clip over a short stretch looks at the few objects there instead of the whole
// list.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace Engine {

class C2DObject;
class CAmbientObject;
class CCar;
class CAmbientObjectList;
class CCarList;

// The stretch of road an object covers, its parts (an open door, a hand out of the window)
// included: along the road from low to high, across it from left to right.
struct SReach {
    double low;
    double high;
    double left = 0.0;
    double right = 0.0;
};

SReach ReachOf(const C2DObject& object);
// The same of a car, whose place and length are read without a lookup.
SReach ReachOf(const CCar& car);

// Sorts indices by a key: by insertion, which for the handful a search finds, or for a list
// already about in order, costs less than the library's sort.
template <class Less>
void InsertionSort(std::vector<int>& items, Less less)
{
    for (std::size_t k = 1; k < items.size(); ++k) {
        const int item = items[k];
        std::size_t m = k;
        for (; m > 0 && less(item, items[m - 1]); --m)
            items[m] = items[m - 1];
        items[m] = item;
    }
}

// The indices a search found, in list order.
inline void SortFound(std::vector<int>& found)
{
    if (found.size() > 32)
        std::sort(found.begin(), found.end());
    else
        InsertionSort(found, [](int a, int b) { return a < b; });
}

class CRoadOrder {
public:
    // Objects reaching further along the road than this are taken for every stretch instead of
    // being sorted in.
    static constexpr double LongReach = 50.0;

    // Reads the reach of every object of the list. Things move little from one reading to the
    // next, so the order of the last reading is mostly kept and one sweep of insertions mends
    // it. Whether nothing was added, removed or moved along the road since the list was read:
    // a roadside object has no parts and its size is set when it is made, so its reach changes
    // only as it moves.
    void Index(const CAmbientObjectList& objects);
    bool IsCurrent(const CAmbientObjectList& objects) const;
    // The same of cars, by their own footprints: their parts (a door, a hand) are left out, as
    // those move without the car. A car's move across the road counts as a move here too.
    void Index(const CCarList& cars);
    bool IsCurrent(const CCarList& cars) const;

    int GetSize() const { return static_cast<int>(reaches_.size()); }
    const SReach& GetReach(int index) const { return reaches_[static_cast<std::size_t>(index)]; }
    // In list order, every object whose reach may come within [low, high], and some more: a metre
    // of slack keeps rounding on the safe side, so each is still to be tested.
    void Near(double low, double high, std::vector<int>& found) const;
    // The same narrowed to the objects whose reach across the road may come within
    // [left, right], in no particular order: a search that keeps the nearest breaks its ties by
    // the index itself.
    void NearAcross(double low, double high, double left, double right, std::vector<int>& found) const;

private:
    void Start(const void* list, std::uint64_t revision, std::uint64_t moves);
    void Add(const SReach& reach);
    void Sort();

    const void* list_ = nullptr;
    std::uint64_t revision_ = 0;
    std::uint64_t moves_ = 0;
    std::vector<SReach> reaches_;
    // The low end of each object's reach, or minus infinity for one that is always taken.
    std::vector<double> keys_;
    std::vector<int> order_;
    // By the order: each object's key, its reach across the road and its index.
    struct SEntry {
        double key;
        double left;
        double right;
        int index;
    };
    std::vector<SEntry> sorted_;
    std::vector<SEntry>::const_iterator First(double from) const;
    // Objects taken for every stretch: those reaching along most of the road (the kerbs run its
    // whole length), and any whose reach is not a number.
    std::vector<int> always_;
    // The longest reach of the others.
    double longest_ = 0.0;
};

} // namespace Engine
