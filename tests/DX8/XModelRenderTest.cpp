// A lit model drawn on the offscreen OpenGL device and probed by pixels.
#include "DeviceFixture.h"
#include "XModelFixture.h"

#include "DX8/Frame.h"
#include "support/GLTest.h"

#include <memory>

using namespace DX8;

namespace {

// Where a world point lands on the 640 x 480 back buffer.
std::pair<std::uint32_t, std::uint32_t> ScreenOf(const D3DXVECTOR3& point, const D3DXMATRIX& viewProjection)
{
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &viewProjection);
    return {static_cast<std::uint32_t>((clip.x + 1) / 2 * 640), static_cast<std::uint32_t>((1 - clip.y) / 2 * 480)};
}

XFile::XMaterial Colour(float r, float g, float b)
{
    XFile::XMaterial material;
    material.faceColor = {r, g, b, 1};
    return material;
}

} // namespace

TEST(XModelRender, ALitCubeInFrontOfAWall)
{
    KeepMesaMapped();
    OffscreenDevice gl;
    ASSERT_TRUE(gl.Ok());
    RecordingHandler handler;
    MemoryFileLoader files;
    XFile::XModel model;
    // The wall comes first in the file, so it is drawn after the cube: depth must keep the cube.
    model.frames = {
        XFile::XFrame{"Wall", std::nullopt, {BoxMesh({-3, -3, 2}, {3, 3, 3}, {Colour(0, 0, 1)})}, {}},
        XFile::XFrame{"Cube", std::nullopt, {BoxMesh({-1, -1, -1}, {1, 1, 1}, {Colour(1, 0, 0)})}, {}},
    };
    files.Add("scene.x", model);
    {
        CDirect3DDevice wrapper(gl.Direct3D(), gl.Device(), &handler);
        wrapper.SetFileLoader(&files);
        std::unique_ptr<CFrame> scene(wrapper.CreateFrame("scene.x"));
        ASSERT_TRUE(scene);

        IDirect3DDevice8* device = gl.Device();
        D3DXMATRIX projection, view, viewProjection, identity;
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 640.0f / 480.0f, 1, 100);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        D3DXVECTOR3 eye(2.5f, 1.5f, -5), at(0, 0, 0), up(0, 1, 0);
        wrapper.SetCamera(eye, at, up);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0, 0, 1}; // straight onto the faces that look towards -z
        device->SetLight(0, &light);
        device->LightEnable(0, 1);

        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1, 0);
        wrapper.BeginScene();
        scene->Render(*D3DXMatrixIdentity(&identity));
        device->EndScene();
        Frame frame = gl.ReadBack();

        auto [frontX, frontY] = ScreenOf(D3DXVECTOR3(0, 0, -1), viewProjection);
        auto [sideX, sideY] = ScreenOf(D3DXVECTOR3(1, 0, 0), viewProjection);
        auto [wallX, wallY] = ScreenOf(D3DXVECTOR3(-2.5f, 2.5f, 2), viewProjection);
        // Lit front face (the cube's back face would be dark if culling were the wrong way round).
        EXPECT_TRUE(PixelNear(frame, frontX, frontY, 0xFFFF0000, 3));
        // The side face gets no light and there is no ambient.
        EXPECT_TRUE(PixelNear(frame, sideX, sideY, 0xFF000000, 3));
        EXPECT_TRUE(PixelNear(frame, wallX, wallY, 0xFF0000FF, 3));
        EXPECT_TRUE(PixelNear(frame, 2, 2, 0xFF000000, 3));
        EXPECT_TRUE(handler.errors.empty());
    }
}
