#pragma once
// The ranking server's HTTP/1.1: one request per connection. One thread waits on every
// connection at once (epoll) and reads heads and bodies as they come, so an idle or slow
// connection costs a socket and no thread; whole requests go to a small pool of workers.
// Each peer address has a bounded share of the connections, a head must arrive within a
// deadline of its own, every read within a timeout and the whole exchange within another,
// and a server that is full answers 503 at once, so that one peer cannot lock out the rest.
// A connection that has had its whole answer only waits for its peer's close: when a place is
// needed it is closed at once, so that it never stands between a new peer and its place.
// New connections are taken from the system's queue as fast as they come and read an address at a
// turn, so that a player's connection never waits in that queue behind a flood of another's.
// What heads and bodies hold in memory has a budget, in all and per address, and the workers take
// the addresses' requests in turn, so that neither memory nor work goes to one peer's flood.
// A connection offers a small window, so that what its peer sends while it waits for its turn to be read
// stays in the peer's own kernel, not in this one's.
// A refused connection is closed as gently as an answered one, so that its peer reads the 503, not a
// reset.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace RankingServer {

struct CRequest {
    std::string method;
    // The target without its query.
    std::string path;
    // Header names in lower case; a repeated header keeps its first value.
    std::map<std::string, std::string> headers;
    std::size_t contentLength = 0;
    // The body was longer than the limit and was not read.
    bool tooLarge = false;
    std::string body;
    // The peer's address, as text.
    std::string peer;
};

struct CResponse {
    int status = 200;
    std::string body;
};

// Parses a request head: the request line and the header lines, each ending in CRLF,
// without the blank line that ends the head. False when it is not an HTTP/1.x request
// this server can read (a chunked body, or two lengths, included).
bool ParseRequestHead(std::string_view head, CRequest& request);

struct CHttpLimits {
    // The most connections a cap sized from the descriptor limit allows: a bound on the memory they take.
    static constexpr int MaxSizedConnections = 65536;

    std::size_t maxHeadBytes = 8192;
    std::size_t maxBodyBytes = 64 * 1024;
    // Open connections of all peers (0: as many as the process's descriptor limit leaves room for,
    // up to MaxSizedConnections), and those of one peer address, answered ones included until they
    // are closed. Beyond either, a new connection takes the place of one that has had its answer, or
    // is told 503.
    int maxConnections = 0;
    int maxConnectionsPerAddress = 64;
    // Heads and bodies read and not yet answered are held in memory up to this many bodies of the
    // largest size, of all peers and of one peer address, counted by what holding them costs (their
    // buffers' room, a body's whole length from its head on, and the request's own state). Past either,
    // the unfinished request that has waited longest for its next bytes is answered 503 and dropped.
    int bufferedBodies = 1024;
    int bufferedBodiesPerAddress = 16;
    // Threads that run the handler.
    int workers = 32;
    // Longest wait for the next byte of a request.
    std::chrono::milliseconds readTimeout = std::chrono::seconds(5);
    // The head must be whole within this of the connection's start.
    std::chrono::milliseconds headDeadline = std::chrono::seconds(10);
    // The whole exchange, reply included.
    std::chrono::milliseconds connectionDeadline = std::chrono::seconds(30);
};

class CHttpServer {
public:
    // Called on a worker thread for each request read whole (or refused as too large).
    using Handler = std::function<CResponse(const CRequest&)>;

    // Says whether a request is answered at once, in memory: such a request is answered by the
    // thread that read it, without waking a worker.
    using Quick = std::function<bool(const CRequest&)>;

    // Takes a line for the operator: a full server's refusals, at most one a second.
    using Log = std::function<void(const std::string&)>;

    CHttpServer(CHttpLimits limits, Handler handler, Quick quick = {}, Log log = {});
    ~CHttpServer();
    CHttpServer(const CHttpServer&) = delete;
    CHttpServer& operator=(const CHttpServer&) = delete;

    // Listens on host at port (0: chosen by the system) on a thread of its own; the port, or -1.
    int Start(const std::string& host, int port);
    // Stops accepting, closes every open connection and waits for the threads.
    void Stop();

    // What the heads and bodies held now cost, those the workers have in hand included.
    std::size_t BufferedBytes() const { return buffered_.load(std::memory_order_relaxed); }

private:
    struct Connection;
    struct Job {
        std::uint64_t id;
        int socket;
        CRequest request;
    };
    // The worker sends the reply itself; what the socket would not take yet is left to the loop.
    struct Done {
        std::uint64_t id;
        std::string unsent;
        bool whole;
    };

    void Loop();
    // Moves the connections the workers answered on.
    void TakeAnswered();
    // Takes the new connections the system holds, a round's worth at most.
    void AcceptWaiting();
    // Starts reading the connections taken, an address at a turn, a round's worth at most.
    void ReadWaiting();
    void StartReading(Connection& connection);
    // Whether the peer may have a new connection, once a connection that only waits for its
    // peer's close has been closed to make room if need be.
    bool MakeRoom(const std::string& peer);
    void Refuse(int socket);
    void Admit(int socket, const std::string& peer);
    Connection& Open(int socket, const std::string& peer, bool admitted);
    void Read(Connection& connection);
    // What holding the connection's request costs now.
    static std::size_t Holding(const Connection& connection);
    // Counts what the connection's request holds now in its share and in all.
    void Hold(Connection& connection, std::size_t bytes);
    // Both budgets kept, by cutting the requests that have waited longest for their bytes; false when
    // the connection itself gave way.
    bool MakeBudgetRoom(Connection& connection);
    // Parses the head once it is whole, and moves the body bytes that came with it into a body of its
    // length; false when the head was answered as bad.
    bool TakeHead(Connection& connection);
    void RequestRead(Connection& connection);
    // The handler's answer, or 500 when it throws.
    CResponse Handle(const CRequest& request) const;
    void Answer(Connection& connection, const CResponse& response);
    void Send(Connection& connection, std::string bytes);
    void Write(Connection& connection);
    // After the whole reply: what the peer still sends is read and dropped for a moment.
    void StartDraining(Connection& connection);
    void Close(std::uint64_t id);
    // Reads and drops what the peer sent, up to a whole request's worth, without waiting.
    void Discard(int socket) const;
    void Watch(Connection& connection, std::uint32_t events);
    void Expire();
    // Notes the refusals of a full server counted since the last note, at most once a second.
    void NoteRefusals();
    // Under the lock: an idle worker to wake for the requests waiting, unless one is already on its
    // way; it wakes the next itself if more wait, so that a flood costs the loop a wake-up now and
    // then, not one a request.
    std::binary_semaphore* ToWake();
    void Work(std::binary_semaphore& wake);
    void CloseDescriptors();

    const CHttpLimits limits_;
    const Handler handler_;
    const Quick quick_;
    const Log log_;
    const std::size_t maxBuffered_;
    const std::size_t maxBufferedPerAddress_;
    int listener_ = -1;
    int epoll_ = -1;
    // Wakes the loop for a stop or for finished work.
    int wake_ = -1;
    // Kept open so that, out of descriptors, a connection can still be taken and told 503.
    int spare_ = -1;
    std::thread loop_;
    std::vector<std::thread> workers_;

    // Connections still reading that hold bytes, by when their last bytes came, the stalest first.
    using Stalest = std::set<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>>;

    // A peer address's open connections, those of them taken and not yet read (and when its turn to
    // be read was given), and those that have had their whole answer; what its requests hold, and
    // those of its connections still reading that hold some.
    struct Share {
        int open = 0;
        std::deque<std::uint64_t> waiting;
        std::uint64_t turn = 0;
        std::set<std::uint64_t> draining;
        std::size_t held = 0;
        Stalest reading;
    };

    // Owned by the loop's thread.
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::unordered_map<std::string, Share> shares_;
    // The connections of every peer that have had their whole answer, oldest first.
    std::set<std::uint64_t> draining_;
    // The addresses with connections taken and not yet read, in the order of their turns; a turn given
    // before the address's share was last made anew is passed over.
    std::deque<std::pair<std::string, std::uint64_t>> readTurns_;
    std::uint64_t nextTurn_ = 0;
    // Every peer's connections still reading that hold bytes.
    Stalest reading_;
    // The connections told 503 that are still being closed gently, oldest first.
    std::set<std::uint64_t> refused_;
    int maxConnections_ = 0;
    int admitted_ = 0;
    // Connections told 503 because every place was taken, since the last note.
    int refusedFull_ = 0;
    std::chrono::steady_clock::time_point noted_;
    std::uint64_t nextId_ = 1;

    std::mutex mutex_;
    // Each worker's own wake-up, and those of the workers waiting for a request: a request wakes one
    // of them alone, and the loop never waits on the wake-up (as a condition variable's signal can
    // while the waiters it woke are still being scheduled).
    std::vector<std::unique_ptr<std::binary_semaphore>> wakes_;
    std::vector<std::binary_semaphore*> idle_;
    bool waking_ = false;
    // Workers end first, then the loop.
    bool stopping_ = false;
    bool ending_ = false;
    // Each address's whole requests, and the addresses that have some, in the order of their turns.
    std::unordered_map<std::string, std::deque<Job>> jobs_;
    std::deque<std::string> turns_;
    std::vector<Done> done_;
    std::atomic<bool> answered_{false};
    std::atomic<std::size_t> buffered_{0};
};

} // namespace RankingServer
