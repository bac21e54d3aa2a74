/*
 * Reads an X file held in a string through the file interface and turns each top-level data object
 * into a Summary tree that tests compare with ==. StandardFile makes a file object with the
 * standard templates registered, Open wraps the bytes as a memory load and returns an enumerator,
 * and ReadAll walks the top-level data objects, passing each to Summarise, which recurses into
 * their children. Every interface pointer obtained is held in a ComPtr, so Release runs when it
 * leaves scope.
 */
#pragma once
// Loading X files in memory through the file interface, and a summary of what was read.
#include "Platform/XFile/XFile.h"
#include "support/TempDirectory.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace XFileTest {

// A crafted file kept under tests/Platform/XFile/fixtures.
inline std::string XFileFixture(const std::string& name)
{
    // A missing fixture leaves the stream failed, so both iterators are at end and the result is
    // an empty string.
    std::ifstream in(SourceDirectory() + "/tests/Platform/XFile/fixtures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
struct ComRelease {
    void operator()(T* object) const
    {
        // Skipping null lets a ComPtr be reset to the null pointer a failed create call leaves
        // behind.
        if (object) object->Release();
    }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

// One object of the tree: type, name, data (string members written out) and children.
struct Summary {
    XFile::GUID type{};
    std::string name;
    std::vector<unsigned char> data;
    std::vector<Summary> children;
    std::string reference; // a reference child: the name it resolves to
    // The defaulted comparison also compares children element by element, so two trees are equal
    // only when every level matches.
    friend bool operator==(const Summary&, const Summary&) = default;
};

template <class T>
T ValueAt(const std::vector<unsigned char>& data, std::size_t offset)
{
    T value;
    // memcpy reads unaligned bytes into T; the caller must keep offset plus sizeof(T) within data,
    // as nothing here checks it.
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

inline ComPtr<XFile::IDirectXFile> StandardFile()
{
    XFile::IDirectXFile* file = nullptr;
    XFile::DirectXFileCreate(&file);
    file->RegisterTemplates(XFile::StandardTemplates.data(), static_cast<std::uint32_t>(XFile::StandardTemplates.size()));
    return ComPtr<XFile::IDirectXFile>(file);
}

inline Com::HRESULT Open(XFile::IDirectXFile& file, const std::string& bytes, ComPtr<XFile::IDirectXFileEnumObject>& out)
{
    XFile::DXFILELOADMEMORY memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    XFile::IDirectXFileEnumObject* enumerator = nullptr;
    Com::HRESULT hr = file.CreateEnumObject(&memory, XFile::DXFILELOAD_FROMMEMORY, &enumerator);
    out.reset(enumerator);
    return hr;
}

inline std::string NameOf(XFile::IDirectXFileObject& object)
{
    std::uint32_t length = 0;
    // A first call with no buffer only reports the length; the second fills a buffer of that size.
    object.GetName(nullptr, &length);
    std::string name(length, '\0');
    object.GetName(name.data(), &length);
    // The reported length counts the trailing terminator, so the last character is dropped.
    if (!name.empty()) name.pop_back();
    return name;
}

inline Summary Summarise(XFile::IDirectXFileData& data)
{
    Summary summary;
    const XFile::GUID* type = nullptr;
    data.GetType(&type);
    summary.type = *type;
    summary.name = NameOf(data);
    std::uint32_t size = 0;
    void* bytes = nullptr;
    data.GetData(nullptr, &size, &bytes);
    // The bytes are copied so the summary stays valid after the object is released.
    summary.data.assign(static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + size);
    if (*type == XFile::TID_D3DRMTextureFilename) {
        // Its one member is a pointer: compare the text it points to.
        const char* text = ValueAt<const char*>(summary.data, 0);
        summary.data.assign(text, text + std::strlen(text));
    }
    for (;;) {
        XFile::IDirectXFileObject* raw = nullptr;
        // Any result other than S_OK ends the walk, whether it means no more children or an error.
        if (data.GetNextObject(&raw) != Com::S_OK) break;
        ComPtr<XFile::IDirectXFileObject> child(raw);
        void* asData = nullptr;
        if (child->QueryInterface(XFile::IID_IDirectXFileData, &asData) == Com::S_OK) {
            ComPtr<XFile::IDirectXFileData> nested(static_cast<XFile::IDirectXFileData*>(asData));
            summary.children.push_back(Summarise(*nested));
        } else {
            // A child that is not a data object is kept as a reference: only its name is filled
            // in.
            Summary reference;
            reference.reference = NameOf(*child);
            summary.children.push_back(reference);
        }
    }
    return summary;
}

// The whole file, or an empty list with the failing result.
inline std::vector<Summary> ReadAll(const std::string& bytes, Com::HRESULT* result = nullptr)
{
    auto file = StandardFile();
    ComPtr<XFile::IDirectXFileEnumObject> enumerator;
    Com::HRESULT hr = Open(*file, bytes, enumerator);
    // The result is reported before the check, so a caller sees the failing code alongside the
    // empty list.
    if (result) *result = hr;
    std::vector<Summary> objects;
    if (hr != Com::S_OK) return objects;
    for (;;) {
        XFile::IDirectXFileData* raw = nullptr;
        if (enumerator->GetNextDataObject(&raw) != Com::S_OK) break;
        ComPtr<XFile::IDirectXFileData> data(raw);
        objects.push_back(Summarise(*data));
    }
    return objects;
}

} // namespace XFileTest
