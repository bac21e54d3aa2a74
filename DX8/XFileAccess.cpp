/*
 * Wraps the X file interfaces for the loaders. XFilePtr releases what it owns, and ThrowIfFailed
 * turns failures into thrown longs. The end of an enumeration comes back as a null pointer, not as
 * a throw.
 */
#include "DX8/XFileAccess.h"

#include <algorithm>

namespace DX8 {

std::string GetXName(XFile::IDirectXFileObject& object, std::size_t maxLength)
{
    std::uint32_t length = 0;
    // The first call asks only for the length, terminator included. A name like "Frame01" gives 8,
    // and after the second call it is cut to 7 characters.
    ThrowIfFailed(object.GetName(nullptr, &length));
    if (length == 0) return {};
    std::string name(length, '\0');
    ThrowIfFailed(object.GetName(name.data(), &length));
    name.resize(std::min<std::size_t>(length > 0 ? length - 1 : 0, maxLength));
    return name;
}

const XFile::GUID& GetXType(XFile::IDirectXFileData& data)
{
    const XFile::GUID* type = nullptr;
    ThrowIfFailed(data.GetType(&type));
    return *type;
}

XFilePtr<XFile::IDirectXFileObject> NextXChild(XFile::IDirectXFileData& parent)
{
    XFilePtr<XFile::IDirectXFileObject> child;
    Com::HRESULT hr = parent.GetNextObject(child.Out());
    if (hr == XFile::DXFILEERR_NOMOREOBJECTS) return {};
    ThrowIfFailed(hr);
    return child;
}

XFilePtr<XFile::IDirectXFileData> AsXData(XFile::IDirectXFileObject& object)
{
    XFilePtr<XFile::IDirectXFileData> data;
    void* asData = nullptr;
    // A successful QueryInterface adds a reference, which data now owns; any other result leaves
    // data null.
    if (object.QueryInterface(XFile::IID_IDirectXFileData, &asData) == Com::S_OK)
        data = XFilePtr<XFile::IDirectXFileData>(static_cast<XFile::IDirectXFileData*>(asData));
    return data;
}

XFileReader::XFileReader(CDirect3DDevice& device, const char* fileName)
    : m_bytes(device.LoadFile(fileName)), m_file(device.CreateXFileInterface())
{
    XFile::DXFILELOADMEMORY memory{m_bytes.GetData(), m_bytes.GetSize()};
    ThrowIfFailed(m_file->CreateEnumObject(&memory, XFile::DXFILELOAD_FROMMEMORY, m_enumerator.Out()));
}

XFilePtr<XFile::IDirectXFileData> XFileReader::Next()
{
    XFilePtr<XFile::IDirectXFileData> data;
    Com::HRESULT hr = m_enumerator->GetNextDataObject(data.Out());
    if (hr == XFile::DXFILEERR_NOMOREOBJECTS) return {};
    ThrowIfFailed(hr);
    return data;
}

} // namespace DX8
