#pragma once
// The DirectX file interface as the models are read through it: templates registered
// from text or binary declarations, an enumerator over the data objects of an X file
// in memory, their children, references and packed data.
#include "Platform/COM/Com.h"

#include <cstdint>
#include <string_view>

namespace XFile {

enum class PrimitiveType : std::uint8_t { None, Word, Dword, Float, Double, Char, Uchar, Sword, Sdword, String, Ulonglong };

// Consecutive values of packed data of one type: what a reader checks before it takes them.
struct DataRun {
    PrimitiveType type;
    std::uint32_t count;
};

} // namespace XFile

// The interfaces live at global scope, as the device wrapper declares them.
class IDirectXFileData;

class IDirectXFileObject : public Com::IUnknown {
public:
    // With no buffer, *length receives the size the name needs (terminator included, 0 when unnamed).
    virtual Com::HRESULT GetName(char* buffer, std::uint32_t* length) = 0;
    virtual Com::HRESULT GetId(Com::GUID* id) = 0;

protected:
    ~IDirectXFileObject() = default;
};

class IDirectXFileData : public IDirectXFileObject {
public:
    // The members in template order, packed, arrays inline; strings as pointers to
    // terminated text that lives as long as the object. Only the whole object (member null) is offered.
    virtual Com::HRESULT GetData(const char* member, std::uint32_t* size, void** data) = 0;
    // The types of the packed values in data order; FLOAT takes 4 bytes and a string a pointer.
    virtual Com::HRESULT GetDataLayout(std::uint32_t* runCount, const XFile::DataRun** runs) = 0;
    virtual Com::HRESULT GetType(const Com::GUID** type) = 0;
    // Children in file order: data objects and references; DXFILEERR_NOMOREOBJECTS at the end.
    virtual Com::HRESULT GetNextObject(IDirectXFileObject** child) = 0;

protected:
    ~IDirectXFileData() = default;
};

class IDirectXFileDataReference : public IDirectXFileObject {
public:
    virtual Com::HRESULT Resolve(IDirectXFileData** data) = 0;

protected:
    ~IDirectXFileDataReference() = default;
};

class IDirectXFileEnumObject : public Com::IUnknown {
public:
    virtual Com::HRESULT GetNextDataObject(IDirectXFileData** data) = 0;

protected:
    ~IDirectXFileEnumObject() = default;
};

class IDirectXFile : public Com::IUnknown {
public:
    // Reads the whole file at once: a damaged file fails here, never later.
    virtual Com::HRESULT CreateEnumObject(const void* source, std::uint32_t options, IDirectXFileEnumObject** enumerator) = 0;
    virtual Com::HRESULT RegisterTemplates(const void* data, std::uint32_t size) = 0;

protected:
    ~IDirectXFile() = default;
};


namespace XFile {

using Com::GUID;
using Com::HRESULT;
using Com::IID;
using Com::ULONG;

constexpr HRESULT MakeFileError(std::uint32_t code) { return static_cast<HRESULT>(0x88760000u | code); }

constexpr HRESULT DXFILEERR_BADOBJECT = MakeFileError(850);
constexpr HRESULT DXFILEERR_BADVALUE = MakeFileError(851);
constexpr HRESULT DXFILEERR_BADTYPE = MakeFileError(852);
constexpr HRESULT DXFILEERR_NOTFOUND = MakeFileError(855);
constexpr HRESULT DXFILEERR_BADFILETYPE = MakeFileError(861);
constexpr HRESULT DXFILEERR_BADFILEVERSION = MakeFileError(862);
constexpr HRESULT DXFILEERR_BADFILEFLOATSIZE = MakeFileError(863);
constexpr HRESULT DXFILEERR_BADFILECOMPRESSIONTYPE = MakeFileError(864);
constexpr HRESULT DXFILEERR_BADFILE = MakeFileError(865);
constexpr HRESULT DXFILEERR_PARSEERROR = MakeFileError(866);
constexpr HRESULT DXFILEERR_NOTEMPLATE = MakeFileError(867);
constexpr HRESULT DXFILEERR_BADARRAYSIZE = MakeFileError(868);
constexpr HRESULT DXFILEERR_BADDATAREFERENCE = MakeFileError(869);
constexpr HRESULT DXFILEERR_NOMOREOBJECTS = MakeFileError(871);

using DXFILELOADOPTIONS = std::uint32_t;
constexpr DXFILELOADOPTIONS DXFILELOAD_FROMMEMORY = 2;

struct DXFILELOADMEMORY {
    const void* lpMemory;
    std::uint32_t dSize;
};

constexpr IID IID_IDirectXFile{0x3d82ab40, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr IID IID_IDirectXFileEnumObject{0x3d82ab41, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr IID IID_IDirectXFileObject{0x3d82ab43, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr IID IID_IDirectXFileData{0x3d82ab44, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr IID IID_IDirectXFileDataReference{0x3d82ab45, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};

// Type identities of the standard templates, as published with the format.
constexpr GUID TID_D3DRMMesh{0x3d82ab44, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr GUID TID_D3DRMFrame{0x3d82ab46, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr GUID TID_D3DRMMaterial{0x3d82ab4d, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr GUID TID_D3DRMAnimation{0x3d82ab4f, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr GUID TID_D3DRMAnimationSet{0x3d82ab50, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
constexpr GUID TID_D3DRMMeshTextureCoords{0xf6f23f40, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
constexpr GUID TID_D3DRMFrameTransformMatrix{0xf6f23f41, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
constexpr GUID TID_D3DRMMeshMaterialList{0xf6f23f42, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
constexpr GUID TID_D3DRMMeshNormals{0xf6f23f43, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
constexpr GUID TID_D3DRMTextureFilename{0xa42790e1, 0x7810, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
constexpr GUID TID_D3DRMMeshVertexColors{0x1630b821, 0x7842, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
constexpr GUID TID_D3DRMAnimationKey{0x10dd46a8, 0x775b, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};

// Declarations of the standard templates and of the three skinning templates, as X files
// of text form ready for RegisterTemplates.
extern const std::string_view StandardTemplates;
extern const std::string_view SkinTemplates;

using ::IDirectXFile;
using ::IDirectXFileData;
using ::IDirectXFileDataReference;
using ::IDirectXFileEnumObject;
using ::IDirectXFileObject;

HRESULT DirectXFileCreate(IDirectXFile** file);

} // namespace XFile
