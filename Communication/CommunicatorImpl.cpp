#include "Communication/CommunicatorImpl.h"

#include "Communication/DigestList.h"
#include "Communication/RecordForm.h"
#include "Platform/UrlMon/UrlMon.h"
#include "Platform/Win32/Kernel.h"

#include <algorithm>
#include <exception>

namespace Communication {

namespace {

const std::string StatusName = "status";
const std::string MessageName = "message";
const std::string SessionIdName = "session_id";
const std::string RankName = "rank";

// Percent sequences decoded; "+" stays; the text ends at the first zero byte.
std::string UrlDecode(const std::string& text)
{
    std::string buffer = text;
    UrlMon::UrlUnescapeA(buffer.data(), nullptr, nullptr, UrlMon::URL_UNESCAPE_INPLACE);
    return std::string(buffer.c_str());
}

// A field every reply of its kind carries: a reply without it is a server error.
const std::string& RequiredField(const Reply& reply, const std::string& name)
{
    auto found = reply.find(name);
    if (found == reply.end())
        throw ServerError{1, ""};
    return found->second;
}

// Runs one step of an exchange. On an error the client moves to Error and the listener
// hears of it; that call is the last touch of the client, which the listener may release.
// True when the step went through.
template <typename Step>
bool RunStep(CCommunicatorImpl* communicator, Step step)
{
    ICommunicatorListener* listener = communicator->Listener();
    auto toError = [communicator] {
        communicator->SetState(CSharedPtr<ICommunicatorState>(new CCommunicatorStateError));
    };
    try {
        step();
        return true;
    } catch (const ServerError& error) {
        toError();
        listener->OnServerError(error.code, CString(error.message));
    } catch (long code) {
        toError();
        listener->OnFailure(code);
    } catch (const std::exception&) {
        // Out of memory and the like: a failure on this side all the same.
        toError();
        listener->OnFailure(Com::E_FAIL);
    }
    return false;
}

// A reply other than 200 ends the upload; its body is not read.
bool IsHttpError(CCommunicatorImpl* communicator, int status)
{
    if (status == 200)
        return false;
    ICommunicatorListener* listener = communicator->Listener();
    communicator->SetState(CSharedPtr<ICommunicatorState>(new CCommunicatorStateError));
    listener->OnHttpError(status);
    return true;
}

} // namespace

Reply ParseReply(std::string_view text)
{
    // One pass: "&" and "=" lie below every trail byte of code page 932, so a byte
    // scan never cuts a double-byte character.
    Reply reply;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = std::min(text.find('&', from), text.size());
        std::string_view piece = text.substr(from, end - from);
        std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos)
            reply[UrlDecode(std::string(piece.substr(0, equals)))] = UrlDecode(std::string(piece.substr(equals + 1)));
        from = end + 1;
    }
    return reply;
}

Reply ParseReply(Com::IStream* stream)
{
    Com::STATSTG stat;
    stream->Stat(&stat, Com::STATFLAG_NONAME);
    if (stat.size > MaxReplySize)
        throw ServerError{1, ""};
    std::string text(static_cast<std::size_t>(stat.size), '\0');
    stream->Read(text.data(), static_cast<Com::ULONG>(text.size()), nullptr);
    return ParseReply(text);
}

CCommunicatorImpl::CCommunicatorImpl() : state_(new CCommunicatorStateInitial) {}

void CCommunicatorImpl::Start(const CString& host, const CString& directory, const CRankingRecord& record,
                              ICommunicatorListener* listener)
{
    host_ = host;
    directory_ = directory;
    course_ = record.course;
    bike_ = record.bike;
    time_ = record.time;
    userName_ = record.userName;
    digestList_ = record.digestList;
    listener_ = listener;
    CSharedPtr<ICommunicatorState> state = state_;
    state->OnStart(this);
}

void CCommunicatorImpl::Abort()
{
    if (request_)
        request_->Abort();
    SetState(CSharedPtr<ICommunicatorState>(new CCommunicatorStateAborted));
}

void CCommunicatorImpl::OnHttpResponse(int status, Com::IStream* reply)
{
    reply->AddRef();
    CSharedPtr<ICommunicatorState> state = state_;
    state->OnHttpResponse(this, status, reply);
    reply->Release();
}

void CCommunicatorImpl::SendStartSession()
{
    // Handles here are copied rather than moved: g++ -O2 takes a moved-from handle's
    // release for a delete of its static count and warns.
    CSharedPtr<CHttpRequest> request(new CHttpRequest(host_, directory_, "start_session.cgi", this));
    request_ = request;
}

void CCommunicatorImpl::SendRecord(Com::IStream* reply)
{
    Reply session = ParseReply(reply);
    CheckStatus(session);
    CRecordFields fields{RequiredField(session, SessionIdName), course_, bike_, time_, userName_.Std()};
    std::string body = MakeRecordBody(fields.sessionId, SerializeRecordForm(fields, digestList_.Get()));
    CSharedPtr<CHttpRequest> request(new CHttpRequest(host_, directory_, "send_record.cgi", body, this));
    request_ = request;
}

int CCommunicatorImpl::ReceiveRank(Com::IStream* reply)
{
    Reply upload = ParseReply(reply);
    CheckStatus(upload);
    return Win32::AsciiToInt(RequiredField(upload, RankName).c_str());
}

void CCommunicatorImpl::CheckStatus(const Reply& reply)
{
    int code = Win32::AsciiToInt(RequiredField(reply, StatusName).c_str());
    if (code == 0)
        return;
    auto message = reply.find(MessageName);
    throw ServerError{code, message == reply.end() ? std::string() : message->second};
}

void CCommunicatorStateInitial::OnStart(CCommunicatorImpl* communicator)
{
    RunStep(communicator, [communicator] {
        communicator->SendStartSession();
        communicator->SetState(CSharedPtr<ICommunicatorState>(new CCommunicatorStateStartSession));
    });
}

void CCommunicatorStateStartSession::OnHttpResponse(CCommunicatorImpl* communicator, int status, Com::IStream* reply)
{
    if (IsHttpError(communicator, status))
        return;
    RunStep(communicator, [communicator, reply] {
        communicator->SendRecord(reply);
        communicator->SetState(CSharedPtr<ICommunicatorState>(new CCommunicatorStateSendRecord));
    });
}

void CCommunicatorStateSendRecord::OnHttpResponse(CCommunicatorImpl* communicator, int status, Com::IStream* reply)
{
    if (IsHttpError(communicator, status))
        return;
    int rank = 0;
    bool received = RunStep(communicator, [communicator, reply, &rank] {
        rank = CCommunicatorImpl::ReceiveRank(reply);
        communicator->SetState(CSharedPtr<ICommunicatorState>(new CCommunicatorStateFinished));
    });
    if (received)
        communicator->Listener()->OnRank(rank);
}

CSharedPtr<ICommunicator> CreateCommunicator()
{
    return CSharedPtr<ICommunicator>(static_cast<ICommunicator*>(new CCommunicatorImpl));
}

} // namespace Communication
