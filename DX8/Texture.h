#pragma once
// A texture made from an image file: one level, square, the next power of two of
// the image's larger side. Copies share one counted record.
#include "DX8/D3DObject.h"
#include "Platform/D3D8/D3D8.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace DX8 {

class CDirect3DDevice;

class CTexture : public CD3DObject {
public:
    // Reads the file through the device's file loader. Throws the failing result as a long.
    CTexture(CDirect3DDevice* device, const char* fileName, std::uint32_t filter, D3DCOLOR colourKey, int id);
    // From an image in memory; not listed by the device.
    CTexture(CDirect3DDevice* device, const void* image, std::size_t size, std::uint32_t filter, D3DCOLOR colourKey);
    // Shares the listed texture's record.
    explicit CTexture(const CTexture& listed);
    CTexture& operator=(const CTexture&) = delete;
    ~CTexture() override;

    // Managed textures survive a device reset.
    void OnLostDevice() override {}
    void OnResetDevice() override {}

    IDirect3DTexture8* GetTexture() const { return record_->texture; }
    const std::string& GetFileName() const { return record_->fileName; }
    int GetTextureWidth() const { return record_->textureWidth; }
    int GetTextureHeight() const { return record_->textureHeight; }
    int GetImageWidth() const { return record_->imageWidth; }
    int GetImageHeight() const { return record_->imageHeight; }
    int GetReferenceCount() const { return record_->references; }

private:
    struct Record {
        int references = 1;
        std::string fileName;
        int textureWidth = 0;
        int textureHeight = 0;
        int imageWidth = 0;
        int imageHeight = 0;
        IDirect3DTexture8* texture = nullptr;
    };

    void Load(const void* image, std::size_t size, std::uint32_t filter, D3DCOLOR colourKey, const char* name);

    Record* record_;
};

} // namespace DX8
