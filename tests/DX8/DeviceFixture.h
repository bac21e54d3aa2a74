/*
 * Sets up each wrapper test on a null Direct3D device in a window and tears it down in reverse:
 * first the wrapper, then the device, then the Direct3D object. RecordingHandler keeps every
 * reported failure in arrival order.
 */
#pragma once
// The device wrapper over a null device, with a handler that records reported failures.
#include "DX8/Direct3DDevice.h"
#include "Platform/D3D8/Device.h"
#include "support/WindowedDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct RecordingHandler : DX8::CExceptionHandler {
    struct Error {
        Com::HRESULT code;
        std::string text;
    };
    // The text is copied into a std::string, so the caller's buffer need not outlive the call.
    void OnError(Com::HRESULT code, const char* text) override { errors.push_back({code, text}); }
    std::vector<Error> errors;
};


class NullWrapperTest : public ::testing::Test {
protected:
    NullWrapperTest()
    {
        direct3d = D3D8::CreateNullDirect3D();
        device = CreateWindowedDevice(direct3d);
        // handler is declared before wrapper, so it already exists when its address is handed
        // over.
        wrapper = std::make_unique<DX8::CDirect3DDevice>(direct3d, device, &handler);
    }
    ~NullWrapperTest() override
    {
        // Resetting first lets the wrapper give back what it holds while the device is still
        // alive.
        wrapper.reset();
        device->Release();
        direct3d->Release();
    }
    // The null device's own interface, used to force call failures and read back what the device
    // holds.
    D3D8::CDevice* Hooks() const { return D3D8::AsDevice(device); }

    RecordingHandler handler;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::unique_ptr<DX8::CDirect3DDevice> wrapper;
};
