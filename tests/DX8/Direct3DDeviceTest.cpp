/*
 * Tests the wrapper's name-keyed lists of shared objects, its optional file loader, the camera and
 * billboard matrices, scene statistics and back-buffer queries. SharedObject mimics a listed
 * object. The wrapper keeps one instance per name and hands out copies that share a counted
 * record, and when only the listed instance is left the wrapper is asked to release it. The list
 * tests run once for each of the three lists.
 */
#include "DeviceFixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A listed kind of object sharing a counted record with its copies, as textures and frames do.
struct SharedRecord {
    // Starts at 1 for the listed object; each copy adds one.
    int count = 1;
    // The test's counter, raised once when the record is deleted.
    int* freed;
};

class SharedObject : public DX8::CD3DObject {
public:
    SharedObject(DX8::CDirect3DDevice* device, int id, int* freed) : CD3DObject(device, id), record(new SharedRecord{1, freed}) {}
    // A copy keeps the listed object's device and id and shares its record.
    SharedObject(const SharedObject& listed) : CD3DObject(listed.m_device, listed.m_id), record(listed.record)
    {
        ++record->count;
    }
    ~SharedObject() override
    {
        --record->count;
        // A count of 1 after this decrement means only the listed object is left, so the wrapper
        // is asked to release it. The tests then expect freed to rise, meaning that object's
        // destructor takes the count to 0. An object with id 0 skips the release.
        if (m_id && record->count == 1)
            m_device->ReleaseObject(this);
        else if (record->count == 0) {
            ++*record->freed;
            delete record;
        }
    }
    void OnLostDevice() override {}
    void OnResetDevice() override {}

    SharedRecord* record;
};

using List = DX8::CDirect3DDevice::SharedList;

class SharedListTest : public NullWrapperTest, public ::testing::WithParamInterface<List> {
protected:
    SharedObject* Create(const char* name, List list)
    {
        // The factory receives the id the wrapper assigns; loads counts how often the wrapper
        // needed a new object.
        return wrapper->CreateShared<SharedObject>(list, name, [&](int id) {
            ++loads;
            return new SharedObject(wrapper.get(), id, &freed);
        });
    }
    int loads = 0;
    int freed = 0;
};

TEST_P(SharedListTest, ANameAskedTwiceInTwoCasesIsLoadedOnceAndFreedWithItsLastCopy)
{
    SharedObject* first = Create("a.bmp", GetParam());
    // Names match without regard to case, so this returns a copy of the object made for "a.bmp".
    SharedObject* second = Create("A.BMP", GetParam());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, loads);
    EXPECT_EQ(first->record, second->record);
    EXPECT_EQ(3, first->record->count) << "the listed object and two copies";
    EXPECT_EQ(1, first->GetId());
    // The count drops to 2, so the record and the listing both stay.
    delete first;
    EXPECT_EQ(0, freed);
    EXPECT_NE(nullptr, wrapper->FindShared(GetParam(), "a.bmp"));
    // The count drops to 1, which triggers the release: freed becomes 1 and the name is no longer
    // listed.
    delete second;
    EXPECT_EQ(1, freed);
    EXPECT_EQ(nullptr, wrapper->FindShared(GetParam(), "a.bmp"));
}

TEST_P(SharedListTest, NamesOfOtherLengthsOrLettersAreOtherObjects)
{
    std::vector<std::unique_ptr<SharedObject>> held;
    // Four distinct objects: "CAR.X" matches "car.x" and "Cab.X" matches "cab.x", while "car.xx"
    // and "ca.x" differ in length.
    for (const char* name : {"car.x", "car.xx", "ca.x", "cab.x", "CAR.X", "Cab.X"})
        held.emplace_back(Create(name, GetParam()));
    EXPECT_EQ(4, loads);
    EXPECT_EQ(held[0]->record, held[4]->record);
    EXPECT_EQ(held[3]->record, held[5]->record);
    EXPECT_NE(held[0]->record, held[3]->record);
    EXPECT_NE(held[0]->record, held[1]->record);
    // A prefix of a listed name finds nothing.
    EXPECT_EQ(nullptr, wrapper->FindShared(GetParam(), "car"));
}

INSTANTIATE_TEST_SUITE_P(EachList, SharedListTest, ::testing::Values(List::Textures, List::Frames, List::AnimationSets));

// One id counter serves all three lists, so ids 1, 2 and 3 follow the order of creation whatever
// the list.
TEST_F(SharedListTest, IdsRiseAcrossTheListsAndReleaseTakesOnlyTheMatchingId)
{
    SharedObject* texture = Create("t.bmp", List::Textures);
    SharedObject* frame = Create("f.x", List::Frames);
    // The same name in another list is a separate object, made again.
    SharedObject* animation = Create("f.x", List::AnimationSets);
    EXPECT_EQ(1, texture->GetId());
    EXPECT_EQ(2, frame->GetId());
    EXPECT_EQ(3, animation->GetId());
    // Only the Frames entry for "f.x" goes; the animation set of the same name stays.
    delete frame;
    EXPECT_EQ(nullptr, wrapper->FindShared(List::Frames, "f.x"));
    EXPECT_NE(nullptr, wrapper->FindShared(List::AnimationSets, "F.X"));
    EXPECT_NE(nullptr, wrapper->FindShared(List::Textures, "t.bmp"));
    delete texture;
    delete animation;
    EXPECT_EQ(3, freed);
}

TEST_F(SharedListTest, AFailedLoadIsReportedWithTheFileNameAndNothingIsListed)
{
    SharedObject* none = wrapper->CreateShared<SharedObject>(List::Frames, "missing.x", [](int) -> SharedObject* {
        // The factory signals failure by throwing the result code as a long; the wrapper reports
        // it with the file name and returns null.
        throw static_cast<long>(Com::E_FAIL);
    });
    EXPECT_EQ(nullptr, none);
    ASSERT_EQ(1u, handler.errors.size());
    EXPECT_EQ(Com::E_FAIL, handler.errors[0].code);
    EXPECT_EQ("missing.x", handler.errors[0].text);
    EXPECT_EQ(nullptr, wrapper->FindShared(List::Frames, "missing.x"));
}

class CountingLoader : public DX8::CFileLoader {
public:
    // The prefixes show which loader method served each wrapper call.
    DX8::CFileData LoadFile(const char* name) override { return Data(std::string("file:") + name); }
    DX8::CFileData LoadImage(const char* name) override { return Data(std::string("image:") + name); }

private:
    static DX8::CFileData Data(const std::string& text) { return DX8::CFileData(text.data(), text.size()); }
};

TEST_F(NullWrapperTest, FilesComeThroughTheLoaderOrAreEmptyWithoutOne)
{
    EXPECT_TRUE(wrapper->LoadFile("a.x").IsEmpty());
    EXPECT_TRUE(wrapper->LoadImageFile("a.bmp").IsEmpty());
    CountingLoader loader;
    wrapper->SetFileLoader(&loader);
    DX8::CFileData file = wrapper->LoadFile("a.x");
    DX8::CFileData image = wrapper->LoadImageFile("a.bmp");
    EXPECT_EQ("file:a.x", std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()));
    EXPECT_EQ("image:a.bmp", std::string(reinterpret_cast<const char*>(image.GetData()), image.GetSize()));
}

TEST_F(NullWrapperTest, CameraSetsTheLookAtViewAndTurnsTheBillboard)
{
    struct Case {
        D3DXVECTOR3 at;
        float angle;
    };
    // Each case gives a point the camera looks at from the origin and the Y rotation the billboard
    // should get. (1,0,1) gives π/4, (1,0,0) and (-1,0,0) give ±π/2, and both (0,0,1) and (0,0,-1)
    // give 0, so looking backwards turns the billboard as looking forwards does.
    const Case cases[] = {
        {{1, 0, 1}, D3DX_PI / 4}, {{0, 0, -1}, 0}, {{0, 0, 1}, 0}, {{1, 0, 0}, D3DX_PI / 2}, {{-1, 0, 0}, -D3DX_PI / 2},
    };
    const D3DXVECTOR3 eye(0, 0, 0), up(0, 1, 0);
    for (const Case& c : cases) {
        wrapper->SetCamera(eye, c.at, up);
        D3DXMATRIX expected;
        D3DXMatrixRotationY(&expected, c.angle);
        D3DXMATRIX billboard = wrapper->GetBillboardMatrix();
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(expected(r, k), billboard(r, k), 1e-6f) << "at (" << c.at.x << ", " << c.at.z << ")";
    }
    D3DXVECTOR3 from(1, 2, 3), to(4, 2, 7);
    wrapper->SetCamera(from, to, up);
    D3DXMATRIX expected, view;
    D3DXMatrixLookAtLH(&expected, &from, &to, &up);
    device->GetTransform(D3DTS_VIEW, &view);
    // The view transform must equal the library's left-handed look-at matrix exactly, not just
    // closely.
    EXPECT_TRUE(expected == D3DXMATRIX(view));
}

TEST_F(NullWrapperTest, BeginSceneClearsTheStatisticsEvenWhenTheDeviceRefuses)
{
    wrapper->GetStatistics()->Vertices = 5;
    wrapper->GetStatistics()->DrawCalls = 2;
    // Even though the device refuses, the counters set above must come back as zero.
    Hooks()->FailCall(D3D8::CDevice::Call::BeginScene, D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DERR_INVALIDCALL, wrapper->BeginScene());
    DX8::DrawStatistics statistics = wrapper->GetDrawStatistics();
    EXPECT_EQ(0, statistics.Vertices);
    EXPECT_EQ(0, statistics.DrawCalls);
}

TEST_F(NullWrapperTest, ReadsTheBackBufferSizeAndCapabilitiesOnce)
{
    EXPECT_EQ(640u, wrapper->GetBackBufferWidth());
    EXPECT_EQ(480u, wrapper->GetBackBufferHeight());
    // A maximum texture width above zero shows the capabilities were filled in.
    EXPECT_GT(wrapper->GetCaps().MaxTextureWidth, 0u);
    EXPECT_EQ(0, Hooks()->LiveResources()) << "the back buffer surface is given back";
}

} // namespace
