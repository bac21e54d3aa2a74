/*
 * Loads frames, animations, textures and bitmaps through the Direct3D device. The device in turn
 * reads object files and images through a nested loader that maps names onto the data loader's
 * folders. The pool installs that loader on the device for its whole life, so the device must
 * outlive it.
 */
#include "GameData/ObjectPool.h"

#include "Bitmap/MemoryDC.h"
#include "GameData/GameDataException.h"

#include <strings.h>

namespace GameData {

namespace {

// An empty handle gives a null pointer and size 0.
DX8::CFileData Copy(const CMemoryBlockHandle& file) { return DX8::CFileData(file.GetData(), file.GetSize()); }

// Mid grey diffuse with alpha 0 over a dim ambient: anything drawn with it while
// blending is on is invisible.
constexpr D3DMATERIAL8 DefaultMaterial = {{0.5f, 0.5f, 0.5f, 0.0f}, {0.3f, 0.3f, 0.3f, 0.0f}, {}, {}, 0.0f};

} // namespace

CObjectPool::CObjectPool(CDataLoader* loader, DX8::CDirect3DDevice* device)
    : m_device(device), m_fileLoader(std::make_unique<CDXFileLoaderImpl>(loader)), m_loader(loader),
      m_defaultMaterial(DefaultMaterial)
{
    // From here until destruction the device reads object and image files through this loader.
    m_device->SetFileLoader(m_fileLoader.get());
}

CObjectPool::~CObjectPool() { m_device->SetFileLoader(nullptr); }

std::unique_ptr<DX8::CFrame> CObjectPool::GetFrame(const std::string& fileName)
{
    return std::unique_ptr<DX8::CFrame>(m_device->CreateFrame(fileName.c_str()));
}

std::unique_ptr<DX8::CAnimation> CObjectPool::GetAnimation(const std::string& fileName,
                                                           const std::string& animationName, int framesPerSecond)
{
    std::unique_ptr<DX8::CAnimationSet> set(m_device->CreateAnimationSet(fileName.c_str(), framesPerSecond));
    // A set that could not be built and an unknown animation both throw code 20 with the file and
    // animation name.
    const DX8::CAnimation* animation = set ? set->FindAnimation(animationName) : nullptr;
    if (!animation)
        ThrowGameDataException(20, fileName.c_str(), animationName.c_str());
    // The animation is copied out because the set that holds it is deleted on return.
    return std::make_unique<DX8::CAnimation>(*animation);
}

std::unique_ptr<DX8::CTexture> CObjectPool::GetTexture(const std::string& fileName, D3DCOLOR colorKey)
{
    return CreateTexture(fileName, colorKey, true);
}

std::unique_ptr<DX8::CTexture> CObjectPool::GetTextureWithFormat(const std::string& fileName, D3DCOLOR colorKey,
                                                                 bool smooth)
{
    return CreateTexture(fileName, colorKey, smooth);
}

std::unique_ptr<DX8::CTexture> CObjectPool::CreateTexture(const std::string& fileName, D3DCOLOR colorKey, bool smooth)
{
    // smooth picks SmoothFilter, otherwise UnscaledFilter; GetTexture always asks for smooth.
    return std::unique_ptr<DX8::CTexture>(
        m_device->CreateTexture(fileName.c_str(), smooth ? SmoothFilter : UnscaledFilter, colorKey));
}

std::unique_ptr<CMemoryDC> CObjectPool::GetBitmap(const std::string& name)
{
    CMemoryBlockHandle file = m_loader->GetBitmapData(name);
    auto dc = std::make_unique<CMemoryDC>(1, 1);
    // A file shorter than its headers and pixels would be read past its end.
    if (!dc->ConstructFromImage(file.GetData(), file.GetSize(), true))
        ThrowGameDataException(2, (std::string(CDataLoader::BitmapFolder) + name).c_str(), "画像");
    return dc;
}

DX8::CFileData CObjectPool::CDXFileLoaderImpl::LoadFile(const char* name)
{
    return Copy(m_loader->GetObjectData(name));
}

DX8::CFileData CObjectPool::CDXFileLoaderImpl::LoadImage(const char* name)
{
    // Only "/" counts: "Bitmap\x" is a texture name like any other.
    static constexpr char prefix[] = "Bitmap/";
    constexpr std::size_t length = sizeof prefix - 1;
    // Case-insensitive, so "bitmap/Sky.bmp" reads GameData/Bitmap/Sky.bmp, and any other name is
    // read from the texture folder.
    if (strncasecmp(name, prefix, length) == 0)
        return Copy(m_loader->GetBitmapData(name + length));
    return Copy(m_loader->GetTextureData(name));
}

} // namespace GameData
