/*
 * Records what the binder reports to a test: each notification appends its name to events in call
 * order, OnStartBinding keeps an added reference to the binding until the destructor, and
 * OnStopBinding uses that binding to read the HTTP status. GetBindInfo turns the request into a
 * POST when a body was given, and OnDataAvailable copies the first stream notification into reply.
 * Bind starts the request with this object as the callback. The notifications arrive only while a
 * test pumps, for example through PumpUntil, which calls UrlMon::PumpBindings.
 */
#include "RecordingCallback.h"

#include <cstring>

using namespace UrlMon;

// body_ is only pointed to, not copied, so the string must stay alive until GetBindInfo has run.
RecordingCallback::RecordingCallback(const std::string* body) : body_(body) {}

RecordingCallback::~RecordingCallback()
{
    if (binding)
        binding->Release();
}

Com::HRESULT RecordingCallback::QueryInterface(const Com::IID& iid, void** object)
{
    // Only IUnknown and IBindStatusCallback are offered to AnswerQuery.
    return AnswerQuery(iid, object, {Com::IID_IUnknown, IID_IBindStatusCallback});
}

Com::HRESULT RecordingCallback::OnStartBinding(DWORD, IBinding* started)
{
    events.push_back("start");
    // The reference taken here is the one the destructor releases; a second start would overwrite
    // binding without releasing the first.
    started->AddRef();
    binding = started;
    return Com::S_OK;
}

Com::HRESULT RecordingCallback::OnStopBinding(Com::HRESULT result, const wchar_t*)
{
    events.push_back("stop");
    ++stops;
    stopResult = result;
    IWinInetHttpInfo* info = nullptr;
    // If no start came before the stop, binding is null and statusAtStop stays at -1.
    if (binding && Com::Succeeded(binding->QueryInterface(IID_IWinInetHttpInfo, reinterpret_cast<void**>(&info)))) {
        std::uint32_t status = 0;
        // size goes in as the buffer's byte count and may come back changed.
        DWORD size = sizeof status;
        // HTTP_QUERY_FLAG_NUMBER asks for the status as a number written into the four bytes of
        // status, for example 404, rather than as text.
        if (Com::Succeeded(info->QueryInfo(HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr, nullptr)))
            statusAtStop = static_cast<int>(status);
        info->Release();
    }
    return Com::S_OK;
}

Com::HRESULT RecordingCallback::GetBindInfo(DWORD* flags, BINDINFO* info)
{
    events.push_back("info");
    *flags = BINDF_ASYNCHRONOUS | BINDF_GETNEWESTVERSION | BINDF_NO_UI | BINDF_PRAGMA_NO_CACHE;
    *info = BINDINFO{};
    // Without a body the BINDINFO stays zeroed, so the request is a plain GET with no data.
    if (body_) {
        Com::IStream* stream = nullptr;
        Com::CreateStreamOnHGlobal(&stream);
        stream->Write(body_->data(), static_cast<Com::ULONG>(body_->size()), nullptr);
        info->dwBindVerb = BINDVERB_POST;
        info->stgmedData.tymed = TYMED_ISTREAM;
        info->stgmedData.pstm = stream;
        // The stream and cbstgmedData both carry the body's length, so the binder is told exactly
        // how many bytes to send.
        info->cbstgmedData = static_cast<DWORD>(body_->size());
    }
    return Com::S_OK;
}

Com::HRESULT RecordingCallback::OnDataAvailable(DWORD flags, DWORD size, FORMATETC*, STGMEDIUM* medium)
{
    events.push_back("data");
    // Only the first notification's stream is read; later ones just add "data" to events.
    if ((flags & BSCF_FIRSTDATANOTIFICATION) && medium->tymed == TYMED_ISTREAM) {
        reply.assign(size, '\0');
        Com::ULONG read = 0;
        medium->pstm->Read(reply.data(), size, &read);
        // reply shrinks to the count actually read, so a short read leaves no trailing zero bytes.
        reply.resize(read);
    }
    return Com::S_OK;
}

Com::HRESULT RecordingCallback::Bind(const std::string& url)
{
    IMoniker* moniker = nullptr;
    IBindCtx* context = nullptr;
    // Each char is widened on its own, so only ASCII URLs keep their characters.
    std::wstring wide(url.begin(), url.end());
    Com::HRESULT hr = CreateURLMoniker(nullptr, wide.c_str(), &moniker);
    if (Com::Succeeded(hr))
        hr = CreateAsyncBindCtx(0, this, nullptr, &context);
    void* object = nullptr;
    if (Com::Succeeded(hr))
        hr = moniker->BindToStorage(context, nullptr, Com::IID_IStream, &object);
    // Both are released on every path; a step that failed earlier leaves its pointer null and it
    // is skipped.
    if (context)
        context->Release();
    if (moniker)
        moniker->Release();
    return hr;
}
