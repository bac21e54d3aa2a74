/*
 * Drives the upload client against the fixture's local ranking server, or against scripted raw
 * peers, and checks what its listener hears. RecordingListener turns each callback into one short
 * line and can run a hook from inside that call, and Upload starts a client and pumps until a line
 * arrives. ParseReply is checked on its own from an in-memory stream, and Repeated and Filled
 * build replies far past and exactly at MaxReplySize. The cases cover ranks, server and HTTP
 * errors, cut and endlessly redirected replies, abort while a request is held, a repeated Start
 * and a listener that releases the client during its callback.
 */
#include "Communication/CommunicatorImpl.h"
#include "Communication/DigestList.h"
#include "Communication/ParameterList.h"
#include "RawHttp.h"
#include "ServerFixture.h"
#include "Storage/MemoryBlock.h"

#include <functional>

namespace {

using namespace Communication;

// Records each callback as one line such as "rank 1", "http 404" or "server 4 used session", in
// the order heard; tests compare the whole list, so a second, unexpected callback also makes them
// fail.
class RecordingListener : public ICommunicatorListener {
public:
    void OnRank(int rank) override { Heard("rank " + std::to_string(rank)); }
    void OnHttpError(int status) override { Heard("http " + std::to_string(status)); }
    void OnServerError(int code, const CString& message) override
    {
        Heard("server " + std::to_string(code) + " " + message.Std());
    }
    void OnFailure(long code) override { Heard("failure " + std::to_string(code)); }

    std::vector<std::string> heard;
    // Runs after the line is stored, still inside the client's callback, so a test can drop its
    // reference to the client right there.
    std::function<void()> onHeard;

private:
    void Heard(const std::string& what)
    {
        heard.push_back(what);
        if (onHeard)
            onHeard();
    }
};

// Writes the bytes into a new stream and rewinds it, so ParseReply reads from the first byte; the
// caller owns the returned reference and must Release it.
Com::IStream* StreamOf(const std::string& bytes)
{
    Com::IStream* stream = nullptr;
    Com::CreateStreamOnHGlobal(&stream);
    stream->Write(bytes.data(), static_cast<Com::ULONG>(bytes.size()), nullptr);
    stream->Seek(0, Com::STREAM_SEEK_SET, nullptr);
    return stream;
}

TEST(ParseReply, SplitsDecodesAndKeepsTheLastValue)
{
    // One table of reply texts and the pairs expected: empty pieces between '&' are skipped, an
    // empty key or value is kept, "a=b=c&x" yields no pairs at all, '+' is not turned into a
    // space, a bad or short percent escape stays as written, a decoded NUL ends the value, and a
    // repeated key keeps its last value.
    const struct {
        std::string text;
        Reply reply;
    } cases[] = {
        {"status=0&session_id=abc", {{"status", "0"}, {"session_id", "abc"}}},
        {"a=1&&b=2", {{"a", "1"}, {"b", "2"}}},
        {"=v", {{"", "v"}}},
        {"n=", {{"n", ""}}},
        {"a=b=c&x", {}},
        {"%41=%42", {{"A", "B"}}},
        {"a+b=c+d", {{"a+b", "c+d"}}},
        {"p=%zz&q=%4", {{"p", "%zz"}, {"q", "%4"}}},
        {"v=x%00y", {{"v", "x"}}},
        {"rank=7&rank=9", {{"rank", "9"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Com::IStream* stream = StreamOf(c.text);
        EXPECT_EQ(ParseReply(stream), c.reply) << c.text;
        stream->Release();
    }
}

// Appends whole copies until the size is reached, so the text can pass it by up to one piece less
// a byte: piece "a=1&" and size 10 give 12 bytes.
std::string Repeated(const std::string& piece, std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += piece;
    return text;
}

// A reply of exactly MaxReplySize bytes: head, as many short pairs as fit, then tail.
std::string Filled(const std::string& head, const std::string& tail)
{
    std::string text = head;
    // A pair is added only while "p=", one padding byte, the '&' and the tail still fit after it,
    // so the padding below never goes negative. With a limit of 20, head "s=0&" and tail "r=4",
    // two pairs fit, the text reaches 12 bytes, the padding is "p=pp&" and the reply is 20 bytes.
    while (text.size() + 4 + 3 + tail.size() <= MaxReplySize)
        text += "a=1&";
    text += "p=" + std::string(MaxReplySize - text.size() - 3 - tail.size(), 'p') + "&";
    return text + tail;
}

// Every record made here points at the same digests list, so files added to it before an upload
// travel in that upload's form.
class Communicator : public ServerFixture {
protected:
    CRankingRecord Record(int time, const char* userName = "ABC", int course = 3) const
    {
        CRankingRecord record;
        record.course = course;
        record.bike = 2;
        record.time = time;
        record.userName = userName;
        record.digestList = digests;
        return record;
    }

    // Starts one upload and pumps until the listener has heard something.
    std::vector<std::string> Upload(const CRankingRecord& record)
    {
        // The listener and client live only for this call, so the result is just the lines heard
        // before PumpUntil returned; if it gives up, the expectation fails and whatever was heard,
        // possibly nothing, is returned.
        RecordingListener listener;
        CSharedPtr<ICommunicator> client = CreateCommunicator();
        client->Start(Host(), Directory(), record, &listener);
        EXPECT_TRUE(PumpUntil([&] { return !listener.heard.empty(); }));
        return listener.heard;
    }

    CSharedPtr<CDigestList> digests{new CDigestList};
};

using Heard = std::vector<std::string>;

TEST_F(Communicator, AnUploadRanksAndTheServerReadsTheExactForm)
{
    Storage::CMemoryBlockImpl course("course", 6), bikes("bikes", 5);
    digests->Add("GameData/Course/Course03.txt", course);
    digests->Add("GameData/BikeData.txt", bikes);
    // The server takes a record only when its form is the canonical one and its digests are these.
    Accept(*digests);
    // The name holds a space, a byte above 0x7F and a backslash byte, so the stored name checks
    // that the form is encoded and decoded byte for byte.
    EXPECT_EQ(Upload(Record(61000, "A B\x83\x5C")), Heard{"rank 1"});

    // Ranking reads the server's board directly, so this checks what was stored and not only what
    // the client heard.
    std::vector<RankingServer::Entry> board = server.Ranking(3);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].time, 61000);
    EXPECT_EQ(board[0].bike, 2);
    EXPECT_EQ(board[0].userName, "A B\x83\x5C");
}

TEST_F(Communicator, TheDigestsOfAWholeDataTreeUploadOnce)
{
    std::vector<std::unique_ptr<Storage::CMemoryBlockImpl>> files;
    for (int i = 0; i < 100; ++i) {
        std::string name = "GameData/Object/binary/Model" + std::to_string(i) + ".x";
        files.push_back(std::make_unique<Storage::CMemoryBlockImpl>(name.c_str(), 6));
        digests->Add(name.c_str(), *files.back());
    }
    // A hundred files make a long form; one session and one stored record show it went up in a
    // single upload.
    Accept(*digests);
    EXPECT_EQ(Upload(Record(61000)), Heard{"rank 1"});
    EXPECT_EQ(server.Sessions().size(), 1u);
    EXPECT_EQ(server.Ranking(3).size(), 1u);
}

TEST_F(Communicator, AFasterTimeRanksFirstAndASlowerThird)
{
    EXPECT_EQ(Upload(Record(61000)), Heard{"rank 1"});
    EXPECT_EQ(Upload(Record(50000)), Heard{"rank 1"});
    // Rank is one more than the faster times on course 3: 70000 is behind 50000 and 61000, so
    // third.
    EXPECT_EQ(Upload(Record(70000)), Heard{"rank 3"});
    EXPECT_EQ(server.Ranking(3).size(), 3u);
}

TEST_F(Communicator, ServerErrorsOfTheUpload)
{
    // Course 99 is unknown to the server, which refuses with code 5 and its message.
    EXPECT_EQ(Upload(Record(61000, "ABC", 99)), Heard{"server 5 unknown course"});
    // The session is spent, even by a refused record: sending it again is refused for that.
    server.Script("start_session.cgi", 200, "status=0&session_id=" + server.Sessions()[0]);
    EXPECT_EQ(Upload(Record(61000)), Heard{"server 4 used session"});
    // An id the server never handed out is refused with the same code and another message; after
    // all three refusals nothing is ranked.
    server.Script("start_session.cgi", 200, "status=0&session_id=never%20issued");
    EXPECT_EQ(Upload(Record(61000)), Heard{"server 4 unknown session"});
    EXPECT_TRUE(server.Ranking(3).empty());
}

TEST_F(Communicator, RepliesTheClientCannotUse)
{
    // Each case runs on a fresh scripted server: a reply without the value needed is code 1 with
    // an empty message, a nonzero status is passed on with its decoded message, a rank is read
    // whatever the status field says, the last rank wins, and the number is read past an encoded
    // space up to the first non-digit.
    const struct {
        const char* file;
        std::string reply;
        const char* heard;
    } cases[] = {
        {"start_session.cgi", "status=0", "server 1 "},
        {"start_session.cgi", "", "server 1 "},
        {"start_session.cgi", "status=3&message=busy%20now", "server 3 busy now"},
        {"start_session.cgi", "status=3", "server 3 "},
        {"send_record.cgi", "status=0", "server 1 "},
        {"send_record.cgi", "session_id=s&rank=2", "server 1 "},
        {"send_record.cgi", "status=x&rank=5", "rank 5"},
        {"send_record.cgi", "status=0&rank=7&rank=9", "rank 9"},
        {"send_record.cgi", "status=0&rank=%2012x", "rank 12"},
        // Replies are a few hundred bytes: one far larger is refused unread, one just inside is read whole.
        {"send_record.cgi", "status=0&rank=3&x=" + std::string(MaxReplySize, 'x'), "server 1 "},
        // Past what the binding takes, the transfer is cut: no reply at all, as for a broken line.
        {"send_record.cgi", Repeated("a=1&", 1 << 20) + "status=0&rank=3", "http 0"},
        {"send_record.cgi", Filled("status=0&", "rank=4"), "rank 4"},
    };
    for (const auto& c : cases) {
        RankingServer::CRankingServer scripted(Settings("scripted.sqlite"));
        // Port 0 lets the system choose a free port, and each case has a server of its own, so one
        // case's script cannot leak into the next.
        int scriptedPort = scripted.Start("127.0.0.1", 0);
        scripted.Script(c.file, 200, c.reply);
        RecordingListener listener;
        CSharedPtr<ICommunicator> client = CreateCommunicator();
        client->Start(FormatString("127.0.0.1:%d", scriptedPort), Directory(), Record(61000), &listener);
        EXPECT_TRUE(PumpUntil([&] { return !listener.heard.empty(); }));
        EXPECT_EQ(listener.heard, Heard{c.heard}) << c.file << " " << c.reply.substr(0, 40);
        // No transfer may be left running after a case, even when the reply was refused or cut.
        EXPECT_FALSE(UrlMon::HasActiveBindings());
    }
}

TEST_F(Communicator, HttpErrors)
{
    // A 404 on the session request is reported as it is and the record is never sent.
    server.Script("start_session.cgi", 404, "status=0&session_id=abc");
    EXPECT_EQ(Upload(Record(61000)), Heard{"http 404"});
    EXPECT_EQ(server.RequestCount("send_record.cgi"), 0);

    // Scripts are set per file, so the session now succeeds and only the record request answers
    // 500, counted once.
    server.Script("send_record.cgi", 500, "status=0&rank=1");
    server.Script("start_session.cgi", 200, "status=0&session_id=abc");
    EXPECT_EQ(Upload(Record(61000)), Heard{"http 500"});
    EXPECT_EQ(server.RequestCount("send_record.cgi"), 1);

    RecordingListener listener;
    CSharedPtr<ICommunicator> client = CreateCommunicator();
    // Port 1 of the local host gives no HTTP reply here, and that is heard as status 0, the same
    // line a cut transfer gives.
    client->Start("127.0.0.1:1", Directory(), Record(61000), &listener);
    EXPECT_TRUE(PumpUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard, Heard{"http 0"});
}

TEST_F(Communicator, AReplyCutOnTheWayIsAFailedConnectionNotARank)
{
    // The line drops partway through the rank reply: fewer bytes than announced, or chunks that stop.
    const std::string cuts[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\nstatus=0&rank=1",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nf\r\nstatus=0&rank=1\r\n",
    };
    for (const std::string& cut : cuts) {
        // The session request gets a whole reply and every other request the cut one; two requests
        // in all show the record was sent once and not retried.
        RawHttp::CScriptedPeer peer([&cut](const std::string& path) -> std::string {
            if (path.find("start_session.cgi") != std::string::npos)
                return "HTTP/1.1 200 OK\r\nContent-Length: 22\r\n\r\nstatus=0&session_id=ab";
            return cut;
        });
        RecordingListener listener;
        CSharedPtr<ICommunicator> client = CreateCommunicator();
        client->Start(FormatString("127.0.0.1:%d", peer.Port()), Directory(), Record(61000), &listener);
        EXPECT_TRUE(PumpUntil([&] { return !listener.heard.empty(); }));
        EXPECT_EQ(listener.heard, Heard{"http 0"}) << cut;
        EXPECT_EQ(peer.Requests(), 2);
    }
}

TEST_F(Communicator, ARedirectingServerIsAskedOnlyAFewTimes)
{
    // Every request is redirected to its own path without end; the client must give up with status
    // 0 after a bounded number of requests.
    RawHttp::CScriptedPeer peer([](const std::string& path) {
        return "HTTP/1.1 302 Found\r\nLocation: " + path + "\r\nContent-Length: 0\r\n\r\n";
    });
    RecordingListener listener;
    CSharedPtr<ICommunicator> client = CreateCommunicator();
    client->Start(FormatString("127.0.0.1:%d", peer.Port()), Directory(), Record(61000), &listener);
    EXPECT_TRUE(PumpUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard, Heard{"http 0"});
    EXPECT_LE(peer.Requests(), 6);
}

TEST_F(Communicator, AbortWhileTheServerHoldsTheRequestReportsNothing)
{
    // For each request in turn the server holds it; once it has arrived the client aborts and only
    // then is the hold released, and the listener must stay silent after the late reply and the
    // end of every transfer.
    for (const char* file : {"start_session.cgi", "send_record.cgi"}) {
        server.Hold(file);
        RecordingListener listener;
        CSharedPtr<ICommunicator> client = CreateCommunicator();
        int before = server.RequestCount(file);
        client->Start(Host(), Directory(), Record(61000), &listener);
        ASSERT_TRUE(PumpUntil([&] { return server.RequestCount(file) == before + 1; })) << file;
        client->Abort();
        server.Release();
        EXPECT_TRUE(PumpUntil([] { return !UrlMon::HasActiveBindings(); }));
        EXPECT_TRUE(listener.heard.empty()) << file;
    }
}

TEST_F(Communicator, ASecondStartSendsNothing)
{
    RecordingListener listener;
    CSharedPtr<ICommunicator> client = CreateCommunicator();
    server.Hold("start_session.cgi");
    client->Start(Host(), Directory(), Record(61000), &listener);
    // This second Start comes while the first session request is held; only one session request
    // reaches the server, yet the record carries this start's time.
    client->Start(Host(), Directory(), Record(50000), &listener);
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("start_session.cgi") == 1; }));
    server.Release();
    ASSERT_TRUE(PumpUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard, Heard{"rank 1"});
    // The values of the second start are the ones sent.
    ASSERT_EQ(server.Ranking(3).size(), 1u);
    EXPECT_EQ(server.Ranking(3)[0].time, 50000);
    // A finished client sends nothing either.
    client->Start(Host(), Directory(), Record(40000), &listener);
    EXPECT_FALSE(UrlMon::HasActiveBindings());
    EXPECT_EQ(server.RequestCount("start_session.cgi"), 1);
}

TEST_F(Communicator, TheListenerMayReleaseTheClientFromItsCall)
{
    CSharedPtr<ICommunicator> ranked = CreateCommunicator();
    RecordingListener rankListener;
    // The hook drops the test's reference from inside OnRank; the client must return from that
    // call without trouble, and the pointer reads empty afterwards.
    rankListener.onHeard = [&] { ranked = CSharedPtr<ICommunicator>(); };
    ranked->Start(Host(), Directory(), Record(61000), &rankListener);
    ASSERT_TRUE(PumpUntil([&] { return !rankListener.heard.empty(); }));
    EXPECT_EQ(rankListener.heard, Heard{"rank 1"});
    EXPECT_FALSE(ranked);

    // The same release from inside the error callback, after a scripted 404.
    server.Script("start_session.cgi", 404, "");
    CSharedPtr<ICommunicator> failed = CreateCommunicator();
    RecordingListener errorListener;
    errorListener.onHeard = [&] { failed = CSharedPtr<ICommunicator>(); };
    failed->Start(Host(), Directory(), Record(61000), &errorListener);
    ASSERT_TRUE(PumpUntil([&] { return !errorListener.heard.empty(); }));
    EXPECT_EQ(errorListener.heard, Heard{"http 404"});
}

} // namespace
