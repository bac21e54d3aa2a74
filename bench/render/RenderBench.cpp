// Frames per second of a scene drawn through the device layer, and the layer's cost against
// the same draws issued directly in OpenGL in the same run (a ratio of process CPU time).
#define GL_GLEXT_PROTOTYPES
#include "Platform/D3D8/D3D8.h"
#include "Platform/D3DX/D3DXMath.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Each frame draws this many copies of the mesh, each with its own world matrix from MeshWorld. At
// 500 triangles a copy that is 100,000 triangles a frame.
constexpr int Meshes = 200;
constexpr int SpritesPerFrame = 100;
constexpr int Frames = 40;
// 16 x 16 = 256 vertices. Their indices all fit in the 16-bit index type used by both paths.
constexpr int Grid = 16; // 15 x 15 cells of two triangles: 450, plus a strip of 50 to make 500
constexpr std::uint32_t Width = 640, Height = 480;

// 32 bytes a vertex: the normal starts at byte 12 and u at byte 24, which are the offsets Direct
// hands to its pointer calls.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};
// Already in screen pixels, with rhw fixed at 1 by Scene::Sprite.
struct SpriteVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

// A bumpy square of 500 triangles.
void MakeMesh(std::vector<MeshVertex>& vertices, std::vector<std::uint16_t>& indices)
{
    // Vertices go row by row over a unit square centred on the origin, so vertex (i, j) sits at
    // index j * Grid + i. Texture coordinates run from 0 to 1 across the square.
    for (int j = 0; j < Grid; ++j)
        for (int i = 0; i < Grid; ++i) {
            float x = i / float(Grid - 1) - 0.5f, y = j / float(Grid - 1) - 0.5f;
            float z = 0.05f * std::sin(9 * x) * std::cos(7 * y);
            vertices.push_back({x, y, z, 0, 0, -1, x + 0.5f, y + 0.5f});
        }
    // Each cell splits along its b–c diagonal into triangles a,c,b and b,c,d, giving 15 * 15 * 2 =
    // 450 triangles (1350 indices).
    for (int j = 0; j < Grid - 1; ++j)
        for (int i = 0; i < Grid - 1; ++i) {
            std::uint16_t a = static_cast<std::uint16_t>(j * Grid + i), b = a + 1, c = a + Grid, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    // Pads with the first cell's triangle 0, 16, 1 until there are 1500 indices, which is 50 extra
    // triangles. Both draw calls rely on exactly 500 triangles / 1500 indices.
    for (int k = 0; indices.size() < 500 * 3; ++k)
        indices.insert(indices.end(), {0, static_cast<std::uint16_t>(Grid), 1});
}

// Lays the meshes out on a grid of 20 columns and 10 rows, x from -9.5 to 9.5 and y from -3.6 to
// 3.6. Depth is 12 to 18 in front of the camera, and each mesh is turned m * 0.1 radians about Y.
// For example, m = 45 gives x = -4.5, y = -2.0, z = 15.
D3DXMATRIX MeshWorld(int m)
{
    D3DXMATRIX rotation, move;
    D3DXMatrixRotationY(&rotation, m * 0.1f);
    D3DXMatrixTranslation(&move, (m % 20) - 9.5f, (m / 20) * 0.8f - 3.6f, 12.0f + (m % 7));
    // D3DX matrices act on row vectors, so this product spins the mesh about its own centre before
    // moving it.
    return rotation * move;
}

// Wall-clock seconds from SDL's high-resolution counter.
double Seconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

// CPU time of every thread of the process (the rasteriser's too): steadier than the wall
// clock on a shared machine.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Seconds per frame of one run; main sums runs with += and divides by the round count only when
// printing.
struct Timing {
    double wall = 0;
    double cpu = 0;
    Timing& operator+=(const Timing& t)
    {
        wall += t.wall;
        cpu += t.cpu;
        return *this;
    }
};

struct Scene {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    // 64 x 64 texels of 32-bit colour, laid out row after row.
    std::vector<std::uint32_t> texels = std::vector<std::uint32_t>(64 * 64);
    D3DXMATRIX view, projection;
    Scene()
    {
        MakeMesh(vertices, indices);
        for (int i = 0; i < 64 * 64; ++i)
            texels[i] = ((i / 64 + i % 64) & 8) ? 0xFFC08040 : 0xFF4080C0;
        D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // Vertical field of view of 1 radian and the window's 4:3 aspect, with depth between 0.1
        // and 300.
        D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 640.0f / 480.0f, 0.1f, 300.0f);
    }
    void Sprite(int s, SpriteVertex* quad) const
    {
        // The 37 and 53 multipliers scatter the 100 quads, and the moduli keep a 40-pixel quad
        // inside the 640 x 480 target. For example, s = 20 gives x = 140, y = 180.
        float x = float((s * 37) % 600), y = float((s * 53) % 440);
        quad[0] = {x, y, 0, 1, 0xFFFFFFFF, 0, 0};
        quad[1] = {x + 40, y, 0, 1, 0xFFFFFFFF, 1, 0};
        quad[2] = {x + 40, y + 40, 0, 1, 0xFFFFFFFF, 1, 1};
        quad[3] = {x, y + 40, 0, 1, 0xFFFFFFFF, 0, 1};
    }
};

// The scene through the device layer; returns the time per frame.
Timing ThroughLayer(const Scene& scene, SDL_Window* window)
{
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = Width;
    parameters.BackBufferHeight = Height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.hDeviceWindow = window;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice8* device = nullptr;
    // A failed device ends the whole process, since nothing can be measured without one.
    if (!direct3d || direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                            &device) != D3D_OK) {
        std::fprintf(stderr, "render: no device\n");
        std::exit(1);
    }
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    IDirect3DTexture8* texture = nullptr;
    // 256 vertices * 32 bytes = 8192 bytes, and 1500 indices * 2 bytes = 3000 bytes.
    std::uint32_t vbBytes = std::uint32_t(scene.vertices.size() * sizeof(MeshVertex));
    std::uint32_t ibBytes = std::uint32_t(scene.indices.size() * 2);
    device->CreateVertexBuffer(vbBytes, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_DEFAULT, &vb);
    device->CreateIndexBuffer(ibBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib);
    device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    std::uint8_t* data = nullptr;
    // A size of 0 locks the whole buffer.
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, scene.vertices.data(), vbBytes);
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, scene.indices.data(), ibBytes);
    ib->Unlock();
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    std::memcpy(locked.pBits, scene.texels.data(), scene.texels.size() * 4);
    texture->UnlockRect(0);

    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {1, -10, 1};
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {1, 1, 1, 1};

    double start = 0, cpuStart = 0;
    // Frames -2 and -1 are warm-up and are not timed. The clocks start at frame 0, so the division
    // by Frames below covers exactly the timed frames.
    for (int frame = -2; frame < Frames; ++frame) {
        if (frame == 0) {
            start = Seconds();
            cpuStart = CpuSeconds();
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetTransform(D3DTS_VIEW, &scene.view);
        device->SetTransform(D3DTS_PROJECTION, &scene.projection);
        device->SetRenderState(D3DRS_LIGHTING, 1);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
        device->SetLight(0, &light);
        device->LightEnable(0, 1);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        // Material, texture, vertex format, stream and indices are set again for every mesh
        // although they never change. The layer's cost on repeated state is therefore inside the
        // timed loop, whereas Direct binds them once per frame.
        for (int m = 0; m < Meshes; ++m) {
            D3DXMATRIX world = MeshWorld(m);
            device->SetTransform(D3DTS_WORLD, &world);
            device->SetMaterial(&material);
            device->SetTexture(0, texture);
            device->SetVertexShader(0x112);
            device->SetStreamSource(0, vb, sizeof(MeshVertex));
            device->SetIndices(ib, 0);
            // Covers all 256 vertices from index 0 and draws 500 triangles, the full index buffer.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, std::uint32_t(scene.vertices.size()), 0, 500);
        }
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetVertexShader(0x144);
        for (int s = 0; s < SpritesPerFrame; ++s) {
            SpriteVertex quad[4];
            scene.Sprite(s, quad);
            device->SetMaterial(&material);
            device->SetTexture(0, texture);
            // Each quad's four vertices come from user memory, and the quad is drawn as a fan of
            // two triangles.
            device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpriteVertex));
        }
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->EndScene();
        // Waits until the frame's GL work has finished, so each frame's rendering lands in the
        // frame that queued it rather than spilling into the next one or past the stopwatch.
        glFinish();
    }
    // Both clocks are read before the resources are released, so teardown is not timed.
    Timing perFrame{(Seconds() - start) / Frames, (CpuSeconds() - cpuStart) / Frames};
    texture->Release();
    ib->Release();
    vb->Release();
    device->Release();
    direct3d->Release();
    return perFrame;
}

// The same draws straight in OpenGL, with the state set once where the layer would find it unchanged.
Timing Direct(const Scene& scene, SDL_Window* window)
{
    SDL_GLContext context = SDL_GL_CreateContext(window);
    GLuint framebuffer, buffers[2], renderbuffers[2], texture, vb, ib;
    // Draws into an off-screen framebuffer of the same 640 x 480 size, with colour and
    // depth-stencil renderbuffers, rather than the window's surface.
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    glGenBuffers(2, buffers);
    vb = buffers[0];
    ib = buffers[1];
    glBindBuffer(GL_ARRAY_BUFFER, vb);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.vertices.size() * sizeof(MeshVertex)), scene.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(scene.indices.size() * 2), scene.indices.data(), GL_STATIC_DRAW);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Declares level 0 the only mipmap level, matching the single-level texture created through
    // the layer.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // BGRA with the reversed 8-8-8-8 type reads each 32-bit texel as an A8R8G8B8 value, the same
    // format the layer's texture was created with.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, scene.texels.data());
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // With culling on and clockwise triangles as the front, counter-clockwise triangles are
    // discarded.
    glFrontFace(GL_CW);
    glEnable(GL_LIGHT0);
    // The light vector is the layer's direction negated, because a GL position with w = 0 points
    // toward the light rather than along its rays.
    const float ambient[4] = {0.25f, 0.25f, 0.25f, 1}, white[4] = {1, 1, 1, 1}, direction[4] = {-1, 10, -1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // With row vectors this sets z' = 2z - w and leaves w alone, so D3D depth 0..w becomes GL's
    // -w..w.
    const D3DXMATRIX depthFix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1);
    const D3DXMATRIX projection = scene.projection * depthFix;
    const float w = Width, h = Height;
    // Maps pixel x to 2x/w + 1/w - 1 and flips y. For example, pixel 0 lands at -1 + 1/640, and z
    // = 0 becomes -1, the nearest depth, which passes GL_LEQUAL.
    const float ortho[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 2, 0, 1 / w - 1, 1 - 1 / h, -1, 1};
    double start = 0, cpuStart = 0;
    for (int frame = -2; frame < Frames; ++frame) {
        if (frame == 0) {
            start = Seconds();
            cpuStart = CpuSeconds();
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        // D3DX's row-major, row-vector matrices have the same memory layout GL expects for column
        // vectors, so they load without transposing.
        glLoadMatrixf(&projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&scene.view.m[0][0]);
        // A light's position is transformed by the modelview current at this call, so it must
        // follow the view load and precede the per-mesh matrices.
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glEnable(GL_LIGHTING);
        glBindBuffer(GL_ARRAY_BUFFER, vb);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // With a buffer bound, these pointers are byte offsets into the vertex buffer.
        glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), nullptr);
        glNormalPointer(GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<void*>(12));
        glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<void*>(24));
        for (int m = 0; m < Meshes; ++m) {
            // World times view gives the modelview GL needs, since GL has no separate world
            // matrix.
            D3DXMATRIX modelView = MeshWorld(m) * scene.view;
            glLoadMatrixf(&modelView.m[0][0]);
            glDrawElements(GL_TRIANGLES, 1500, GL_UNSIGNED_SHORT, nullptr);
        }
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glDisableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // Unbinding the array buffer makes the sprite pointers below ordinary addresses in the
        // local quad.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(ortho);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        for (int s = 0; s < SpritesPerFrame; ++s) {
            SpriteVertex quad[4];
            scene.Sprite(s, quad);
            glVertexPointer(3, GL_FLOAT, sizeof(SpriteVertex), &quad[0].x);
            // BGRA as the size reads the colour bytes in memory order. On a little-endian machine
            // this matches the 0xAARRGGBB value stored in each vertex.
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(SpriteVertex), &quad[0].color);
            glTexCoordPointer(2, GL_FLOAT, sizeof(SpriteVertex), &quad[0].u);
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        }
        glDisable(GL_BLEND);
        // Turns the colour array and blending off again, so the next frame's mesh pass starts from
        // the same state as the first.
        glDisableClientState(GL_COLOR_ARRAY);
        glFinish();
    }
    Timing perFrame{(Seconds() - start) / Frames, (CpuSeconds() - cpuStart) / Frames};
    glDeleteTextures(1, &texture);
    glDeleteBuffers(2, buffers);
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(1, &framebuffer);
    SDL_GL_DeleteContext(context);
    return perFrame;
}

} // namespace

int main()
{
    // Defaults to SDL's offscreen driver so that no display is needed. A driver set in the
    // environment takes precedence.
    if (!SDL_getenv("SDL_VIDEODRIVER"))
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "render: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    Scene scene;
    // Alternate the two, each going first in turn, to spread the machine's noise over both.
    constexpr int Rounds = 4;
    Timing layer, direct;
    // Even rounds run the layer first and odd rounds run direct OpenGL first.
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2) {
            direct += Direct(scene, window);
            layer += ThroughLayer(scene, window);
        } else {
            layer += ThroughLayer(scene, window);
            direct += Direct(scene, window);
        }
    }
    // Rounds divided by the summed per-frame times is the reciprocal of the mean frame time.
    std::printf("render: fps = %.1f\n", Rounds / layer.wall);
    std::printf("render: direct fps = %.1f\n", Rounds / direct.wall);
    // Above 1 means the layer used more process CPU time per frame than the same draws issued
    // directly.
    std::printf("render: overhead = %.3f\n", layer.cpu / direct.cpu);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
