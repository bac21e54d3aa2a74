#pragma once
// The base of every object that lives on the device: it knows its wrapper and, when the
// wrapper lists it for sharing, its object id.
namespace DX8 {

class CDirect3DDevice;

class CD3DObject {
public:
    explicit CD3DObject(CDirect3DDevice* device, int id = 0) : m_device(device), m_id(id) {}
    virtual ~CD3DObject() = default;
    // Releases what a reset of the device would invalidate.
    virtual void OnLostDevice() = 0;
    // Recreates what OnLostDevice released.
    virtual void OnResetDevice() = 0;

    CDirect3DDevice* GetDevice() const { return m_device; }
    // 0 when the device does not list the object.
    int GetId() const { return m_id; }

protected:
    CDirect3DDevice* m_device;
    int m_id;
};

} // namespace DX8
