#include "DeviceFixture.h"
#include "XModelFixture.h"

#include "DX8/AnimationSet.h"
#include "DX8/AnimationSetD3D.h"
#include "DX8/Frame.h"

#include <cmath>
#include <memory>

using namespace DX8;
using XFile::XAnimation;
using XFile::XAnimationKeys;
using XFile::XFrame;
using XFile::XModel;

namespace {

constexpr float Pi = 3.14159265f;

std::vector<float> YawKey(float angle) { return {std::cos(angle / 2), 0, std::sin(angle / 2), 0}; } // w, x, y, z

// Frames "Arm" and "Leg" with animation "Swing" on the arm: position keys at 0 and 100,
// rotation keys about y at 0 (none) and 100 (90 degrees).
XModel Walker()
{
    XModel model;
    model.frames = {XFrame{"Body", std::nullopt, {}, {XFrame{"Arm", Translation(7, 7, 7), {}, {}}, XFrame{"Leg", std::nullopt, {}, {}}}}};
    XAnimation swing{"Swing", "Arm", {}};
    swing.keys.push_back(XAnimationKeys{2, {{0, {0, 0, 0}}, {100, {10, 20, 30}}}});
    swing.keys.push_back(XAnimationKeys{0, {{0, YawKey(0)}, {100, YawKey(Pi / 2)}}});
    XAnimation turn{"Turn", "Leg", {}};
    turn.keys.push_back(XAnimationKeys{0, {{0, YawKey(0)}, {50, YawKey(Pi / 2)}, {50, YawKey(2 * Pi / 3)}}});
    turn.keys.push_back(XAnimationKeys{1, {{0, {2, 2, 2}}}});
    model.animationSets = {{"Walk", {swing, turn}}};
    return model;
}

void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
}

D3DXMATRIX YawMatrix(float angle)
{
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, angle);
    return m;
}

class AnimationTest : public NullWrapperTest {
protected:
    AnimationTest() { wrapper->SetFileLoader(&files); }
    MemoryFileLoader files;
};

} // namespace

TEST_F(AnimationTest, KeysAreInterpolatedAndWrittenToTheSetsOwnFrames)
{
    files.Add("walk.x", Walker());
    std::unique_ptr<CAnimationSetD3D> set(wrapper->CreateAnimationSetD3D("walk.x"));
    std::unique_ptr<CAnimationSetD3D> other(wrapper->CreateAnimationSetD3D("walk.x"));
    ASSERT_TRUE(set && other);
    ASSERT_EQ(set->GetAnimationCount(), 2u);
    const CAnimationD3D& swing = set->GetAnimation(0);
    EXPECT_EQ(swing.GetName(), "Swing");
    EXPECT_EQ(swing.GetFrameName(), "Arm");
    // Stored w, x, y, z; kept x, y, z, w.
    EXPECT_NEAR(swing.GetRotationKeys()[1].rotation.y, std::sin(Pi / 4), 1e-6f);
    EXPECT_NEAR(swing.GetRotationKeys()[1].rotation.w, std::cos(Pi / 4), 1e-6f);
    // An equal time replaces the earlier key.
    ASSERT_EQ(set->GetAnimation(1).GetRotationKeys().size(), 2u);

    CFrame* arm = set->GetFrame()->FindFrame("Arm");
    CFrame* otherArm = other->GetFrame()->FindFrame("Arm");
    ASSERT_TRUE(arm && otherArm && arm != otherArm);
    struct Case {
        float time;
        float position;  // share of (10, 20, 30)
        float angle;     // about y
    };
    const Case cases[] = {
        {-5, 0, 0}, {0, 0, 0}, {50, 0.5f, Pi / 4}, {100, 1, Pi / 2}, {150, 0.5f, Pi / 4}, {225, 0.25f, Pi / 8},
    };
    for (const Case& c : cases) {
        set->SetTime(c.time);
        D3DXMATRIX translation;
        D3DXMatrixTranslation(&translation, 10 * c.position, 20 * c.position, 30 * c.position);
        ExpectNear(arm->GetTransformMatrix(), translation);
        ExpectNear(arm->GetAnimationMatrix(), YawMatrix(c.angle));
    }
    // The other copy's frames stay as loaded.
    EXPECT_EQ(otherArm->GetTransformMatrix()._41, 7.0f);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&otherArm->GetAnimationMatrix()));

    // Only rotation and scale keys: the transform becomes identity, the animation R x S.
    set->SetTime(25);
    CFrame* leg = set->GetFrame()->FindFrame("Leg");
    EXPECT_TRUE(D3DXMatrixIsIdentity(&leg->GetTransformMatrix()));
    D3DXMATRIX scale, expected;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    // Halfway to the key at 50, which the 120-degree key replaced.
    D3DXMATRIX sixth = YawMatrix(Pi / 3);
    D3DXMatrixMultiply(&expected, &sixth, &scale);
    ExpectNear(leg->GetAnimationMatrix(), expected);
}

TEST_F(AnimationTest, AnAnimationOfAMissingFrameIsUnbound)
{
    // The reference resolves in the file, but to a material: no frame of the tree has that name.
    XModel model = Walker();
    model.animationSets[0].animations[0].frameName = "Ghost";
    files.Add("lost.x", model, XFile::CXFileWriter::Encoding::Text);
    files.files["lost.x"] += "Material Ghost { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n";
    std::unique_ptr<CAnimationSetD3D> set(wrapper->CreateAnimationSetD3D("lost.x"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetAnimation(0).GetFrame(), nullptr);
    set->SetTime(50); // nothing to move, nothing to break
    EXPECT_EQ(set->GetFrame()->FindFrame("Arm")->GetTransformMatrix()._41, 7.0f);
}

namespace {

// n keys of each type for animation "Walk": rotation about y by i degrees, scale 1, translation (i, 0, 0).
XModel Baked(int keyCount, std::uint32_t extraKeyType = 0xFFFFFFFF)
{
    XAnimation walk{"Walk", "Body", {}};
    XAnimationKeys rotation{0, {}}, translation{2, {}};
    for (int i = 0; i < keyCount; ++i) {
        rotation.keys.push_back({std::uint32_t(i * 160), YawKey(i * Pi / 180)});
        translation.keys.push_back({std::uint32_t(i), {float(i), 0, 0}});
    }
    walk.keys = {rotation, translation};
    if (extraKeyType != 0xFFFFFFFF) walk.keys.push_back(XAnimationKeys{extraKeyType, {{0, {1, 2, 3}}}});
    XModel model;
    model.frames = {XFrame{"Body", std::nullopt, {}, {}}};
    XAnimation again{"Walk", "Body", {rotation}};
    model.animationSets = {{"Set", {walk, again, XAnimation{"Empty", "", {}}}}};
    return model;
}

} // namespace

TEST_F(AnimationTest, BakedAnimationsIndexFramesByTime)
{
    files.Add("baked.x", Baked(30));
    std::unique_ptr<CAnimationSet> set(wrapper->CreateAnimationSet("baked.x", 30));
    ASSERT_TRUE(set);
    CAnimation* walk = set->FindAnimation("Walk");
    ASSERT_TRUE(walk);
    EXPECT_EQ(set->FindAnimation("walk"), nullptr);
    // The repeated name kept the first animation (with its translations).
    EXPECT_EQ(walk->GetFrameCount(), 30u);
    EXPECT_FLOAT_EQ(walk->GetDuration(), 1.0f);
    struct Case {
        bool loop;
        float time;
        int frame;
    };
    const Case cases[] = {{false, 0.5f, 14}, {false, 0, 0}, {false, 1.0f, 29}, {false, 7.0f, 29},
                          {true, 1.0f, 0},   {true, 0.5f, 14}, {true, 1.5f, 14}, {true, -0.5f, 0}};
    for (const Case& c : cases) {
        walk->SetLoop(c.loop);
        EXPECT_EQ(walk->GetFrameIndex(c.time), c.frame) << c.loop << " " << c.time;
    }
    // Frame i: rotation i degrees, then translation (i, 0, 0); key times play no part.
    walk->SetLoop(false);
    D3DXMATRIX translation, expected;
    D3DXMatrixTranslation(&translation, 14, 0, 0);
    D3DXMATRIX rotation = YawMatrix(14 * Pi / 180);
    D3DXMatrixMultiply(&expected, &rotation, &translation);
    ExpectNear(walk->GetMatrix(0.5f), expected);

    // No keys: no frames, no duration, and the identity rather than a division by zero.
    CAnimation* empty = set->FindAnimation("Empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetFrameCount(), 0u);
    D3DXMATRIX none = empty->GetMatrix(0.5f);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&none));
}

TEST_F(AnimationTest, BadKeysFailTheLoad)
{
    files.Add("type3.x", Baked(2, 3));
    EXPECT_EQ(std::unique_ptr<CAnimationSet>(wrapper->CreateAnimationSet("type3.x", 30)), nullptr);
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(handler.errors[0].code), 0x80004005u);
    EXPECT_EQ(handler.errors[0].text, "type3.x");

    // A scale key with one value: the fixed-size keys run past the data.
    XModel shortKeys = Baked(0);
    shortKeys.animationSets[0].animations[0].keys = {XAnimationKeys{1, {{0, {1}}, {1, {1}}, {2, {1}}}}};
    files.Add("short.x", shortKeys);
    handler.errors.clear();
    EXPECT_EQ(std::unique_ptr<CAnimationSet>(wrapper->CreateAnimationSet("short.x", 30)), nullptr);
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(handler.errors[0].code), 0x80004005u);
}

TEST_F(AnimationTest, PlaybackStopsAtTheEndEvenWhenLooping)
{
    files.Add("baked.x", Baked(30));
    std::unique_ptr<CAnimationSet> set(wrapper->CreateAnimationSet("baked.x", 30));
    ASSERT_TRUE(set);
    for (int loop : {0, 1}) {
        CAnimationPlayback playback;
        playback.Init(set->FindAnimation("Walk"), false);
        playback.SetLoop(loop);
        playback.Advance(0.5f);
        EXPECT_FALSE(playback.IsFinished());
        playback.Advance(0.75f);
        EXPECT_TRUE(playback.IsFinished());
        EXPECT_FLOAT_EQ(playback.GetTime(), 1.0f);
    }
}

// The set plays on its own copy of the model, whose meshes hold default-pool buffers: the
// device cannot reset until the set lets go of them.
TEST_F(AnimationTest, ASetLetsGoOfItsModelsBuffersAroundAReset)
{
    XModel model = Walker();
    model.frames[0].meshes = {BoxMesh({0, 0, 0}, {1, 1, 1})};
    files.Add("walk.x", model);
    std::unique_ptr<CAnimationSetD3D> set(wrapper->CreateAnimationSetD3D("walk.x"));
    ASSERT_TRUE(set);
    const int built = Hooks()->LiveDefaultPoolResources();
    ASSERT_GT(built, 0);
    set->OnLostDevice();
    EXPECT_EQ(Hooks()->LiveDefaultPoolResources(), 0);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = 1;
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    set->OnResetDevice();
    EXPECT_EQ(Hooks()->LiveDefaultPoolResources(), built);
}

// Keys may come in any order, and a later key at a time already seen replaces the earlier one,
// across the animation's key lists too. A long list in reverse order must not take quadratic time.
TEST_F(AnimationTest, KeysInReverseOrderAreSortedWithTheLastKeyOfATimeKept)
{
    constexpr std::uint32_t count = 100000;
    XAnimationKeys reversed{2, {}};
    for (std::uint32_t i = count; i-- > 0;) reversed.keys.push_back({i, {float(i), 0, 0}});
    reversed.keys.push_back({count / 2, {-1, 0, 0}});
    XAnimationKeys later{2, {{0, {-2, 0, 0}}, {count - 1, {-3, 0, 0}}}};
    XAnimationKeys turns{0, {{9, YawKey(Pi)}, {3, YawKey(0)}, {9, YawKey(Pi / 2)}}};
    XModel model;
    model.frames = {XFrame{"Body", std::nullopt, {}, {}}};
    model.animationSets = {{"Set", {XAnimation{"Walk", "Body", {reversed, later, turns}}}}};
    files.Add("reversed.x", model);

    std::unique_ptr<CAnimationSetD3D> set(wrapper->CreateAnimationSetD3D("reversed.x"));
    ASSERT_TRUE(set);
    const std::vector<ANIMATION_POSKEY>& positions = set->GetAnimation(0).GetPositionKeys();
    ASSERT_EQ(positions.size(), count);
    for (std::uint32_t i = 0; i < count; ++i) {
        float expected = i == 0 ? -2.0f : i == count / 2 ? -1.0f : i == count - 1 ? -3.0f : float(i);
        ASSERT_EQ(positions[i].time, float(i));
        ASSERT_EQ(positions[i].position.x, expected) << i;
    }
    const std::vector<ANIMATION_ROTKEY>& rotations = set->GetAnimation(0).GetRotationKeys();
    ASSERT_EQ(rotations.size(), 2u);
    EXPECT_EQ(rotations[0].time, 3.0f);
    EXPECT_EQ(rotations[1].time, 9.0f);
    EXPECT_NEAR(rotations[1].rotation.y, std::sin(Pi / 4), 1e-6f);
}
