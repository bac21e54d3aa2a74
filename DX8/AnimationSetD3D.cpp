/*
 * Loads key-framed animations from an X file's first AnimationSet and poses a frame tree from them
 * at a given time. Each animation reads its AnimationKey blocks into time-sorted position,
 * rotation and scale key lists, and binds itself by name to a frame of the tree that the set
 * loaded from the same file. Setting a time interpolates each list and writes the results into the
 * bound frame's matrices. Copies of a set share a heap counter with the original but get their own
 * copy of the tree, and their animations are rebound to that copy.
 */
#include "DX8/AnimationSetD3D.h"

#include "DX8/Frame.h"
#include "DX8/XFileAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace DX8 {
namespace {

enum KeyType : std::uint32_t { RotationKeys = 0, ScaleKeys = 1, PositionKeys = 2 };

// Packed AnimationKey data read front to back; running past the end throws E_FAIL.
class KeyReader {
public:
    // Fetches the block's size and a pointer to its bytes once; reads then walk forward from
    // offset 0.
    explicit KeyReader(XFile::IDirectXFileData& data)
    {
        void* bytes = nullptr;
        ThrowIfFailed(data.GetData(nullptr, &m_size, &bytes));
        m_bytes = static_cast<const unsigned char*>(bytes);
    }
    std::uint32_t Dword() { return Read<std::uint32_t>(); }
    float Float() { return Read<float>(); }

private:
    template <class T>
    T Read()
    {
        // Comparing against the bytes left, rather than m_at + sizeof(T), cannot overflow, because
        // m_at only grows after this check passes and so never passes m_size.
        if (sizeof(T) > m_size - m_at) throw static_cast<long>(Com::E_FAIL);
        T value;
        std::memcpy(&value, m_bytes + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }

    const unsigned char* m_bytes = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_at = 0;
};

// Orders keys read in file order by time; of keys at the same time the last one read counts.
// Sorting once at the end rather than inserting in order: a long list in reverse is no worse.
template <class Key>
void SortKeys(std::vector<Key>& keys)
{
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    auto kept = keys.begin();
    for (auto key = keys.begin(); key != keys.end(); ++key)
        if (std::next(key) == keys.end() || std::next(key)->time != key->time) *kept++ = *key;
    keys.erase(kept, keys.end());
}

template <class Key, class Value, class Blend>
bool Interpolate(const std::vector<Key>& keys, float time, Value Key::*member, Blend blend, Value& value)
{
    // An empty list reports false, so the caller leaves that transform as identity.
    if (keys.empty()) return false;
    if (keys.size() == 1) {
        value = keys.front().*member;
        return true;
    }
    // Past the last key, the time wraps by the last key's time rather than by the span from the
    // first key: with keys at 0 and 10, time 25 becomes 5.
    if (time > keys.back().time) time = std::fmod(time, keys.back().time);
    if (time <= keys.front().time) {
        value = keys.front().*member;
        return true;
    }
    // The first key at or after the time; it exists and is not the first key, because the time is
    // above the first key and no later than the last.
    auto after = std::lower_bound(keys.begin(), keys.end(), time,
                                  [](const Key& existing, float t) { return existing.time < t; });
    if (after->time == time) {
        value = (*after).*member;
        return true;
    }
    auto before = after - 1;
    // Fraction between the neighbouring keys: keys at 0 and 10 with time 4 give d = 0.4.
    float d = (time - before->time) / (after->time - before->time);
    value = blend((*before).*member, (*after).*member, d);
    return true;
}

D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float d)
{
    // Componentwise linear blend: d = 0 gives a and d = 1 gives b.
    return {(1 - d) * a.x + d * b.x, (1 - d) * a.y + d * b.y, (1 - d) * a.z + d * b.z};
}

D3DXQUATERNION Slerp(const D3DXQUATERNION& a, const D3DXQUATERNION& b, float d)
{
    D3DXQUATERNION result;
    D3DXQuaternionSlerp(&result, &a, &b, d);
    return result;
}

} // namespace

CAnimationD3D::CAnimationD3D(XFile::IDirectXFileData& data, CFrame* tree) : m_name(GetXName(data))
{
    bool bound = false;
    while (XFilePtr<XFile::IDirectXFileObject> child = NextXChild(data)) {
        if (XFilePtr<XFile::IDirectXFileData> object = AsXData(*child)) {
            if (GetXType(*object) == XFile::TID_D3DRMAnimationKey) ReadKeys(*object);
            continue;
        }
        // The first reference names the frame; any later one is refused like the query failure it is.
        void* asReference = nullptr;
        Com::HRESULT hr = child->QueryInterface(XFile::IID_IDirectXFileDataReference, &asReference);
        // On failure nothing is bound, and the reference the query handed out, if any, is released
        // before the throw.
        if (Com::Failed(hr) || bound) {
            if (asReference) static_cast<XFile::IDirectXFileDataReference*>(asReference)->Release();
            throw static_cast<long>(Com::Failed(hr) ? hr : Com::E_NOINTERFACE);
        }
        XFilePtr<XFile::IDirectXFileDataReference> reference(static_cast<XFile::IDirectXFileDataReference*>(asReference));
        XFilePtr<XFile::IDirectXFileData> target;
        // The reference is resolved only to read its target's name; the frame itself is looked up
        // in the tree.
        ThrowIfFailed(reference->Resolve(target.Out()));
        m_frameName = GetXName(*target);
        // Without a tree, or with no frame of that name, the animation stays unbound and SetTime
        // does nothing.
        m_frame = tree ? tree->FindFrame(m_frameName.c_str()) : nullptr;
        bound = true;
    }
    // Sorted once after all key blocks are read, so the keys of one type may arrive out of order
    // and spread over several blocks.
    SortKeys(m_positions);
    SortKeys(m_rotations);
    SortKeys(m_scales);
}

// Copies the keys and names but looks the frame up again in the given tree, so the copy never
// points into the other animation's tree.
CAnimationD3D::CAnimationD3D(const CAnimationD3D& other, CFrame* tree)
    : m_positions(other.m_positions), m_rotations(other.m_rotations), m_scales(other.m_scales), m_name(other.m_name),
      m_frameName(other.m_frameName)
{
    // A source that was unbound stays unbound even when a tree is given.
    if (other.m_frame && tree) m_frame = tree->FindFrame(m_frameName.c_str());
}

void CAnimationD3D::ReadKeys(XFile::IDirectXFileData& data)
{
    KeyReader keys(data);
    std::uint32_t type = keys.Dword();
    std::uint32_t count = keys.Dword();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Key times are stored in the file as whole numbers and turned into floats here.
        float time = static_cast<float>(keys.Dword());
        std::uint32_t valueCount = keys.Dword();
        float values[4] = {0, 0, 0, 0};
        // Every value is read to keep the reader on the next key, but only the first four are
        // kept; missing values stay 0.
        for (std::uint32_t v = 0; v < valueCount; ++v) {
            float value = keys.Float();
            if (v < 4) values[v] = value;
        }
        switch (type) {
        // The file stores w first; the quaternion takes x, y, z, w.
        case RotationKeys: m_rotations.push_back({time, {values[1], values[2], values[3], values[0]}}); break;
        case ScaleKeys: m_scales.push_back({time, {values[0], values[1], values[2]}}); break;
        case PositionKeys: m_positions.push_back({time, {values[0], values[1], values[2]}}); break;
        // A key of unknown type is read and dropped rather than refused.
        default: break;
        }
    }
}

void CAnimationD3D::SetTime(float time)
{
    if (!m_frame) return;
    D3DXMATRIX position, rotation, scale, animation;
    D3DXMatrixIdentity(&position);
    D3DXMatrixIdentity(&rotation);
    D3DXMatrixIdentity(&scale);
    D3DXVECTOR3 vector;
    D3DXQUATERNION quaternion;
    // Each empty track keeps its identity matrix.
    if (Interpolate(m_positions, time, &ANIMATION_POSKEY::position, Lerp, vector))
        D3DXMatrixTranslation(&position, vector.x, vector.y, vector.z);
    if (Interpolate(m_rotations, time, &ANIMATION_ROTKEY::rotation, Slerp, quaternion))
        D3DXMatrixRotationQuaternion(&rotation, &quaternion);
    if (Interpolate(m_scales, time, &ANIMATION_SCLKEY::scale, Lerp, vector))
        D3DXMatrixScaling(&scale, vector.x, vector.y, vector.z);
    D3DXMatrixMultiply(&animation, &rotation, &scale);
    m_frame->SetTransformMatrix(position);
    m_frame->SetAnimationMatrix(animation);
}

CAnimationSetD3D::CAnimationSetD3D(CDirect3DDevice* device, const char* fileName, int id)
    : CD3DObject(device, id), m_frame(device->CreateFrame(fileName)), m_name(fileName), m_count(new int(1))
{
    try {
        XFileReader reader(*device, fileName);
        while (XFilePtr<XFile::IDirectXFileData> object = reader.Next()) {
            if (GetXType(*object) != XFile::TID_D3DRMAnimationSet) continue;
            while (XFilePtr<XFile::IDirectXFileObject> child = NextXChild(*object)) {
                XFilePtr<XFile::IDirectXFileData> animation = AsXData(*child);
                // Non-data children and data of other types are skipped here, whereas in
                // CAnimationSet a non-data child fails the load.
                if (animation && GetXType(*animation) == XFile::TID_D3DRMAnimation)
                    m_animations.push_back(std::make_unique<CAnimationD3D>(*animation, m_frame.get()));
            }
            break; // later sets are ignored
        }
    } catch (...) {
        // A constructor that throws runs no destructor, so the count is freed here; m_frame and
        // the animations free themselves.
        delete m_count;
        throw;
    }
}

CAnimationSetD3D::CAnimationSetD3D(const CAnimationSetD3D& other)
    : CD3DObject(other), m_frame(other.m_frame ? std::make_unique<CFrame>(*other.m_frame) : nullptr),
      m_name(other.m_name), m_count(other.m_count)
{
    // Counts the new instance, then rebinds each animation to the copied tree.
    ++*m_count;
    for (const auto& animation : other.m_animations)
        m_animations.push_back(std::make_unique<CAnimationD3D>(*animation, m_frame.get()));
}

CAnimationSetD3D::~CAnimationSetD3D()
{
    // The animations hold raw pointers into the frame tree, so they are dropped before the tree.
    m_animations.clear();
    m_frame.reset();
    // The last instance frees the shared count. When exactly one other instance remains and this
    // one has a nonzero id, the device's ReleaseObject is called with this set.
    int left = --*m_count;
    if (left == 0) delete m_count;
    else if (left == 1 && m_id != 0) m_device->ReleaseObject(this);
}

void CAnimationSetD3D::OnLostDevice()
{
    // A copy made from a set without a tree has no frame, hence the check.
    if (m_frame) m_frame->OnLostDevice();
}

void CAnimationSetD3D::OnResetDevice()
{
    if (m_frame) m_frame->OnResetDevice();
}

void CAnimationSetD3D::SetTime(float time)
{
    // Every animation gets the same time, and each one moves only its own bound frame.
    for (const auto& animation : m_animations) animation->SetTime(time);
}

} // namespace DX8
