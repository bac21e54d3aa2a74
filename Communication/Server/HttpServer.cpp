#include "Communication/Server/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace RankingServer {

namespace {

using Clock = std::chrono::steady_clock;

// Tags of the two descriptors that are not connections; connection ids start above them.
constexpr std::uint64_t ListenerTag = 0;
constexpr std::uint64_t WakeTag = 1;
// How often deadlines are looked at.
constexpr auto SweepInterval = std::chrono::milliseconds(100);
// After its reply a connection may still send what it had begun; it is read and dropped for this long.
constexpr auto DrainTime = std::chrono::seconds(1);
// Connections told 503 that are still being closed gently; past this the oldest of them, whose answer
// has long gone out, is closed to make room.
constexpr std::size_t MaxRefusing = 256;
// New connections taken in one round: the rest wait for the next, so that a flood of them keeps the
// loop neither from the connections it holds nor from a stop. Taking one costs far less than reading
// it, so the system's queue is emptied faster than the connections read are answered and reopened.
constexpr int MaxAcceptsPerRound = 1024;
// Connections taken that start being read in one round.
constexpr int MaxReadsPerRound = 256;
// Every connection's receive buffer, and the window it offers: what its peer can leave in the kernel
// while it waits for its turn to be read (the kernel keeps twice this for its own overhead). Large enough
// that a record of a whole data tree's digests (about 10 KB with its head) comes in two flights: this
// window's worth, and the rest once the turn has come. It is not raised at the turn: a thousand
// connections being read, each with a whole body's buffer, held as much again while the loop was busy.
constexpr int WaitingReceiveBuffer = 6144;
// What a held request costs beyond its buffers: the connection's own state, its parsed headers and the
// allocator's slack.
constexpr std::size_t RequestOverhead = 1024;

const std::string FullReply = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
                              "Connection: close\r\n\r\n";

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

std::string PeerText(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

// The heap a string holds, none while it fits in the string itself.
std::size_t HeapBytes(const std::string& text)
{
    static const std::size_t inPlace = std::string().capacity();
    return text.capacity() > inPlace ? text.capacity() + 1 : 0;
}

std::string ResponseBytes(const CResponse& response)
{
    char head[160];
    std::snprintf(head, sizeof head, "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\n"
                                     "Connection: close\r\n\r\n",
                  response.status, Reason(response.status), response.body.size());
    return head + response.body;
}

} // namespace

enum class Phase { Waiting, Head, Body, Handling, Writing, Draining };

struct CHttpServer::Connection {
    std::uint64_t id;
    int socket;
    std::string peer;
    // Counts in the shares; a refused connection only takes its 503.
    bool admitted;
    bool watched = false;
    Phase phase = Phase::Head;
    Clock::time_point started;
    Clock::time_point lastRead;
    // End of the current write or drain.
    Clock::time_point until;
    std::string head;
    std::size_t searched = 0;
    CRequest request;
    // The bytes of its head and body counted in the budgets, until its answer.
    std::size_t held = 0;
    std::string out;
    std::size_t sent = 0;
    std::size_t drained = 0;
};

bool ParseRequestHead(std::string_view head, CRequest& request)
{
    request = CRequest();
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    std::size_t first = line.find(' ');
    std::size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last || line.substr(last + 1).substr(0, 7) != "HTTP/1." ||
        line.size() != last + 9)
        return false;
    request.method = std::string(line.substr(0, first));
    std::string_view target = line.substr(first + 1, last - first - 1);
    if (request.method.empty() || target.empty() || target.front() != '/' || target.find(' ') != std::string_view::npos)
        return false;
    request.path = std::string(target.substr(0, target.find('?')));

    for (std::size_t from = lineEnd; from != std::string_view::npos && from + 2 <= head.size();) {
        from += 2;
        std::size_t end = head.find("\r\n", from);
        std::string_view header = head.substr(from, end == std::string_view::npos ? end : end - from);
        std::size_t colon = header.find(':');
        if (colon == 0 || colon == std::string_view::npos)
            return false;
        // Two lengths leave the body's end in doubt: a proxy in front may have taken the other one.
        if (!request.headers.emplace(Lower(header.substr(0, colon)), Trim(header.substr(colon + 1))).second &&
            Lower(header.substr(0, colon)) == "content-length")
            return false;
        from = end;
    }
    // Bodies come with their length: the game never sends another kind.
    if (request.headers.count("transfer-encoding"))
        return false;
    auto length = request.headers.find("content-length");
    if (length != request.headers.end()) {
        const std::string& digits = length->second;
        if (digits.empty() || digits.size() > 18 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        request.contentLength = std::stoull(digits);
    }
    return true;
}

CHttpServer::CHttpServer(CHttpLimits limits, Handler handler, Quick quick, Log log)
    : limits_(limits), handler_(std::move(handler)), quick_(std::move(quick)), log_(std::move(log)),
      maxBuffered_(static_cast<std::size_t>(std::max(1, limits.bufferedBodies)) * limits.maxBodyBytes),
      maxBufferedPerAddress_(static_cast<std::size_t>(std::max(1, limits.bufferedBodiesPerAddress)) * limits.maxBodyBytes)
{
}

CHttpServer::~CHttpServer() { Stop(); }

int CHttpServer::Start(const std::string& host, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return -1;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Not a shared port: a second server on it would take half the connections and refuse
    // the sessions and records the first one holds.
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Taken connections inherit it, and the window it offers, from their first byte on: a waiting
    // connection's peer cannot leave more than this in the kernel.
    setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &WaitingReceiveBuffer, sizeof WaitingReceiveBuffer);
    socklen_t size = sizeof address;
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    spare_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    epoll_event listening{EPOLLIN, {.u64 = ListenerTag}};
    epoll_event waking{EPOLLIN, {.u64 = WakeTag}};
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, SOMAXCONN) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        epoll_ < 0 || wake_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &listening) != 0 ||
        epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &waking) != 0) {
        CloseDescriptors();
        return -1;
    }
    // Every connection is a descriptor: stay below the process's limit, with room for the rest
    // (the board, the connections being told 503).
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    rlim_t room = CHttpLimits::MaxSizedConnections;
    if (files.rlim_cur != RLIM_INFINITY)
        room = std::min(room, files.rlim_cur > 512 ? files.rlim_cur - 384 : 64);
    maxConnections_ = static_cast<int>(
        limits_.maxConnections > 0 ? std::min(room, static_cast<rlim_t>(limits_.maxConnections)) : room);
    for (int i = 0; i < std::max(1, limits_.workers); ++i) {
        wakes_.push_back(std::make_unique<std::binary_semaphore>(0));
        workers_.emplace_back([this, &wake = *wakes_.back()] { Work(wake); });
    }
    loop_ = std::thread([this] { Loop(); });
    return ntohs(address.sin_port);
}

void CHttpServer::Stop()
{
    std::vector<std::binary_semaphore*> idle;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        idle.swap(idle_);
    }
    // Workers first: they write to sockets that only the loop closes. Those at work see the stop
    // before they take another request.
    for (std::binary_semaphore* wake : idle)
        wake->release();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    wakes_.clear();
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    if (loop_.joinable()) {
        std::uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
        loop_.join();
    }
    CloseDescriptors();
}

void CHttpServer::CloseDescriptors()
{
    for (int* descriptor : {&listener_, &epoll_, &wake_, &spare_}) {
        if (*descriptor >= 0)
            close(*descriptor);
        *descriptor = -1;
    }
}

void CHttpServer::Loop()
{
    epoll_event events[256];
    auto swept = Clock::now();
    for (;;) {
        int count = epoll_wait(epoll_, events, 256, readTurns_.empty() ? static_cast<int>(SweepInterval.count()) : 0);
        if (count < 0 && errno != EINTR)
            break;
        // Answers first: an event may be the answered peer's close.
        TakeAnswered();
        for (int i = 0; i < count; ++i) {
            std::uint64_t tag = events[i].data.u64;
            // The listener's event only wakes the loop: new connections are taken below.
            if (tag == ListenerTag)
                continue;
            if (tag == WakeTag) {
                std::uint64_t value;
                (void)!read(wake_, &value, sizeof value);
                std::lock_guard lock(mutex_);
                if (ending_) {
                    count = -1;
                    break;
                }
                continue;
            }
            auto found = connections_.find(tag);
            if (found == connections_.end())
                continue;
            Connection& connection = *found->second;
            if (connection.phase == Phase::Writing)
                Write(connection);
            else
                Read(connection);
        }
        if (count < 0) {
            std::lock_guard lock(mutex_);
            if (ending_)
                break;
        }
        // Every round, not only when the listener is among the events: with more connections ready
        // than a round takes, it comes up only now and then, and the system's queue overflows.
        AcceptWaiting();
        ReadWaiting();
        NoteRefusals();
        if (Clock::now() - swept >= SweepInterval) {
            Expire();
            swept = Clock::now();
        }
    }
    std::vector<std::uint64_t> ids;
    for (const auto& [id, connection] : connections_)
        ids.push_back(id);
    for (std::uint64_t id : ids)
        Close(id);
}

void CHttpServer::TakeAnswered()
{
    if (!answered_.load(std::memory_order_acquire))
        return;
    std::vector<Done> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(done_);
        answered_.store(false, std::memory_order_relaxed);
    }
    for (Done& finished : done) {
        auto found = connections_.find(finished.id);
        if (found == connections_.end() || found->second->phase != Phase::Handling)
            continue;
        Connection& answered = *found->second;
        if (finished.whole) {
            // The worker watches it again already.
            answered.watched = true;
            StartDraining(answered);
        } else {
            Send(answered, std::move(finished.unsent));
        }
    }
}

void CHttpServer::AcceptWaiting()
{
    for (int taken = 0; taken < MaxAcceptsPerRound; ++taken) {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        int socket = accept4(listener_, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if ((errno == EMFILE || errno == ENFILE) && !refused_.empty()) {
                // Out of descriptors: the oldest refusal makes room, so that this one is refused as gently.
                Close(*refused_.begin());
                continue;
            }
            if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
                // Out of descriptors with no refusal to close: the spare one makes room to take the
                // connection and say so, ending it with what it sent read, as gently as at once allows.
                close(spare_);
                socket = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (socket >= 0) {
                    (void)!send(socket, FullReply.data(), FullReply.size(), MSG_NOSIGNAL);
                    shutdown(socket, SHUT_WR);
                    Discard(socket);
                    close(socket);
                    ++refusedFull_;
                }
                spare_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
                if (socket >= 0 && spare_ >= 0)
                    continue;
            }
            return;
        }
        std::string peer = PeerText(address);
        if (MakeRoom(peer)) {
            Admit(socket, peer);
            continue;
        }
        if (admitted_ >= maxConnections_)
            ++refusedFull_;
        Refuse(socket);
    }
}

bool CHttpServer::MakeRoom(const std::string& peer)
{
    auto peerFull = [this, &peer] {
        auto share = shares_.find(peer);
        return share != shares_.end() && share->second.open >= limits_.maxConnectionsPerAddress;
    };
    if (!peerFull() && admitted_ < maxConnections_)
        return true;
    // The workers may have answered some the loop has not moved on yet.
    TakeAnswered();
    // One of the peer's own frees a place in the server too; the drain is a courtesy, not a right.
    const bool full = peerFull();
    if (full || admitted_ >= maxConnections_) {
        const std::set<std::uint64_t>& answered = full ? shares_[peer].draining : draining_;
        if (answered.empty())
            return false;
        Close(*answered.begin());
    }
    return true;
}

void CHttpServer::Refuse(int socket)
{
    // Closed at once, a refusal would reset the connection and its answer with it, and the player
    // would read a broken connection instead of a full server.
    if (refused_.size() >= MaxRefusing)
        Close(*refused_.begin());
    Connection& refused = Open(socket, "", false);
    refused_.insert(refused.id);
    Answer(refused, {503, ""});
}

void CHttpServer::Admit(int socket, const std::string& peer)
{
    Connection& admitted = Open(socket, peer, true);
    admitted.phase = Phase::Waiting;
    ++admitted_;
    Share& share = shares_[peer];
    ++share.open;
    if (share.waiting.empty()) {
        share.turn = ++nextTurn_;
        readTurns_.emplace_back(peer, share.turn);
    }
    share.waiting.push_back(admitted.id);
}

void CHttpServer::ReadWaiting()
{
    for (int started = 0; started < MaxReadsPerRound && !readTurns_.empty();) {
        auto [peer, turn] = std::move(readTurns_.front());
        readTurns_.pop_front();
        auto share = shares_.find(peer);
        if (share == shares_.end() || share->second.turn != turn)
            continue;
        // Those closed while they waited are passed over.
        std::deque<std::uint64_t>& waiting = share->second.waiting;
        Connection* next = nullptr;
        while (!waiting.empty() && !next) {
            auto found = connections_.find(waiting.front());
            waiting.pop_front();
            if (found != connections_.end() && found->second->phase == Phase::Waiting)
                next = found->second.get();
        }
        // Its next waits behind every other address's; reading this one may end the share.
        if (!waiting.empty())
            readTurns_.emplace_back(std::move(peer), turn);
        if (next) {
            ++started;
            StartReading(*next);
        }
    }
}

void CHttpServer::StartReading(Connection& connection)
{
    const std::uint64_t id = connection.id;
    connection.phase = Phase::Head;
    connection.lastRead = Clock::now();
    // The request has often come with the connection: no need to wait for the next round, nor to
    // watch a connection that is already whole.
    Read(connection);
    auto still = connections_.find(id);
    if (still != connections_.end() && (still->second->phase == Phase::Head || still->second->phase == Phase::Body))
        Watch(*still->second, EPOLLIN);
}

CHttpServer::Connection& CHttpServer::Open(int socket, const std::string& peer, bool admitted)
{
    auto connection = std::make_unique<Connection>();
    connection->id = ++nextId_;
    connection->socket = socket;
    connection->peer = peer;
    connection->admitted = admitted;
    connection->started = connection->lastRead = Clock::now();
    Connection& opened = *connection;
    connections_.emplace(opened.id, std::move(connection));
    return opened;
}

void CHttpServer::Watch(Connection& connection, std::uint32_t events)
{
    epoll_event event{events, {.u64 = connection.id}};
    if (events == 0) {
        if (connection.watched)
            epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.socket, nullptr);
        connection.watched = false;
        return;
    }
    epoll_ctl(epoll_, connection.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, connection.socket, &event);
    connection.watched = true;
}

void CHttpServer::Read(Connection& connection)
{
    char chunk[16384];
    for (;;) {
        std::size_t room = sizeof chunk;
        if (connection.phase == Phase::Head)
            room = limits_.maxHeadBytes + 4 - connection.head.size();
        else if (connection.phase == Phase::Body)
            room = connection.request.contentLength - connection.request.body.size();
        else if (connection.phase != Phase::Draining)
            return;
        ssize_t got = recv(connection.socket, chunk, std::min(room, sizeof chunk), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            // The end of the stream, or a reset: nobody is left to answer.
            Close(connection.id);
            return;
        }
        const auto bytes = static_cast<std::size_t>(got);
        switch (connection.phase) {
        case Phase::Draining:
            connection.drained += bytes;
            if (connection.drained > limits_.maxHeadBytes + limits_.maxBodyBytes) {
                Close(connection.id);
                return;
            }
            break;
        case Phase::Head:
        case Phase::Body: {
            // Left out of the budget's order while its bytes change, it comes back as the freshest.
            Hold(connection, 0);
            connection.lastRead = Clock::now();
            if (connection.phase == Phase::Head)
                connection.head.append(chunk, bytes);
            else
                connection.request.body.append(chunk, bytes);
            // An answer may have closed the connection already.
            const std::uint64_t id = connection.id;
            if (!TakeHead(connection))
                return;
            Hold(connection, Holding(connection));
            if (!MakeBudgetRoom(connection))
                return;
            RequestRead(connection);
            auto still = connections_.find(id);
            if (still == connections_.end() ||
                (still->second->phase != Phase::Head && still->second->phase != Phase::Body))
                return;
            break;
        }
        default:
            return;
        }
    }
}

std::size_t CHttpServer::Holding(const Connection& connection)
{
    const std::size_t buffers = HeapBytes(connection.head) + HeapBytes(connection.request.body);
    return buffers > 0 ? buffers + RequestOverhead : 0;
}

void CHttpServer::Hold(Connection& connection, std::size_t bytes)
{
    if (!connection.admitted)
        return;
    Share& share = shares_.at(connection.peer);
    share.held = share.held - connection.held + bytes;
    buffered_.store(buffered_.load(std::memory_order_relaxed) - connection.held + bytes, std::memory_order_relaxed);
    connection.held = bytes;
    const std::pair<Clock::time_point, std::uint64_t> key{connection.lastRead, connection.id};
    if (bytes > 0 && (connection.phase == Phase::Head || connection.phase == Phase::Body)) {
        share.reading.insert(key);
        reading_.insert(key);
    } else {
        share.reading.erase(key);
        reading_.erase(key);
    }
}

bool CHttpServer::MakeBudgetRoom(Connection& connection)
{
    // The request that has waited longest for its next bytes gives way: one that comes at the pace of
    // an upload never does, however much it holds for the moment. Bytes the workers have in hand
    // cannot be cut; the connection itself goes last.
    const std::uint64_t id = connection.id;
    const Share& own = shares_.at(connection.peer);
    // Cuts the stalest of those reading while over budget; false once the connection itself was cut.
    auto keep = [&](const Stalest& reading, auto over) {
        while (over() && !reading.empty()) {
            const std::uint64_t stalest = reading.begin()->second;
            Answer(*connections_.at(stalest), {503, ""});
            if (stalest == id)
                return false;
        }
        return true;
    };
    return keep(own.reading, [&] { return own.held > maxBufferedPerAddress_; }) &&
           keep(reading_, [&] { return buffered_.load(std::memory_order_relaxed) > maxBuffered_; });
}

bool CHttpServer::TakeHead(Connection& connection)
{
    if (connection.phase != Phase::Head)
        return true;
    // Each search starts just before the new bytes, so that a head sent a byte at a time costs no more.
    std::size_t headEnd = connection.head.find("\r\n\r\n", connection.searched);
    if (headEnd == std::string::npos) {
        connection.searched = connection.head.size() < 3 ? 0 : connection.head.size() - 3;
        if (connection.head.size() <= limits_.maxHeadBytes)
            return true;
        Answer(connection, {431, ""});
        return false;
    }
    CRequest& request = connection.request;
    if (!ParseRequestHead(std::string_view(connection.head).substr(0, headEnd), request)) {
        Answer(connection, {400, ""});
        return false;
    }
    request.peer = connection.peer;
    if (request.contentLength > limits_.maxBodyBytes) {
        request.tooLarge = true;
    } else {
        // Room for the whole body at once: it never grows by doubling, and what it costs is counted
        // from its head on.
        request.body.reserve(request.contentLength);
        request.body.assign(connection.head, headEnd + 4, request.contentLength);
    }
    std::string().swap(connection.head);
    connection.phase = Phase::Body;
    return true;
}

// Moves a connection on once its body is whole.
void CHttpServer::RequestRead(Connection& connection)
{
    if (connection.phase != Phase::Body ||
        (!connection.request.tooLarge && connection.request.body.size() < connection.request.contentLength))
        return;
    if (quick_ && !connection.request.tooLarge && quick_(connection.request)) {
        Answer(connection, Handle(connection.request));
        return;
    }
    // Whole: to the workers, and no more watching until the answer. Its bytes count until then.
    connection.phase = Phase::Handling;
    Hold(connection, connection.held);
    Watch(connection, 0);
    std::binary_semaphore* idle = nullptr;
    {
        std::lock_guard lock(mutex_);
        std::deque<Job>& own = jobs_[connection.peer];
        if (own.empty())
            turns_.push_back(connection.peer);
        own.push_back({connection.id, connection.socket, std::move(connection.request)});
        idle = ToWake();
    }
    if (idle)
        idle->release();
}

CResponse CHttpServer::Handle(const CRequest& request) const
{
    try {
        return handler_(request);
    } catch (...) {
        return {500, ""};
    }
}

void CHttpServer::Answer(Connection& connection, const CResponse& response)
{
    Send(connection, ResponseBytes(response));
}

void CHttpServer::Send(Connection& connection, std::string bytes)
{
    // Answered: what its request held is freed (an empty string assigned would keep the buffer).
    std::string().swap(connection.head);
    std::string().swap(connection.request.body);
    connection.request = CRequest();
    Hold(connection, 0);
    connection.out = std::move(bytes);
    connection.sent = 0;
    connection.phase = Phase::Writing;
    connection.until = Clock::now() + limits_.readTimeout;
    Write(connection);
}

void CHttpServer::Write(Connection& connection)
{
    while (connection.sent < connection.out.size()) {
        ssize_t n = send(connection.socket, connection.out.data() + connection.sent,
                         connection.out.size() - connection.sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Watch(connection, EPOLLOUT);
            return;
        }
        if (n <= 0) {
            Close(connection.id);
            return;
        }
        connection.sent += static_cast<std::size_t>(n);
    }
    // A body left unread would make the close a reset that can overtake the answer:
    // let the client see the end first, then drop what it still sends, for a moment.
    shutdown(connection.socket, SHUT_WR);
    StartDraining(connection);
    Watch(connection, EPOLLIN);
}

void CHttpServer::StartDraining(Connection& connection)
{
    connection.out.clear();
    connection.phase = Phase::Draining;
    Hold(connection, 0);
    connection.until = Clock::now() + DrainTime;
    if (connection.admitted) {
        shares_[connection.peer].draining.insert(connection.id);
        draining_.insert(connection.id);
    }
}

void CHttpServer::Expire()
{
    const auto now = Clock::now();
    const auto headDeadline = std::min(limits_.headDeadline, limits_.connectionDeadline);
    std::vector<std::uint64_t> ended;
    for (const auto& [id, connection] : connections_) {
        bool late = false;
        switch (connection->phase) {
        case Phase::Waiting:
        case Phase::Head:
            late = now - connection->started > headDeadline || now - connection->lastRead > limits_.readTimeout;
            break;
        case Phase::Body:
            late = now - connection->started > limits_.connectionDeadline ||
                   now - connection->lastRead > limits_.readTimeout;
            break;
        case Phase::Handling:
            break;
        case Phase::Writing:
        case Phase::Draining:
            late = now > connection->until;
            break;
        }
        if (late)
            ended.push_back(id);
    }
    for (std::uint64_t id : ended)
        Close(id);
}

void CHttpServer::NoteRefusals()
{
    if (refusedFull_ == 0 || Clock::now() - noted_ < std::chrono::seconds(1))
        return;
    if (log_)
        log_(std::to_string(refusedFull_) + " new connections answered 503: all " + std::to_string(maxConnections_) +
             " connection places are taken");
    refusedFull_ = 0;
    noted_ = Clock::now();
}

void CHttpServer::Close(std::uint64_t id)
{
    auto found = connections_.find(id);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    // What an answered peer sent is read first: a close with bytes unread would reset the connection,
    // and the answer could be lost with it.
    if (connection.phase == Phase::Draining)
        Discard(connection.socket);
    // Closed, the socket leaves the epoll set by itself.
    close(connection.socket);
    Hold(connection, 0);
    if (connection.admitted) {
        --admitted_;
        draining_.erase(id);
        auto share = shares_.find(connection.peer);
        share->second.draining.erase(id);
        if (--share->second.open == 0)
            shares_.erase(share);
    } else {
        refused_.erase(id);
    }
    connections_.erase(found);
}

void CHttpServer::Discard(int socket) const
{
    char chunk[16384];
    for (std::size_t read = 0; read <= limits_.maxHeadBytes + limits_.maxBodyBytes;) {
        ssize_t got = recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got <= 0 && !(got < 0 && errno == EINTR))
            return;
        read += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

std::binary_semaphore* CHttpServer::ToWake()
{
    if (waking_ || idle_.empty() || turns_.empty())
        return nullptr;
    waking_ = true;
    std::binary_semaphore* wake = idle_.back();
    idle_.pop_back();
    return wake;
}

void CHttpServer::Work(std::binary_semaphore& wake)
{
    for (;;) {
        Job job;
        std::binary_semaphore* next = nullptr;
        {
            std::unique_lock lock(mutex_);
            while (!stopping_ && turns_.empty()) {
                idle_.push_back(&wake);
                lock.unlock();
                wake.acquire();
                lock.lock();
                // Only a stop or ToWake wakes a worker.
                waking_ = false;
            }
            if (stopping_)
                return;
            // One request of the address whose turn it is; it waits behind everybody else's for its next.
            std::string peer = std::move(turns_.front());
            turns_.pop_front();
            auto own = jobs_.find(peer);
            job = std::move(own->second.front());
            own->second.pop_front();
            if (own->second.empty())
                jobs_.erase(own);
            else
                turns_.push_back(std::move(peer));
            next = ToWake();
        }
        if (next)
            next->release();
        const CResponse response = Handle(job.request);
        // Sent from here, the reply does not wait for the loop: the socket stays open until
        // the loop hears of it below, and the loop outlives the workers.
        std::string bytes = ResponseBytes(response);
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = send(job.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        const bool whole = sent == bytes.size();
        if (whole)
            shutdown(job.socket, SHUT_WR);
        {
            std::lock_guard lock(mutex_);
            done_.push_back({job.id, whole ? std::string() : bytes.substr(sent), whole});
            answered_.store(true, std::memory_order_release);
            // Whole, it only waits for the peer's close: watched again from here, the loop hears of it
            // with that close (or its next sweep) and needs no wake-up of its own. Under the lock,
            // so that the loop cannot close the socket before it is watched.
            if (whole) {
                epoll_event event{EPOLLIN, {.u64 = job.id}};
                epoll_ctl(epoll_, EPOLL_CTL_ADD, job.socket, &event);
            }
        }
        if (!whole) {
            std::uint64_t one = 1;
            (void)!write(wake_, &one, sizeof one);
        }
    }
}

} // namespace RankingServer
