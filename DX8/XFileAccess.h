#pragma once
// Reading X data objects in the frame and animation loaders: owned interface pointers,
// names, packed data, and the enumeration of a file in memory. Failures throw the result as a long.
#include "DX8/Direct3DDevice.h"
#include "Platform/XFile/XFile.h"

#include <string>
#include <utility>

namespace DX8 {

template <class T>
class XFilePtr {
public:
    XFilePtr() = default;
    explicit XFilePtr(T* object) : m_object(object) {}
    XFilePtr(XFilePtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    XFilePtr& operator=(XFilePtr&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~XFilePtr()
    {
        if (m_object) m_object->Release();
    }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* Get() const { return m_object; }
    T** Out() { return &m_object; }
    T* Detach() { return std::exchange(m_object, nullptr); }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

inline void ThrowIfFailed(Com::HRESULT hr)
{
    if (Com::Failed(hr)) throw static_cast<long>(hr);
}

// The object's name, cut to maxLength characters; empty when unnamed.
std::string GetXName(XFile::IDirectXFileObject& object, std::size_t maxLength = 1023);

const XFile::GUID& GetXType(XFile::IDirectXFileData& data);

// The next child, or null at the end.
XFilePtr<XFile::IDirectXFileObject> NextXChild(XFile::IDirectXFileData& parent);

// The child as a data object, or null when it is something else (a reference).
XFilePtr<XFile::IDirectXFileData> AsXData(XFile::IDirectXFileObject& object);

// Loads the file through the device and enumerates its top-level objects.
class XFileReader {
public:
    XFileReader(CDirect3DDevice& device, const char* fileName);
    // The next top-level data object, or null at the end.
    XFilePtr<XFile::IDirectXFileData> Next();

private:
    CFileData m_bytes;
    XFilePtr<XFile::IDirectXFile> m_file;
    XFilePtr<XFile::IDirectXFileEnumObject> m_enumerator;
};

} // namespace DX8
