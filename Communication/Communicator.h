#pragma once
// The ranking client: uploads one delivery time and reports the rank the server gives it.
// One client serves one upload; everything after Start is reported through the listener,
// from the message loop, on the user-interface thread.
#include "LibTavirno/SharedPtr.h"
#include "Platform/MFC/String.h"

#include <string>

class CDigestList;

// What the ranking state hands the client; the digest list is shared, not copied.
struct CRankingRecord {
    int course = 0;
    int bike = 0;
    int time = 0; // milliseconds
    CString userName;
    CSharedPtr<CDigestList> digestList;
};

namespace Communication {

// Exactly one of these per upload; none after Abort, none while the server keeps silent.
class ICommunicatorListener {
public:
    virtual ~ICommunicatorListener() = default;
    virtual void OnRank(int rank) = 0;
    // A reply other than 200; 0 when the server could not be reached.
    virtual void OnHttpError(int status) = 0;
    // The server's status and message; code 1 is a reply that lacks a field the client needs.
    virtual void OnServerError(int code, const CString& message) = 0;
    // A failure on this side (request, cryptography), as a result code.
    virtual void OnFailure(long code) = 0;
};

class ICommunicator {
public:
    virtual ~ICommunicator() = default;
    // host may carry a port ("example.org:8080"); directory begins and ends with "/".
    // The listener must outlive the client. It may release the client from inside its calls.
    virtual void Start(const CString& host, const CString& directory, const CRankingRecord& record,
                       ICommunicatorListener* listener) = 0;
    // Stops the upload; the listener hears nothing more.
    virtual void Abort() = 0;
};

// The client's own error record; thrown by value.
struct ServerError {
    int code;
    std::string message;
};

CSharedPtr<ICommunicator> CreateCommunicator();

} // namespace Communication
