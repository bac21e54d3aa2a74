// The road's surface meshes: 100 m blocks of 10 m cross-sections.
#include "DX8/Direct3DDevice.h"
#include "DX8/Texture.h"
#include "DX8/VertexBuffer.h"
#include "Engine/Road/Road.h"
#include "Platform/D3DX/D3DXTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace Engine {

namespace {

constexpr double SectionLength = 10.0;
// Each 10 m section spans this much of the texture's v range, from the first texel row on.
constexpr float SectionV = 0.390625f;
constexpr float FirstV = 1.0f / 256.0f;
constexpr float CurbDrop = 0.2f;
constexpr double CurbInset = 0.0001;

// Texture columns of the road texture: the road half runs from its edge (u 0) to the centre
// line (u 0.5) with the shoulder, lane and median markings painted in; then plain asphalt, the
// rough column (the surface sections'), the crosswalk stripes, the sidewalk paving and the ground.
constexpr float RoadHalfU = 0.5f;
constexpr float PlainU[2] = {0.5f, 0.5625f};
constexpr float CrosswalkU[2] = {0.625f, 0.75f};
constexpr float SidewalkU[2] = {0.75f, 0.875f};
constexpr float GroundU[2] = {0.875f, 1.0f};

struct VertexLess {
    bool operator()(const DX8::D3DVERTEX& a, const DX8::D3DVERTEX& b) const
    {
        return std::memcmp(&a, &b, sizeof a) < 0;
    }
};

} // namespace

void CRoad::AddQuad(std::vector<DX8::D3DVERTEX>& triangles, const D3DXVECTOR3 (&c)[4], const float (&uv)[4]) const
{
    // c: near left, near right, far right, far left; uv: u left, u right, v near, v far.
    const float us[4] = {uv[0], uv[1], uv[1], uv[0]};
    const float vs[4] = {uv[2], uv[2], uv[3], uv[3]};
    DX8::D3DVERTEX v[4];
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 toNext = c[(i + 1) % 4] - c[i];
        const D3DXVECTOR3 toPrevious = c[(i + 3) % 4] - c[i];
        D3DXVECTOR3 normal;
        D3DXVec3Cross(&normal, &toPrevious, &toNext);
        if (D3DXVec3Length(&normal) > 0.0f) {
            D3DXVec3Normalize(&normal, &normal);
        }
        v[i] = {c[i].x, c[i].y, c[i].z, normal.x, normal.y, normal.z, us[i], vs[i]};
    }
    for (int index : {0, 3, 2, 0, 2, 1}) {
        triangles.push_back(v[index]);
    }
}

void CRoad::AddSection(double s, int sectionInBlock, std::vector<DX8::D3DVERTEX>& triangles) const
{
    const double far = s + SectionLength;
    const float v0 = FirstV + SectionV * static_cast<float>(sectionInBlock);
    const float v1 = v0 + SectionV;
    const double hw = GetHalfWidth();
    auto strip = [&](double x0, double x1, float u0, float u1) {
        const D3DXVECTOR3 corners[4] = {GetWorldPosition(x0, s, true), GetWorldPosition(x1, s, true),
                                        GetWorldPosition(x1, far, true), GetWorldPosition(x0, far, true)};
        const float uv[4] = {u0, u1, v0, v1};
        AddQuad(triangles, corners, uv);
    };

    if (GetPartKind(s) == Plain && IsAtCrossing(s)) {
        return; // the intersection draws its own surface
    }
    // A railroad crossing's models cover little more than the roadway, so the road keeps its
    // ground, sidewalks and curbs there too and only plains the roadway.
    const bool railroad = GetPartKind(s) == Plain && IsAtRailroadCrossing(s);

    // Ground, sidewalk and curb on both sides; the sidewalk and ground lie 0.2 m up. The right
    // side mirrors the left: its corners are taken in mirrored order, or its faces would turn
    // away from the viewer and be culled.
    const double sidewalk = GetSidewalkWidth();
    const double ground = section_.groundWidth;
    for (double side : {-1.0, 1.0}) {
        auto sideQuad = [&](const D3DXVECTOR3 (&c)[4], const float (&uv)[4]) {
            if (side < 0.0) {
                AddQuad(triangles, c, uv);
                return;
            }
            const D3DXVECTOR3 mirrored[4] = {c[1], c[0], c[3], c[2]};
            const float mirroredUv[4] = {uv[1], uv[0], uv[2], uv[3]};
            AddQuad(triangles, mirrored, mirroredUv);
        };
        // A strip mirrored is the same strip taken from its other edge.
        auto sideStrip = [&](double x0, double x1, float u0, float u1) {
            if (side < 0.0)
                strip(x0, x1, u0, u1);
            else
                strip(x1, x0, u1, u0);
        };
        const double curb = side * (hw + CurbInset);
        sideStrip(side * (ground + hw + sidewalk), side * (hw + sidewalk), GroundU[0], GroundU[1]);
        sideStrip(side * (hw + sidewalk), curb, SidewalkU[0], SidewalkU[1]);
        D3DXVECTOR3 top[2] = {GetWorldPosition(curb, s, true), GetWorldPosition(curb, far, true)};
        const D3DXVECTOR3 face[4] = {top[0], top[0] - D3DXVECTOR3(0.0f, CurbDrop, 0.0f),
                                     top[1] - D3DXVECTOR3(0.0f, CurbDrop, 0.0f), top[1]};
        const float uv[4] = {SidewalkU[0], SidewalkU[0], v0, v1};
        sideQuad(face, uv);
        if (GetPartKind(s) != Plain) {
            // The bay: road surface from the roadway's edge out to the pushed-back curb.
            const D3DXVECTOR3 bay[4] = {GetWorldPosition(curb, s, false), GetWorldPosition(side * hw, s, false),
                                        GetWorldPosition(side * hw, far, false), GetWorldPosition(curb, far, false)};
            const float bayUv[4] = {0.0f, 0.0f, v0, v1};
            sideQuad(bay, bayUv);
        }
    }

    if (railroad) {
        strip(-hw, hw, PlainU[0], PlainU[1]);
        return;
    }

    // The road surface: one quad per half, or strips where a lane has a surface section.
    const int lanes = GetLaneCount();
    bool anySurface = false;
    for (int lane = -lanes; lane <= lanes; ++lane) {
        anySurface = anySurface || (lane != 0 && FindSurface(lane, s) != nullptr);
    }
    const bool crosswalk = IsAtCrosswalk(s);
    // u of the marking column at lateral x: 0 at the road edge, 0.5 on the centre line.
    auto markingU = [&](double x) { return static_cast<float>(RoadHalfU * (1.0 - std::fabs(x) / hw)); };
    if (!anySurface && !crosswalk) {
        strip(-hw, 0.0, 0.0f, RoadHalfU);
        strip(0.0, hw, RoadHalfU, 0.0f);
        return;
    }
    auto laneStrip = [&](int lane) {
        const double c = GetLaneCenter(lane);
        const double x0 = c - GetLaneWidth() * 0.5;
        const double x1 = c + GetLaneWidth() * 0.5;
        if (const SSurfaceSection* surface = FindSurface(lane, s)) {
            const D3DXVECTOR3 corners[4] = {GetWorldPosition(x0, s, true), GetWorldPosition(x1, s, true),
                                            GetWorldPosition(x1, far, true), GetWorldPosition(x0, far, true)};
            const float uv[4] = {surface->texture[0], surface->texture[1], surface->texture[2], surface->texture[3]};
            AddQuad(triangles, corners, uv);
        } else if (crosswalk) {
            strip(x0, x1, CrosswalkU[0], CrosswalkU[1]);
        } else {
            strip(x0, x1, markingU(x0), markingU(x1));
        }
    };
    const double median = section_.medianWidth * 0.5;
    const double lanesEdge = GetLanesEdge(false);
    strip(-hw, -lanesEdge, markingU(-hw), markingU(-lanesEdge));
    for (int lane = -1; lane >= -lanes; --lane) {
        laneStrip(lane);
    }
    strip(-median, 0.0, markingU(-median), RoadHalfU);
    strip(0.0, median, RoadHalfU, markingU(median));
    for (int lane = lanes; lane >= 1; --lane) {
        laneStrip(lane);
    }
    strip(lanesEdge, hw, markingU(lanesEdge), markingU(hw));
}

void CRoad::CreateMeshes(DX8::CDirect3DDevice* device, const D3DMATERIAL8& material)
{
    device_ = device;
    material_ = material;
    delete texture_;
    texture_ = nullptr;
    blocks_.clear();
    if (device_ && !textureName_.empty()) {
        texture_ = device_->CreateTexture(textureName_.c_str(), D3DX_DEFAULT, 0);
    }
    const int blockCount = static_cast<int>(length_) / blockSize_;
    for (int block = 0; block < blockCount; ++block) {
        std::vector<DX8::D3DVERTEX> triangles;
        const double start = block * blockSize_;
        int section = 0;
        for (double s = start; s <= start + blockSize_ - SectionLength; s += SectionLength, ++section) {
            AddSection(s, section, triangles);
        }
        if (triangles.empty() || !device_) {
            blocks_.emplace_back();
            continue;
        }
        // Vertices equal in every component are shared.
        std::vector<DX8::D3DVERTEX> vertices;
        std::vector<std::uint16_t> indices;
        std::map<DX8::D3DVERTEX, std::uint16_t, VertexLess> seen;
        for (const DX8::D3DVERTEX& vertex : triangles) {
            auto [at, added] = seen.emplace(vertex, static_cast<std::uint16_t>(vertices.size()));
            if (added) {
                vertices.push_back(vertex);
            }
            indices.push_back(at->second);
        }
        blocks_.emplace_back(device_->CreateIndexedVertexBuffer(
            D3DPT_TRIANGLELIST, DX8::D3DVERTEX::FVF, vertices.data(),
            static_cast<std::uint32_t>(vertices.size() * sizeof(DX8::D3DVERTEX)), indices.data(),
            static_cast<std::uint32_t>(indices.size()), false));
    }
}

void CRoad::Draw(double from, double to)
{
    if (!device_ || blocks_.empty()) {
        return;
    }
    IDirect3DDevice8* d3d = device_->GetD3DDevice();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_WORLD, identity);
    d3d->SetMaterial(&material_);
    d3d->SetTexture(0, texture_ ? texture_->GetTexture() : nullptr);
    const int first = std::max(0, GetBlockIndex(from));
    const int last = std::min(GetBlockCount() - 1, GetBlockIndex(to));
    for (int block = first; block <= last; ++block) {
        if (DX8::CIndexedVertexBuffer* mesh = blocks_[static_cast<std::size_t>(block)].get()) {
            mesh->Draw();
        }
    }
}

void CRoad::ReleaseDeviceObjects()
{
    for (auto& block : blocks_) {
        if (block) {
            block->OnLostDevice();
        }
    }
}

void CRoad::RestoreDeviceObjects()
{
    for (auto& block : blocks_) {
        if (block) {
            block->OnResetDevice();
        }
    }
}

} // namespace Engine
