#include "DX8/Frame.h"

#include "DX8/Mesh.h"
#include "DX8/XFileAccess.h"
#include "Platform/Win32/CodePage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace DX8 {

CFrame::CFrame(CDirect3DDevice* device, const char* fileName, int id)
    : CD3DObject(device, id), m_fileName(new FileNameRecord{1, fileName})
{
    try {
        XFileReader reader(*device, fileName);
        while (XFilePtr<XFile::IDirectXFileData> object = reader.Next()) Add(*object);
        ComputeRootExtent();
    } catch (...) {
        delete m_fileName;
        throw;
    }
}

CFrame::CFrame(CDirect3DDevice* device, XFile::IDirectXFileData& data) : CD3DObject(device, 0)
{
    m_name = GetXName(data);
    while (XFilePtr<XFile::IDirectXFileObject> child = NextXChild(data)) {
        XFilePtr<XFile::IDirectXFileData> object = AsXData(*child);
        // A reference inside a frame is refused, as the query failure it is.
        if (!object) throw static_cast<long>(Com::E_NOINTERFACE);
        Add(*object);
    }
    if (m_mesh) m_extent = m_mesh->GetExtent();
}

// Siblings are walked in loops and only children by recursion: a file may hold any number of
// frames side by side, while its nesting depth is bounded by the reader.
CFrame::CFrame(const CFrame& other) : CFrame(other, nullptr)
{
    CFrame* last = this;
    for (const CFrame* sibling = other.m_next.get(); sibling; sibling = sibling->m_next.get()) {
        last->m_next.reset(new CFrame(*sibling, nullptr));
        last = last->m_next.get();
    }
}

CFrame::CFrame(const CFrame& other, std::nullptr_t)
    : CD3DObject(other), m_fileName(other.m_fileName), m_extent(other.m_extent), m_name(other.m_name),
      m_visible(other.m_visible)
{
    if (m_fileName) ++m_fileName->count;
    // The copy starts from the file's transform, without the animation played on the original;
    // an identity (to the bit) is the shared one, as for a frame of no transform.
    if (other.m_pose && std::memcmp(&other.m_pose->transform, &Identity(), sizeof(D3DXMATRIX)) != 0)
        SetTransformMatrix(other.m_pose->transform);
    if (other.m_mesh) m_mesh = std::make_unique<CMesh>(*other.m_mesh);
    if (other.m_child) m_child = std::make_unique<CFrame>(*other.m_child);
}

CFrame::~CFrame()
{
    m_mesh.reset();
    // Each sibling is unlinked before it goes, so none of them deletes the rest.
    while (m_next) {
        std::unique_ptr<CFrame> rest = std::move(m_next->m_next);
        m_next = std::move(rest);
    }
    m_child.reset();
    if (!m_fileName) return;
    int left = --m_fileName->count;
    if (left == 0) delete m_fileName;
    // Only the listed tree remains: the device deletes it (and with it the record).
    else if (left == 1 && m_id != 0) m_device->ReleaseObject(this);
}

const D3DXMATRIX& CFrame::Identity()
{
    static const D3DXMATRIX identity = [] {
        D3DXMATRIX matrix;
        D3DXMatrixIdentity(&matrix);
        return matrix;
    }();
    return identity;
}

CFrame::Matrices& CFrame::Pose()
{
    if (!m_pose) m_pose = std::make_unique<Matrices>(Matrices{Identity(), Identity()});
    return *m_pose;
}

void CFrame::OnLostDevice()
{
    for (CFrame* frame = this; frame; frame = frame->m_next.get()) {
        if (frame->m_mesh) frame->m_mesh->OnLostDevice();
        if (frame->m_child) frame->m_child->OnLostDevice();
    }
}

void CFrame::OnResetDevice()
{
    for (CFrame* frame = this; frame; frame = frame->m_next.get()) {
        if (frame->m_mesh) frame->m_mesh->OnResetDevice();
        if (frame->m_child) frame->m_child->OnResetDevice();
    }
}

void CFrame::Add(XFile::IDirectXFileData& data)
{
    const XFile::GUID& type = GetXType(data);
    if (type == XFile::TID_D3DRMMesh) {
        if (!m_mesh) m_mesh.reset(m_device->CreateMesh(&data));
    } else if (type == XFile::TID_D3DRMFrameTransformMatrix) {
        void* values = nullptr;
        std::uint32_t size = 0;
        ThrowIfFailed(data.GetData(nullptr, &size, &values));
        if (size < sizeof(float) * 16) throw static_cast<long>(Com::E_FAIL);
        std::memcpy(Pose().transform.m, values, sizeof(float) * 16);
    } else if (type == XFile::TID_D3DRMFrame) {
        // New children go first: the list ends up in reverse file order.
        auto child = std::make_unique<CFrame>(m_device, data);
        child->m_next = std::move(m_child);
        m_child = std::move(child);
    }
}

// The sizes as the game has always measured them: the root's own transform counts twice, and
// siblings and children are visited with the parent's matrix rather than their own product.
void CFrame::ComputeRootExtent()
{
    D3DXVECTOR3 extent{0, 0, 0};
    VisitExtent(GetTransformMatrix(), extent);
    m_extent = extent;
}

void CFrame::VisitExtent(const D3DXMATRIX& parent, D3DXVECTOR3& extent) const
{
    for (const CFrame* frame = this; frame; frame = frame->m_next.get()) {
        if (frame->m_child) frame->m_child->VisitExtent(parent, extent);
        if (!frame->m_mesh) continue;
        D3DXMATRIX world;
        D3DXMatrixMultiply(&world, &parent, &frame->GetTransformMatrix());
        D3DXVECTOR3 corner;
        D3DXVECTOR3 size = frame->m_mesh->GetExtent();
        D3DXVec3TransformCoord(&corner, &size, &world);
        extent.x = std::max(extent.x, corner.x);
        extent.y = std::max(extent.y, corner.y);
        extent.z = std::max(extent.z, corner.z);
    }
}

// A frame's siblings draw before its children, and the children of later siblings before those
// of earlier ones, as the tree's order has always been.
void CFrame::Render(const D3DXMATRIX& parent)
{
    std::vector<std::pair<CFrame*, D3DXMATRIX>> parents;
    for (CFrame* frame = this; frame; frame = frame->m_next.get()) {
        D3DXMATRIX local, world;
        D3DXMatrixMultiply(&local, &frame->GetAnimationMatrix(), &frame->GetTransformMatrix());
        D3DXMatrixMultiply(&world, &local, &parent);
        if (frame->m_mesh && frame->m_visible) {
            m_device->SetTransform(D3DTS_WORLD, world);
            frame->m_mesh->Render();
        }
        if (frame->m_child && frame->m_visible) parents.emplace_back(frame, world);
    }
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) it->first->m_child->Render(it->second);
}

bool CFrame::FindPlacement(const CFrame* target, const D3DXMATRIX& parent, D3DXMATRIX& placement) const
{
    std::vector<std::pair<const CFrame*, D3DXMATRIX>> parents;
    for (const CFrame* frame = this; frame; frame = frame->m_next.get()) {
        D3DXMATRIX local, world;
        D3DXMatrixMultiply(&local, &frame->GetAnimationMatrix(), &frame->GetTransformMatrix());
        D3DXMatrixMultiply(&world, &local, &parent);
        if (frame == target) {
            placement = world;
            return true;
        }
        if (frame->m_child)
            parents.emplace_back(frame, world);
    }
    // The children after every sibling, the last sibling's first, as the walk has always gone.
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
        if (it->first->m_child->FindPlacement(target, it->second, placement))
            return true;
    }
    return false;
}

CFrame* CFrame::FindFrame(const char* name)
{
    std::vector<CFrame*> parents;
    for (CFrame* frame = this; frame; frame = frame->m_next.get()) {
        if (!frame->m_name.empty() && Win32::Cp932EqualNoCase(frame->m_name, name)) return frame;
        if (frame->m_child) parents.push_back(frame);
    }
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        if (CFrame* found = (*it)->m_child->FindFrame(name)) return found;
    return nullptr;
}

void CFrame::ReplaceTexture(const char* textureFile, const char* newFile, const D3DMATERIAL8* material)
{
    for (CFrame* frame = this; frame; frame = frame->m_next.get()) {
        if (frame->m_mesh) frame->m_mesh->ReplaceTexture(textureFile, newFile, material);
        if (frame->m_child) frame->m_child->ReplaceTexture(textureFile, newFile, material);
    }
}

} // namespace DX8
