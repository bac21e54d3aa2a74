// Loading a 50,000-triangle binary X model from memory, against copying its bytes.
#include "Platform/D3DX/XMeshBuilder.h"
#include "Platform/XFile/XFile.h"
#include "Platform/XFile/XModelWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

namespace {

// Monotonic time in milliseconds, so clock adjustments during a run cannot skew a measured
// interval.
double NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// A rolling terrain of 125 x 200 quads split into triangles, in two materials.
std::string TerrainModel()
{
    // 125 x 200 quads give 126 x 201 = 25,326 vertices and 2 x 125 x 200 = 50,000 triangles, the
    // count main checks.
    constexpr std::uint32_t columns = 125, rows = 200;
    XFile::XMesh mesh;
    for (std::uint32_t r = 0; r <= rows; ++r)
        for (std::uint32_t c = 0; c <= columns; ++c) {
            float height = std::sin(c * 0.3f) * std::cos(r * 0.2f);
            mesh.positions.push_back({float(c), height, float(r)});
            mesh.normals.push_back({0, 1, 0});
            mesh.textureCoords.push_back({c / float(columns), r / float(rows)});
        }
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c) {
            // a is the quad's lower-left corner in rows of columns + 1 = 126 vertices; for r = 1,
            // c = 2: a = 128, b = 129, d = 254, e = 255.
            std::uint32_t a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            mesh.faces.push_back({a, d, b});
            mesh.faces.push_back({b, d, e});
            // columns / 2 is 62 in integer division, so columns 0 to 61 take material 0 and 62 to
            // 124 take material 1.
            std::uint32_t material = c < columns / 2 ? 0 : 1;
            mesh.faceMaterials.push_back(material);
            mesh.faceMaterials.push_back(material);
        }
    // There is one normal per vertex, indexed like the positions, so the normal faces repeat the
    // position faces.
    mesh.normalFaces = mesh.faces;
    XFile::XMaterial grass, road;
    grass.textureFilename = "grass.bmp";
    road.textureFilename = "road_1-1.bmp";
    mesh.materials = {grass, road};
    XFile::XModel model;
    model.frames.push_back({"Terrain", std::nullopt, {mesh}, {}});
    return XFile::WriteXModel(model, XFile::CXFileWriter::Encoding::Binary);
}

// Releases the object when the scope ends, so each early return from Load still drops every
// reference taken so far.
struct Released {
    Com::IUnknown* object;
    ~Released() { object->Release(); }
};

// What loading a model costs: read the file, find the mesh in its frame, build and sort it.
std::size_t Load(const std::string& bytes)
{
    XFile::IDirectXFile* file = nullptr;
    XFile::DirectXFileCreate(&file);
    Released fileRelease{file};
    file->RegisterTemplates(XFile::StandardTemplates.data(), std::uint32_t(XFile::StandardTemplates.size()));
    XFile::DXFILELOADMEMORY memory{bytes.data(), std::uint32_t(bytes.size())};
    XFile::IDirectXFileEnumObject* enumerator = nullptr;
    // A failed enumeration returns 0, which main reports as a wrong triangle count.
    if (file->CreateEnumObject(&memory, XFile::DXFILELOAD_FROMMEMORY, &enumerator) != Com::S_OK) return 0;
    Released enumRelease{enumerator};
    XFile::IDirectXFileData* frame = nullptr;
    enumerator->GetNextDataObject(&frame);
    Released frameRelease{frame};
    XFile::IDirectXFileObject* child = nullptr;
    // The frame's first child is taken as the mesh, which is where TerrainModel puts it.
    frame->GetNextObject(&child);
    Released childRelease{child};
    void* mesh = nullptr;
    child->QueryInterface(XFile::IID_IDirectXFileData, &mesh);
    Released meshRelease{static_cast<XFile::IDirectXFileData*>(mesh)};
    D3DX::XMeshSource source;
    D3DX::XMeshData data;
    if (D3DX::ReadXMeshSource(*static_cast<XFile::IDirectXFileData*>(mesh), source) != Com::S_OK) return 0;
    if (D3DX::BuildXMesh(source, data) != Com::S_OK || D3DX::SortByAttribute(data) != Com::S_OK) return 0;
    // main compares this count with the 50,000 triangles written.
    return data.attributes.size();
}

// Runs the work the given number of times and returns the middle sorted time; with 21 runs that is
// the 11th, which a few slow outliers cannot move.
template <class Work>
double MedianMs(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double start = NowMs();
        work();
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const std::string bytes = TerrainModel();
    std::size_t triangles = Load(bytes);
    if (triangles != 50000) {
        std::fprintf(stderr, "xfile: expected 50000 triangles, loaded %zu\n", triangles);
        return 1;
    }
    // Every run's result feeds a volatile, so the measured work cannot be dropped as unused.
    volatile std::size_t sink = 0;
    double load = MedianMs(21, [&] { sink = sink + Load(bytes); });
    double read = MedianMs(21, [&] {
        // The baseline allocates and copies the same bytes, so the ratio compares loading with
        // merely having the data in memory.
        std::vector<char> copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        sink = sink + static_cast<std::size_t>(copy[bytes.size() / 2]);
    });
    std::printf("xfile: file bytes = %zu\n", bytes.size());
    std::printf("xfile: load ms = %.2f\n", load);
    std::printf("xfile: read ms = %.3f\n", read);
    std::printf("xfile: ratio = %.1f\n", load / read);
    return 0;
}
