// The game's own models of data/GameData/Object/binary/ through the device wrapper.
#include "DeviceFixture.h"

#include "DX8/AnimationSet.h"
#include "DX8/Frame.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

using namespace DX8;

namespace {

// Serves model files straight from the source tree. The root is the PAVEK_SOURCE_DIR environment
// variable, or the working directory when it is unset, and every name is looked up under
// data/GameData/Object/binary/.
struct DataTreeLoader : CFileLoader {
    CFileData LoadFile(const char* name) override
    {
        const char* root = std::getenv("PAVEK_SOURCE_DIR");
        std::ifstream in(std::string(root ? root : ".") + "/data/GameData/Object/binary/" + name, std::ios::binary);
        // A file that cannot be opened gives an empty stream range, so a missing model reaches the
        // wrapper as zero bytes rather than as a loader error.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return CFileData(bytes.data(), bytes.size());
    }
    // Image requests always get an empty CFileData; only model and animation bytes come from disk.
    CFileData LoadImage(const char*) override { return {}; }
};

class GameModelTest : public NullWrapperTest {
protected:
    // Members are built before the constructor body runs, so the loader exists when its address is
    // handed over, and it is in place before any test calls CreateFrame or CreateAnimationSet.
    GameModelTest() { wrapper->SetFileLoader(&loader); }
    DataTreeLoader loader;
};

} // namespace

TEST_F(GameModelTest, VehiclesHaveTheirPartsAndSizes)
{
    // Measured the game's way (the largest placed part, not the whole box): bike-sized models
    // that grow from the scooter to the road bike.
    float length = 0;
    // length carries each bike's z extent into the next pass. Each bike must be longer than the
    // one before and than 1.5; the first is checked against 1.5 alone because length starts at 0.
    for (const char* file : {"bike_1.x", "bike_2.x", "bike_3.x"}) {
        std::unique_ptr<CFrame> bike(wrapper->CreateFrame(file));
        ASSERT_TRUE(bike) << file;
        for (const char* part : {"Bike", "Body", "FrontWheel", "RearWheel", "Handle", "Meter", "Rider"})
            EXPECT_NE(bike->FindFrame(part), nullptr) << file << ": " << part;
        EXPECT_GT(bike->GetExtent().z, std::max(length, 1.5f)) << file;
        EXPECT_LT(bike->GetExtent().z, 2.2f) << file;
        EXPECT_LT(bike->GetExtent().x, 0.9f) << file;
        EXPECT_LT(bike->GetExtent().y, 1.8f) << file;
        length = bike->GetExtent().z;
    }

    std::unique_ptr<CFrame> car(wrapper->CreateFrame("car_box.x"));
    ASSERT_TRUE(car);
    EXPECT_NE(car->FindFrame("CarBody"), nullptr);
    // The car is checked only by its length, to within a hundredth.
    EXPECT_NEAR(car->GetExtent().z, 4.2f, 0.01f);
    // handler collects the errors the wrapper reports; loading all four models must report none.
    EXPECT_TRUE(handler.errors.empty());
}

TEST_F(GameModelTest, CameraPathsBakeAtThirtyFramesPerSecond)
{
    struct Case {
        const char* file;
        const char* animation;
        float duration;
    };
    for (const Case& c : {Case{"StartAnimation.x", "Animation1", 3}, Case{"GoalAnimation_1.x", "Animation0", 4},
                          Case{"GoalAnimation_2.x", "Animation0", 4}}) {
        // The 30 is the bake rate; each duration in the Case table is compared to within float
        // rounding.
        std::unique_ptr<CAnimationSet> set(wrapper->CreateAnimationSet(c.file, 30));
        ASSERT_TRUE(set) << c.file;
        CAnimation* animation = set->FindAnimation(c.animation);
        ASSERT_TRUE(animation) << c.file;
        EXPECT_FLOAT_EQ(animation->GetDuration(), c.duration) << c.file;
    }
    EXPECT_TRUE(handler.errors.empty());
}
