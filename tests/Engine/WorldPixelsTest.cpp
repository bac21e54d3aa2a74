// The bike's speed dial and a dropped container drawn on the offscreen OpenGL device and
// probed by pixels where the world puts them.
#include "DX8/DeviceFixture.h"
#include "DX8/Frame.h"
#include "DX8/XModelFixture.h"
#include "Engine/Hud/SpeedMeter.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/Vehicles/Truck.h"
#include "FakeWorld.h"
#include "GameData/BikeData.h"
#include "support/GLTest.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

constexpr std::uint32_t Background = 0xFF0000FF;

std::string Shipped(const std::string& path)
{
    std::ifstream in(SourceDirectory() + "/data/GameData/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WorldPixelsTest : public ::testing::Test {
protected:
    WorldPixelsTest()
    {
        KeepMesaMapped();
        if (gl.Ok()) {
            wrapper = std::make_unique<DX8::CDirect3DDevice>(gl.Direct3D(), gl.Device(), &handler);
            wrapper->SetFileLoader(&files);
        }
    }
    ~WorldPixelsTest() override { wrapper.reset(); }

    // A camera from eye to at, the projection of the given near plane; returns view x projection.
    D3DXMATRIX Look(D3DXVECTOR3 eye, D3DXVECTOR3 at, float nearPlane)
    {
        D3DXMATRIX projection, view, both;
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 640.0f / 480.0f, nearPlane, 100.0f);
        gl.Device()->SetTransform(D3DTS_PROJECTION, &projection);
        D3DXVECTOR3 up(0, 1, 0);
        wrapper->SetCamera(eye, at, up);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixMultiply(&both, &view, &projection);
        return both;
    }

    static std::pair<std::uint32_t, std::uint32_t> ScreenOf(const D3DXVECTOR3& point, const D3DXMATRIX& viewProjection)
    {
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &viewProjection);
        return {static_cast<std::uint32_t>((clip.x + 1) / 2 * 640), static_cast<std::uint32_t>((1 - clip.y) / 2 * 480)};
    }

    OffscreenDevice gl;
    RecordingHandler handler;
    MemoryFileLoader files;
    std::unique_ptr<DX8::CDirect3DDevice> wrapper;
};

TEST_F(WorldPixelsTest, TheSpeedDialStandsAtTheBikesMeterFrameTexturedFromItsAtlas)
{
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    for (const char* name : {"SpeedMeterDigit_2.bmp", "SpeedMeterDigit_3.bmp", "SpeedMeterDidit.bmp", "FPSMeter.bmp"}) {
        const std::string bytes = Shipped(std::string("Bitmap/Engine/") + name);
        ASSERT_FALSE(bytes.empty()) << name;
        files.images[std::string("Bitmap/Engine/") + name].assign(bytes.begin(), bytes.end());
    }
    // A bike whose meter frame sits on its handle, away from where a fixed dial would be drawn.
    XFile::XFrame meter{"Meter", Translation(0.0f, 0.05f, -0.05f), {BoxMesh({-0.01f, -0.01f, -0.01f}, {0.01f, 0.01f, 0.01f})}, {}};
    XFile::XFrame handle{"Handle", Translation(0.3f, 1.0f, 0.6f), {}, {meter}};
    XFile::XModel model;
    model.frames.push_back({"Bike", std::nullopt, {BoxMesh({-0.3f, 0, -0.9f}, {0.3f, 0.02f, 0.9f})}, {handle}});
    files.Add("dialbike.x", model);
    GameData::CBikeData data;
    data.TopSpeed = 60;
    data.Durability = 100;
    data.ObjectFile = "dialbike.x";
    data.MeterFrame = "Meter";
    Engine::CBike bike(wrapper.get(), data);

    // The rider's look at the dial from 10 cm behind it.
    const D3DXVECTOR3 centre(0.3f, 1.05f, 0.55f);
    const D3DXMATRIX viewProjection = Look(centre + D3DXVECTOR3(0, 0, -0.1f), centre, 0.01f);
    gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1, 0);
    wrapper->BeginScene();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    bike.Render(identity, true);
    bike.DrawMeter(false);
    gl.Device()->EndScene();
    const Frame frame = gl.ReadBack();

    // At speed 0 both the needle and the first tick point at 220 degrees.
    const double angle = 220.0 * D3DX_PI / 180.0;
    auto along = [&](double radius) {
        return centre + D3DXVECTOR3(static_cast<float>(radius * std::cos(angle)),
                                    static_cast<float>(radius * std::sin(angle)), 0.0f);
    };
    auto [needleX, needleY] = ScreenOf(along(0.015), viewProjection);
    auto [tickX, tickY] = ScreenOf(along(0.052), viewProjection);
    auto [emptyX, emptyY] = ScreenOf(centre + D3DXVECTOR3(0.0f, 0.03f, 0.0f), viewProjection);
    // The needle's red and the tick's white come from the dial's atlas.
    EXPECT_TRUE(PixelNear(frame, needleX, needleY, 0xFFFF281E, 12));
    EXPECT_TRUE(PixelNear(frame, tickX, tickY, 0xFFFFFFFF, 12));
    EXPECT_TRUE(PixelNear(frame, emptyX, emptyY, Background, 2));
    EXPECT_TRUE(handler.errors.empty()) << handler.errors.front().text;
}

TEST_F(WorldPixelsTest, TheBarGaugeShowsTheShareOfItsFullScale)
{
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    for (const char* name : {"SpeedMeterDigit_2.bmp", "SpeedMeterDigit_3.bmp", "SpeedMeterDidit.bmp"}) {
        const std::string bytes = Shipped(std::string("Bitmap/Engine/") + name);
        files.images[std::string("Bitmap/Engine/") + name].assign(bytes.begin(), bytes.end());
    }
    Engine::CSpeedMeter meter(wrapper.get(), 60.0, 100.0);
    auto draw = [&](double value) {
        meter.SetBarValue(value);
        gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0);
        wrapper->BeginScene();
        meter.Draw();
        gl.Device()->EndScene();
        return gl.ReadBack();
    };
    // The strip at (554, 78) runs from green to red over 29 texels: a full bar shows it all,
    // half of it ends after 15.
    const Frame full = draw(100.0);
    EXPECT_TRUE(PixelNear(full, 555, 80, 0xFF3CDC28, 30));
    EXPECT_TRUE(PixelNear(full, 581, 80, 0xFFFF2828, 40));
    const Frame half = draw(50.0);
    EXPECT_TRUE(PixelNear(half, 555, 80, 0xFF3CDC28, 30));
    EXPECT_TRUE(PixelNear(half, 575, 80, 0xFF000000, 2));
    EXPECT_TRUE(handler.errors.empty());
}

TEST_F(WorldPixelsTest, AShippedContainerDroppedByItsTruckLiesOnTheRoad)
{
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    for (const char* name : {"Truck.x", "Container.x"})
        files.files[name] = Shipped(std::string("Object/binary/") + name);
    EngineTest::RuleTree tree;
    tree.AddRules("PixelsQuiet.txt", "% nothing\n");
    EngineTest::FakeWorld world;
    auto spec = tree.ReadSpec<GameData::CTruckSpec>(
        "18 2.2 2.6 7.5 50 5 \"\" \"Truck.x\" \"\" \"\" 2.1 2.2 5.0 \"Container.x\" \"ContainerFrame\"");
    CSharedPtr<Engine::CTruckContainer> container;
    {
        Engine::CTruck truck(tree.Loader(), wrapper.get(), *spec, "PixelsQuiet.txt", &world);
        truck.SetPosition({-5.0, 200.0});
        truck.SetSpeed(40.0);
        truck.DropContainer();
        container = truck.GetContainer();
    }
    for (int i = 0; i < 600 && container->GetState() != Engine::CTruckContainer::AtRest; ++i)
        container->AdvanceTime();
    ASSERT_EQ(container->GetState(), Engine::CTruckContainer::AtRest);

    // Seen from the side with the eye on the road, so that the road's height is one screen row
    // at every depth; the container drawn where it lies.
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    const D3DXMATRIX viewProjection = Look(at + D3DXVECTOR3(12.0f, 0.0f, 0.0f), at, 0.5f);
    gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1, 0);
    wrapper->BeginScene();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    container->Render(identity, true);
    gl.Device()->EndScene();
    const Frame frame = gl.ReadBack();

    auto drawnAt = [&](float height) {
        auto [x, y] = ScreenOf(D3DXVECTOR3(0.0f, height, 0.0f), viewProjection);
        return !PixelNear(frame, x, y, Background, 2);
    };
    EXPECT_TRUE(drawnAt(0.1f)) << "not down on the road";
    EXPECT_TRUE(drawnAt(2.0f));
    EXPECT_FALSE(drawnAt(-0.1f)) << "sunk into the road";
    EXPECT_TRUE(handler.errors.empty());
}

} // namespace
