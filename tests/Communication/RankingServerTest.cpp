#include "Communication/CommunicatorImpl.h"
#include "Communication/Crypto.h"
#include "Communication/ParameterList.h"
#include "Communication/RecordForm.h"
#include "RawHttp.h"
#include "ServerFixture.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace {

using Communication::Reply;

const std::string SessionPath = std::string(DefaultRankingDirectory) + "start_session.cgi";
const std::string RecordPath = std::string(DefaultRankingDirectory) + "send_record.cgi";

class RankingServerTest : public ServerFixture {
protected:
    RankingServerTest() { server.SetRules(TreeRules()); }

    // The fixture's course and bike, and a data tree of one file.
    static RankingServer::CGameRules TreeRules()
    {
        RankingServer::CGameRules rules = Rules();
        rules.digests["Course_Course03.txt"] = "0123456789abcdef0123456789abcdef";
        return rules;
    }
    static std::string TreeDigests()
    {
        CParameterList digests;
        for (const auto& [name, digest] : TreeRules().digests)
            digests.SetString(name, digest);
        return digests.Serialize();
    }

    static Reply OpenSessionReply(int on)
    {
        return Communication::ParseReply(RawHttp::Body(RawHttp::Get(on, SessionPath)));
    }
    std::string OpenSession(int on = 0) { return OpenSessionReply(on ? on : port)["session_id"]; }
    Reply Send(const std::string& body, int on = 0)
    {
        return Communication::ParseReply(RawHttp::Body(RawHttp::Post(on ? on : port, RecordPath, body)));
    }

    // The canonical record form with one field replaced (or removed, when value is null).
    static std::string Form(const std::string& session, const char* name = nullptr, const char* value = nullptr)
    {
        std::map<std::string, std::string> fields = {
            {"bike", "2"},     {"course", "3"},        {"hashes", TreeDigests()}, {"session_id", session},
            {"time", "61000"}, {"username", "ABC"}, {"version", RecordVersion},
        };
        if (name) {
            fields.erase(name);
            if (value)
                fields[name] = value;
        }
        CParameterList form;
        for (const auto& [n, v] : fields)
            form.SetString(n, v);
        return form.Serialize();
    }
    // The body of a captured record (of the canonical form on its session) moved into another
    // session of the same length, as the RC4 stream lets anyone do without the key.
    static std::string Moved(const std::string& blob, const std::string& from, const std::string& to)
    {
        std::string copy = blob;
        std::size_t at = Form(from).find(from);
        for (std::size_t i = 0; i < to.size(); ++i)
            copy[at + i] = static_cast<char>(copy[at + i] ^ from[i] ^ to[i]);
        return "data=" + UrlEncode(copy);
    }
    // A record on a new session with one field replaced, as the client would send it.
    Reply Upload(const char* name = nullptr, const char* value = nullptr, int on = 0)
    {
        std::string session = OpenSession(on);
        return Send(MakeRecordBody(session, Form(session, name, value)), on);
    }
};

TEST_F(RankingServerTest, ChecksTheRecordAgainstTheGameData)
{
    const struct {
        const char* name;
        const char* value;
        const char* status;
    } cases[] = {
        {nullptr, nullptr, "0"},
        {"version", "20050915", "6"},
        {"extra", "1", "3"},
        // Courses and bikes the data tree does not have.
        {"course", "4", "5"},
        {"course", "99", "5"},
        {"course", "x", "5"},
        {"bike", "7", "6"},
        {"bike", "", "6"},
        // Digest lists that are not the tree's: empty, made up, malformed.
        {"hashes", "", "6"},
        {"hashes", "Course%5FCourse03%2Etxt=ffffffffffffffffffffffffffffffff", "6"},
        {"hashes", "Course%5FCourse03%2Etxt=0123456789abcdef0123456789abcdef&BikeData%2Etxt=00", "6"},
        {"hashes", "a=b=c", "3"},
        // Times: the ride is 500 m at 60 km/h at best (30 s), the limit 300 s.
        {"time", "0", "3"},
        {"time", "-5", "3"},
        {"time", "1", "3"},
        {"time", "29999", "3"},
        {"time", "30000", "0"},
        {"time", "300000", "0"},
        {"time", "300001", "3"},
        {"time", "999999999", "3"},
        // User names the on-screen keyboard can type: up to ten characters, no controls.
        {"username", nullptr, "3"},
        {"username", "", "3"},
        {"username", "ABCDEFGHIJ", "0"},
        {"username", "ABCDEFGHIJK", "3"},
        {"username", "\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C", "0"},
        {"username", "A\nB", "3"},
        {"username", "A\x7F", "3"},
        {"username", "A\x83", "3"},
        // Only what its keys type: printable ASCII and the kana of its four columns.
        {"username", "A B~`{}|\\", "0"},
        {"username", " A", "0"},
        {"username", "\x82\xA0\x82\xF1\x83\x94\x81\x5B\x82\x9F", "0"}, // a n vu (long vowel) small a
        {"username", "          ", "3"},
        {"username", " ", "3"},
        {"username", "\x85\x40", "3"},                                         // an unassigned pair
        {"username", "\xF0\x40", "3"},                                         // a user-defined character
        {"username", "\x88\x9F", "3"},                                         // a kanji: no key types it
        {"username", "\x81\x40", "3"},                                         // the full-width blank
        {"username", "\xB1", "3"},                                              // half-width katakana
    };
    for (const auto& c : cases) {
        Reply reply = Upload(c.name, c.value);
        EXPECT_EQ(reply["status"], c.status) << (c.name ? c.name : "valid") << "=" << (c.value ? c.value : "(none)")
                                             << ": " << reply["message"];
    }
}

TEST_F(RankingServerTest, AForgedTimeWithoutTheKeyIsRefused)
{
    // RC4 is a stream cipher: flipping cipher bits flips the same plaintext bits, so another
    // player's record can be given the time 00001 without its key.
    std::string session = OpenSession();
    std::string form = Form(session);
    std::string blob = EncryptRecord(session, form);
    std::size_t digits = form.find("time=61000") + 5;
    const char forged[] = "00001";
    for (std::size_t i = 0; i < 5; ++i)
        blob[digits + i] = static_cast<char>(blob[digits + i] ^ form[digits + i] ^ forged[i]);
    Reply reply = Send("data=" + UrlEncode(blob));
    EXPECT_EQ(reply["status"], "3");
    EXPECT_EQ(reply["message"], "impossible time");
    EXPECT_TRUE(server.Ranking(3).empty());
}

TEST_F(RankingServerTest, EachSessionTakesOneRecord)
{
    std::string session = OpenSession();
    std::string body = MakeRecordBody(session, Form(session));
    EXPECT_EQ(Send(body)["rank"], "1");
    Reply replayed = Send(body);
    EXPECT_EQ(replayed["status"], "4");
    EXPECT_EQ(replayed["message"], "used session");
    EXPECT_EQ(Send(MakeRecordBody("never issued", Form("never issued")))["message"], "unknown session");
    EXPECT_EQ(server.Ranking(3).size(), 1u);
}

TEST_F(RankingServerTest, RefusesBodiesItCannotRead)
{
    std::string session = OpenSession();
    std::string form = Form(session);
    const std::string bodies[] = {
        "",
        "x=1",
        "data=" + UrlEncode(EncryptRecord(session, form)) + "&more=1",
        "data=%zz",
        // A form that is not in name order is not what the client makes.
        MakeRecordBody(session, "version=20050916&" + form.substr(0, form.find("&version"))),
    };
    for (const std::string& body : bodies)
        EXPECT_EQ(Send(body)["status"], "3") << body.substr(0, 40);
    // None of that spent the session.
    EXPECT_EQ(Send(MakeRecordBody(session, form))["rank"], "1");
}

TEST_F(RankingServerTest, TakesTheDigestsOfAWholeDataTree)
{
    // The game sends a digest for every file of its data tree: far more than 8 KB of body.
    RankingServer::CGameRules rules = Rules();
    CParameterList digests;
    for (int i = 0; i < 100; ++i) {
        std::string name = "CarLogic_Common_Rule" + std::to_string(i) + ".txt";
        rules.digests[name] = std::string(32, 'f');
        digests.SetString(name, std::string(32, 'f'));
    }
    server.SetRules(rules);
    std::string session = OpenSession();
    std::string body = MakeRecordBody(session, Form(session, "hashes", digests.Serialize().c_str()));
    ASSERT_GT(body.size(), 8192u);
    EXPECT_EQ(Send(body)["status"], "0");
}

TEST_F(RankingServerTest, ARecordOfEveryByteValueArrivesWhole)
{
    // More than one socket read or write; the server compares the digests it decrypts with its own.
    RankingServer::CGameRules rules = Rules();
    CParameterList digests;
    for (int round = 0; round < 8; ++round) {
        std::string name(1, static_cast<char>('A' + round));
        for (int value = 1; value < 256; ++value)
            name += static_cast<char>(value);
        rules.digests[name] = "0123456789abcdef0123456789abcdef";
        digests.SetString(name, rules.digests[name]);
    }
    server.SetRules(rules);
    std::string session = OpenSession();
    std::string body = MakeRecordBody(session, Form(session, "hashes", digests.Serialize().c_str()));
    ASSERT_GT(body.size(), 16384u);
    Reply reply = Send(body);
    EXPECT_EQ(reply["rank"], "1") << reply["status"] << " " << reply["message"];
}

TEST_F(RankingServerTest, ABodyOverTheLimitIsRefusedUnread)
{
    // The headers announce 60 MB and no byte of it is sent: the answer comes all the same.
    Reply announced = Communication::ParseReply(RawHttp::Body(RawHttp::Exchange(
        port, "POST " + RecordPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 62914560\r\n\r\n")));
    EXPECT_EQ(announced["status"], "3");
    EXPECT_EQ(announced["message"], "the record is too large");

    // A chunked body gives no length to check: the game never sends one, and it is refused unread.
    std::string chunk(16384, 'a');
    std::string request = "POST " + RecordPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 5; ++i)
        request += "4000\r\n" + chunk + "\r\n";
    EXPECT_EQ(RawHttp::Exchange(port, request).rfind("HTTP/1.1 400", 0), 0u);

    // Other paths are held to the limit too, and the board still answers.
    EXPECT_EQ(RawHttp::Post(port, SessionPath, std::string(70000, 'a')).rfind("HTTP/1.1 413", 0), 0u);
    EXPECT_EQ(Upload()["status"], "0");
}

TEST_F(RankingServerTest, SessionsExpireAndTheirNumberIsCapped)
{
    RankingServer::CServerSettings settings = Settings("expiring.sqlite");
    settings.rules = TreeRules();
    settings.sessionLifetime = std::chrono::milliseconds(0);
    RankingServer::CRankingServer expiring(settings);
    int expiringPort = expiring.Start("127.0.0.1", 0);
    Reply expired = Upload(nullptr, nullptr, expiringPort);
    EXPECT_EQ(expired["status"], "4");
    EXPECT_EQ(expired["message"], "expired session");
    // Expired sessions are dropped, not kept.
    EXPECT_LE(expiring.Sessions().size(), 1u);

    settings = Settings("capped.sqlite");
    settings.rules = TreeRules();
    settings.maxOpenSessions = 2;
    RankingServer::CRankingServer capped(settings);
    int cappedPort = capped.Start("127.0.0.1", 0);
    std::string first = OpenSession(cappedPort);
    EXPECT_FALSE(OpenSession(cappedPort).empty());
    Reply full = OpenSessionReply(cappedPort);
    EXPECT_EQ(full["status"], "2");
    EXPECT_EQ(full["message"], "too many open sessions");
    // A spent session makes room.
    EXPECT_EQ(Send(MakeRecordBody(first, Form(first)), cappedPort)["status"], "0");
    EXPECT_FALSE(OpenSession(cappedPort).empty());
}

TEST_F(RankingServerTest, SessionsPastTheMemoryForgetTheSpentOnesFirst)
{
    RankingServer::CServerSettings settings = Settings("remembered.sqlite");
    settings.rules = TreeRules();
    settings.maxRememberedSessions = 4;
    RankingServer::CRankingServer small(settings);
    int smallPort = small.Start("127.0.0.1", 0);
    std::string waiting = OpenSession(smallPort);
    std::string first = OpenSession(smallPort);
    std::string captured = EncryptRecord(first, Form(first));
    EXPECT_EQ(Send("data=" + UrlEncode(captured), smallPort)["status"], "0");
    for (int player = 0; player < 10; ++player)
        EXPECT_EQ(Upload(nullptr, nullptr, smallPort)["status"], "0") << player;
    // An unused session outlives the spent ones handed out after it.
    Reply late = Send(MakeRecordBody(waiting, Form(waiting)), smallPort);
    EXPECT_EQ(late["status"], "0") << late["message"];
    // A forgotten session's record is still known by its key.
    std::string next = OpenSession(smallPort);
    EXPECT_EQ(Send(Moved(captured, first, next), smallPort)["message"], "replayed record");

    // Full of open sessions, the server refuses a new one rather than forget one of them.
    std::vector<std::string> open;
    for (int i = 0; i < 4; ++i)
        open.push_back(OpenSession(smallPort));
    Reply refused = OpenSessionReply(smallPort);
    EXPECT_EQ(refused["status"], "2");
    EXPECT_EQ(refused["message"], "too many open sessions");
    for (const std::string& session : open) {
        Reply reply = Send(MakeRecordBody(session, Form(session)), smallPort);
        EXPECT_EQ(reply["status"], "0") << session << " " << reply["message"];
    }
}

TEST_F(RankingServerTest, TheBoardSurvivesARestart)
{
    EXPECT_EQ(Upload("time", "61000")["rank"], "1");
    EXPECT_EQ(Upload("time", "50000")["rank"], "1");
    std::string pending = OpenSession();
    server.Stop();

    RankingServer::CServerSettings settings = Settings("board.sqlite");
    settings.rules = TreeRules();
    RankingServer::CRankingServer restarted(settings);
    int restartedPort = restarted.Start("127.0.0.1", 0);
    std::vector<RankingServer::Entry> board = restarted.Ranking(3);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].time, 50000);
    EXPECT_EQ(board[1].time, 61000);
    EXPECT_EQ(board[1].userName, "ABC");
    // A session handed out before the restart still takes its record.
    EXPECT_EQ(Send(MakeRecordBody(pending, Form(pending, "time", "55000")), restartedPort)["rank"], "2");
}

TEST_F(RankingServerTest, FiftyClientsAtOnceAllGetTheirRanks)
{
    constexpr int Clients = 50;
    std::vector<int> times(Clients);
    std::vector<std::string> ranks(Clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < Clients; ++i) {
        // Distinct times in no particular order.
        times[i] = 40000 + (i * 37 % Clients) * 100;
        threads.emplace_back([this, i, &times, &ranks] {
            std::string time = std::to_string(times[i]);
            ranks[i] = Upload("time", time.c_str())["rank"];
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Each rank is the one the board gave when that record arrived: 1 + the faster ones before it.
    std::vector<RankingServer::Entry> board = server.Ranking(3);
    ASSERT_EQ(board.size(), static_cast<std::size_t>(Clients));
    for (int i = 0; i < Clients; ++i) {
        auto self = std::find_if(board.begin(), board.end(), [&](const auto& e) { return e.time == times[i]; });
        ASSERT_NE(self, board.end());
        long faster = std::count_if(board.begin(), board.end(), [&](const auto& e) {
            return e.sequence < self->sequence && e.time < self->time;
        });
        EXPECT_EQ(ranks[i], std::to_string(faster + 1)) << "time " << times[i];
    }
}

TEST_F(RankingServerTest, SlowClientsDoNotHoldTheServer)
{
    RankingServer::CServerSettings settings = Settings("slow.sqlite");
    settings.rules = TreeRules();
    // Long enough that only the server's own guard can end these connections during the test.
    settings.limits.readTimeout = std::chrono::seconds(120);
    settings.limits.connectionDeadline = std::chrono::seconds(120);
    auto slowServer = std::make_unique<RankingServer::CRankingServer>(settings);
    int slowPort = slowServer->Start("127.0.0.1", 0);
    // Twenty clients that send a request head a byte at a time, never finishing it.
    std::vector<int> stalled;
    for (int i = 0; i < 20; ++i) {
        stalled.push_back(RawHttp::Connect(slowPort));
        ASSERT_GE(stalled.back(), 0);
        RawHttp::SendAll(stalled.back(), "GET " + SessionPath + " HTTP/1.1\r\nX-Slow: ");
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (int socket : stalled)
                send(socket, "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    EXPECT_EQ(Upload(nullptr, nullptr, slowPort)["status"], "0");
    // A stop closes the stalled connections rather than waiting for them.
    slowServer.reset();
    done = true;
    trickle.join();
    for (int socket : stalled)
        close(socket);
}

// A session costs no disk: it is handed out while every worker waits on records (a slow disk).
TEST_F(RankingServerTest, SessionsAreHandedOutWhileEveryWorkerWaits)
{
    RankingServer::CServerSettings settings = Settings("busy.sqlite");
    settings.rules = TreeRules();
    settings.limits.workers = 2;
    RankingServer::CRankingServer busy(settings);
    int busyPort = busy.Start("127.0.0.1", 0);
    busy.Hold("send_record.cgi");
    std::vector<std::thread> records;
    for (int i = 0; i < settings.limits.workers; ++i)
        records.emplace_back([&] { RawHttp::Post(busyPort, RecordPath, "data=x"); });
    for (int wait = 0; wait < 200 && busy.RequestCount("send_record.cgi") < settings.limits.workers; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(busy.RequestCount("send_record.cgi"), settings.limits.workers);

    int socket = RawHttp::Connect(busyPort);
    ASSERT_GE(socket, 0);
    RawHttp::SendAll(socket, "GET " + SessionPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    std::string reply = RawHttp::ReceiveFor(socket, 2000);
    close(socket);
    EXPECT_FALSE(Communication::ParseReply(RawHttp::Body(reply))["session_id"].empty()) << reply;
    busy.Release();
    for (std::thread& record : records)
        record.join();
}

// Sends the start of a request head, then one more byte every 50 ms, at most the given number:
// whether the server closed the connection meanwhile.
bool ClosedWhileTrickling(int port, int bytes)
{
    int socket = RawHttp::Connect(port);
    if (socket < 0 || !RawHttp::SendAll(socket, "GET " + SessionPath + " HTTP/1.1\r\nX-Slow: ")) {
        if (socket >= 0)
            close(socket);
        return false;
    }
    bool closed = false;
    for (int i = 0; i < bytes && !closed; ++i) {
        closed = send(socket, "a", 1, MSG_NOSIGNAL) != 1;
        char byte;
        ssize_t n = recv(socket, &byte, 1, MSG_DONTWAIT);
        closed = closed || n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(socket);
    return closed;
}

TEST_F(RankingServerTest, AConnectionEndsAtItsDeadline)
{
    RankingServer::CServerSettings settings = Settings("deadline.sqlite");
    settings.limits.readTimeout = std::chrono::seconds(120);
    settings.limits.connectionDeadline = std::chrono::milliseconds(300);
    RankingServer::CRankingServer guarded(settings);
    int guardedPort = guarded.Start("127.0.0.1", 0);
    // A byte every 50 ms never lets a read time out; only the deadline ends it.
    EXPECT_TRUE(ClosedWhileTrickling(guardedPort, 400));
}

TEST_F(RankingServerTest, ACapturedRecordCannotBeReplayedInANewSession)
{
    // The RC4 stream lets a captured record take a new session id of the same length without
    // its key; the RSA block, and so the key, stays the captured one.
    std::string first = OpenSession();
    std::string blob = EncryptRecord(first, Form(first));
    EXPECT_EQ(Send("data=" + UrlEncode(blob))["rank"], "1");
    auto moved = [&](const std::string& session) { return Moved(blob, first, session); };
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string session = OpenSession();
        ASSERT_EQ(session.size(), first.size());
        Reply replayed = Send(moved(session));
        EXPECT_EQ(replayed["status"], "4") << attempt;
        EXPECT_EQ(replayed["message"], "replayed record");
    }
    // The board remembers the key across a restart.
    server.Stop();
    RankingServer::CServerSettings settings = Settings("board.sqlite");
    settings.rules = TreeRules();
    RankingServer::CRankingServer restarted(settings);
    int restartedPort = restarted.Start("127.0.0.1", 0);
    std::string session = OpenSession(restartedPort);
    EXPECT_EQ(Send(moved(session), restartedPort)["message"], "replayed record");
    EXPECT_EQ(restarted.Ranking(3).size(), 1u);
}

TEST_F(RankingServerTest, TwoLengthsAreRefused)
{
    std::string session = OpenSession();
    std::string body = MakeRecordBody(session, Form(session));
    std::string response = RawHttp::Exchange(
        port, "POST " + RecordPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(response.rfind("HTTP/1.1 400", 0), 0u) << response.substr(0, 40);
    EXPECT_TRUE(server.Ranking(3).empty());
}

// Threads of this process, from the kernel's count.
int ThreadCount()
{
    FILE* file = std::fopen("/proc/self/status", "r");
    char line[256];
    int threads = -1;
    while (file && std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "Threads: %d", &threads) == 1)
            break;
    if (file)
        std::fclose(file);
    return threads;
}

// Peer n's own loopback address: 127.0.1.1, 127.0.1.2, ...
std::string Peer(int n) { return "127.0." + std::to_string(1 + n / 250) + "." + std::to_string(1 + n % 250); }

// The reply to a session request made from a peer address.
Reply SessionReplyFrom(const std::string& peer, int port)
{
    int socket = RawHttp::ConnectFrom(peer, port);
    RawHttp::SendAll(socket, "GET " + SessionPath + " HTTP/1.1\r\nHost: a\r\n\r\n");
    return Communication::ParseReply(RawHttp::Body(RawHttp::ReceiveAll(socket)));
}

TEST_F(RankingServerTest, IdleConnectionsCostNoThreadAndAPeersShareIsBounded)
{
    RankingServer::CServerSettings settings = Settings("shares.sqlite");
    settings.rules = TreeRules();
    settings.limits.maxConnectionsPerAddress = 8;
    RankingServer::CRankingServer guarded(settings);
    int guardedPort = guarded.Start("127.0.0.1", 0);
    int before = ThreadCount();
    // Thirty peers hold ten silent connections each: eight are kept, two told at once that it is full.
    std::vector<int> idle;
    int full = 0;
    for (int peer = 0; peer < 30; ++peer) {
        std::vector<int> own;
        for (int i = 0; i < 10; ++i)
            own.push_back(RawHttp::ConnectFrom(Peer(peer), guardedPort));
        for (int i = 8; i < 10; ++i)
            full += RawHttp::ReceiveFor(own[i], 2000).rfind("HTTP/1.1 503", 0) == 0;
        idle.insert(idle.end(), own.begin(), own.end());
    }
    EXPECT_EQ(full, 60);
    EXPECT_LT(ThreadCount(), before + 10);
    // The player is served all the same.
    EXPECT_EQ(Upload(nullptr, nullptr, guardedPort)["status"], "0");
    for (int socket : idle)
        close(socket);
}

TEST_F(RankingServerTest, AFullServerAnswers503AtOnce)
{
    RankingServer::CServerSettings settings = Settings("full.sqlite");
    settings.limits.maxConnections = 4;
    RankingServer::CRankingServer full(settings);
    int fullPort = full.Start("127.0.0.1", 0);
    std::vector<int> held;
    for (int peer = 0; peer < 4; ++peer)
        held.push_back(RawHttp::ConnectFrom(Peer(peer), fullPort));
    // Wait until the server has taken the four, then a fifth is refused with a reply the client reads.
    std::string reply;
    for (int attempt = 0; attempt < 50 && reply.rfind("HTTP/1.1 503", 0) != 0; ++attempt)
        reply = RawHttp::Get(fullPort, SessionPath);
    EXPECT_EQ(reply.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << reply;
    for (int socket : held)
        close(socket);
}

// Connections whose bad request line was answered at once (400), and which their peer neither
// reads to the end nor closes: they count in their peer's share and make room when a place is needed.
TEST_F(RankingServerTest, AnsweredConnectionsNeverTakeAnotherPeersPlace)
{
    const struct {
        const char* what;
        int addresses;
        int perAddress;
    } cases[] = {
        {"one address, five times its share", 1, 40},
        {"four addresses, three times the server's places", 4, 12},
    };
    for (const auto& c : cases) {
        RankingServer::CServerSettings settings = Settings(std::string("answered") + std::to_string(c.addresses));
        settings.rules = TreeRules();
        settings.limits.maxConnections = 16;
        settings.limits.maxConnectionsPerAddress = 8;
        RankingServer::CRankingServer attacked(settings);
        int attackedPort = attacked.Start("127.0.0.1", 0);
        std::vector<int> unread;
        int answered = 0;
        for (int i = 0; i < c.perAddress; ++i)
            for (int peer = 0; peer < c.addresses; ++peer) {
                unread.push_back(RawHttp::ConnectFrom(Peer(peer), attackedPort));
                RawHttp::SendAll(unread.back(), "BAD\r\n\r\n");
                // Its answer came whole; the peer leaves it there.
                answered += RawHttp::ReceiveHead(unread.back()).rfind("HTTP/1.1 400 Bad Request\r\n", 0) == 0;
            }
        // Each of the peer's own new connections took the place of one it had been answered on.
        EXPECT_EQ(answered, c.addresses * c.perAddress) << c.what;
        // So did the player's.
        EXPECT_EQ(Upload(nullptr, nullptr, attackedPort)["status"], "0") << c.what;
        for (int socket : unread)
            close(socket);
    }
}

TEST_F(RankingServerTest, FortyAddressesCannotFillTheConnectionPlaces)
{
    constexpr int Addresses = 40;
    constexpr int PerAddress = 64;
    // Both ends of every connection live in this process, and a margin for the rest.
    if (!RawHttp::RaiseDescriptorLimit(2 * Addresses * PerAddress + 1024))
        GTEST_SKIP() << "too few descriptors allowed to hold " << Addresses * PerAddress << " connections";
    // The server's own settings: only the per-address share is given.
    RankingServer::CServerSettings settings = Settings("forty.sqlite");
    settings.rules = TreeRules();
    RankingServer::CRankingServer attacked(settings);
    int attackedPort = attacked.Start("127.0.0.1", 0);
    std::vector<int> idle;
    for (int peer = 0; peer < Addresses; ++peer)
        for (int i = 0; i < PerAddress; ++i) {
            idle.push_back(RawHttp::ConnectFrom(Peer(peer), attackedPort));
            ASSERT_GE(idle.back(), 0);
        }
    EXPECT_EQ(Upload(nullptr, nullptr, attackedPort)["status"], "0");
    // Every attacker's connection was taken, none refused: each stayed within its share.
    int refused = 0;
    for (int socket : idle)
        refused += !RawHttp::ReceiveFor(socket, 0).empty();
    EXPECT_EQ(refused, 0);
    for (int socket : idle)
        close(socket);
}

TEST_F(RankingServerTest, TwoHundredAddressesTakingTheirSessionsLeaveThePlayersTheirs)
{
    constexpr int Addresses = 200;
    constexpr int Threads = 8;
    // The server's own caps.
    RankingServer::CServerSettings settings = Settings("sessions.sqlite");
    settings.rules = TreeRules();
    const int share = settings.maxOpenSessionsPerAddress;
    auto flooded = std::make_unique<RankingServer::CRankingServer>(settings);
    int floodedPort = flooded->Start("127.0.0.1", 0);
    // Each address asks for one session more than its share.
    std::atomic<int> opened{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> flood;
    for (int t = 0; t < Threads; ++t)
        flood.emplace_back([&, t] {
            for (int peer = t; peer < Addresses; peer += Threads)
                for (int i = 0; i <= share; ++i) {
                    Reply reply = SessionReplyFrom(Peer(peer), floodedPort);
                    opened += !reply["session_id"].empty();
                    refused += reply["message"] == "too many open sessions";
                }
        });
    for (std::thread& thread : flood)
        thread.join();
    EXPECT_EQ(opened, Addresses * share);
    EXPECT_EQ(refused, Addresses);
    for (int player = 0; player < 3; ++player)
        EXPECT_EQ(Upload(nullptr, nullptr, floodedPort)["status"], "0") << player;

    // A clean restart keeps the sessions and whose they are: the flood's addresses stay refused.
    flooded.reset();
    RankingServer::CRankingServer restarted(settings);
    int restartedPort = restarted.Start("127.0.0.1", 0);
    EXPECT_EQ(restarted.Sessions().size(), static_cast<std::size_t>(Addresses * share));
    EXPECT_EQ(SessionReplyFrom(Peer(0), restartedPort)["message"], "too many open sessions");
    EXPECT_EQ(Upload(nullptr, nullptr, restartedPort)["status"], "0");
}

TEST_F(RankingServerTest, AHeadMustArriveWithinItsDeadline)
{
    RankingServer::CServerSettings settings = Settings("head.sqlite");
    settings.limits.readTimeout = std::chrono::seconds(120);
    settings.limits.connectionDeadline = std::chrono::seconds(120);
    settings.limits.headDeadline = std::chrono::milliseconds(300);
    RankingServer::CRankingServer guarded(settings);
    int guardedPort = guarded.Start("127.0.0.1", 0);
    // A byte every 50 ms never lets a read time out; only the head's own deadline ends it.
    EXPECT_TRUE(ClosedWhileTrickling(guardedPort, 60));
}

TEST_F(RankingServerTest, ManyPlayersAtOnceAreAllServed)
{
    // Three hundred players connect before any of them has sent a byte, then all ask at once.
    constexpr int Players = 300;
    std::vector<int> sockets;
    for (int player = 0; player < Players; ++player) {
        sockets.push_back(RawHttp::ConnectFrom(Peer(player), port));
        ASSERT_GE(sockets.back(), 0);
    }
    const std::string request = "GET " + SessionPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int socket : sockets)
        RawHttp::SendAll(socket, request);
    int served = 0;
    for (int socket : sockets)
        served += !Communication::ParseReply(RawHttp::Body(RawHttp::ReceiveAll(socket)))["session_id"].empty();
    EXPECT_EQ(served, Players);
}

TEST_F(RankingServerTest, APeerFloodingSessionsLeavesTheOthersTheirs)
{
    RankingServer::CServerSettings settings = Settings("flood.sqlite");
    settings.rules = TreeRules();
    settings.maxOpenSessions = 20;
    settings.maxOpenSessionsPerAddress = 5;
    RankingServer::CRankingServer flooded(settings);
    int floodedPort = flooded.Start("127.0.0.1", 0);
    int opened = 0;
    for (int i = 0; i < 30; ++i) {
        int socket = RawHttp::ConnectFrom("127.0.0.2", floodedPort);
        RawHttp::SendAll(socket, "GET " + SessionPath + " HTTP/1.1\r\nHost: a\r\n\r\n");
        Reply reply = Communication::ParseReply(RawHttp::Body(RawHttp::ReceiveAll(socket)));
        opened += !reply["session_id"].empty();
        if (reply["session_id"].empty()) {
            EXPECT_EQ(reply["message"], "too many open sessions");
        }
    }
    EXPECT_EQ(opened, 5);
    for (int player = 0; player < 10; ++player)
        EXPECT_EQ(Upload(nullptr, nullptr, floodedPort)["status"], "0") << player;
}

TEST_F(RankingServerTest, ASecondServerCannotShareThePort)
{
    RankingServer::CRankingServer second(Settings("second.sqlite"));
    EXPECT_EQ(second.Start("127.0.0.1", port), -1);
    EXPECT_FALSE(OpenSession().empty());
}

} // namespace
