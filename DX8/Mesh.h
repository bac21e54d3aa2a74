#pragma once
// A loaded X mesh cut into one indexed vertex buffer, one material and one optional texture
// per material. Copies share one record, so a model's buffers and textures exist once.
#include "DX8/Direct3DDevice.h"
#include "Platform/D3DX/D3DXMath.h"
#include "Platform/D3DX/D3DXMesh.h"
#include "Platform/XFile/XFile.h"

#include <memory>
#include <vector>

namespace DX8 {

class CMesh : public CD3DObject {
public:
    // Throws a failing result as a long.
    CMesh(CDirect3DDevice* device, XFile::IDirectXFileData& data);
    CMesh(const CMesh& other);
    CMesh& operator=(const CMesh&) = delete;
    ~CMesh() override;

    // Passed to the subset buffers (shared by every copy, so any copy may pass it).
    void OnLostDevice() override;
    void OnResetDevice() override;

    void Render();
    // Subsets whose texture has this file name (no case) take the new texture, and the
    // material when one is given. Every copy of the model sees the change.
    void ReplaceTexture(const char* textureFile, const char* newFile, const D3DMATERIAL8* material);

    // The size of the bounding box of the vertex positions (see the constructor).
    const D3DXVECTOR3& GetExtent() const { return m_record->extent; }
    std::size_t GetSubsetCount() const { return m_record->materials.size(); }
    const D3DXATTRIBUTERANGE& GetAttributeRange(std::size_t subset) const { return m_record->attributes[subset]; }
    const D3DMATERIAL8& GetMaterial(std::size_t subset) const { return m_record->materials[subset]; }
    CTexture* GetTexture(std::size_t subset) const { return m_record->textures[subset].get(); }

private:
    struct Record {
        int count = 1;
        D3DXVECTOR3 extent{0, 0, 0};
        std::vector<D3DXATTRIBUTERANGE> attributes;
        std::vector<D3DMATERIAL8> materials;
        std::vector<std::unique_ptr<CIndexedVertexBuffer>> buffers; // null for a material without faces
        std::vector<std::unique_ptr<CTexture>> textures;
    };

    Record* m_record;
};

} // namespace DX8
