// The game's own models under data/GameData/Object/binary/, as tools/make-models writes them.
#include "Platform/D3DX/XMeshBuilder.h"

#include "Platform/XFile/XFileTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace XFileTest;

namespace {

std::filesystem::path ModelFolder()
{
    // PAVEK_SOURCE_DIR picks the source tree. If it is unset, the path is taken from the current
    // directory.
    const char* root = std::getenv("PAVEK_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "data" / "GameData" / "Object" / "binary";
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Reads the whole file as raw bytes. A path that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Per-file tallies, summed across the recursive walk of every top-level object.
struct Counts {
    int frames = 0;
    int meshes = 0;
    int animations = 0;
};

// Frames hold no references (the frame loader refuses them); meshes build, and their faces
// run clockwise seen from the side their normal points to (front faces under the default culling).
void CheckObject(XFile::IDirectXFileData& object, const std::string& file, Counts& counts)
{
    const XFile::GUID* type = nullptr;
    object.GetType(&type);
    // A mesh must read, build and attribute-sort without error and must carry at least one
    // material. Each face is then tested for winding.
    if (*type == XFile::TID_D3DRMMesh) {
        ++counts.meshes;
        D3DX::XMeshSource source;
        ASSERT_EQ(D3DX::ReadXMeshSource(object, source), Com::S_OK) << file;
        D3DX::XMeshData mesh;
        ASSERT_EQ(D3DX::BuildXMesh(source, mesh), Com::S_OK) << file;
        ASSERT_EQ(D3DX::SortByAttribute(mesh), Com::S_OK) << file;
        ASSERT_FALSE(source.materials.empty()) << file;
        for (std::size_t f = 0; f < source.faces.size(); ++f) {
            auto& p = source.positions;
            auto& face = source.faces[f];
            float e1[3], e2[3];
            for (int i = 0; i < 3; ++i) {
                e1[i] = p[face[1]][i] - p[face[0]][i];
                e2[i] = p[face[2]][i] - p[face[0]][i];
            }
            // Each face is judged by the normal of its first corner.
            const auto& n = source.normals[source.normalFaces[f][0]];
            // The dot product of the edge cross product e1 × e2 with that normal. A positive value
            // counts as front-facing here.
            float facing = (e1[1] * e2[2] - e1[2] * e2[1]) * n[0] + (e1[2] * e2[0] - e1[0] * e2[2]) * n[1] +
                           (e1[0] * e2[1] - e1[1] * e2[0]) * n[2];
            EXPECT_GT(facing, 0.0f) << file << " face " << f;
        }
        // A mesh's own children, such as its material list, are not walked.
        return;
    }
    if (*type == XFile::TID_D3DRMAnimation) ++counts.animations;
    bool isFrame = *type == XFile::TID_D3DRMFrame;
    if (isFrame) ++counts.frames;
    // Children that are data objects are checked recursively. A child that fails the data query is
    // a reference, which is allowed anywhere except inside a frame.
    for (;;) {
        XFile::IDirectXFileObject* raw = nullptr;
        if (object.GetNextObject(&raw) != Com::S_OK) break;
        ComPtr<XFile::IDirectXFileObject> child(raw);
        void* data = nullptr;
        if (child->QueryInterface(XFile::IID_IDirectXFileData, &data) != Com::S_OK) {
            EXPECT_FALSE(isFrame) << file << ": a reference inside a frame";
            continue;
        }
        ComPtr<XFile::IDirectXFileData> nested(static_cast<XFile::IDirectXFileData*>(data));
        CheckObject(*nested, file, counts);
    }
}

} // namespace

TEST(GameModels, EveryModelLoadsAsTheFrameAndAnimationLoadersNeed)
{
    int files = 0;
    // Only .x files in the folder count.
    for (const auto& entry : std::filesystem::directory_iterator(ModelFolder())) {
        if (entry.path().extension() != ".x") continue;
        ++files;
        std::string name = entry.path().filename().string();
        auto file = StandardFile();
        ComPtr<XFile::IDirectXFileEnumObject> enumerator;
        ASSERT_EQ(Open(*file, ReadFile(entry.path()), enumerator), Com::S_OK) << name;
        Counts counts;
        for (;;) {
            XFile::IDirectXFileData* raw = nullptr;
            if (enumerator->GetNextDataObject(&raw) != Com::S_OK) break;
            ComPtr<XFile::IDirectXFileData> object(raw);
            CheckObject(*object, name, counts);
        }
        EXPECT_GT(counts.frames, 0) << name;
        // A file named with "Animation" must hold exactly one animation object. Every other file
        // must hold at least one mesh.
        if (name.find("Animation") != std::string::npos) EXPECT_EQ(counts.animations, 1) << name;
        else EXPECT_GT(counts.meshes, 0) << name;
    }
    // At least five models are required, so a wrong or empty folder fails instead of passing with
    // nothing checked.
    EXPECT_GE(files, 5);
}
