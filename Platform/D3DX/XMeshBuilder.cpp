/*
 * Turns an X-file Mesh data object into indexed triangle data in three stages. ReadXMeshSource
 * reads the packed template data through DataCursor, which checks each value against the object's
 * declared layout. It walks the child objects with ForEachChild to collect normals, texture
 * coordinates, vertex colours and the material list into an XMeshSource. BuildXMesh
 * fan-triangulates each polygon, uses VertexSplitter to write one interleaved vertex per distinct
 * position and normal pair, and records one material per triangle. SortByAttribute works on
 * BuildXMesh's output: it reorders triangles by material and copies vertices range by range to
 * fill the attribute table.
 */
#include "Platform/D3DX/XMeshBuilder.h"

#include "Platform/COM/Held.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace D3DX {
namespace {

// Reads packed data front to back, each value as the type its template declares: a value of
// another type (a number where a name belongs) or a read past the end fails the whole read.
class DataCursor {
public:
    // GetData with a null name returns the whole object. If it or the layout query fails, the
    // cursor starts failed and every read yields zero.
    explicit DataCursor(XFile::IDirectXFileData& data)
    {
        void* bytes = nullptr;
        std::uint32_t size = 0;
        const XFile::DataRun* runs = nullptr;
        std::uint32_t runCount = 0;
        if (data.GetData(nullptr, &size, &bytes) == Com::S_OK && data.GetDataLayout(&runCount, &runs) == Com::S_OK) {
            m_bytes = static_cast<const unsigned char*>(bytes);
            m_size = size;
            m_runs = runs;
            m_runCount = runCount;
        } else {
            m_failed = true;
        }
    }

    // On any failure these return a zero value, or null for String, and the failure stays set.
    std::uint32_t Dword() { return Read<std::uint32_t>(XFile::PrimitiveType::Dword); }
    float Float() { return Read<float>(XFile::PrimitiveType::Float); }
    const char* String() { return Read<const char*>(XFile::PrimitiveType::String); }
    // A count of elements of the given size that must still fit in the data.
    std::uint32_t Count(std::size_t elementSize)
    {
        std::uint32_t count = Dword();
        // Refuses a count larger than the bytes left could hold. With 100 bytes left and 12-byte
        // elements, at most 8 are allowed, so damaged counts never cause large allocations.
        if (count > (m_size - m_at) / elementSize) {
            m_failed = true;
            return 0;
        }
        return count;
    }
    bool Failed() const { return m_failed; }

private:
    template <class T>
    T Read(XFile::PrimitiveType type)
    {
        T value{};
        // Once set, m_failed is never cleared, so callers can read many values and check Failed
        // once at the end.
        if (m_failed || !Take(type) || sizeof value > m_size - m_at) {
            m_failed = true;
            return value;
        }
        std::memcpy(&value, m_bytes + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }

    bool Take(XFile::PrimitiveType type)
    {
        // Skips runs whose values are all read, including runs of count zero. A run is one
        // primitive type repeated count times.
        while (m_run < m_runCount && m_taken == m_runs[m_run].count) {
            ++m_run;
            m_taken = 0;
        }
        // Running out of runs, or a type that differs from the one requested, fails the read.
        if (m_run == m_runCount || m_runs[m_run].type != type) return false;
        ++m_taken;
        return true;
    }

    const unsigned char* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_at = 0;
    const XFile::DataRun* m_runs = nullptr;
    std::uint32_t m_runCount = 0;
    std::uint32_t m_run = 0;
    std::uint32_t m_taken = 0; // values of the current run already read
    bool m_failed = false;
};

// More materials than any mesh has: a larger count is damage, not a reason to allocate.
constexpr std::uint32_t MaxMaterials = 0xFFFF;

// A braced list is evaluated left to right, so the three floats are read in x, y, z order.
std::array<float, 3> ReadVector(DataCursor& data) { return {data.Float(), data.Float(), data.Float()}; }

void ReadVectors(DataCursor& data, std::vector<std::array<float, 3>>& vectors)
{
    // Twelve bytes for each three-float vector.
    vectors.resize(data.Count(12));
    for (auto& vector : vectors) vector = ReadVector(data);
}

void ReadFaces(DataCursor& data, std::vector<std::vector<std::uint32_t>>& faces)
{
    // Each face holds at least its own count dword, and each index is four bytes.
    faces.resize(data.Count(4));
    for (auto& face : faces) {
        face.resize(data.Count(4));
        for (auto& index : face) index = data.Dword();
    }
}

// Clamps to 0–1 and rounds to nearest: 0.5 gives 127.5 + 0.5, which truncates to 128.
std::uint8_t ColorByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Every child as data: references are resolved; the callback returns false to stop with E_FAIL.
template <class Visit>
Com::HRESULT ForEachChild(XFile::IDirectXFileData& parent, Visit visit)
{
    // Ends with S_OK when GetNextObject stops returning S_OK. Children that are neither data nor a
    // data reference are skipped.
    for (;;) {
        Com::CHeld<XFile::IDirectXFileObject> child;
        if (parent.GetNextObject(&child.object) != Com::S_OK) return Com::S_OK;
        Com::CHeld<XFile::IDirectXFileData> data;
        void* asInterface = nullptr;
        if (child.object->QueryInterface(XFile::IID_IDirectXFileData, &asInterface) == Com::S_OK) {
            data.object = static_cast<XFile::IDirectXFileData*>(asInterface);
        } else if (child.object->QueryInterface(XFile::IID_IDirectXFileDataReference, &asInterface) == Com::S_OK) {
            Com::CHeld<XFile::IDirectXFileDataReference> reference{static_cast<XFile::IDirectXFileDataReference*>(asInterface)};
            // A reference that cannot be resolved stops the walk with E_FAIL.
            if (reference.object->Resolve(&data.object) != Com::S_OK) return Com::E_FAIL;
        } else {
            continue;
        }
        const XFile::GUID* type = nullptr;
        data.object->GetType(&type);
        if (!visit(*type, *data.object)) return Com::E_FAIL;
    }
}

// Reads in template order: diffuse RGBA, power, specular RGB, emissive RGB. If several filename
// children exist, the last one wins.
bool ReadMaterial(XFile::IDirectXFileData& object, XMeshMaterial& material)
{
    DataCursor data(object);
    for (float& value : material.diffuse) value = data.Float();
    material.power = data.Float();
    for (float& value : material.specular) value = data.Float();
    for (float& value : material.emissive) value = data.Float();
    if (data.Failed()) return false;
    return ForEachChild(object, [&](const XFile::GUID& type, XFile::IDirectXFileData& child) {
               if (type != XFile::TID_D3DRMTextureFilename) return true;
               DataCursor name(child);
               const char* text = name.String();
               // A missing or null name fails the whole material.
               if (name.Failed() || !text) return false;
               material.textureFilename = text;
               return true;
           }) == Com::S_OK;
}

bool ReadMaterialList(XFile::IDirectXFileData& object, XMeshSource& source)
{
    DataCursor data(object);
    // The material count comes first, followed by the per-face index list.
    std::uint32_t materialCount = data.Dword();
    source.faceMaterials.resize(data.Count(4));
    for (auto& index : source.faceMaterials) index = data.Dword();
    if (data.Failed()) return false;
    // Materials beyond the declared count are ignored; missing ones stay white.
    std::vector<XMeshMaterial> materials;
    bool ok = ForEachChild(object, [&](const XFile::GUID& type, XFile::IDirectXFileData& child) {
                  // Once materialCount materials have been read, further Material children are
                  // skipped.
                  if (type != XFile::TID_D3DRMMaterial || materials.size() >= materialCount) return true;
                  return ReadMaterial(child, materials.emplace_back());
              }) == Com::S_OK;
    // Checked before the resize below, so a damaged count allocates nothing.
    if (materialCount > MaxMaterials) return false; // a damaged count
    // The list never exceeds the count here, so this only adds default materials, which have a
    // white diffuse colour.
    materials.resize(materialCount);
    source.materials = std::move(materials);
    return ok;
}

} // namespace

Com::HRESULT ReadXMeshSource(XFile::IDirectXFileData& mesh, XMeshSource& source)
{
    // Resets every field, so nothing from an earlier call survives. On failure the partly read
    // data remain.
    source = XMeshSource{};
    DataCursor data(mesh);
    ReadVectors(data, source.positions);
    ReadFaces(data, source.faces);
    if (data.Failed()) return Com::E_FAIL;
    return ForEachChild(mesh, [&](const XFile::GUID& type, XFile::IDirectXFileData& child) {
        // The normals and their per-face indices share one cursor.
        if (type == XFile::TID_D3DRMMeshNormals) {
            DataCursor normals(child);
            ReadVectors(normals, source.normals);
            ReadFaces(normals, source.normalFaces);
            source.hasNormals = true;
            return !normals.Failed();
        }
        if (type == XFile::TID_D3DRMMeshTextureCoords) {
            DataCursor coords(child);
            // Eight bytes for each u, v pair.
            source.textureCoords.resize(coords.Count(8));
            for (auto& uv : source.textureCoords) uv = {coords.Float(), coords.Float()};
            return !coords.Failed();
        }
        if (type == XFile::TID_D3DRMMeshVertexColors) {
            DataCursor colors(child);
            // Twenty bytes per entry: an index dword and four floats. Positions were read before
            // the children, so every position gets a default of opaque white. Indices beyond the
            // positions are read and then dropped.
            std::uint32_t count = colors.Count(20);
            source.hasColors = true;
            source.colors.assign(source.positions.size(), 0xFFFFFFFFu);
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t index = colors.Dword();
                float r = colors.Float(), g = colors.Float(), b = colors.Float(), a = colors.Float();
                if (index < source.colors.size())
                    source.colors[index] = (std::uint32_t{ColorByte(a)} << 24) | (std::uint32_t{ColorByte(r)} << 16) |
                                           (std::uint32_t{ColorByte(g)} << 8) | ColorByte(b);
            }
            return !colors.Failed();
        }
        if (type == XFile::TID_D3DRMMeshMaterialList) return ReadMaterialList(child, source);
        return true;
    });
}

namespace {

// The normal key used when the mesh has no normals, so each position yields exactly one vertex.
constexpr std::uint32_t NoNormal = 0xFFFFFFFFu;

// One vertex per distinct (position, normal) pair: a chain of variants per position.
class VertexSplitter {
public:
    // -1 marks a position with no variant yet.
    explicit VertexSplitter(std::size_t positionCount) : m_first(positionCount, -1) {}

    // The vertex of the pair, and whether it is new.
    std::pair<std::uint32_t, bool> Find(std::uint32_t position, std::uint32_t normal)
    {
        // Walks this position's chain, newest variant first.
        int at = m_first[position];
        while (at >= 0) {
            if (m_variants[at].normal == normal) return {m_variants[at].vertex, false};
            at = m_variants[at].next;
        }
        std::uint32_t vertex = static_cast<std::uint32_t>(m_variants.size());
        // The new variant becomes the head of the chain. Vertex numbers follow first appearance
        // and equal the variant's index: position 5 with normal 2 and then normal 7 gives vertices
        // 0 and 1.
        m_variants.push_back({normal, vertex, m_first[position]});
        m_first[position] = static_cast<int>(m_variants.size() - 1);
        return {vertex, true};
    }

private:
    struct Variant {
        std::uint32_t normal;
        std::uint32_t vertex;
        int next;
    };
    std::vector<int> m_first;
    std::vector<Variant> m_variants;
};

// Copies and advances, so consecutive calls lay out one vertex's fields in order.
void Put(unsigned char*& at, const void* value, std::size_t size)
{
    std::memcpy(at, value, size);
    at += size;
}

} // namespace

Com::HRESULT BuildXMesh(const XMeshSource& source, XMeshData& mesh)
{
    mesh = XMeshData{};
    // With normal faces, each corner chooses its own normal. Otherwise the position index also
    // selects the normal.
    const bool perCornerNormals = source.hasNormals && !source.normalFaces.empty();
    if (perCornerNormals && source.normalFaces.size() != source.faces.size()) return Com::E_FAIL;
    mesh.fvf = MeshFvfXyz | (source.hasNormals ? MeshFvfNormal : 0) | (source.hasColors ? MeshFvfDiffuse : 0) |
               (source.textureCoords.empty() ? 0 : MeshFvfTex1);
    // Must match the fvf bits above: 12 bytes of position, 12 of normal, 4 of colour and 8 of
    // texture coordinate. With all four the stride is 36.
    mesh.stride = 12 + (source.hasNormals ? 12 : 0) + (source.hasColors ? 4 : 0) + (source.textureCoords.empty() ? 0 : 8);
    mesh.materials = source.materials;

    VertexSplitter splitter(source.positions.size());
    std::vector<std::uint32_t> indices; // 32-bit until the count is known to fit
    std::vector<std::uint32_t> corners;
    for (std::size_t f = 0; f < source.faces.size(); ++f) {
        const auto& face = source.faces[f];
        std::uint32_t material = 0;
        if (!source.materials.empty()) {
            if (!source.faceMaterials.empty())
                material = source.faceMaterials[std::min(f, source.faceMaterials.size() - 1)];
            if (material >= source.materials.size()) continue; // drawn by no subset
        }
        if (perCornerNormals && source.normalFaces[f].size() != face.size()) return Com::E_FAIL;
        corners.clear();
        for (std::size_t k = 0; k < face.size(); ++k) {
            std::uint32_t position = face[k];
            if (position >= source.positions.size()) return Com::E_FAIL;
            std::uint32_t normal = NoNormal;
            if (source.hasNormals) {
                normal = perCornerNormals ? source.normalFaces[f][k] : position;
                if (normal >= source.normals.size()) return Com::E_FAIL;
            }
            auto [vertex, isNew] = splitter.Find(position, normal);
            if (isNew) {
                // Grows by one stride and fills it in fvf order: position, normal, colour, texture
                // coordinate.
                mesh.vertices.resize(mesh.vertices.size() + mesh.stride);
                unsigned char* at = mesh.vertices.data() + mesh.vertices.size() - mesh.stride;
                Put(at, source.positions[position].data(), 12);
                if (source.hasNormals) Put(at, source.normals[normal].data(), 12);
                if (source.hasColors) Put(at, &source.colors[position], 4);
                if (!source.textureCoords.empty()) {
                    std::array<float, 2> uv{0, 0};
                    // A position without a texture coordinate gets (0, 0).
                    if (position < source.textureCoords.size()) uv = source.textureCoords[position];
                    Put(at, uv.data(), 8);
                }
            }
            corners.push_back(vertex);
        }
        // An n-corner polygon gives n − 2 triangles: a quad a, b, c, d becomes (a, b, c) and (a,
        // c, d). Faces with fewer than three corners give none.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            indices.insert(indices.end(), {corners[0], corners[k], corners[k + 1]});
            mesh.attributes.push_back(material);
        }
    }
    mesh.vertexCount = static_cast<std::uint32_t>(mesh.vertices.size() / mesh.stride);
    // Indices are stored as 16 bits. Once this check passes, each index is below vertexCount and
    // fits.
    if (mesh.vertexCount > 0xFFFF) return Com::E_FAIL;
    mesh.indices.assign(indices.begin(), indices.end());
    return Com::S_OK;
}

Com::HRESULT SortByAttribute(XMeshData& mesh)
{
    const std::size_t faceCount = mesh.attributes.size();
    std::vector<std::uint32_t> order(faceCount);
    // The sort is stable, so triangles of one material keep their original relative order.
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return mesh.attributes[a] < mesh.attributes[b]; });

    // One range per material; with no materials, a single range with id 0.
    std::uint32_t rangeCount = mesh.materials.empty() ? 1 : static_cast<std::uint32_t>(mesh.materials.size());
    std::vector<AttributeRange> table(rangeCount);
    for (std::uint32_t i = 0; i < rangeCount; ++i) table[i] = {i, 0, 0, 0, 0};

    std::vector<unsigned char> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> attributes;
    indices.reserve(faceCount * 3);
    std::vector<std::uint32_t> remap(mesh.vertexCount);
    std::size_t next = 0;
    for (AttributeRange& range : table) {
        range.FaceStart = static_cast<std::uint32_t>(next);
        range.VertexStart = static_cast<std::uint32_t>(vertices.size() / mesh.stride);
        // Vertices shared with an earlier range are written again for this one.
        std::fill(remap.begin(), remap.end(), 0xFFFFFFFFu);
        // Triangles are consumed in sorted order only while their attribute equals this range's
        // id, and ranges are visited in ascending id.
        for (; next < faceCount && mesh.attributes[order[next]] == range.AttribId; ++next) {
            for (int k = 0; k < 3; ++k) {
                std::uint32_t old = mesh.indices[order[next] * 3 + k];
                // The remap is per range. For example, range 0 with (0,1,2) and (2,1,3) copies
                // four vertices as 0–3; range 1 with (2,3,4) copies old vertices 2, 3 and 4 again
                // as 4–6.
                if (remap[old] == 0xFFFFFFFFu) {
                    remap[old] = static_cast<std::uint32_t>(vertices.size() / mesh.stride);
                    vertices.insert(vertices.end(), mesh.vertices.begin() + old * mesh.stride,
                                    mesh.vertices.begin() + (old + 1) * mesh.stride);
                }
                indices.push_back(remap[old]);
            }
            attributes.push_back(range.AttribId);
        }
        range.FaceCount = static_cast<std::uint32_t>(next) - range.FaceStart;
        range.VertexCount = static_cast<std::uint32_t>(vertices.size() / mesh.stride) - range.VertexStart;
    }
    std::uint32_t vertexCount = static_cast<std::uint32_t>(vertices.size() / mesh.stride);
    // Duplication across ranges can push the count past 16 bits even after BuildXMesh succeeded.
    // The mesh is changed only after this check, so a failure leaves it untouched.
    if (vertexCount > 0xFFFF) return Com::E_FAIL;
    mesh.vertices = std::move(vertices);
    mesh.vertexCount = vertexCount;
    mesh.indices.assign(indices.begin(), indices.end());
    mesh.attributes = std::move(attributes);
    mesh.attributeTable = std::move(table);
    return Com::S_OK;
}

} // namespace D3DX
