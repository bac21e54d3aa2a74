/*
 * Checks, against the fixture's server, that a CHttpRequest reports its outcome to an
 * IHttpRequestListener. On success the listener gets the status and the whole reply body. It gets
 * status 0 and an empty body when the port is closed, the reply is cut short or the request is
 * aborted, and no call at all once the request is destroyed. The constructor starts the request
 * but does not answer before returning, so each test pumps with PumpUntil until the expected
 * responses have been recorded. RecordingListener can run a hook from inside the callback, which
 * lets a test destroy the request from within its own notification.
 */
#include "Communication/HttpRequest.h"
#include "RawHttp.h"
#include "ServerFixture.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// One recorded callback: the status it carried and the reply read out as text.
struct Response {
    int status;
    std::string body;
};

class RecordingListener : public Communication::IHttpRequestListener {
public:
    // Sizes the string from the stream's Stat and reads that many bytes in one Read, so a stream
    // holding nothing gives an empty body.
    void OnHttpResponse(int status, Com::IStream* reply) override
    {
        Com::STATSTG stat;
        reply->Stat(&stat, Com::STATFLAG_NONAME);
        std::string body(stat.size, '\0');
        reply->Read(body.data(), static_cast<Com::ULONG>(body.size()), nullptr);
        // Stored before the hook runs, so a hook that destroys the request still leaves the
        // response recorded.
        responses.push_back({status, body});
        if (onResponse)
            onResponse();
    }

    std::vector<Response> responses;
    // Optional hook run after each response is stored; empty by default.
    std::function<void()> onResponse;
};

using HttpRequest = ServerFixture;

TEST_F(HttpRequest, GetHandsStatusAndReplyToTheListener)
{
    RecordingListener listener;
    CHttpRequest request(Host(), Directory(), "start_session.cgi", &listener);
    EXPECT_TRUE(listener.responses.empty());
    // The first check shows nothing arrived during construction; the reply only comes while the
    // test pumps.
    ASSERT_TRUE(PumpUntil([&] { return !listener.responses.empty(); }));
    ASSERT_EQ(listener.responses.size(), 1u);
    EXPECT_EQ(listener.responses[0].status, 200);
    // A prefix check: rfind at position 0 returns 0 only when the body starts with the text, since
    // the session id after it varies.
    EXPECT_EQ(listener.responses[0].body.rfind("status=0&session_id=", 0), 0u) << listener.responses[0].body;
}

TEST_F(HttpRequest, PostSendsTheBody)
{
    RecordingListener listener;
    CHttpRequest request(Host(), Directory(), "send_record.cgi", "data=%00", &listener);
    ASSERT_TRUE(PumpUntil([&] { return !listener.responses.empty(); }));
    EXPECT_EQ(server.RequestCount("send_record.cgi"), 1);
    EXPECT_EQ(listener.responses[0].status, 200);
    // The server could not decrypt one zero byte: its own error, in a well-formed reply.
    EXPECT_EQ(listener.responses[0].body.rfind("status=3&message=", 0), 0u);
}

TEST_F(HttpRequest, NonSuccessStatusesAndAClosedPortReachTheListener)
{
    server.Script("start_session.cgi", 404, "gone");
    RecordingListener listener;
    CHttpRequest notFound(Host(), Directory(), "start_session.cgi", &listener);
    // Port 1 on the loopback is expected to refuse, and that failure arrives as status 0. Both
    // requests share one listener, and the order they finish in is not fixed, so the statuses are
    // sorted before comparing.
    CHttpRequest closed("127.0.0.1:1", Directory(), "start_session.cgi", &listener);
    ASSERT_TRUE(PumpUntil([&] { return listener.responses.size() == 2; }));
    std::vector<int> statuses{listener.responses[0].status, listener.responses[1].status};
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 404}));
}

TEST_F(HttpRequest, AReplyCutOnTheWayReachesTheListenerAsNoReply)
{
    // The peer announces 100 body bytes but its reply holds only 15. The partial body is not
    // handed on, and the listener sees status 0 with an empty body.
    RawHttp::CScriptedPeer peer(
        [](const std::string&) { return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nstatus=0&rank=1"; });
    RecordingListener listener;
    CHttpRequest request(FormatString("127.0.0.1:%d", peer.Port()), Directory(), "send_record.cgi", "data=%00",
                         &listener);
    ASSERT_TRUE(PumpUntil([&] { return !listener.responses.empty(); }));
    EXPECT_EQ(listener.responses[0].status, 0);
    EXPECT_EQ(listener.responses[0].body, "");
}

TEST_F(HttpRequest, AbortStopsWithStatusZeroOnce)
{
    // Hold keeps the server from answering, so the request is still under way when it is aborted.
    server.Hold("start_session.cgi");
    RecordingListener listener;
    CHttpRequest request(Host(), Directory(), "start_session.cgi", &listener);
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("start_session.cgi") == 1; }));
    request.Abort();
    // A second Abort must not produce a second callback; the size check after pumping confirms
    // only one arrived.
    request.Abort();
    ASSERT_TRUE(PumpUntil([&] { return !listener.responses.empty(); }));
    server.Release();
    // Pumping until no binding is left gives a late reply from the released server its chance to
    // reach the listener before the count is checked.
    PumpUntil([] { return !UrlMon::HasActiveBindings(); });
    ASSERT_EQ(listener.responses.size(), 1u);
    EXPECT_EQ(listener.responses[0].status, 0);
    EXPECT_EQ(listener.responses[0].body, "");
}

TEST_F(HttpRequest, ADestroyedRequestCallsNobody)
{
    server.Hold("start_session.cgi");
    RecordingListener listener;
    auto request = std::make_unique<CHttpRequest>(Host(), Directory(), "start_session.cgi", &listener);
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("start_session.cgi") == 1; }));
    // Destroyed while the server still holds the request; after release, any reply must not reach
    // the listener.
    request.reset();
    server.Release();
    EXPECT_TRUE(PumpUntil([] { return !UrlMon::HasActiveBindings(); }));
    EXPECT_TRUE(listener.responses.empty());
}

TEST_F(HttpRequest, TheListenerMayEndTheRequestThatCallsIt)
{
    RecordingListener listener;
    auto request = std::make_unique<CHttpRequest>(Host(), Directory(), "start_session.cgi", &listener);
    // The hook destroys the request from inside its own OnHttpResponse, so this passes only if the
    // request can be destroyed during its own callback.
    listener.onResponse = [&] { request.reset(); };
    ASSERT_TRUE(PumpUntil([&] { return !listener.responses.empty(); }));
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(listener.responses[0].status, 200);
}

} // namespace
