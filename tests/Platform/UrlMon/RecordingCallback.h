#pragma once
// A bind-status callback that writes down what the binder tells it.
#include "Platform/COM/RefCounted.h"
#include "Platform/UrlMon/PumpUntil.h"
#include "Platform/UrlMon/UrlMon.h"

#include <string>
#include <vector>

class RecordingCallback final : public Com::CRefCounted<UrlMon::IBindStatusCallback> {
public:
    // A POST callback when body is given.
    explicit RecordingCallback(const std::string* body = nullptr);

    Com::HRESULT QueryInterface(const Com::IID& iid, void** object) override;

    Com::HRESULT OnStartBinding(UrlMon::DWORD, UrlMon::IBinding* binding) override;
    Com::HRESULT GetPriority(long*) override { return Com::E_NOTIMPL; }
    Com::HRESULT OnLowResource(UrlMon::DWORD) override { return Com::E_NOTIMPL; }
    Com::HRESULT OnProgress(Com::ULONG, Com::ULONG, Com::ULONG, const wchar_t*) override { return Com::E_NOTIMPL; }
    Com::HRESULT OnStopBinding(Com::HRESULT result, const wchar_t*) override;
    Com::HRESULT GetBindInfo(UrlMon::DWORD* flags, UrlMon::BINDINFO* info) override;
    Com::HRESULT OnDataAvailable(UrlMon::DWORD flags, UrlMon::DWORD size, UrlMon::FORMATETC*,
                                 UrlMon::STGMEDIUM* medium) override;
    Com::HRESULT OnObjectAvailable(const Com::IID&, Com::IUnknown*) override { return Com::E_NOTIMPL; }

    // Starts a binding to url with this callback; the result of BindToStorage.
    Com::HRESULT Bind(const std::string& url);

    std::vector<std::string> events;
    UrlMon::IBinding* binding = nullptr;
    Com::HRESULT stopResult = Com::S_OK;
    int statusAtStop = -1;
    std::string reply;
    int stops = 0;

private:
    ~RecordingCallback() override;

    const std::string* body_;
};
