#include "Communication/Server/HttpServer.h"
#include "RawHttp.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using RankingServer::CHttpLimits;
using RankingServer::CHttpServer;
using RankingServer::CRequest;
using RankingServer::CResponse;
using RankingServer::ParseRequestHead;

TEST(ParseRequestHead, ReadsTheRequestLineAndHeaders)
{
    CRequest request;
    ASSERT_TRUE(ParseRequestHead("POST /cgi/send.cgi?x=1 HTTP/1.1\r\nHost: a\r\nContent-LENGTH:  42 \r\n"
                                 "Expect:\r\nhost: b",
                                 request));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/cgi/send.cgi");
    EXPECT_EQ(request.contentLength, 42u);
    // A repeated header keeps its first value.
    EXPECT_EQ(request.headers.at("host"), "a");
    EXPECT_EQ(request.headers.at("expect"), "");

    ASSERT_TRUE(ParseRequestHead("GET / HTTP/1.0", request));
    EXPECT_EQ(request.path, "/");
    EXPECT_EQ(request.contentLength, 0u);
    EXPECT_TRUE(request.headers.empty());
}

TEST(ParseRequestHead, RefusesWhatItCannotRead)
{
    const char* heads[] = {
        "",
        "GET",
        "GET /",
        "GET / HTTP/2.0",
        "GET / HTTP/1.10",
        "GET x HTTP/1.1",
        "GET  / HTTP/1.1",
        " / HTTP/1.1",
        "GET / HTTP/1.1\r\nno colon",
        "GET / HTTP/1.1\r\n: empty name",
        "GET / HTTP/1.1\r\n",
        "POST / HTTP/1.1\r\nContent-Length: -1",
        "POST / HTTP/1.1\r\nContent-Length: 1e3",
        "POST / HTTP/1.1\r\nContent-Length:",
        "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999",
        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked",
        // Two lengths, equal or not: which one a proxy in front believed is unknown.
        "POST / HTTP/1.1\r\nContent-Length: 42\r\ncontent-length: 7",
        "POST / HTTP/1.1\r\nContent-Length: 7\r\nContent-Length: 7",
    };
    for (const char* head : heads) {
        CRequest request;
        EXPECT_FALSE(ParseRequestHead(head, request)) << head;
    }
}

// Whether the condition came true within five seconds.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int wait = 0; wait < 500 && !condition(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

// A server on 127.0.0.1 whose handler answers 200 and keeps the order of the peers it answered; a
// request for /hold waits until the test lets it go, on a worker (or on the loop, for /quick/hold).
// It counts the requests read whole and keeps the lines it logs.
class HttpServerTest : public ::testing::Test {
protected:
    ~HttpServerTest() override
    {
        Release();
        StopAndClose();
    }

    // Stops the server and closes every connection the test opened, so that a case may start anew.
    void StopAndClose()
    {
        if (server)
            server->Stop();
        for (int socket : sockets)
            close(socket);
        sockets.clear();
    }

    void Start(const CHttpLimits& limits)
    {
        server = std::make_unique<CHttpServer>(
            limits,
            [this](const CRequest& request) {
                std::unique_lock lock(mutex);
                if (request.path == "/hold") {
                    holding = true;
                    released.wait(lock, [this] { return !held; });
                }
                answered.push_back(request.peer);
                return CResponse{200, request.path};
            },
            [this](const CRequest& request) {
                ++read;
                // Answered by the loop itself, which /quick/hold keeps waiting until the test lets it go.
                if (request.path == "/quick/hold") {
                    std::unique_lock lock(mutex);
                    loopHolding = true;
                    released.wait(lock, [this] { return !held; });
                }
                return request.path.starts_with("/quick");
            },
            [this](const std::string& line) {
                std::lock_guard lock(mutex);
                lines.emplace_back(std::chrono::steady_clock::now(), line);
            });
        port = server->Start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }

    // Whether the flag (holding or loopHolding) came true.
    bool WaitUntil(const bool& flag)
    {
        return WaitFor([&] {
            std::lock_guard lock(mutex);
            return flag;
        });
    }
    // Lets the held request go and waits for every answer: the player's place (from 127.0.0.3) among
    // them all, or -1 when it was not served or others are missing.
    long ReleaseAndPlacePlayer(int player, const std::vector<int>& others)
    {
        Release();
        const bool served = RawHttp::ReceiveFor(player, 5000).rfind("HTTP/1.1 200", 0) == 0;
        for (int socket : others)
            RawHttp::ReceiveFor(socket, 5000);
        std::lock_guard lock(mutex);
        if (!served || answered.size() != others.size() + 1)
            return -1;
        return std::find(answered.begin(), answered.end(), "127.0.0.3") - answered.begin();
    }

    // A connection from the peer address that has sent the bytes; kept until the test ends.
    int Send(const std::string& peer, const std::string& bytes)
    {
        sockets.push_back(RawHttp::ConnectFrom(peer, port));
        RawHttp::SendAll(sockets.back(), bytes);
        return sockets.back();
    }
    int Get(const std::string& peer, const std::string& path)
    {
        return Send(peer, "GET " + path + " HTTP/1.1\r\nHost: a\r\n\r\n");
    }
    // A request announcing a body of `announced` bytes and sending `sent` of them.
    int Post(const std::string& peer, std::size_t announced, std::size_t sent)
    {
        return Send(peer, "POST /record HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(announced) +
                              "\r\n\r\n" + std::string(sent, 'a'));
    }

    std::unique_ptr<CHttpServer> server;
    int port = -1;
    std::vector<int> sockets;
    std::atomic<int> read{0};
    std::mutex mutex;
    std::condition_variable released;
    bool held = true;
    bool holding = false;
    bool loopHolding = false;
    std::vector<std::string> answered;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> lines;
};

TEST_F(HttpServerTest, AnAddressBacklogWaitsBehindItsOwnRequests)
{
    CHttpLimits limits;
    limits.workers = 1;
    Start(limits);
    // The one worker is kept busy with the flooding address's first request while ten more are read.
    std::vector<int> flood = {Get("127.0.0.2", "/hold")};
    ASSERT_TRUE(WaitUntil(holding));
    for (int i = 0; i < 10; ++i)
        flood.push_back(Get("127.0.0.2", "/flood"));
    ASSERT_TRUE(WaitFor([this] { return read == 11; }));
    int player = Get("127.0.0.3", "/player");
    ASSERT_TRUE(WaitFor([this] { return read == 12; }));
    const long place = ReleaseAndPlacePlayer(player, flood);
    // Behind the request in hand and at most one more of the flood's, not behind all ten.
    EXPECT_GE(place, 0);
    EXPECT_LE(place, 2);
}

TEST_F(HttpServerTest, WaitingConnectionsAreTakenAnAddressAtATurn)
{
    Start(CHttpLimits());
    // While the loop is held, a flooding address's connections queue up ahead of a player's.
    std::vector<int> flood = {Get("127.0.0.2", "/quick/hold")};
    ASSERT_TRUE(WaitUntil(loopHolding));
    for (int i = 0; i < 40; ++i)
        flood.push_back(Get("127.0.0.2", "/quick"));
    const long place = ReleaseAndPlacePlayer(Get("127.0.0.3", "/quick"), flood);
    // Behind the request in hand and one more of the flood's, not behind all forty.
    EXPECT_GE(place, 0);
    EXPECT_LE(place, 2);
}

// More connections are ready to be read than the loop takes in a round: a new one is taken all the same.
TEST_F(HttpServerTest, ANewConnectionIsTakenWhileMoreAreReadyThanARoundReads)
{
    constexpr int Ready = 600;
    // Both ends of every connection live in this process.
    if (!RawHttp::RaiseDescriptorLimit(2 * Ready + 512))
        GTEST_SKIP() << "too few descriptors allowed to hold " << Ready << " connections";
    Start(CHttpLimits());
    const std::string unfinished = "GET /quick HTTP/1.1\r\n";
    std::vector<int> ready = {Send("127.0.1.2", unfinished)};
    ASSERT_TRUE(WaitFor([&] { return server->BufferedBytes() > 0; }));
    // What each unfinished head costs; the held one's, five bytes longer, no less.
    const std::size_t cost = server->BufferedBytes();
    for (int i = 1; i < Ready; ++i)
        ready.push_back(Send("127.0.1." + std::to_string(2 + i / 60), unfinished));
    int hold = Send("127.0.0.2", "GET /quick/hold HTTP/1.1\r\n");
    ASSERT_TRUE(WaitFor([&] { return server->BufferedBytes() >= (Ready + 1) * cost; }));
    // Held while reading its events, the loop finds them all ready, and the player's connection after them.
    RawHttp::SendAll(hold, "\r\n");
    ASSERT_TRUE(WaitUntil(loopHolding));
    for (int socket : ready)
        RawHttp::SendAll(socket, "\r\n");
    ready.push_back(hold);
    const long place = ReleaseAndPlacePlayer(Get("127.0.0.3", "/quick"), ready);
    // Taken within the next round or two, not once the listener's turn came up behind all six hundred.
    EXPECT_GE(place, 0);
    EXPECT_LT(place, Ready / 2);
}

// Bodies of 4,096 bytes at most, held up to eight of them in all and four for one address; each
// partial request below sends 3,000 bytes of the 4,000 it announces, and costs the room of its whole
// body from its head on: six fit in all, and three of one address.
TEST_F(HttpServerTest, HeldBodiesStayWithinTheirBudget)
{
    const struct {
        const char* what;
        // The peer address of each partial request, in the order they are sent.
        std::vector<const char*> peers;
        // The one that gives way: the one that has waited longest for its next bytes.
        std::size_t cut;
    } cases[] = {
        // Not the oldest of the address holding the most.
        {"the server's budget", {"127.0.0.3", "127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.4", "127.0.0.5", "127.0.0.6"}, 0},
        {"an address's budget", {"127.0.0.3", "127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.2"}, 1},
    };
    for (const auto& c : cases) {
        CHttpLimits limits;
        limits.maxBodyBytes = 4096;
        limits.bufferedBodies = 8;
        limits.bufferedBodiesPerAddress = 4;
        Start(limits);
        const std::size_t budget = 8 * 4096;
        std::vector<int> partial;
        std::size_t cost = 0;
        for (const char* peer : c.peers) {
            partial.push_back(Post(peer, 4000, 3000));
            // Each is read before the next is sent, so that the stalest is known; all but the last fit.
            if (partial.size() == 1) {
                ASSERT_TRUE(WaitFor([&] { return server->BufferedBytes() > 0; })) << c.what;
                cost = server->BufferedBytes();
                EXPECT_GE(cost, 4000u) << c.what << ": the whole body's room counts";
            } else if (partial.size() < c.peers.size()) {
                ASSERT_TRUE(WaitFor([&] { return server->BufferedBytes() == cost * partial.size(); })) << c.what;
            }
        }
        EXPECT_EQ(RawHttp::ReceiveFor(partial[c.cut], 2000).rfind("HTTP/1.1 503", 0), 0u) << c.what;
        EXPECT_LE(server->BufferedBytes(), budget) << c.what;
        for (std::size_t i = 0; i < partial.size(); ++i) {
            if (i != c.cut) {
                EXPECT_EQ(RawHttp::ReceiveFor(partial[i], 0), "") << c.what << " " << i;
            }
        }
        // A whole request of another address is served all the same, and the budget still holds.
        int player = Post("127.0.0.9", 4000, 4000);
        EXPECT_EQ(RawHttp::ReceiveFor(player, 5000).rfind("HTTP/1.1 200", 0), 0u) << c.what;
        EXPECT_LE(server->BufferedBytes(), budget) << c.what;
        StopAndClose();
    }
}

// Forty addresses hold a little of a body each, past the budget between them, and never send the
// rest. A player's request, larger than any of theirs and more than the first read of a head takes,
// comes whole or in pieces with another request read between them: it is served.
TEST_F(HttpServerTest, ARequestComingAtAnUploadsPaceIsNeverTheOneThatGivesWay)
{
    for (const bool inPieces : {false, true}) {
        CHttpLimits limits;
        limits.maxHeadBytes = 1024;
        limits.maxBodyBytes = 4096;
        limits.bufferedBodies = 8;
        limits.bufferedBodiesPerAddress = 4;
        Start(limits);
        for (int attacker = 1; attacker <= 40; ++attacker)
            Post("127.0.2." + std::to_string(attacker), 1000, 900);
        // Answered after every attacker's bytes were read.
        ASSERT_EQ(RawHttp::ReceiveFor(Get("127.0.0.4", "/quick"), 5000).rfind("HTTP/1.1 200", 0), 0u);
        int player;
        if (inPieces) {
            player = Post("127.0.0.3", 4000, 1400);
            ASSERT_EQ(RawHttp::ReceiveFor(Send("127.0.0.5", "POST /quick HTTP/1.1\r\nHost: a\r\nContent-Length: 2000\r\n\r\n" +
                                                                std::string(2000, 'b')),
                                          5000)
                          .rfind("HTTP/1.1 200", 0),
                      0u);
            RawHttp::SendAll(player, std::string(2600, 'a'));
        } else {
            player = Post("127.0.0.3", 4000, 4000);
        }
        EXPECT_EQ(RawHttp::ReceiveFor(player, 5000).rfind("HTTP/1.1 200", 0), 0u) << (inPieces ? "in pieces" : "whole");
        EXPECT_LE(server->BufferedBytes(), 8u * 4096);
        StopAndClose();
    }
}

// While the loop is held, twenty connections send as much as the kernel takes of a 60,000-byte body:
// each leaves a few kilobytes in the server's receive queue, not the whole body, and once the loop
// goes on every one of them is read whole and served.
TEST_F(HttpServerTest, AWaitingConnectionLeavesLittleInTheKernel)
{
    Start(CHttpLimits());
    std::vector<int> flood = {Get("127.0.0.2", "/quick/hold")};
    ASSERT_TRUE(WaitUntil(loopHolding));
    const std::string request =
        "POST /record HTTP/1.1\r\nHost: a\r\nContent-Length: 60000\r\n\r\n" + std::string(60000, 'a');
    std::vector<std::size_t> sent;
    for (int i = 1; i <= 20; ++i) {
        const int socket = RawHttp::ConnectFrom("127.0.3." + std::to_string(i), port);
        sockets.push_back(socket);
        std::size_t taken = 0;
        for (ssize_t n; taken < request.size() &&
                        (n = send(socket, request.data() + taken, request.size() - taken, MSG_NOSIGNAL | MSG_DONTWAIT)) > 0;)
            taken += static_cast<std::size_t>(n);
        sent.push_back(taken);
    }
    EXPECT_LE(RawHttp::ReceiveQueued(port), 20u * 16384);
    Release();
    int served = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        RawHttp::SendAll(sockets[sockets.size() - sent.size() + i], request.substr(sent[i]));
        served += RawHttp::ReceiveFor(sockets[sockets.size() - sent.size() + i], 5000).rfind("HTTP/1.1 200", 0) == 0;
    }
    EXPECT_EQ(served, 20);
}

// Reads to the end of the stream: what came, and whether it ended in an orderly close rather than a
// reset (after which a client on some systems loses what it had not read yet).
std::string ReadToTheEnd(int socket, bool& orderly)
{
    std::string received;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(socket, buffer, sizeof buffer, 0)) > 0)
        received.append(buffer, static_cast<std::size_t>(n));
    orderly = n == 0;
    close(socket);
    return received;
}

// Every place is taken, and more refusals are under way than the server lets linger: a player's
// request, sent before or after its refusal has come, still reads the whole 503 and an orderly end.
TEST_F(HttpServerTest, EveryRefusedConnectionReadsItsAnswer)
{
    CHttpLimits limits;
    limits.maxConnections = 1;
    Start(limits);
    Send("127.0.0.2", "");
    // Refusals that are neither read nor closed.
    for (int i = 0; i < 300; ++i)
        Send("127.0.0.4", "");
    const std::string requests[] = {
        "GET /session HTTP/1.1\r\nHost: a\r\n\r\n",
        "POST /record HTTP/1.1\r\nHost: a\r\nContent-Length: 20000\r\n\r\n" + std::string(20000, 'a'),
    };
    int whole = 0;
    for (int i = 0; i < 40; ++i) {
        int socket = RawHttp::ConnectFrom("127.0.0.3", port);
        // Half of them wait until the refusal has come before they send.
        std::string answer = i % 2 ? RawHttp::ReceiveFor(socket, 20) : "";
        const bool sent = RawHttp::SendAll(socket, requests[i / 2 % 2]);
        bool orderly = false;
        answer += ReadToTheEnd(socket, orderly);
        whole += sent && orderly && answer == "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                              "Content-Length: 0\r\nConnection: close\r\n\r\n";
    }
    EXPECT_EQ(whole, 40);
}

TEST_F(HttpServerTest, AFullServerNotesItsRefusalsAtMostOnceASecond)
{
    CHttpLimits limits;
    limits.maxConnections = 2;
    Start(limits);
    Send("127.0.0.2", "");
    Send("127.0.0.3", "");
    auto noted = [this] {
        std::lock_guard lock(mutex);
        int count = 0;
        for (const auto& line : lines)
            count += std::atoi(line.second.c_str());
        return count;
    };
    // Every connection past the two is told 503; the first refusal is noted at once (the rest wait until
    // it is, lest the loop take them all in the same round), the others within the next note, a second
    // or more later.
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        refused += RawHttp::ReceiveFor(Send("127.0.0.4", ""), 2000).rfind("HTTP/1.1 503", 0) == 0;
        if (i == 0) {
            ASSERT_TRUE(WaitFor([&] { return noted() == 1; }));
        }
    }
    ASSERT_GT(refused, 10);
    EXPECT_TRUE(WaitFor([&] { return noted() == refused; })) << noted() << " of " << refused;
    std::lock_guard lock(mutex);
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].second.find("503"), std::string::npos) << lines[i].second;
        if (i > 0) {
            EXPECT_GE(lines[i].first - lines[i - 1].first, std::chrono::seconds(1)) << lines[i].second;
        }
    }
}

// Eight peers keep 64 connections each sending most of a body the budget has no room for, and
// reopen each one at once when it is cut: the loop takes new connections in rounds, and still stops.
TEST_F(HttpServerTest, AStopEndsWhileNewConnectionsKeepComing)
{
    CHttpLimits limits;
    limits.bufferedBodies = 4;
    Start(limits);
    const std::string request = "POST /record HTTP/1.1\r\nHost: a\r\nContent-Length: 65536\r\n\r\n" +
                                std::string(60000, 'a');
    std::atomic<bool> flooding{true};
    std::atomic<int> cut{0};
    std::vector<std::thread> flood;
    for (int t = 0; t < 8; ++t)
        flood.emplace_back([&, t] {
            const std::string peer = "127.0.0." + std::to_string(2 + t);
            std::vector<int> held(64, -1);
            while (flooding)
                for (int& socket : held) {
                    char byte;
                    if (socket >= 0 && recv(socket, &byte, 1, MSG_DONTWAIT) == -1 && errno == EAGAIN)
                        continue;
                    if (socket >= 0) {
                        close(socket);
                        ++cut;
                    }
                    socket = RawHttp::ConnectFrom(peer, port);
                    if (socket >= 0)
                        send(socket, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            for (int socket : held)
                if (socket >= 0)
                    close(socket);
        });
    EXPECT_TRUE(WaitFor([&] { return cut > 300; }));
    std::atomic<bool> stopped{false};
    std::thread stopping([&] {
        server->Stop();
        stopped = true;
    });
    EXPECT_TRUE(WaitFor([&] { return stopped.load(); }));
    flooding = false;
    for (std::thread& thread : flood)
        thread.join();
    stopping.join();
}

} // namespace
