// Bindings over libcurl's multi interface. Each running binding owns an easy
// handle in the one process-wide multi handle; PumpBindings advances them and,
// for each that has ended, hands the reply and the stop to its callback.
#include "Platform/UrlMon/UrlMon.h"

#include "Platform/COM/RefCounted.h"
#include "Platform/Win32/CodePage.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace UrlMon {

namespace {

using namespace Com;

class CBinding;

// The transfers of the process. Each list holds one reference to its bindings.
class CTransfers {
public:
    CTransfers()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }
    ~CTransfers();

    CURLM* Multi() { return multi_; }
    std::vector<CBinding*> running;
    std::deque<CBinding*> stopped;

private:
    CURLM* multi_;
};

// Made with the first binding: a program that never binds never starts libcurl.
bool transfersMade = false;

CTransfers& Transfers()
{
    static CTransfers transfers;
    transfersMade = true;
    return transfers;
}

class CBinding final : public IBinding, public IWinInetHttpInfo {
public:
    CBinding(IBindStatusCallback* callback, std::string url, std::string body, DWORD verb, DWORD bindFlags)
        : callback_(callback), url_(std::move(url)), body_(std::move(body)), post_(verb == BINDVERB_POST)
    {
        callback_->AddRef();
        noCache_ = (bindFlags & BINDF_PRAGMA_NO_CACHE) != 0;
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IBinding)
            *object = static_cast<IBinding*>(this);
        else if (iid == IID_IWinInetHttpInfo)
            *object = static_cast<IWinInetHttpInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override
    {
        ULONG left = --count_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT Abort() override
    {
        CTransfers& transfers = Transfers();
        switch (phase_) {
        case Phase::Running:
            MoveToStopped(transfers);
            break;
        case Phase::Stopping:
            break;
        case Phase::Stopped:
            return S_FALSE;
        }
        phase_ = Phase::Stopping;
        result_ = E_ABORT;
        status_ = 0;
        reply_.clear();
        return S_OK;
    }

    HRESULT QueryInfo(DWORD option, void* buffer, DWORD* size, DWORD*, DWORD*) override
    {
        if (option != (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER) || !buffer || !size || *size < 4)
            return E_INVALIDARG;
        std::uint32_t status = static_cast<std::uint32_t>(status_);
        std::memcpy(buffer, &status, sizeof status);
        *size = sizeof status;
        return S_OK;
    }

    // Adds the transfer to the multi handle; false when curl cannot make it.
    bool Start()
    {
        easy_ = curl_easy_init();
        if (!easy_)
            return false;
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        // A server that redirects in a circle would otherwise be asked again and again.
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, MaxRedirects);
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CBinding::Receive);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        if (post_) {
            curl_easy_setopt(easy_, CURLOPT_POST, 1L);
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
            // The body goes at once, as the system's binder sends it; no interim reply is awaited.
            headers_ = curl_slist_append(headers_, "Expect:");
        }
        if (noCache_) {
            headers_ = curl_slist_append(headers_, "Pragma: no-cache");
            headers_ = curl_slist_append(headers_, "Cache-Control: no-cache");
        }
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        if (curl_multi_add_handle(Transfers().Multi(), easy_) != CURLM_OK)
            return false;
        AddRef();
        Transfers().running.push_back(this);
        return true;
    }

    // The transfer has ended: keep what curl says, queue the notifications.
    void Complete(CURLcode code)
    {
        CTransfers& transfers = Transfers();
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        status_ = status;
        result_ = code == CURLE_OK ? S_OK : INET_E_DOWNLOAD_FAILURE;
        MoveToStopped(transfers);
        phase_ = Phase::Stopping;
    }

    // Hands the reply (unless aborted) and the stop to the callback, which the binding then lets go.
    void Deliver()
    {
        phase_ = Phase::Stopped;
        IBindStatusCallback* callback = callback_;
        callback_ = nullptr;
        if (result_ != E_ABORT) {
            IStream* stream = nullptr;
            if (Succeeded(CreateStreamOnHGlobal(&stream))) {
                stream->Write(reply_.data(), static_cast<ULONG>(reply_.size()), nullptr);
                stream->Seek(0, STREAM_SEEK_SET, nullptr);
                STGMEDIUM medium;
                medium.tymed = TYMED_ISTREAM;
                medium.pstm = stream;
                FORMATETC format;
                callback->OnDataAvailable(BSCF_FIRSTDATANOTIFICATION | BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE,
                                          static_cast<DWORD>(reply_.size()), &format, &medium);
                stream->Release();
            }
        }
        callback->OnStopBinding(result_, nullptr);
        callback->Release();
    }

    // Drops the transfer at the end of the process.
    void Discard()
    {
        if (phase_ == Phase::Running)
            curl_multi_remove_handle(Transfers().Multi(), easy_);
        phase_ = Phase::Stopped;
    }

private:
    enum class Phase { Running, Stopping, Stopped };

    ~CBinding()
    {
        if (callback_)
            callback_->Release();
        if (easy_)
            curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }

    // Takes the transfer out of the multi handle and queues it for the next pump.
    void MoveToStopped(CTransfers& transfers)
    {
        curl_multi_remove_handle(transfers.Multi(), easy_);
        transfers.running.erase(std::find(transfers.running.begin(), transfers.running.end(), this));
        transfers.stopped.push_back(this); // the reference moves with it
    }

    // A hostile or broken server cannot make the program hold more than this: the replies the
    // game asks for are a few hundred bytes. Refusing the piece makes curl fail the transfer.
    static constexpr std::size_t MaxReply = std::size_t{1} << 20;
    static constexpr long MaxRedirects = 5;

    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self)
    {
        std::string& reply = static_cast<CBinding*>(self)->reply_;
        std::size_t bytes = size * count; // curl gives size 1
        if (bytes > MaxReply - reply.size()) {
            reply.clear();
            return 0;
        }
        reply.append(data, bytes);
        return bytes;
    }

    std::atomic<ULONG> count_{1};
    IBindStatusCallback* callback_;
    std::string url_;
    std::string body_;
    bool post_;
    bool noCache_ = false;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string reply_;
    long status_ = 0;
    HRESULT result_ = S_OK;
    Phase phase_ = Phase::Running;
};

CTransfers::~CTransfers()
{
    for (CBinding* binding : running) {
        binding->Discard();
        binding->Release();
    }
    for (CBinding* binding : stopped)
        binding->Release();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
}

// Reads the POST body the callback offers and gives its stream reference back.
std::string TakeBody(STGMEDIUM& medium, DWORD size)
{
    std::string body;
    if (medium.tymed == TYMED_ISTREAM && medium.pstm) {
        body.resize(size);
        ULONG read = 0;
        medium.pstm->Seek(0, STREAM_SEEK_SET, nullptr);
        medium.pstm->Read(body.data(), size, &read);
        body.resize(read);
        medium.pstm->Release();
    }
    if (medium.pUnkForRelease)
        medium.pUnkForRelease->Release();
    medium = STGMEDIUM{};
    return body;
}

class CBindCtx final : public CRefCounted<IBindCtx> {
public:
    explicit CBindCtx(IBindStatusCallback* callback) : callback_(callback) { callback_->AddRef(); }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerQuery(iid, object, {IID_IUnknown});
    }
    IBindStatusCallback* StatusCallback() override { return callback_; }

private:
    ~CBindCtx() override { callback_->Release(); }

    IBindStatusCallback* callback_;
};

class CUrlMoniker final : public CRefCounted<IMoniker> {
public:
    explicit CUrlMoniker(std::string url) : url_(std::move(url)) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerQuery(iid, object, {IID_IUnknown});
    }

    HRESULT BindToStorage(IBindCtx* context, IMoniker* left, const IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!context || left || !(iid == IID_IStream))
            return E_INVALIDARG;
        IBindStatusCallback* callback = context->StatusCallback();
        DWORD flags = 0;
        BINDINFO info;
        HRESULT hr = callback->GetBindInfo(&flags, &info);
        if (Failed(hr))
            return hr;
        std::string body = TakeBody(info.stgmedData, info.cbstgmedData);
        if (!(flags & BINDF_ASYNCHRONOUS))
            return E_NOTIMPL;
        if (info.dwBindVerb != BINDVERB_GET && info.dwBindVerb != BINDVERB_POST)
            return E_NOTIMPL;

        CBinding* binding = new CBinding(callback, url_, std::move(body), info.dwBindVerb, flags);
        if (!binding->Start()) {
            binding->Release();
            return E_FAIL;
        }
        callback->OnStartBinding(0, binding);
        binding->Release();
        return MK_S_ASYNCHRONOUS;
    }

private:
    ~CUrlMoniker() override = default;

    std::string url_;
};

} // namespace

HRESULT CreateURLMoniker(IMoniker* base, const wchar_t* url, IMoniker** moniker)
{
    if (!moniker)
        return E_POINTER;
    *moniker = nullptr;
    if (base || !url)
        return E_INVALIDARG;
    *moniker = new CUrlMoniker(Win32::Cp932ToUtf8(Win32::WideToCp932(url)));
    return S_OK;
}

HRESULT CreateAsyncBindCtx(DWORD, IBindStatusCallback* callback, void*, IBindCtx** context)
{
    if (!context)
        return E_POINTER;
    *context = nullptr;
    if (!callback)
        return E_INVALIDARG;
    *context = new CBindCtx(callback);
    return S_OK;
}

bool PumpBindings()
{
    if (!transfersMade)
        return false;
    CTransfers& transfers = Transfers();
    if (!transfers.running.empty()) {
        int stillRunning = 0;
        curl_multi_perform(transfers.Multi(), &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(transfers.Multi(), &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CBinding* binding = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &binding);
            binding->Complete(message->data.result);
        }
    }
    // Notifications may start or abort bindings: those wait for the next pump.
    std::deque<CBinding*> ready;
    ready.swap(transfers.stopped);
    for (CBinding* binding : ready) {
        binding->Deliver();
        binding->Release();
    }
    return HasActiveBindings();
}

bool HasActiveBindings()
{
    if (!transfersMade)
        return false;
    CTransfers& transfers = Transfers();
    return !transfers.running.empty() || !transfers.stopped.empty();
}

} // namespace UrlMon
