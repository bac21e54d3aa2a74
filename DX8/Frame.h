#pragma once
// A node of a model's frame tree: name, visibility, the transform read from the X file and
// the animation matrix written by animation, at most one mesh, first child and next sibling.
#include "DX8/Direct3DDevice.h"
#include "Platform/D3DX/D3DXMath.h"
#include "Platform/XFile/XFile.h"

#include <cstddef>
#include <memory>
#include <string>

namespace DX8 {

class CMesh;

class CFrame : public CD3DObject {
public:
    // The root of the tree of an X file under "GameData/Object/binary/"; throws a failing result as a long.
    CFrame(CDirect3DDevice* device, const char* fileName, int id);
    // A frame made from a Frame data object.
    CFrame(CDirect3DDevice* device, XFile::IDirectXFileData& data);
    // Copies this frame, its following siblings and its children; meshes and the file name are shared.
    CFrame(const CFrame& other);
    CFrame& operator=(const CFrame&) = delete;
    ~CFrame() override;

    // Passed to the meshes of the tree, whose subset buffers live in the default pool: a device
    // reset fails while they hold device buffers.
    void OnLostDevice() override;
    void OnResetDevice() override;

    void Render(const D3DXMATRIX& parent);
    // The world matrix that Render with this parent gives the frame target (this frame, a next
    // sibling or a descendant); false when target is not in the tree.
    bool FindPlacement(const CFrame* target, const D3DXMATRIX& parent, D3DXMATRIX& placement) const;
    // Searches this frame, then its next siblings (with their children), then its children; no case.
    CFrame* FindFrame(const char* name);
    void ReplaceTexture(const char* textureFile, const char* newFile, const D3DMATERIAL8* material);

    const std::string& GetName() const { return m_name; }
    bool IsVisible() const { return m_visible != 0; }
    void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
    const D3DXMATRIX& GetAnimationMatrix() const { return m_pose ? m_pose->animation : Identity(); }
    void SetAnimationMatrix(const D3DXMATRIX& matrix) { Pose().animation = matrix; }
    const D3DXMATRIX& GetTransformMatrix() const { return m_pose ? m_pose->transform : Identity(); }
    void SetTransformMatrix(const D3DXMATRIX& matrix) { Pose().transform = matrix; }
    // Root: the size of the whole model (see ComputeRootExtent); other frames: their mesh's.
    const D3DXVECTOR3& GetExtent() const { return m_extent; }
    CMesh* GetMesh() const { return m_mesh.get(); }
    CFrame* GetNext() const { return m_next.get(); }
    CFrame* GetChild() const { return m_child.get(); }

private:
    struct FileNameRecord {
        int count;
        std::string fileName;
    };
    struct Matrices {
        D3DXMATRIX animation;
        D3DXMATRIX transform;
    };

    static const D3DXMATRIX& Identity();
    // The frame's own matrices, made identities on first use.
    Matrices& Pose();

    // Copies one frame and its children, not its following siblings.
    CFrame(const CFrame& other, std::nullptr_t);

    void Add(XFile::IDirectXFileData& data);
    void ComputeRootExtent();
    void VisitExtent(const D3DXMATRIX& parent, D3DXVECTOR3& extent) const;

    FileNameRecord* m_fileName = nullptr; // roots only
    D3DXVECTOR3 m_extent{0, 0, 0};
    std::string m_name;
    int m_visible = 1;
    // Most frames of a model keep identities: they share one until a matrix is set, which
    // keeps a model of very many frames small.
    std::unique_ptr<Matrices> m_pose;
    std::unique_ptr<CMesh> m_mesh;
    std::unique_ptr<CFrame> m_next;
    std::unique_ptr<CFrame> m_child;
};

} // namespace DX8
