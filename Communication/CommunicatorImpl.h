#pragma once
// The client behind ICommunicator: a small state machine over the session request
// ("start_session.cgi") and the record upload ("send_record.cgi").
#include "Communication/Communicator.h"
#include "Communication/HttpRequest.h"

#include <map>
#include <string>
#include <string_view>

namespace Communication {

class CCommunicatorImpl;

// A reply: names to values, both percent-decoded; the last of a repeated name wins.
using Reply = std::map<std::string, std::string>;
// The protocol's replies are a few hundred bytes; anything far larger is not one.
inline constexpr std::size_t MaxReplySize = 16 * 1024;
Reply ParseReply(std::string_view text);
// A reply over MaxReplySize is not read: it throws ServerError code 1, as a reply without its fields.
Reply ParseReply(Com::IStream* stream);

// One state of the client: stateless, replaced as a whole on every transition.
class ICommunicatorState {
public:
    virtual ~ICommunicatorState() = default;
    virtual void OnStart(CCommunicatorImpl* communicator) = 0;
    virtual void OnHttpResponse(CCommunicatorImpl* communicator, int status, Com::IStream* reply) = 0;
};

class CCommunicatorImpl final : public ICommunicator, public IHttpRequestListener {
public:
    CCommunicatorImpl();

    void Start(const CString& host, const CString& directory, const CRankingRecord& record,
               ICommunicatorListener* listener) override;
    void Abort() override;
    void OnHttpResponse(int status, Com::IStream* reply) override;

    // For the states. The listener is always their last touch of the client, which
    // the listener may release.
    void SetState(const CSharedPtr<ICommunicatorState>& state) { state_ = state; }
    ICommunicatorListener* Listener() const { return listener_; }
    // GET of the session; a failing platform call is thrown as a long.
    void SendStartSession();
    // POST of the encrypted record, given the session reply; throws ServerError or a long.
    void SendRecord(Com::IStream* reply);
    // The rank of the upload reply; throws ServerError.
    static int ReceiveRank(Com::IStream* reply);
    // Throws ServerError unless the reply's status is 0.
    static void CheckStatus(const Reply& reply);

private:
    CSharedPtr<ICommunicatorState> state_;
    CString host_;
    CString directory_;
    int course_ = 0;
    int bike_ = 0;
    int time_ = 0;
    CString userName_;
    CSharedPtr<CDigestList> digestList_;
    ICommunicatorListener* listener_ = nullptr;
    CSharedPtr<CHttpRequest> request_;
};

class CCommunicatorStateInitial final : public ICommunicatorState {
public:
    void OnStart(CCommunicatorImpl* communicator) override;
    void OnHttpResponse(CCommunicatorImpl*, int, Com::IStream*) override {}
};

class CCommunicatorStateStartSession final : public ICommunicatorState {
public:
    void OnStart(CCommunicatorImpl*) override {}
    void OnHttpResponse(CCommunicatorImpl* communicator, int status, Com::IStream* reply) override;
};

class CCommunicatorStateSendRecord final : public ICommunicatorState {
public:
    void OnStart(CCommunicatorImpl*) override {}
    void OnHttpResponse(CCommunicatorImpl* communicator, int status, Com::IStream* reply) override;
};

// The three final states ignore everything.
class CCommunicatorStateFinal : public ICommunicatorState {
public:
    void OnStart(CCommunicatorImpl*) override {}
    void OnHttpResponse(CCommunicatorImpl*, int, Com::IStream*) override {}
};
class CCommunicatorStateFinished final : public CCommunicatorStateFinal {};
class CCommunicatorStateError final : public CCommunicatorStateFinal {};
class CCommunicatorStateAborted final : public CCommunicatorStateFinal {};

} // namespace Communication
