#pragma once
// The status callback of one request's binding. The binder holds references of its
// own, so the callback can outlive its request: detached, it ignores everything.
#include "Platform/COM/RefCounted.h"
#include "Platform/UrlMon/UrlMon.h"

#include <string>

class CHttpRequest;

namespace Communication {

class CBindStatusCallbackImpl final : public Com::CRefCounted<UrlMon::IBindStatusCallback> {
public:
    // A GET callback.
    explicit CBindStatusCallbackImpl(CHttpRequest* request);
    // A POST callback with the body in a memory stream; a failing stream call is thrown as a long.
    CBindStatusCallbackImpl(CHttpRequest* request, const std::string& body);

    Com::HRESULT QueryInterface(const Com::IID& iid, void** object) override;
    Com::HRESULT OnStartBinding(UrlMon::DWORD reserved, UrlMon::IBinding* binding) override;
    Com::HRESULT GetPriority(long* priority) override;
    Com::HRESULT OnLowResource(UrlMon::DWORD reserved) override;
    Com::HRESULT OnProgress(Com::ULONG progress, Com::ULONG progressMax, Com::ULONG statusCode,
                            const wchar_t* statusText) override;
    Com::HRESULT OnStopBinding(Com::HRESULT result, const wchar_t* error) override;
    Com::HRESULT GetBindInfo(UrlMon::DWORD* bindFlags, UrlMon::BINDINFO* bindInfo) override;
    Com::HRESULT OnDataAvailable(UrlMon::DWORD flags, UrlMon::DWORD size, UrlMon::FORMATETC* format,
                                 UrlMon::STGMEDIUM* medium) override;
    Com::HRESULT OnObjectAvailable(const Com::IID& iid, Com::IUnknown* object) override;

    // The request is going away: from now on every notification returns at once.
    void Detach() { request_ = nullptr; }

private:
    ~CBindStatusCallbackImpl() override;

    CHttpRequest* request_;
    UrlMon::DWORD verb_;
    Com::IStream* body_ = nullptr;
    Com::IStream* reply_ = nullptr;
};

} // namespace Communication
