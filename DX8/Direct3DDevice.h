#pragma once
// The wrapper of one device: factory and owner of the device objects, the shared lists of
// objects loaded from files, the camera with its billboard matrix, and the draw statistics.
#include "DX8/D3DObject.h"
#include "DX8/ExceptionHandler.h"
#include "DX8/FileLoader.h"
#include "DX8/Vertex.h"
#include "Platform/D3D8/D3D8.h"
#include "Platform/D3DX/D3DXMath.h"

#include <string>
#include <vector>

class IDirectXFile;
class IDirectXFileData;

namespace Win32 {
struct IconObject;
using HICON = IconObject*;
} // namespace Win32

namespace DX8 {

class CTexture;
class CSprite;
class CFrame;
class CMesh;
class CAnimationSetD3D;
class CAnimationSet;
class CIndexedVertexBuffer;
template <class Vertex>
class CVertexBufferUP;

// Counted per frame from BeginScene on; shared by pointer with every buffer and mesh.
struct DrawStatistics {
    int Vertices = 0;
    int Indices = 0;
    int Primitives = 0;
    int DrawCalls = 0;
};

class CDirect3DDevice {
public:
    // The lists of objects shared by file name.
    enum class SharedList { Textures, Frames, AnimationSets };

    // Takes a reference on both; reads the capabilities and the back-buffer size once.
    CDirect3DDevice(IDirect3D8* direct3d, IDirect3DDevice8* device, CExceptionHandler* handler);
    virtual ~CDirect3DDevice();
    CDirect3DDevice(const CDirect3DDevice&) = delete;
    CDirect3DDevice& operator=(const CDirect3DDevice&) = delete;

    IDirect3D8* GetDirect3D() const { return m_direct3d; }
    IDirect3DDevice8* GetD3DDevice() const { return m_device; }
    const D3DCAPS8& GetCaps() const { return m_caps; }
    CExceptionHandler* GetExceptionHandler() const { return m_handler; }
    void SetFileLoader(CFileLoader* loader) { m_loader = loader; }
    CFileLoader* GetFileLoader() const { return m_loader; }

    // Factories: the caller owns what they return; none when the device or a loader failed
    // (reported to the exception handler first).
    CTexture* CreateTexture(const char* fileName, std::uint32_t filter, D3DCOLOR colorKey);
    CTexture* CreateTextureFromDIB(const void* image, std::uint32_t size, std::uint32_t filter, D3DCOLOR colorKey);
    CFrame* CreateFrame(const char* fileName);
    CAnimationSetD3D* CreateAnimationSetD3D(const char* fileName);
    CAnimationSet* CreateAnimationSet(const char* fileName, int framesPerSecond);
    CMesh* CreateMesh(IDirectXFileData* data);
    CIndexedVertexBuffer* CreateIndexedVertexBuffer(D3DPRIMITIVETYPE type, std::uint32_t fvf, const void* vertices,
                                                    std::uint32_t byteCount, const std::uint16_t* indices,
                                                    std::uint32_t indexCount, bool dynamic);
    CVertexBufferUP<D3DTLVERTEX>* CreateVertexBufferUP(D3DPRIMITIVETYPE type, std::uint32_t vertexCount);
    // A picture that cannot be read is reported (with the file name, or "create sprite from DIB")
    // and gives no sprite.
    CSprite* CreateSpriteFromFile(const char* fileName, D3DCOLOR colorKey);
    CSprite* CreateSpriteFromDIB(const void* image, std::uint32_t size, D3DCOLOR colorKey);
    CSprite* CreateSprite(int width, int height);
    // The file interface with the standard and skinning templates registered; failures thrown as a long.
    IDirectXFile* CreateXFileInterface();

    // Shared lists. A factory of a listed kind looks the name up (case ignored); when absent it makes
    // the listed object with NextObjectId() and adds it; it then hands out a copy sharing the listed one.
    CD3DObject* FindShared(SharedList list, const char* fileName) const;
    int NextObjectId() { return ++m_nextObjectId; }
    void AddShared(SharedList list, const char* fileName, CD3DObject* object);
    // Called by the last copy: deletes the listed object of the same id and drops it from its list.
    void ReleaseObject(CD3DObject* object);

    // The listed-object factory pattern with the error reporting of the device's factories:
    // make(id) builds the listed object (a failure thrown as a long is reported with the file
    // name), and the caller gets a copy made with T's sharing constructor.
    template <class T, class Make>
    T* CreateShared(SharedList list, const char* fileName, Make make)
    {
        T* listed = static_cast<T*>(FindShared(list, fileName));
        if (!listed) {
            try {
                listed = make(NextObjectId());
            } catch (long code) {
                m_handler->OnError(static_cast<Com::HRESULT>(code), fileName);
                return nullptr;
            }
            AddShared(list, fileName, listed);
        }
        return new T(*listed);
    }

    // The loader's bytes of a file; empty without a loader.
    CFileData LoadFile(const char* name);
    CFileData LoadImageFile(const char* name);

    // Sets the view transform looking from eye at the point at, and the billboard matrix
    // that turns a flat object to face along the view.
    void SetCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up);
    D3DXMATRIX GetBillboardMatrix() const { return m_billboard; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DXMATRIX& matrix);

    // Clears the statistics, then begins the scene (the statistics are cleared even when it fails).
    HRESULT BeginScene();
    DrawStatistics GetDrawStatistics() const { return m_statistics; }
    DrawStatistics* GetStatistics() { return &m_statistics; }

    // Makes the device cursor from an icon: masked pixels transparent, the others opaque in the icon's
    // colour (a monochrome icon's second mask half). 0, the device's failure, or E_FAIL for a GDI step.
    HRESULT SetCursorFromIcon(Win32::HICON icon);

    std::uint32_t GetBackBufferWidth() const { return m_backBuffer.Width; }
    std::uint32_t GetBackBufferHeight() const { return m_backBuffer.Height; }

private:
    struct SharedEntry {
        std::string fileName;
        CD3DObject* object;
        // Names of other lengths are not the same name in any case: they are passed over
        // without a comparison.
        std::size_t length;
    };

    std::vector<SharedEntry>& List(SharedList list) { return m_lists[static_cast<int>(list)]; }

    IDirect3D8* m_direct3d;
    IDirect3DDevice8* m_device;
    D3DCAPS8 m_caps{};
    D3DSURFACE_DESC m_backBuffer{};
    D3DXVECTOR3 m_eye, m_at, m_up;
    D3DXMATRIX m_billboard;
    int m_nextObjectId = 0;
    std::vector<SharedEntry> m_lists[3];
    CFileLoader* m_loader = nullptr;
    CExceptionHandler* m_handler;
    DrawStatistics m_statistics;
};

} // namespace DX8
