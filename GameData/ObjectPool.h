#pragma once
// The game world's access to the frames, textures, animations and bitmaps of the
// data tree by file name. The device wrapper keeps the shared objects; its inner loader is how the
// wrapper reads every file it loads.
#include "DX8/AnimationSet.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/FileLoader.h"
#include "DX8/Frame.h"
#include "DX8/Texture.h"
#include "GameData/DataLoader.h"

#include <cstdint>
#include <memory>
#include <string>

class CMemoryDC;

namespace GameData {

class CObjectPool {
public:
    // Installs its file loader in the device wrapper until it is deleted.
    CObjectPool(CDataLoader* loader, DX8::CDirect3DDevice* device);
    virtual ~CObjectPool();
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    // A copy of the wrapper's shared frame tree of an X file; none when the device failed.
    std::unique_ptr<DX8::CFrame> GetFrame(const std::string& fileName);
    // A copy of the named animation of the X file's animation set, baked at the frame
    // rate; data code 20 naming the file and the animation when the set has none of it.
    std::unique_ptr<DX8::CAnimation> GetAnimation(const std::string& fileName, const std::string& animationName,
                                                  int framesPerSecond);

    // Triangle filter with mirrored edges and dither: images scaled to the texture.
    static constexpr std::uint32_t SmoothFilter = 0x000F0004;
    // No filter: the image is placed unscaled in the texture's corner.
    static constexpr std::uint32_t UnscaledFilter = 1;

    // The wrapper's shared texture of an image file (see CDXFileLoaderImpl::LoadImage
    // for where it is read from), with the colour key passed through.
    // None when the device failed (reported to the wrapper's handler).
    std::unique_ptr<DX8::CTexture> GetTexture(const std::string& fileName, D3DCOLOR colorKey);
    std::unique_ptr<DX8::CTexture> GetTextureWithFormat(const std::string& fileName, D3DCOLOR colorKey, bool smooth);
    // A new memory context holding "GameData/Bitmap/"+name; a file that is not a
    // whole bitmap is data code 2.
    std::unique_ptr<CMemoryDC> GetBitmap(const std::string& name);

    const D3DMATERIAL8& GetDefaultMaterial() const { return m_defaultMaterial; }

    // Set by the window when the device has little texture memory (below 17 MB).
    void SetLowTextureMemory(bool low) { m_lowTextureMemory = low; }
    bool IsLowTextureMemory() const { return m_lowTextureMemory; }

    class CDXFileLoaderImpl : public DX8::CFileLoader {
    public:
        explicit CDXFileLoaderImpl(CDataLoader* loader) : m_loader(loader) {}
        // "GameData/Object/binary/"+name.
        DX8::CFileData LoadFile(const char* name) override;
        // "GameData/Bitmap/"+rest for a name starting "Bitmap/" in any case,
        // "GameData/Object/Texture/"+name otherwise.
        DX8::CFileData LoadImage(const char* name) override;

    private:
        CDataLoader* m_loader;
    };

private:
    std::unique_ptr<DX8::CTexture> CreateTexture(const std::string& fileName, D3DCOLOR colorKey, bool smooth);

    DX8::CDirect3DDevice* m_device;
    std::unique_ptr<CDXFileLoaderImpl> m_fileLoader;
    CDataLoader* m_loader;
    D3DMATERIAL8 m_defaultMaterial;
    bool m_lowTextureMemory = false;
};

} // namespace GameData
