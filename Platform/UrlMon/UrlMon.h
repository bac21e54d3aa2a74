#pragma once
// URL monikers with asynchronous binding, as the ranking client meets them:
// a moniker for an http URL, a bind context that carries the client's status
// callback, the binding with its abort and its HTTP status, and URL unescaping.
//
// There is no thread: the message loop calls PumpBindings, and every notification
// of a binding arrives from inside that call, on the thread that runs the loop.
#include "Platform/COM/Com.h"

#include <cstdint>

namespace UrlMon {

using Com::HRESULT;
using Com::ULONG;
using DWORD = std::uint32_t;

// BindToStorage started the binding; the object comes through the callback.
constexpr HRESULT MK_S_ASYNCHRONOUS = 0x000401E8;
// The transfer ended without a reply (refused connection, broken transfer).
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = static_cast<HRESULT>(0x800C0008u);

enum BindFlags : DWORD {
    BINDF_ASYNCHRONOUS = 0x1,
    BINDF_GETNEWESTVERSION = 0x10,
    BINDF_NO_UI = 0x800,
    BINDF_PRAGMA_NO_CACHE = 0x2000,
};
enum BindVerb : DWORD { BINDVERB_GET = 0, BINDVERB_POST = 1 };
enum Tymed : DWORD { TYMED_NULL = 0, TYMED_ISTREAM = 4 };
enum BindStatusFlags : DWORD {
    BSCF_FIRSTDATANOTIFICATION = 0x1,
    BSCF_LASTDATANOTIFICATION = 0x4,
    BSCF_DATAFULLYAVAILABLE = 0x8,
};
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr DWORD URL_UNESCAPE_INPLACE = 0x00100000;

constexpr Com::IID IID_IBinding{0x79EAC9C0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
constexpr Com::IID IID_IBindStatusCallback{0x79EAC9C1, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
constexpr Com::IID IID_IWinInetHttpInfo{0x79EAC9D8, 0xBAFA, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

// A storage medium: here always a stream or nothing. The receiver of a medium
// in GetBindInfo gives up its stream reference once it has read it.
struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    Com::IStream* pstm = nullptr;
    Com::IUnknown* pUnkForRelease = nullptr;
};

struct FORMATETC {
    std::uint16_t cfFormat = 0;
    DWORD tymed = TYMED_ISTREAM;
};

struct BINDINFO {
    DWORD cbSize = sizeof(BINDINFO);
    STGMEDIUM stgmedData;
    DWORD dwBindVerb = BINDVERB_GET;
    DWORD cbstgmedData = 0;
};

class IBinding : public Com::IUnknown {
public:
    // Stops the transfer; the callback then gets OnStopBinding(E_ABORT) from the next pump.
    virtual HRESULT Abort() = 0;

protected:
    ~IBinding() = default;
};

class IWinInetHttpInfo : public Com::IUnknown {
public:
    // HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER writes the status as a 32-bit
    // number: 0 while no status line has arrived, or when none ever came.
    virtual HRESULT QueryInfo(DWORD option, void* buffer, DWORD* size, DWORD* flags, DWORD* reserved) = 0;

protected:
    ~IWinInetHttpInfo() = default;
};

class IBindStatusCallback : public Com::IUnknown {
public:
    virtual HRESULT OnStartBinding(DWORD reserved, IBinding* binding) = 0;
    virtual HRESULT GetPriority(long* priority) = 0;
    virtual HRESULT OnLowResource(DWORD reserved) = 0;
    virtual HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, const wchar_t* statusText) = 0;
    virtual HRESULT OnStopBinding(HRESULT result, const wchar_t* error) = 0;
    virtual HRESULT GetBindInfo(DWORD* bindFlags, BINDINFO* bindInfo) = 0;
    virtual HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT OnObjectAvailable(const Com::IID& iid, Com::IUnknown* object) = 0;

protected:
    ~IBindStatusCallback() = default;
};

// Carries the status callback of one binding.
class IBindCtx : public Com::IUnknown {
public:
    virtual IBindStatusCallback* StatusCallback() = 0;

protected:
    ~IBindCtx() = default;
};

class IMoniker : public Com::IUnknown {
public:
    // Asks the callback for its bind information, starts the transfer, calls
    // OnStartBinding and returns MK_S_ASYNCHRONOUS with no object. Only
    // asynchronous binding to a stream is offered.
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, const Com::IID& iid, void** object) = 0;

protected:
    ~IMoniker() = default;
};

// A moniker for an absolute http URL; base monikers are not supported.
HRESULT CreateURLMoniker(IMoniker* base, const wchar_t* url, IMoniker** moniker);
HRESULT CreateAsyncBindCtx(DWORD reserved, IBindStatusCallback* callback, void* enumerator, IBindCtx** context);

// Advances every transfer and delivers the notifications of the bindings that ended
// or were aborted since the last call. True while bindings remain under way.
bool PumpBindings();
bool HasActiveBindings();

// Decodes "%HH" (hex digits of either case) in place; everything else, "+" too, stays.
// Only the in-place form (URL_UNESCAPE_INPLACE) is offered.
HRESULT UrlUnescapeA(char* url, char* unescaped, DWORD* size, DWORD flags);

} // namespace UrlMon
