/*
 * Builds square one-level textures from image files or from memory, and lets a listed texture and
 * its copies share one counted Record. Both loading constructors go through Load. Load checks the
 * picture's size against the device caps and creates a managed texture sized to the next power of
 * two of the picture's larger side. On failure it throws the result as a long, which
 * CreateTextureFromDIB turns into an error report and a null result.
 */
#include "DX8/Texture.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/SpriteTiles.h"
#include "Platform/D3DX/D3DXTexture.h"
#include "Platform/D3DX/ImageDecoder.h"

#include <algorithm>
#include <memory>

namespace DX8 {

CTexture::CTexture(CDirect3DDevice* device, const char* fileName, std::uint32_t filter, D3DCOLOR colourKey, int id)
    : CD3DObject(device, id), record_(new Record)
{
    // record_ is a raw pointer, and a throwing constructor runs no destructor. The guard therefore
    // deletes the record if loading throws, and is released once loading succeeds.
    std::unique_ptr<Record> guard(record_);
    CFileData file = device->LoadImageFile(fileName);
    Load(file.GetData(), file.GetSize(), filter, colourKey, fileName);
    guard.release();
}

CTexture::CTexture(CDirect3DDevice* device, const void* image, std::size_t size, std::uint32_t filter,
                   D3DCOLOR colourKey)
    : CD3DObject(device, 0), record_(new Record)
{
    std::unique_ptr<Record> guard(record_);
    Load(image, size, filter, colourKey, "create from DIB");
    guard.release();
}

CTexture::CTexture(const CTexture& listed) : CD3DObject(listed.GetDevice(), listed.GetId()), record_(listed.record_)
{
    ++record_->references;
}

CTexture::~CTexture()
{
    // Each CTexture holding the record counts once, so the last one to go releases the Direct3D
    // texture together with the record.
    int remaining = --record_->references;
    if (remaining == 0) {
        if (record_->texture)
            record_->texture->Release();
        delete record_;
    } else if (remaining == 1 && GetId() != 0) {
        // Only the device's listed copy is left: the device lets it go.
        GetDevice()->ReleaseObject(this);
    }
}

void CTexture::Load(const void* image, std::size_t size, std::uint32_t filter, D3DCOLOR colourKey, const char* name)
{
    record_->fileName = name ? name : "";
    // Refused before anything is decoded: a picture larger than the device's textures can
    // only come from a damaged header.
    const D3DCAPS8& caps = GetDevice()->GetCaps();
    if (!D3DX::ReadImageSize(image, size, record_->imageWidth, record_->imageHeight) ||
        static_cast<std::uint32_t>(record_->imageWidth) > caps.MaxTextureWidth ||
        static_cast<std::uint32_t>(record_->imageHeight) > caps.MaxTextureHeight)
        throw static_cast<long>(D3DXERR_INVALIDDATA);
    // Both sides take the larger image side, so a 300 x 200 picture gets a 512 x 512 texture.
    int side = TextureSide(std::max(record_->imageWidth, record_->imageHeight));
    record_->textureWidth = side;
    record_->textureHeight = side;
    IDirect3DDevice8* device = GetDevice()->GetD3DDevice();
    HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        device, image, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side),
        1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, filter, filter, colourKey, nullptr, nullptr, &record_->texture);
    if (Com::Failed(result))
        throw static_cast<long>(result);
    // PreLoad is asked for only while the device reports free texture memory.
    if (device->GetAvailableTextureMem() > 0)
        record_->texture->PreLoad();
}

CTexture* CDirect3DDevice::CreateTexture(const char* fileName, std::uint32_t filter, D3DCOLOR colorKey)
{
    // The lambda builds the texture from the named file, with the id it is handed.
    return CreateShared<CTexture>(SharedList::Textures, fileName,
                                  [&](int id) { return new CTexture(this, fileName, filter, colorKey, id); });
}

CTexture* CDirect3DDevice::CreateTextureFromDIB(const void* image, std::uint32_t size, std::uint32_t filter,
                                                D3DCOLOR colorKey)
{
    // Only a long, as Load throws it, is caught here; the error goes to the device's exception
    // handler and the caller gets null.
    try {
        return new CTexture(this, image, size, filter, colorKey);
    } catch (long code) {
        GetExceptionHandler()->OnError(static_cast<HRESULT>(code), "create texture from DIB");
        return nullptr;
    }
}

} // namespace DX8
