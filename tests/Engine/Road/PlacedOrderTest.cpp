// The order of the roadside along the road that the world's build places its objects by.
#include "Engine/Road/PlacedOrder.h"
#include "Engine/Roadside/AmbientObjectList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

using Engine::CAmbientObject;
using Engine::CAmbientObjectList;
using Engine::CPlacedOrder;

namespace {

CSharedPtr<CAmbientObject> Object(double x, double y, double width, double length)
{
    CSharedPtr<CAmbientObject> object(new CAmbientObject(nullptr));
    object->SetSize(width, length, 1.0);
    object->SetPosition({x, y});
    return object;
}

TEST(PlacedOrder, FindsEveryObjectAFootprintOverlaps)
{
    // Buildings, trees and median pieces of all sizes, now and then a kerb along the whole road,
    // and objects whose place or length is no plain number; after each placement a probe of
    // its own size asks, and every object it overlaps must be among those found.
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> along(0.0, 3000.0), across(-40.0, 40.0), size(0.0, 45.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CAmbientObjectList list;
    CPlacedOrder order;
    order.Start(list);
    std::vector<CAmbientObject*> found;
    for (int i = 0; i < 1500; ++i) {
        CSharedPtr<CAmbientObject> object;
        switch (i % 100) {
        case 17: object = Object(8.0, 1500.0, 0.3, 3000.0); break;
        case 42: object = Object(0.0, nan, 1.0, 1.0); break;
        case 43: object = Object(0.0, 10.0, 1.0, inf); break;
        case 44: object = Object(0.0, -inf, 1.0, 1.0); break;
        default: object = Object(across(random), along(random), size(random), size(random));
        }
        list.Add(object);
        order.Add(list, object.Get());
        ASSERT_TRUE(order.IsCurrent(list)) << i;

        Engine::C2DObject probe;
        probe.SetSize(size(random), i % 7 == 0 ? 0.0 : size(random), 1.0);
        probe.SetPosition({across(random), i % 50 == 3 ? nan : along(random)});
        order.Near(probe, found);
        for (int j = 0; j < list.GetSize(); ++j) {
            CAmbientObject* other = list.PeekAt(j);
            if (probe.Overlaps(*other)) {
                ASSERT_NE(std::find(found.begin(), found.end(), other), found.end()) << i << " " << j;
            }
        }
    }
    // Looking along the road means looking at a few: a stretch of 10 m finds far fewer than all.
    Engine::C2DObject probe;
    probe.SetSize(2.0, 10.0, 1.0);
    probe.SetPosition({0.0, 1500.0});
    order.Near(probe, found);
    EXPECT_LT(found.size(), static_cast<std::size_t>(list.GetSize()) / 10);
}

TEST(PlacedOrder, AChangeBehindItsBackPutsItOutOfDateForGood)
{
    CAmbientObjectList list;
    CPlacedOrder order;
    EXPECT_FALSE(order.IsCurrent(list)) << "before it has read the list";
    CSharedPtr<CAmbientObject> first = Object(0.0, 10.0, 1.0, 1.0);
    list.Add(first);
    order.Start(list);
    EXPECT_TRUE(order.IsCurrent(list));

    // Taken by the list, but not told to the order: the next addition finds it out of date.
    list.Add(Object(0.0, 20.0, 1.0, 1.0));
    EXPECT_FALSE(order.IsCurrent(list));
    CSharedPtr<CAmbientObject> third = Object(0.0, 30.0, 1.0, 1.0);
    list.Add(third);
    order.Add(list, third.Get());
    EXPECT_FALSE(order.IsCurrent(list));

    order.Start(list);
    list.Remove(first.Get());
    EXPECT_FALSE(order.IsCurrent(list));

    order.Start(list);
    CAmbientObjectList other;
    CSharedPtr<CAmbientObject> elsewhere = Object(0.0, 40.0, 1.0, 1.0);
    other.Add(elsewhere);
    order.Add(other, elsewhere.Get());
    EXPECT_TRUE(order.IsCurrent(list)) << "another list's object is none of its business";
    order.Stop();
    EXPECT_FALSE(order.IsCurrent(list));
}

} // namespace
