/*
 * Status callback for one CHttpRequest's binding, GET or POST depending on the constructor.
 * GetBindInfo gives the binder its flags, the verb and, for a POST, a reference to the body
 * stream. OnStartBinding hands the binding to the request. OnDataAvailable keeps the reply stream
 * from the first data notification, and OnStopBinding gives that stream (or an empty one) to the
 * request along with the result. After Detach clears request_, OnStartBinding and OnStopBinding do
 * nothing. The notifications the request does not need answer E_NOTIMPL.
 */
#include "Communication/BindStatusCallbackImpl.h"

#include "Communication/HttpRequest.h"

namespace Communication {

using namespace UrlMon;

CBindStatusCallbackImpl::CBindStatusCallbackImpl(CHttpRequest* request) : request_(request), verb_(BINDVERB_GET) {}

CBindStatusCallbackImpl::CBindStatusCallbackImpl(CHttpRequest* request, const std::string& body)
    : request_(request), verb_(BINDVERB_POST)
{
    Com::HRESULT hr = Com::CreateStreamOnHGlobal(&body_);
    if (Com::Failed(hr))
        throw static_cast<long>(hr);
    hr = body_->Write(body.data(), static_cast<Com::ULONG>(body.size()), nullptr);
    // The destructor does not run when a constructor throws, so the stream is released here.
    if (Com::Failed(hr)) {
        body_->Release();
        throw static_cast<long>(hr);
    }
}

// Private, so the object goes away only through its reference count. It drops the references it
// owns.
CBindStatusCallbackImpl::~CBindStatusCallbackImpl()
{
    if (reply_)
        reply_->Release();
    if (body_)
        body_->Release();
}

Com::HRESULT CBindStatusCallbackImpl::QueryInterface(const Com::IID& iid, void** object)
{
    return AnswerQuery(iid, object, {Com::IID_IUnknown, IID_IBindStatusCallback});
}

Com::HRESULT CBindStatusCallbackImpl::OnStartBinding(DWORD, IBinding* binding)
{
    // A null binding is refused even when detached; a detached callback accepts a valid binding
    // without passing it on.
    if (!binding)
        return Com::E_INVALIDARG;
    if (request_)
        request_->TakeBinding(binding);
    return Com::S_OK;
}

Com::HRESULT CBindStatusCallbackImpl::GetPriority(long*) { return Com::E_NOTIMPL; }

Com::HRESULT CBindStatusCallbackImpl::OnLowResource(DWORD) { return Com::E_NOTIMPL; }

Com::HRESULT CBindStatusCallbackImpl::OnProgress(Com::ULONG, Com::ULONG, Com::ULONG, const wchar_t*)
{
    return Com::E_NOTIMPL;
}

Com::HRESULT CBindStatusCallbackImpl::OnStopBinding(Com::HRESULT result, const wchar_t*)
{
    if (!request_)
        return Com::S_OK;
    // Without any data the listener still gets a reply to read: an empty one.
    if (!reply_ && Com::Failed(Com::CreateStreamOnHGlobal(&reply_)))
        return Com::S_OK;
    // The listener may end the request (and detach this callback); the binder's reference keeps it alive.
    request_->Stopped(reply_, result);
    return Com::S_OK;
}

Com::HRESULT CBindStatusCallbackImpl::GetBindInfo(DWORD* bindFlags, BINDINFO* bindInfo)
{
    *bindFlags = BINDF_ASYNCHRONOUS | BINDF_GETNEWESTVERSION | BINDF_NO_UI | BINDF_PRAGMA_NO_CACHE;
    // cbSize is saved before the structure is zeroed and then restored, keeping the size the
    // binder set.
    DWORD size = bindInfo->cbSize;
    *bindInfo = BINDINFO{};
    bindInfo->cbSize = size;
    bindInfo->dwBindVerb = verb_;
    if (body_) {
        Com::STATSTG stat;
        body_->Stat(&stat, Com::STATFLAG_NONAME);
        bindInfo->stgmedData.tymed = TYMED_ISTREAM;
        // The binder gets its own reference through QueryInterface, so body_ keeps the callback's
        // reference.
        body_->QueryInterface(Com::IID_IStream, reinterpret_cast<void**>(&bindInfo->stgmedData.pstm));
        bindInfo->cbstgmedData = static_cast<DWORD>(stat.size);
    }
    return Com::S_OK;
}

Com::HRESULT CBindStatusCallbackImpl::OnDataAvailable(DWORD flags, DWORD, FORMATETC*, STGMEDIUM* medium)
{
    // Only the first notification's stream is kept; later ones do not replace it. AddRef comes
    // before releasing any earlier stream.
    if ((flags & BSCF_FIRSTDATANOTIFICATION) && medium && medium->tymed == TYMED_ISTREAM && medium->pstm) {
        medium->pstm->AddRef();
        if (reply_)
            reply_->Release();
        reply_ = medium->pstm;
    }
    return Com::S_OK;
}

Com::HRESULT CBindStatusCallbackImpl::OnObjectAvailable(const Com::IID&, Com::IUnknown*) { return Com::E_NOTIMPL; }

} // namespace Communication
