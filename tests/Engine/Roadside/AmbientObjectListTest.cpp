/*
 * Checks CAmbientObjectList's ordering and update pass, and CAmbientObject's constructor from spec
 * records. Objects whose IsOrderedFirst is false stay behind all others whatever the order of Add,
 * and GetTrailingCount keeps track of them through removal. UpdateAll advances every object's
 * clock by one step time and calls Update in list order. An object removed by another's Update
 * during a pass is skipped for the rest of that pass. The last test builds an object from spec and
 * placement records without a model.
 */
#include "Engine/Roadside/AmbientObjectList.h"

#include "GameData/AmbientObjectSpec.h"
#include "GameData/CourseData.h"

#include <gtest/gtest.h>

#include <vector>

using Engine::CAmbientObject;
using Engine::CAmbientObjectList;

namespace {

class TrailingObject : public CAmbientObject {
public:
    TrailingObject() : CAmbientObject(nullptr) {}
    // Returning false puts the object among the trailing ones at the end of the list.
    bool IsOrderedFirst() const override { return false; }
};

// Counts its steps; on its second it takes the object after it out of the list.
class CountingObject : public CAmbientObject {
public:
    // Both references are kept, so the list and the log must outlive the object.
    CountingObject(CAmbientObjectList& list, std::vector<const CAmbientObject*>& log) : CAmbientObject(nullptr), list_(list), log_(log) {}
    void Update() override
    {
        log_.push_back(this);
        // The removal happens inside UpdateAll, so the list has to cope with an entry vanishing in
        // the middle of a pass.
        if (++steps_ == 2 && victim_)
            list_.Remove(victim_);
    }
    // Public and set after construction; while it is null the second step removes nothing.
    const CAmbientObject* victim_ = nullptr;

private:
    CAmbientObjectList& list_;
    std::vector<const CAmbientObject*>& log_;
    int steps_ = 0;
};

CSharedPtr<CAmbientObject> Plain() { return CSharedPtr<CAmbientObject>(new CAmbientObject(nullptr)); }
CSharedPtr<CAmbientObject> Trailing() { return CSharedPtr<CAmbientObject>(new TrailingObject); }

TEST(AmbientObjectList, TrailingObjectsStayAtTheEnd)
{
    CAmbientObjectList list;
    CSharedPtr<CAmbientObject> billboard = Trailing();
    CSharedPtr<CAmbientObject> first = Plain();
    CSharedPtr<CAmbientObject> second = Plain();
    list.Add(billboard);
    list.Add(first);
    list.Add(second);
    ASSERT_EQ(list.GetSize(), 3);
    // The billboard was added first yet sits last, and the two plain objects keep the order they
    // were added in.
    EXPECT_EQ(list.GetAt(0).Get(), first.Get());
    EXPECT_EQ(list.GetAt(1).Get(), second.Get());
    EXPECT_EQ(list.GetAt(2).Get(), billboard.Get());
    EXPECT_EQ(list.GetTrailingCount(), 1);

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
    EXPECT_DOUBLE_EQ(a->GetClock(), Engine::C3DObject::GetStepTime());
    EXPECT_DOUBLE_EQ(b->GetClock(), Engine::C3DObject::GetStepTime());
}

TEST(AmbientObjectList, StillObjectsKeepTimeWithTheOthersWhoseUpdatesRunInListOrder)
{
    CAmbientObjectList list;
    std::vector<const CAmbientObject*> log;
    CSharedPtr<CAmbientObject> still = Plain();
    auto* firstCounter = new CountingObject(list, log);
    CSharedPtr<CAmbientObject> first(firstCounter);
    CSharedPtr<CAmbientObject> second(new CountingObject(list, log));
    CSharedPtr<CAmbientObject> last(new CountingObject(list, log));
    firstCounter->victim_ = second.Get();
    // The order first, still, second, last fixes the order of the logged updates.
    for (const auto& object : {first, still, second, last})
        list.Add(object);
    double clock = 0.0;
    for (int step = 0; step < 5; ++step) {
        list.UpdateAll();
        clock += Engine::C3DObject::GetStepTime();
    }
    // The same sum, step by step, for the still object and for those that run an update.
    EXPECT_EQ(still->GetClock(), clock);
    EXPECT_EQ(first->GetClock(), clock);
    EXPECT_EQ(last->GetClock(), clock);
    // Taken out in the second step before its turn came.
    EXPECT_EQ(second->GetClock(), Engine::C3DObject::GetStepTime());
    EXPECT_TRUE(still->IsStill());
    EXPECT_FALSE(first->IsStill());
    // Step 1 logs first, second, last. In step 2 first removes second, so only first and last
    // follow, and steps 3 to 5 repeat that pair: 3 + 4 × 2 = 11 entries. The still object never
    // appears.
    const std::vector<const CAmbientObject*> expected = {first.Get(), second.Get(), last.Get(), first.Get(),
                                                         last.Get(),  first.Get(),  last.Get(), first.Get(),
                                                         last.Get(),  first.Get(),  last.Get()};
    EXPECT_EQ(log, expected);
}

TEST(AmbientObject, WithoutModelKeepsTheSpecRecordsSizesAndPlacement)
{
    GameData::CAmbientObjectSpecData spec;
    spec.ObjectNumber = 12;
    spec.SizeX = 2.0;
    spec.SizeY = 3.0;
    spec.SizeZ = 4.0;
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
    // Collision false makes the object pass-through.
    EXPECT_TRUE(object.IsPassThrough());
    EXPECT_TRUE(object.IsVerticalReference());
    EXPECT_TRUE(object.IsSearchable());
    // The placement's Rotation of 90 comes back in radians, π/2.
    EXPECT_NEAR(object.GetRotation(), 1.5707963, 1e-6);
    float x = 0;
    float y = 0;
    object.GetPosition(x, y);
    EXPECT_EQ(x, -5.5f);
    EXPECT_EQ(y, 120.0f);
    // Starting at 1 shows that GetVelocity writes zeros rather than leaving the outputs untouched.
    float vx = 1;
    float vy = 1;
    object.GetVelocity(vx, vy);
    EXPECT_EQ(vx, 0.0f);
    EXPECT_EQ(vy, 0.0f);
}

} // namespace
