#pragma once
// One HTTP exchange of the ranking client over an asynchronous URL binding. The
// request starts at construction; when the binding stops, the HTTP status and the
// reply reach the listener from the message loop. No thread, no time-out.
#include "Platform/COM/Com.h"
#include "Platform/MFC/String.h"

#include <string>

namespace UrlMon {
class IBinding;
}

namespace Communication {

class IHttpRequestListener {
public:
    virtual ~IHttpRequestListener() = default;
    // The exchange ended: its HTTP status (0 when none came) and the reply, never null
    // (empty when no body came). The listener takes its own reference to keep the reply.
    virtual void OnHttpResponse(int status, Com::IStream* reply) = 0;
};

class CBindStatusCallbackImpl;

} // namespace Communication

class CHttpRequest {
public:
    // A GET of "http://" host directory fileName.
    CHttpRequest(const CString& host, const CString& directory, const CString& fileName,
                 Communication::IHttpRequestListener* listener);
    // A POST of body to the same kind of URL.
    CHttpRequest(const CString& host, const CString& directory, const CString& fileName, const std::string& body,
                 Communication::IHttpRequestListener* listener);
    // Detaches the callback so that later notifications reach nobody, and lets the transfer go.
    ~CHttpRequest();
    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    // Stops the binding early; before it has started, nothing.
    void Abort();

private:
    friend class Communication::CBindStatusCallbackImpl;

    void Bind(const CString& host, const CString& directory, const CString& fileName);
    void TakeBinding(UrlMon::IBinding* binding);
    // The binding stopped: asks its HTTP status and hands it on with the reply. A transfer
    // that did not complete hands on status 0 and no reply, whatever part of it came.
    void Stopped(Com::IStream* reply, Com::HRESULT result);

    Communication::CBindStatusCallbackImpl* callback_;
    Communication::IHttpRequestListener* listener_;
    UrlMon::IBinding* binding_ = nullptr;
};
