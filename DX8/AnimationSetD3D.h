#pragma once
// Key-framed animation of an X file's first AnimationSet, played on the set's own copy of the
// model: for a time, positions and scales are interpolated linearly and rotations by slerp.
#include "DX8/Direct3DDevice.h"
#include "Platform/D3DX/D3DXMath.h"
#include "Platform/XFile/XFile.h"

#include <memory>
#include <string>
#include <vector>

namespace DX8 {

class CFrame;

struct ANIMATION_POSKEY {
    float time;
    D3DXVECTOR3 position;
};

struct ANIMATION_ROTKEY {
    float time;
    D3DXQUATERNION rotation; // x, y, z, w (the file stores w first)
};

struct ANIMATION_SCLKEY {
    float time;
    D3DXVECTOR3 scale;
};

class CAnimationD3D {
public:
    // Keys of an Animation data object, bound by name to a frame of the tree (none when absent).
    CAnimationD3D(XFile::IDirectXFileData& data, CFrame* tree);
    // The same keys bound to the frame of the same name in another tree.
    CAnimationD3D(const CAnimationD3D& other, CFrame* tree);
    virtual ~CAnimationD3D() = default;

    // The bound frame's transform becomes the translation, its animation matrix rotation x scale.
    void SetTime(float time);

    const std::vector<ANIMATION_POSKEY>& GetPositionKeys() const { return m_positions; }
    const std::vector<ANIMATION_ROTKEY>& GetRotationKeys() const { return m_rotations; }
    const std::vector<ANIMATION_SCLKEY>& GetScaleKeys() const { return m_scales; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetFrameName() const { return m_frameName; }
    CFrame* GetFrame() const { return m_frame; }

private:
    void ReadKeys(XFile::IDirectXFileData& data);

    std::vector<ANIMATION_POSKEY> m_positions;
    std::vector<ANIMATION_ROTKEY> m_rotations;
    std::vector<ANIMATION_SCLKEY> m_scales;
    std::string m_name;
    CFrame* m_frame = nullptr;
    std::string m_frameName;
};

class CAnimationSetD3D : public CD3DObject {
public:
    // Loads the model's frame tree (a copy) and the keys; throws a failing result as a long.
    CAnimationSetD3D(CDirect3DDevice* device, const char* fileName, int id);
    // Shares the count with the listed set; copies the tree and binds the keys to the copy.
    CAnimationSetD3D(const CAnimationSetD3D& other);
    CAnimationSetD3D& operator=(const CAnimationSetD3D&) = delete;
    ~CAnimationSetD3D() override;

    // Passed to the set's own copy of the tree, whose meshes hold default-pool buffers.
    void OnLostDevice() override;
    void OnResetDevice() override;

    void SetTime(float time);

    CFrame* GetFrame() const { return m_frame.get(); }
    const std::string& GetName() const { return m_name; }
    std::size_t GetAnimationCount() const { return m_animations.size(); }
    const CAnimationD3D& GetAnimation(std::size_t index) const { return *m_animations[index]; }

private:
    std::unique_ptr<CFrame> m_frame;
    std::vector<std::unique_ptr<CAnimationD3D>> m_animations;
    std::string m_name;
    int* m_count;
};

} // namespace DX8
