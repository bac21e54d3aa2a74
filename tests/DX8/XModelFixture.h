#pragma once
// X models in memory for the frame and animation tests: a file loader that serves generated
// files by name and counts the loads, and small model builders.
#include "DX8/FileLoader.h"
#include "Platform/XFile/XModelWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MemoryFileLoader : DX8::CFileLoader {
    DX8::CFileData LoadFile(const char* name) override
    {
        ++loads[name];
        auto found = files.find(name);
        if (found == files.end()) return {};
        return DX8::CFileData(found->second.data(), found->second.size());
    }
    DX8::CFileData LoadImage(const char* name) override
    {
        auto found = images.find(name);
        if (found == images.end()) return {};
        return DX8::CFileData(found->second.data(), found->second.size());
    }

    void Add(const std::string& name, const XFile::XModel& model,
             XFile::CXFileWriter::Encoding encoding = XFile::CXFileWriter::Encoding::Binary)
    {
        files[name] = XFile::WriteXModel(model, encoding);
    }

    std::map<std::string, std::string> files;
    std::map<std::string, std::vector<std::uint8_t>> images;
    std::map<std::string, int> loads;
};

// An axis-aligned box from lo to hi with one normal per side; front faces clockwise from outside.
inline XFile::XMesh BoxMesh(std::array<float, 3> lo, std::array<float, 3> hi, std::vector<XFile::XMaterial> materials = {XFile::XMaterial{}},
                            std::vector<std::uint32_t> faceMaterials = {0})
{
    XFile::XMesh box;
    for (int i = 0; i < 8; ++i)
        box.positions.push_back({i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
    box.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    box.normals = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (std::uint32_t side = 0; side < 6; ++side) box.normalFaces.push_back({side, side, side, side});
    box.materials = std::move(materials);
    box.faceMaterials = std::move(faceMaterials);
    return box;
}

inline std::array<float, 16> Translation(float x, float y, float z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}
