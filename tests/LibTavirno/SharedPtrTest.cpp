/*
 * Unit tests for CSharedPtr, a counted handle. Copies and conversions to base or interface types
 * share one count, and the last counted release deletes the pointee through its own destructor.
 * Null handles take shares of a per-type static count, while non-owning and uncounted handles
 * never delete. Destructions and CPlainTable record destructor runs, so each test can check that
 * an object died exactly once and only after its last counted handle was gone.
 */
#include "LibTavirno/SharedPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

// Counts the destructor calls by the most derived class that ran.
struct Destructions {
    // CDerived and COther destructors chain into ~CBase, so destroying one CDerived raises both
    // derived and base by one.
    int base = 0;
    int derived = 0;
    int other = 0;
};

struct IShape {
    virtual ~IShape() = default;
    virtual int Sides() const = 0;
};

struct INamed {
    virtual ~INamed() = default;
    virtual std::string Name() const = 0;
};

struct CBase : IShape {
    explicit CBase(Destructions& log) : log(log) {}
    ~CBase() override { ++log.base; }
    int Sides() const override { return 3; }
    Destructions& log;
};

// CDerived reaches IShape through CBase and also derives from INamed, so one complete object holds
// two interface subobjects; the cross-cast test relies on this.
struct CDerived : CBase, INamed {
    explicit CDerived(Destructions& log) : CBase(log) {}
    ~CDerived() override { ++log.derived; }
    std::string Name() const override { return "derived"; }
};

// A sibling of CDerived under CBase, used as the target of a downcast that must fail.
struct COther : CBase {
    explicit COther(Destructions& log) : CBase(log) {}
    ~COther() override { ++log.other; }
};

// No virtual destructor: the handle must still destroy it as itself.
struct CPlainTable {
    explicit CPlainTable(int& destroyed) : destroyed(destroyed) {}
    ~CPlainTable() { ++destroyed; }
    std::vector<std::string> rows{"a", "b"};
    // Refers to the caller's counter, which must outlive the table.
    int& destroyed;
};

} // namespace

TEST(SharedPtr, IsTwoWords)
{
    // Pins the handle to the size of two pointers, so any added member fails this test.
    EXPECT_EQ(sizeof(CSharedPtr<CBase>), 2 * sizeof(void*));
}

TEST(SharedPtr, LastReleaseDeletesOnceThroughTheMostDerivedDestructor)
{
    Destructions log;
    {
        CSharedPtr<CDerived> first(new CDerived(log));
        EXPECT_EQ(first.GetCount(), 1);
        // Copy construction here and copy assignment below each add a share, taking the count from
        // 1 to 3.
        CSharedPtr<CDerived> second = first;
        CSharedPtr<CDerived> third;
        third = second;
        EXPECT_EQ(first.GetCount(), 3);
        // Assigning an empty handle drops that handle's share; the two drops take 3 back to 1
        // without destroying anything.
        second = CSharedPtr<CDerived>();
        third = CSharedPtr<CDerived>();
        EXPECT_EQ(first.GetCount(), 1);
        EXPECT_EQ(log.derived, 0);
    }
    // The scope end drops the last share: ~CDerived runs and then ~CBase, so each counter reads 1.
    EXPECT_EQ(log.derived, 1);
    EXPECT_EQ(log.base, 1);
}

TEST(SharedPtr, DeletesThroughABaseHandle)
{
    Destructions log;
    {
        CSharedPtr<IShape> shape;
        {
            CSharedPtr<CDerived> derived(new CDerived(log));
            // The converting assignment shares derived's count, hence 2 rather than a fresh 1.
            shape = derived;
            EXPECT_EQ(derived.GetCount(), 2);
        }
        EXPECT_EQ(log.derived, 0); // the interface handle keeps the object alive
        EXPECT_EQ(shape->Sides(), 3);
    }
    EXPECT_EQ(log.derived, 1);
    EXPECT_EQ(log.base, 1);
}

TEST(SharedPtr, NullHandleChurnLeavesTheStaticCountAsItWas)
{
    // Null CBase handles take shares of this static count, so the test compares against the value
    // read first instead of a fixed number.
    const std::int32_t before = CSharedPtr<CBase>::GetStaticCount();
    {
        CSharedPtr<CBase> empty;
        CSharedPtr<CBase> fromNull(nullptr);
        CSharedPtr<CBase> copy = empty;
        // Ten null copies, then resize(3) destroys seven of them, so release runs on null handles
        // too.
        std::vector<CSharedPtr<CBase>> many(10, copy);
        many.resize(3);
        copy = fromNull;
        // The count is above its starting value while any of these null handles is alive.
        EXPECT_GT(CSharedPtr<CBase>::GetStaticCount(), before);
        EXPECT_TRUE(empty.IsNull());
        EXPECT_FALSE(static_cast<bool>(fromNull));
    }
    // Every null handle made in the scope has given its share back.
    EXPECT_EQ(CSharedPtr<CBase>::GetStaticCount(), before);
}

TEST(SharedPtr, NonOwningHandleNeverDeletes)
{
    Destructions log;
    CDerived owned(log);
    const std::int32_t before = CSharedPtr<CDerived>::GetStaticCount();
    {
        // Passing false makes the handle non-owning. The check of before + 3 shows that it, its
        // IShape conversion and its copy all count on CSharedPtr<CDerived>'s static count.
        CSharedPtr<CDerived> borrowed(&owned, false);
        CSharedPtr<IShape> asShape = borrowed;
        CSharedPtr<CDerived> copy = borrowed;
        EXPECT_EQ(copy.Get(), &owned);
        EXPECT_EQ(borrowed.GetCount(), before + 3);
    }
    // owned lives on the stack; no handle deleted it, and the static count is back where it
    // started.
    EXPECT_EQ(log.derived, 0);
    EXPECT_EQ(CSharedPtr<CDerived>::GetStaticCount(), before);
}

TEST(SharedPtr, AnUncountedCopyTakesNoShareButCopiesOfItDo)
{
    Destructions log;
    CSharedPtr<CDerived> owner(new CDerived(log));
    // Given up with its storage, never destroyed.
    alignas(CSharedPtr<CDerived>) unsigned char storage[sizeof(CSharedPtr<CDerived>)];
    // CUncountedCopy makes lent point at owner's object without taking a share, so owner's count
    // stays 1. The storage is never destroyed, so lent never releases.
    const auto* lent = new (storage) CSharedPtr<CDerived>(owner, CUncountedCopy{});
    EXPECT_EQ(lent->Get(), owner.Get());
    EXPECT_EQ(owner.GetCount(), 1);
    {
        // An ordinary copy of lent, even a converting one, does take a share: 1 becomes 2.
        CSharedPtr<IShape> copy = *lent;
        EXPECT_EQ(owner.GetCount(), 2);
    }
    EXPECT_EQ(owner.GetCount(), 1);
    // Dropping owner's only counted share deletes the object, even though lent still points at it.
    owner = CSharedPtr<CDerived>();
    EXPECT_EQ(log.derived, 1);
}

TEST(SharedPtr, AssignmentToTheSameObjectChangesNoCount)
{
    Destructions log;
    CSharedPtr<CDerived> first(new CDerived(log));
    CSharedPtr<CDerived> second = first;
    CSharedPtr<CDerived>& alias = first;
    // Self-assignment through an alias, and assignment between handles that already share, both
    // leave the count at 2.
    first = alias;
    EXPECT_EQ(first.GetCount(), 2);
    second = first;
    EXPECT_EQ(first.GetCount(), 2);
    first = std::move(second); // same object: nothing moves
    EXPECT_EQ(first.GetCount(), 2);
    // second still points at the object, so the self-move did not empty it.
    EXPECT_EQ(second.Get(), first.Get());
}

TEST(SharedPtr, CheckedDowncastSharesTheCountOrGivesNull)
{
    Destructions log;
    CSharedPtr<CBase> base(new CDerived(log));

    // Building a CDerived handle from a CBase handle is a checked downcast; on success it shares
    // base's count, giving 2.
    CSharedPtr<CDerived> derived(base);
    ASSERT_FALSE(derived.IsNull());
    EXPECT_EQ(base.GetCount(), 2);

    const std::int32_t otherStatic = CSharedPtr<COther>::GetStaticCount();
    // base holds a CDerived, so the cast to COther fails. The result is a null handle on COther's
    // static count (+1), and base's count is untouched.
    CSharedPtr<COther> other(base);
    EXPECT_TRUE(other.IsNull());
    EXPECT_EQ(base.GetCount(), 2);
    EXPECT_EQ(CSharedPtr<COther>::GetStaticCount(), otherStatic + 1);

    // Across to a sibling interface of the same complete object.
    CSharedPtr<IShape> shape = base;
    // IShape to INamed crosses between the two bases of CDerived. It succeeds and shares the
    // count: base, derived, shape and named make 4.
    CSharedPtr<INamed> named(shape);
    ASSERT_FALSE(named.IsNull());
    EXPECT_EQ(named->Name(), "derived");
    EXPECT_EQ(base.GetCount(), 4);
}

TEST(SharedPtr, ConvertingANullHandleTakesTheTargetStaticCount)
{
    const std::int32_t before = CSharedPtr<IShape>::GetStaticCount();
    CSharedPtr<CDerived> empty;
    // A null source yields a handle on the target type's static count, not on CDerived's.
    CSharedPtr<IShape> shape = empty;
    EXPECT_EQ(CSharedPtr<IShape>::GetStaticCount(), before + 1);
    EXPECT_EQ(shape.GetCount(), before + 1);
}

TEST(SharedPtr, MovedFromHandleIsNull)
{
    Destructions log;
    CSharedPtr<CDerived> first(new CDerived(log));
    // A move leaves the source null and keeps the count at 1; the move assignment back does the
    // same.
    CSharedPtr<CDerived> second(std::move(first));
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(second.GetCount(), 1);
    first = std::move(second);
    EXPECT_EQ(first.GetCount(), 1);
    EXPECT_TRUE(second.IsNull());
}

TEST(SharedPtr, DestroysAPointeeWithoutAVirtualDestructor)
{
    int destroyed = 0;
    {
        // CPlainTable has no virtual destructor, yet it is destroyed once, after both handles are
        // gone.
        CSharedPtr<CPlainTable> table(new CPlainTable(destroyed));
        CSharedPtr<CPlainTable> copy = table;
        EXPECT_EQ(copy->rows.size(), 2u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedPtr, SortingAVectorOfHandlesKeepsCountsBalanced)
{
    Destructions log;
    std::vector<CSharedPtr<CBase>> handles;
    for (int i = 0; i < 20; ++i) {
        handles.emplace_back(new CBase(log));
    }
    // Sorting by descending address moves and swaps handles around; each handle must still be the
    // sole owner, with a count of 1.
    std::sort(handles.begin(), handles.end(),
              [](const CSharedPtr<CBase>& a, const CSharedPtr<CBase>& b) { return a.Get() > b.Get(); });
    for (const auto& handle : handles) {
        EXPECT_EQ(handle.GetCount(), 1);
    }
    // resize(5) destroys 15 handles, each the sole owner of its object, so 15 CBase objects die;
    // clear() then destroys the remaining 5, giving 20.
    handles.resize(5);
    EXPECT_EQ(log.base, 15);
    handles.clear();
    EXPECT_EQ(log.base, 20);
}
