/*
 * Reads an X file's first AnimationSet and bakes each named animation into one matrix per key
 * index, then maps a play time to one of those frames. Each AnimationKey block is decoded by the
 * loader its key type selects, which turns a key's values into a rotation, scaling or translation
 * matrix. The three tracks are padded to equal length with identity and multiplied per frame.
 * CAnimationSet owns the baked animations by name, and CAnimationPlayback advances a time over one
 * of them, optionally owning it.
 */
#include "DX8/AnimationSet.h"

#include "DX8/XFileAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace DX8 {
namespace {

// Key layout: value count, then the values.
float ValueAt(const unsigned char* key, int index)
{
    float value;
    // Skips the 4-byte value count before the floats: index 1 of a key reads bytes 8 to 11.
    std::memcpy(&value, key + 4 + 4 * index, sizeof value);
    return value;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
}

} // namespace

// The loaders are function-local statics built on the first call, so the returned pointers stay
// valid for the program's life and must not be deleted.
const CMatrixLoader* CMatrixLoader::ForKeyType(std::uint32_t keyType)
{
    static const CMatrixLoaderRotation rotation;
    static const CMatrixLoaderScaling scaling;
    static const CMatrixLoaderTranslation translation;
    switch (keyType) {
    case 0: return &rotation;
    case 1: return &scaling;
    case 2: return &translation;
    default: return nullptr;
    }
}

D3DXMATRIX CMatrixLoaderRotation::BuildMatrix(const unsigned char* key) const
{
    // Stored w, x, y, z.
    D3DXQUATERNION rotation{ValueAt(key, 1), ValueAt(key, 2), ValueAt(key, 3), ValueAt(key, 0)};
    D3DXMATRIX matrix;
    D3DXMatrixRotationQuaternion(&matrix, &rotation);
    return matrix;
}

D3DXMATRIX CMatrixLoaderScaling::BuildMatrix(const unsigned char* key) const
{
    D3DXMATRIX matrix;
    D3DXMatrixScaling(&matrix, ValueAt(key, 0), ValueAt(key, 1), ValueAt(key, 2));
    return matrix;
}

D3DXMATRIX CMatrixLoaderTranslation::BuildMatrix(const unsigned char* key) const
{
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, ValueAt(key, 0), ValueAt(key, 1), ValueAt(key, 2));
    return matrix;
}

CAnimation::CAnimation(XFile::IDirectXFileData& data, int framesPerSecond) : m_framesPerSecond(framesPerSecond)
{
    // Only AnimationKey data children are baked; other data types and non-data children are
    // skipped.
    while (XFilePtr<XFile::IDirectXFileObject> child = NextXChild(data)) {
        XFilePtr<XFile::IDirectXFileData> object = AsXData(*child);
        if (!object || GetXType(*object) != XFile::TID_D3DRMAnimationKey) continue;
        void* values = nullptr;
        std::uint32_t size = 0;
        ThrowIfFailed(object->GetData(nullptr, &size, &values));
        const auto* bytes = static_cast<const unsigned char*>(values);
        // Fewer than 8 bytes cannot hold the key type and the key count.
        if (size < 8) throw static_cast<long>(Com::E_FAIL);
        std::uint32_t keyType, keyCount;
        std::memcpy(&keyType, bytes, 4);
        std::memcpy(&keyCount, bytes + 4, 4);
        const CMatrixLoader* loader = CMatrixLoader::ForKeyType(keyType);
        if (!loader) throw static_cast<long>(Com::E_FAIL);
        // A later block of the same key type resizes and overwrites the earlier block's matrices.
        std::vector<D3DXMATRIX>& matrices = keyType == 0 ? m_rotations : keyType == 1 ? m_scales : m_translations;
        // Each key: its time, then the loader's fixed-size values.
        const std::size_t stride = 4 + loader->GetKeySize();
        // Refuses a key count the data cannot hold. For rotation the stride is 4 + 20 = 24 bytes
        // (time, value count, four floats), so 100 bytes of data allow (100 - 8) / 24 = 3 keys.
        if (keyCount > (size - 8) / stride) throw static_cast<long>(Com::E_FAIL);
        matrices.resize(keyCount);
        // Key i starts past the 8-byte header, i strides and its own 4-byte time: rotation key 2
        // starts at 8 + 48 + 4 = 60, where the loader reads its value count.
        for (std::uint32_t i = 0; i < keyCount; ++i) matrices[i] = loader->BuildMatrix(bytes + 8 + i * stride + 4);
    }
    // Shorter tracks are padded with identity up to the longest, so a missing or short track
    // leaves that transform unchanged in the later frames.
    std::size_t count = std::max({m_rotations.size(), m_scales.size(), m_translations.size()});
    m_rotations.resize(count, Identity());
    m_scales.resize(count, Identity());
    m_translations.resize(count, Identity());
    m_frames.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        D3DXMATRIX rotationScale;
        // Each frame applies rotation, then scaling, then translation, in D3DX's row-vector order.
        D3DXMatrixMultiply(&rotationScale, &m_rotations[i], &m_scales[i]);
        D3DXMatrixMultiply(&m_frames[i], &rotationScale, &m_translations[i]);
    }
    // One frame per key: 10 keys at 5 frames per second last 2 seconds.
    m_duration = static_cast<float>(count) / static_cast<float>(framesPerSecond);
}

int CAnimation::GetFrameIndex(float time) const
{
    const int count = static_cast<int>(m_frames.size());
    if (count == 0) return 0;
    int index;
    // Looping wraps the time into one duration, and the index scales to count - 1. With 10 frames
    // over 2 seconds, time 3 wraps to 1 and gives 9 * 1 / 2 = 4.5, which is frame 4.
    if (m_loop) index = static_cast<int>((count - 1) * std::fmod(time, m_duration) / m_duration);
    else if (time < m_duration) index = static_cast<int>(time * (count - 1) / m_duration);
    else index = count - 1;
    // A time before 0 would index before the first frame.
    return std::clamp(index, 0, count - 1);
}

D3DXMATRIX CAnimation::GetMatrix(float time) const
{
    // Without keys there are no frames and no duration to divide by: the matrix stays as it is.
    if (m_frames.empty()) return Identity();
    return m_frames[GetFrameIndex(time)];
}

CAnimationSet::CAnimationSet(CDirect3DDevice* device, const char* fileName, int framesPerSecond) : m_device(device)
{
    XFileReader reader(*device, fileName);
    while (XFilePtr<XFile::IDirectXFileData> object = reader.Next()) {
        if (GetXType(*object) != XFile::TID_D3DRMAnimationSet) continue;
        while (XFilePtr<XFile::IDirectXFileObject> child = NextXChild(*object)) {
            XFilePtr<XFile::IDirectXFileData> animation = AsXData(*child);
            // A non-data child, such as a reference, makes the whole load fail with E_NOINTERFACE.
            if (!animation) throw static_cast<long>(Com::E_NOINTERFACE);
            if (GetXType(*animation) != XFile::TID_D3DRMAnimation) continue;
            std::string name = GetXName(*animation);
            // A repeated name keeps the first animation; the later one is not even baked.
            if (m_animations.count(name)) continue;
            m_animations.emplace(name, std::make_unique<CAnimation>(*animation, framesPerSecond));
        }
        break;
    }
}

CAnimation* CAnimationSet::FindAnimation(const std::string& name) const
{
    auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second.get();
}

void CAnimationPlayback::Init(CAnimation* animation, bool owns)
{
    // Releases the previous animation first, so re-initialising deletes an owned animation before
    // taking the new pointer.
    Release();
    m_animation = animation;
    m_owns = owns;
    m_time = 0;
    m_finished = false;
}

void CAnimationPlayback::Release()
{
    if (m_owns) delete m_animation;
    m_animation = nullptr;
    m_owns = false;
}

// The loop flag lives on the animation, so it changes every playback that shares that animation.
void CAnimationPlayback::SetLoop(int loop)
{
    if (m_animation) m_animation->SetLoop(loop);
}

void CAnimationPlayback::Advance(float dt)
{
    // Without an animation the time keeps growing and the playback never finishes.
    m_time += dt;
    if (m_animation && m_time > m_animation->GetDuration()) {
        m_time = m_animation->GetDuration();
        m_finished = true;
    }
}

// With no animation the playback yields the identity matrix.
D3DXMATRIX CAnimationPlayback::GetMatrix() const { return m_animation ? m_animation->GetMatrix(m_time) : Identity(); }

} // namespace DX8
