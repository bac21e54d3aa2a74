#pragma once
// The extension library's mesh as the frame loader uses it: created from an X mesh data
// object, sorted in place by material, read back through its attribute table and buffers.
#include "Platform/D3D8/D3D8.h"
#include "Platform/XFile/XFile.h"

#include <cstdint>

constexpr std::uint32_t D3DXMESH_MANAGED = 0x220;
constexpr std::uint32_t D3DXMESHOPT_COMPACT = 0x01000000;
constexpr std::uint32_t D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr std::uint32_t D3DXMESHOPT_VERTEXCACHE = 0x04000000;

struct D3DXMATERIAL {
    D3DMATERIAL8 MatD3D;
    char* pTextureFilename; // null when the material names no texture
};

struct D3DXATTRIBUTERANGE {
    std::uint32_t AttribId;
    std::uint32_t FaceStart;
    std::uint32_t FaceCount;
    std::uint32_t VertexStart;
    std::uint32_t VertexCount;
};

class ID3DXBuffer : public Com::IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual std::uint32_t GetBufferSize() = 0;

protected:
    ~ID3DXBuffer() = default;
};

// Vertices and 16-bit indices live in system memory; the game copies them into its own buffers.
class ID3DXMesh : public Com::IUnknown {
public:
    virtual std::uint32_t GetFVF() = 0;
    virtual std::uint32_t GetNumVertices() = 0;
    virtual std::uint32_t GetNumFaces() = 0;
    virtual Com::HRESULT LockVertexBuffer(std::uint32_t flags, std::uint8_t** data) = 0;
    virtual Com::HRESULT UnlockVertexBuffer() = 0;
    virtual Com::HRESULT LockIndexBuffer(std::uint32_t flags, std::uint8_t** data) = 0;
    virtual Com::HRESULT UnlockIndexBuffer() = 0;
    // With a null table, *size receives the number of ranges.
    virtual Com::HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, std::uint32_t* size) = 0;
    // Sorts by material (ATTRSORT, with COMPACT); the vertex-cache order is left as it is.
    // Adjacency and remaps are not produced.
    virtual Com::HRESULT OptimizeInplace(std::uint32_t flags, const std::uint32_t* adjacencyIn, std::uint32_t* adjacencyOut,
                                         std::uint32_t* faceRemap, ID3DXBuffer** vertexRemap) = 0;

protected:
    ~ID3DXMesh() = default;
};

// The adjacency buffer holds three "no neighbour" entries per face: nothing here needs neighbours.
// A mesh without a material list has no materials (an empty materials buffer) and one attribute.
Com::HRESULT D3DXLoadMeshFromXof(XFile::IDirectXFileData* data, std::uint32_t options, IDirect3DDevice8* device,
                                 ID3DXBuffer** adjacency, ID3DXBuffer** materials, std::uint32_t* materialCount,
                                 ID3DXMesh** mesh);
