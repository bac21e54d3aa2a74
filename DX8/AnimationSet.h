#pragma once
// Animations baked into one matrix per frame at a frame rate (key i is frame i, key times play
// no part), and the playback record that advances one of them.
#include "DX8/Direct3DDevice.h"
#include "Platform/D3DX/D3DXMath.h"
#include "Platform/XFile/XFile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DX8 {

// Turns the values of one key (value count, then the values) into a matrix.
class CMatrixLoader {
public:
    virtual ~CMatrixLoader() = default;
    virtual D3DXMATRIX BuildMatrix(const unsigned char* key) const = 0;
    std::uint32_t GetKeySize() const { return m_keySize; }

    // One process-wide loader per key type: 0 rotation, 1 scaling, 2 translation; null for others.
    static const CMatrixLoader* ForKeyType(std::uint32_t keyType);

protected:
    explicit CMatrixLoader(std::uint32_t keySize) : m_keySize(keySize) {}

private:
    std::uint32_t m_keySize;
};

class CMatrixLoaderRotation : public CMatrixLoader {
public:
    CMatrixLoaderRotation() : CMatrixLoader(20) {}
    D3DXMATRIX BuildMatrix(const unsigned char* key) const override;
};

class CMatrixLoaderScaling : public CMatrixLoader {
public:
    CMatrixLoaderScaling() : CMatrixLoader(16) {}
    D3DXMATRIX BuildMatrix(const unsigned char* key) const override;
};

class CMatrixLoaderTranslation : public CMatrixLoader {
public:
    CMatrixLoaderTranslation() : CMatrixLoader(16) {}
    D3DXMATRIX BuildMatrix(const unsigned char* key) const override;
};

class CAnimation {
public:
    // Bakes an Animation data object; throws E_FAIL (as a long) for an unknown key type or
    // values running past the data.
    CAnimation(XFile::IDirectXFileData& data, int framesPerSecond);
    virtual ~CAnimation() = default;

    int GetFrameIndex(float time) const;
    // The frame's matrix; identity for an animation without keys.
    D3DXMATRIX GetMatrix(float time) const;

    float GetDuration() const { return m_duration; }
    std::size_t GetFrameCount() const { return m_frames.size(); }
    void SetLoop(int loop) { m_loop = loop; }

private:
    int m_framesPerSecond;
    float m_duration = 0;
    int m_loop = 1;
    std::vector<D3DXMATRIX> m_frames;
    std::vector<D3DXMATRIX> m_rotations;
    std::vector<D3DXMATRIX> m_scales;
    std::vector<D3DXMATRIX> m_translations;
};

class CAnimationSet {
public:
    // The animations of the file's first AnimationSet by name; throws a failing result as a long.
    CAnimationSet(CDirect3DDevice* device, const char* fileName, int framesPerSecond);
    virtual ~CAnimationSet() = default;

    // Exact name; null when absent.
    CAnimation* FindAnimation(const std::string& name) const;

private:
    CDirect3DDevice* m_device;
    std::map<std::string, std::unique_ptr<CAnimation>> m_animations;
};

class CAnimationPlayback {
public:
    CAnimationPlayback() = default;
    CAnimationPlayback(const CAnimationPlayback&) = delete;
    CAnimationPlayback& operator=(const CAnimationPlayback&) = delete;
    ~CAnimationPlayback() { Release(); }

    void Init(CAnimation* animation, bool owns);
    // Deletes the animation when owned.
    void Release();
    void SetLoop(int loop);
    // Past the duration the time stops there and the playback is finished, looping or not.
    void Advance(float dt);
    D3DXMATRIX GetMatrix() const;

    bool IsFinished() const { return m_finished; }
    float GetTime() const { return m_time; }

private:
    CAnimation* m_animation = nullptr;
    bool m_owns = false;
    float m_time = 0;
    bool m_finished = false;
};

} // namespace DX8
