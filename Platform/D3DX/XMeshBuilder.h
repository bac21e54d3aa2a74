#pragma once
// Mesh creation from an X "Mesh" data object, on plain data: the object's contents as read,
// the triangulated mesh with vertices split where normals differ, and the attribute sort.
#include "Platform/COM/Com.h"
#include "Platform/XFile/XFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace D3DX {

constexpr std::uint32_t MeshFvfXyz = 0x002;
constexpr std::uint32_t MeshFvfNormal = 0x010;
constexpr std::uint32_t MeshFvfDiffuse = 0x040;
constexpr std::uint32_t MeshFvfTex1 = 0x100;

struct XMeshMaterial {
    std::array<float, 4> diffuse{1, 1, 1, 1};
    float power = 0;
    std::array<float, 3> specular{0, 0, 0};
    std::array<float, 3> emissive{0, 0, 0};
    std::string textureFilename; // empty: none
};

// A Mesh data object with the children the loader understands.
struct XMeshSource {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::vector<std::uint32_t>> faces;
    bool hasNormals = false;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::vector<std::uint32_t>> normalFaces; // empty: one normal per position
    std::vector<std::array<float, 2>> textureCoords;     // per position; empty: none
    bool hasColors = false;
    std::vector<std::uint32_t> colors; // per position, ARGB
    std::vector<XMeshMaterial> materials; // empty: no material list
    std::vector<std::uint32_t> faceMaterials; // as listed: may be shorter than the faces
};

struct AttributeRange {
    std::uint32_t AttribId;
    std::uint32_t FaceStart;
    std::uint32_t FaceCount;
    std::uint32_t VertexStart;
    std::uint32_t VertexCount;
};

// Triangles with 16-bit indices and one attribute (material) per triangle.
struct XMeshData {
    std::uint32_t fvf = MeshFvfXyz;
    std::uint32_t stride = 12;
    std::uint32_t vertexCount = 0;
    std::vector<unsigned char> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<std::uint32_t> attributes;
    std::vector<XMeshMaterial> materials;
    std::vector<AttributeRange> attributeTable; // filled by SortByAttribute
};

// Reads the object and its MeshNormals, MeshTextureCoords, MeshVertexColors and
// MeshMaterialList children (referenced ones too). E_FAIL when the data do not fit the templates.
Com::HRESULT ReadXMeshSource(XFile::IDirectXFileData& mesh, XMeshSource& source);

// Fan-triangulates the polygons and makes one vertex per distinct (position, normal) pair.
// Faces of a material index beyond the list are left out; more than 65535 vertices fail.
Com::HRESULT BuildXMesh(const XMeshSource& source, XMeshData& mesh);

// Sorts the triangles by material (stable) and writes the vertices again range by range, in
// first-use order, so that each range has its own vertices. The attribute table then has one
// range per material in material order, empty ones included (one range when there are no materials).
Com::HRESULT SortByAttribute(XMeshData& mesh);

} // namespace D3DX
