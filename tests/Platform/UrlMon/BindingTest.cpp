/*
 * Runs URL-moniker bindings against a local TestHttpServer through RecordingCallback, which
 * records each callback event by name along with the reply, the stop result and the HTTP status at
 * the stop. Bind itself delivers only info and start. Data and stop arrive only while PumpBindings
 * or PumpUntil runs, so every test pumps until its callback has stopped. The fixture's TearDown
 * then pumps until no binding is active, failing a test that leaves one running. The last test
 * checks UrlUnescapeA's in-place percent decoding.
 */
#include "Platform/UrlMon/UrlMon.h"
#include "RecordingCallback.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

namespace {

using namespace UrlMon;

// Every test leaves no binding behind for the next.
class Binding : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(PumpUntil([] { return !HasActiveBindings(); })); }

    TestHttpServer server;
};

TEST_F(Binding, GetDeliversReplyAndStatusOnlyFromThePump)
{
    // The callback is a reference-counted object created with new and freed only through Release.
    RecordingCallback* callback = new RecordingCallback;
    EXPECT_EQ(callback->Bind(server.Url("/status/200")), MK_S_ASYNCHRONOUS);
    // Right after Bind only info and start have arrived; data and stop need the pump.
    EXPECT_EQ(callback->events, (std::vector<std::string>{"info", "start"}));
    ASSERT_TRUE(PumpUntil([&] { return callback->stops == 1; }));
    EXPECT_EQ(callback->events, (std::vector<std::string>{"info", "start", "data", "stop"}));
    EXPECT_EQ(callback->stopResult, Com::S_OK);
    EXPECT_EQ(callback->statusAtStop, 200);
    EXPECT_EQ(callback->reply, "s");
    ReceivedRequest request = server.LastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/status/200");
    EXPECT_EQ(request.body, "");
    // The request asks not to be served from a cache, through both header forms.
    EXPECT_EQ(request.headers["Pragma"], "no-cache");
    EXPECT_EQ(request.headers["Cache-Control"], "no-cache");
    callback->Release();
}

TEST_F(Binding, PostSendsTheWholeBodyAnnouncedWithItsSize)
{
    // Bytes 0 to 255 repeat, zero bytes included, so a body treated as a C string would be cut
    // short. The body is 5 + 3000 = 3005 bytes.
    std::string body = "data=";
    for (int i = 0; i < 3000; ++i)
        body += static_cast<char>(i & 0xFF);
    RecordingCallback* callback = new RecordingCallback(&body);
    EXPECT_EQ(callback->Bind(server.Url("/echo")), MK_S_ASYNCHRONOUS);
    ASSERT_TRUE(PumpUntil([&] { return callback->stops == 1; }));
    ReceivedRequest request = server.LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers["Content-Length"], std::to_string(body.size()));
    // No Expect header is sent, so the server never has to answer 100 Continue before the body
    // arrives.
    EXPECT_EQ(request.headers.count("Expect"), 0u);
    EXPECT_TRUE(request.body == body);
    EXPECT_TRUE(callback->reply == body);
    callback->Release();
}

TEST_F(Binding, PassesTheHttpStatusThrough)
{
    // Error statuses still stop with S_OK: the status reaches the callback as data and does not
    // make the binding fail.
    for (int status : {200, 404, 500}) {
        RecordingCallback* callback = new RecordingCallback;
        callback->Bind(server.Url("/status/" + std::to_string(status)));
        ASSERT_TRUE(PumpUntil([&] { return callback->stops == 1; }));
        EXPECT_EQ(callback->statusAtStop, status);
        EXPECT_EQ(callback->stopResult, Com::S_OK);
        callback->Release();
    }
}

TEST_F(Binding, AReplyBeyondTheLimitFailsWithoutBeingKept)
{
    RecordingCallback* callback = new RecordingCallback;
    callback->Bind(server.Url("/endless"));
    ASSERT_TRUE(PumpUntil([&] { return callback->stops == 1; }));
    // /endless keeps sending. Past the limit the stop carries INET_E_DOWNLOAD_FAILURE, and nothing
    // received is handed over.
    EXPECT_EQ(callback->stopResult, INET_E_DOWNLOAD_FAILURE);
    EXPECT_EQ(callback->reply, "");
    callback->Release();
}

TEST_F(Binding, AClosedPortGivesStatusZeroAndAnEmptyReply)
{
    int port = server.Port();
    {
        TestHttpServer other; // a port that was open a moment ago, now closed
        port = other.Port();
    }
    RecordingCallback* callback = new RecordingCallback;
    callback->Bind("http://127.0.0.1:" + std::to_string(port) + "/status/200");
    ASSERT_TRUE(PumpUntil([&] { return callback->stops == 1; }));
    EXPECT_EQ(callback->statusAtStop, 0);
    EXPECT_EQ(callback->stopResult, INET_E_DOWNLOAD_FAILURE);
    // A refused connection still reports a data event before the stop. The reply is empty and the
    // status stays 0 because no reply came.
    EXPECT_EQ(callback->events, (std::vector<std::string>{"info", "start", "data", "stop"}));
    EXPECT_EQ(callback->reply, "");
    callback->Release();
}

TEST_F(Binding, ABigReplyArrivesWhole)
{
    RecordingCallback* callback = new RecordingCallback;
    callback->Bind(server.Url("/big"));
    ASSERT_TRUE(PumpUntil([&] { return callback->stops == 1; }));
    EXPECT_TRUE(callback->reply == TestHttpServer::BigReply());
    callback->Release();
}

TEST_F(Binding, AbortStopsOnceWithoutData)
{
    RecordingCallback* callback = new RecordingCallback;
    callback->Bind(server.Url("/hold"));
    // /hold keeps the request open until server.Release, so Abort arrives while the binding is
    // still waiting.
    ASSERT_TRUE(PumpUntil([&] { return server.HeldRequests() == 1; }));
    EXPECT_EQ(callback->binding->Abort(), Com::S_OK);
    EXPECT_EQ(callback->stops, 0); // the stop waits for the pump
    // A second Abort before the stop also returns S_OK.
    EXPECT_EQ(callback->binding->Abort(), Com::S_OK);
    PumpBindings();
    // An aborted binding reports no data event; its stop carries E_ABORT and status 0.
    EXPECT_EQ(callback->events, (std::vector<std::string>{"info", "start", "stop"}));
    EXPECT_EQ(callback->stopResult, Com::E_ABORT);
    EXPECT_EQ(callback->statusAtStop, 0);
    // Releasing the held request after the abort does not produce a second stop. Once stopped,
    // Abort returns S_FALSE.
    server.Release();
    PumpBindings();
    EXPECT_EQ(callback->stops, 1);
    EXPECT_EQ(callback->binding->Abort(), Com::S_FALSE);
    callback->Release();
}

TEST_F(Binding, TheBindingOffersItsHttpInformation)
{
    RecordingCallback* callback = new RecordingCallback;
    callback->Bind(server.Url("/status/200"));
    Com::IUnknown* object = nullptr;
    // The binding answers for IWinInetHttpInfo. It refuses IBindStatusCallback and nulls the out
    // pointer, and it returns E_POINTER when the out pointer itself is null.
    EXPECT_EQ(callback->binding->QueryInterface(IID_IWinInetHttpInfo, reinterpret_cast<void**>(&object)), Com::S_OK);
    object->Release();
    EXPECT_EQ(callback->binding->QueryInterface(IID_IBindStatusCallback, reinterpret_cast<void**>(&object)),
              Com::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(callback->binding->QueryInterface(IID_IBinding, nullptr), Com::E_POINTER);
    callback->Release(); // the binding keeps the callback until its stop
    ASSERT_TRUE(PumpUntil([] { return !HasActiveBindings(); }));
}

TEST(UrlUnescape, DecodesPercentSequencesInPlace)
{
    const struct {
        const char* text;
        std::string decoded;
    } cases[] = {
        {"%41=%42", "A=B"},     {"%4a%4A", "JJ"}, {"a+b", "a+b"},       {"%zz", "%zz"},
        {"x%4", "x%4"},         {"%", "%"},       {"x%00y", "x"},       {"", ""},
        {"%E3%81%82", "\xE3\x81\x82"},
    };
    // Only well-formed %XX escapes decode, in either case of hex, and '+' stays as it is.
    // Malformed or truncated escapes stay as text. %00 ends the C string, so 'x%00y' reads as 'x',
    // and escaped multibyte sequences give their raw bytes.
    for (const auto& c : cases) {
        std::string buffer = c.text;
        EXPECT_EQ(UrlUnescapeA(buffer.data(), nullptr, nullptr, URL_UNESCAPE_INPLACE), Com::S_OK);
        EXPECT_EQ(std::string(buffer.c_str()), c.decoded) << c.text;
    }
    char text[] = "%41";
    // Without URL_UNESCAPE_INPLACE and with no output buffer, the call is rejected with
    // E_INVALIDARG.
    EXPECT_EQ(UrlUnescapeA(text, nullptr, nullptr, 0), Com::E_INVALIDARG);
}

} // namespace
