#include "Communication/HttpRequest.h"

#include "Communication/BindStatusCallbackImpl.h"
#include "LibTavirno/TextHelpers.h"
#include "Platform/UrlMon/UrlMon.h"

#include <cstdint>

using Communication::CBindStatusCallbackImpl;

CHttpRequest::CHttpRequest(const CString& host, const CString& directory, const CString& fileName,
                           Communication::IHttpRequestListener* listener)
    : callback_(new CBindStatusCallbackImpl(this)), listener_(listener)
{
    Bind(host, directory, fileName);
}

CHttpRequest::CHttpRequest(const CString& host, const CString& directory, const CString& fileName,
                           const std::string& body, Communication::IHttpRequestListener* listener)
    : callback_(new CBindStatusCallbackImpl(this, body)), listener_(listener)
{
    Bind(host, directory, fileName);
}

CHttpRequest::~CHttpRequest()
{
    callback_->Detach();
    if (binding_) {
        // Nobody will read the reply: free the connection now rather than when the server answers.
        binding_->Abort();
        binding_->Release();
    }
    callback_->Release();
}

void CHttpRequest::Abort()
{
    if (binding_)
        binding_->Abort();
}

void CHttpRequest::Bind(const CString& host, const CString& directory, const CString& fileName)
{
    std::wstring url = MultiByteToWide(FormatStdString("http://%s%s%s", host.GetString(), directory.GetString(),
                                                       fileName.GetString()));
    UrlMon::IMoniker* moniker = nullptr;
    UrlMon::IBindCtx* context = nullptr;
    Com::HRESULT hr = UrlMon::CreateURLMoniker(nullptr, url.c_str(), &moniker);
    if (Com::Succeeded(hr))
        hr = UrlMon::CreateAsyncBindCtx(0, callback_, nullptr, &context);
    if (Com::Succeeded(hr)) {
        Com::IUnknown* object = nullptr;
        hr = moniker->BindToStorage(context, nullptr, Com::IID_IStream, reinterpret_cast<void**>(&object));
        if (object)
            object->Release();
    }
    if (context)
        context->Release();
    if (moniker)
        moniker->Release();
    if (Com::Failed(hr)) {
        // The constructor throws, so the destructor will not run: let the callback go here.
        callback_->Detach();
        if (binding_)
            binding_->Release();
        callback_->Release();
        throw static_cast<long>(hr);
    }
}

void CHttpRequest::TakeBinding(UrlMon::IBinding* binding)
{
    binding->AddRef();
    if (binding_)
        binding_->Release();
    binding_ = binding;
}

void CHttpRequest::Stopped(Com::IStream* reply, Com::HRESULT result)
{
    // A reply cut off on the way can look whole (a rank and a 200): it is no reply at all, which
    // the client reports as a failed connection, like one that never came.
    if (Com::Failed(result)) {
        Com::IStream* none = nullptr;
        if (Com::Succeeded(Com::CreateStreamOnHGlobal(&none))) {
            listener_->OnHttpResponse(0, none);
            none->Release();
        }
        return;
    }
    // No binding or no HTTP information: status 0, which the client reports as an HTTP error.
    std::uint32_t status = 0;
    UrlMon::IWinInetHttpInfo* info = nullptr;
    if (binding_ &&
        Com::Succeeded(binding_->QueryInterface(UrlMon::IID_IWinInetHttpInfo, reinterpret_cast<void**>(&info)))) {
        UrlMon::DWORD size = sizeof status;
        if (Com::Failed(info->QueryInfo(UrlMon::HTTP_QUERY_STATUS_CODE | UrlMon::HTTP_QUERY_FLAG_NUMBER, &status, &size,
                                        nullptr, nullptr)))
            status = 0;
        info->Release();
    }
    listener_->OnHttpResponse(static_cast<int>(status), reply);
}
