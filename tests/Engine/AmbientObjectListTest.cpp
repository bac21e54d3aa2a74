/*
 * Tests the roadside object list and an object built from course records without a model. The list
 * keeps objects that are not ordered first after all others, whatever the order of Add, and counts
 * them. UpdateAll steps each clock once.
 */
#include "Engine/AmbientObjectList.h"

#include "GameData/AmbientObjectSpec.h"
#include "GameData/CourseData.h"

#include <gtest/gtest.h>

using Engine::CAmbientObject;
using Engine::CAmbientObjectList;

namespace {

// Answering false from IsOrderedFirst is what puts an object in the list's trailing part.
class TrailingObject : public CAmbientObject {
public:
    TrailingObject() : CAmbientObject(nullptr) {}
    bool IsOrderedFirst() const override { return false; }
};

CSharedPtr<CAmbientObject> Plain() { return CSharedPtr<CAmbientObject>(new CAmbientObject(nullptr)); }
CSharedPtr<CAmbientObject> Trailing() { return CSharedPtr<CAmbientObject>(new TrailingObject); }

TEST(AmbientObjectList, TrailingObjectsStayAtTheEnd)
{
    CAmbientObjectList list;
    CSharedPtr<CAmbientObject> billboard = Trailing();
    CSharedPtr<CAmbientObject> first = Plain();
    CSharedPtr<CAmbientObject> second = Plain();
    // Added first, the trailing object is still listed last, and the plain objects go before it in
    // their order of adding.
    list.Add(billboard);
    list.Add(first);
    list.Add(second);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list.GetAt(0).Get(), first.Get());
    EXPECT_EQ(list.GetAt(1).Get(), second.Get());
    EXPECT_EQ(list.GetAt(2).Get(), billboard.Get());
    EXPECT_EQ(list.GetTrailingCount(), 1);

    // Removing the trailing object drops the count to 0; removing the first plain one then shifts
    // the next to index 0.
    list.Remove(billboard.Get());
    EXPECT_EQ(list.GetTrailingCount(), 0);
    EXPECT_EQ(list.GetSize(), 2);
    list.Remove(first.Get());
    EXPECT_EQ(list.GetAt(0).Get(), second.Get());
}

TEST(AmbientObjectList, UpdateAdvancesEveryObjectsClockOnce)
{
    CAmbientObjectList list;
    CSharedPtr<CAmbientObject> a = Plain();
    CSharedPtr<CAmbientObject> b = Trailing();
    list.Add(a);
    list.Add(b);
    list.UpdateAll();
    // After one UpdateAll each clock reads exactly one step time, the trailing object's included.
    EXPECT_DOUBLE_EQ(a->GetClock(), Engine::C3DObject::GetStepTime());
    EXPECT_DOUBLE_EQ(b->GetClock(), Engine::C3DObject::GetStepTime());
}

TEST(AmbientObject, WithoutModelKeepsTheSpecRecordsSizesAndPlacement)
{
    GameData::CAmbientObjectSpecData spec;
    spec.ObjectNumber = 12;
    spec.SizeX = 2.0;
    spec.SizeY = 3.0;
    spec.SizeZ = 4.0;
    // Collision false makes the object pass-through; X, Y and Z become width, height and length.
    spec.Collision = false;
    spec.VerticalReference = true;
    GameData::CAmbientObjectPositionData placement;
    placement.X = -5.5;
    placement.Y = 120.0;
    placement.Rotation = 90;
    CAmbientObject object(nullptr, spec, placement);
    EXPECT_EQ(object.GetObjectNumber(), 12);
    EXPECT_EQ(object.GetWidth(), 2.0);
    EXPECT_EQ(object.GetHeight(), 3.0);
    EXPECT_EQ(object.GetLength(), 4.0);
    EXPECT_TRUE(object.IsPassThrough());
    EXPECT_TRUE(object.IsVerticalReference());
    EXPECT_TRUE(object.IsSearchable());
    EXPECT_NEAR(object.GetRotation(), 1.5707963, 1e-6);
    float x = 0;
    float y = 0;
    object.GetPosition(x, y);
    EXPECT_EQ(x, -5.5f);
    EXPECT_EQ(y, 120.0f);
    // Both outputs start at 1, so the zero checks show that GetVelocity writes them.
    float vx = 1;
    float vy = 1;
    object.GetVelocity(vx, vy);
    EXPECT_EQ(vx, 0.0f);
    EXPECT_EQ(vy, 0.0f);
}

} // namespace
