#include "Communication/Server/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace RankingServer {

namespace {

using Clock = std::chrono::steady_clock;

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
    default:
        return "Status";
    }
}

// Milliseconds left for one wait: the read timeout, cut short by the deadline.
int WaitMs(Clock::time_point deadline, std::chrono::milliseconds timeout)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, std::min(left, timeout).count()));
}

// Up to `most` bytes appended to buffer; false at the end of the stream, a timeout or the deadline.
bool ReceiveSome(int socket, std::string& buffer, std::size_t most, Clock::time_point deadline,
                 std::chrono::milliseconds timeout)
{
    pollfd readable{socket, POLLIN, 0};
    int ready;
    do
        ready = poll(&readable, 1, WaitMs(deadline, timeout));
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return false;
    char chunk[16384];
    ssize_t got = recv(socket, chunk, std::min(most, sizeof chunk), 0);
    if (got <= 0)
        return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

bool SendAll(int socket, const std::string& bytes, Clock::time_point deadline, std::chrono::milliseconds timeout)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        pollfd writable{socket, POLLOUT, 0};
        if (poll(&writable, 1, WaitMs(deadline, timeout)) <= 0)
            return false;
        ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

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
        request.headers.emplace(Lower(header.substr(0, colon)), Trim(header.substr(colon + 1)));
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

CHttpServer::CHttpServer(CHttpLimits limits, Handler handler) : limits_(limits), handler_(std::move(handler)) {}

CHttpServer::~CHttpServer() { Stop(); }

int CHttpServer::Start(const std::string& host, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return -1;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Not a shared port: a second server on it would take half the connections and refuse
    // the sessions and records the first one holds.
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 128) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0) {
        if (listener_ >= 0)
            close(listener_);
        listener_ = -1;
        return -1;
    }
    acceptor_ = std::thread([this] { Accept(); });
    return ntohs(address.sin_port);
}

void CHttpServer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (Connection& connection : connections_)
            if (connection.socket >= 0)
                shutdown(connection.socket, SHUT_RDWR);
    }
    if (acceptor_.joinable()) {
        char wake = 0;
        (void)!write(wake_[1], &wake, 1);
        acceptor_.join();
    }
    Reap(true);
    for (int& end : wake_) {
        if (end >= 0)
            close(end);
        end = -1;
    }
    if (listener_ >= 0)
        close(listener_);
    listener_ = -1;
}

void CHttpServer::Accept()
{
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        if (waits[1].revents)
            return;
        if (!(waits[0].revents & POLLIN))
            continue;
        int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        Reap(false);
        std::lock_guard lock(mutex_);
        if (stopping_ || static_cast<int>(connections_.size()) >= limits_.maxConnections) {
            close(socket);
            continue;
        }
        Connection& connection = connections_.emplace_back();
        connection.socket = socket;
        connection.thread = std::thread([this, &connection] { Serve(connection); });
    }
}

void CHttpServer::Reap(bool all)
{
    std::list<Connection> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            auto next = std::next(it);
            if (all || it->done)
                ended.splice(ended.end(), connections_, it);
            it = next;
        }
    }
    for (Connection& connection : ended)
        connection.thread.join();
}

void CHttpServer::Serve(Connection& connection)
{
    const int socket = connection.socket;
    const auto deadline = Clock::now() + limits_.connectionDeadline;
    std::string buffer;
    std::size_t headEnd = std::string::npos;
    CResponse response;
    CRequest request;
    bool answer = true;
    // Each search starts just before the new bytes, so that a head sent a byte at a time costs no more.
    for (std::size_t searched = 0; (headEnd = buffer.find("\r\n\r\n", searched)) == std::string::npos;) {
        if (buffer.size() > limits_.maxHeadBytes) {
            response = {431, ""};
            break;
        }
        searched = buffer.size() < 3 ? 0 : buffer.size() - 3;
        if (!ReceiveSome(socket, buffer, limits_.maxHeadBytes + 4 - buffer.size(), deadline, limits_.readTimeout)) {
            answer = false;
            break;
        }
    }
    if (headEnd != std::string::npos) {
        if (!ParseRequestHead(std::string_view(buffer).substr(0, headEnd), request)) {
            response = {400, ""};
        } else if (request.contentLength > limits_.maxBodyBytes) {
            request.tooLarge = true;
        } else {
            request.body = buffer.substr(headEnd + 4, request.contentLength);
            while (request.body.size() < request.contentLength && answer)
                answer = ReceiveSome(socket, request.body, request.contentLength - request.body.size(), deadline,
                                     limits_.readTimeout);
        }
        if (answer && response.status == 200)
            response = handler_(request);
    }
    if (answer) {
        char head[160];
        std::snprintf(head, sizeof head, "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\n"
                                         "Connection: close\r\n\r\n",
                      response.status, Reason(response.status), response.body.size());
        if (SendAll(socket, head + response.body, deadline, limits_.readTimeout)) {
            // A body left unread would make the close a reset that can overtake the answer:
            // let the client see the end first, then drop what it still sends, for a moment.
            shutdown(socket, SHUT_WR);
            std::string drained;
            const auto linger = std::min(deadline, Clock::now() + std::chrono::seconds(1));
            while (drained.size() < limits_.maxBodyBytes && ReceiveSome(socket, drained, limits_.maxBodyBytes, linger,
                                                                        limits_.readTimeout))
                ;
        }
    }
    std::lock_guard lock(mutex_);
    close(socket);
    connection.socket = -1;
    connection.done = true;
}

} // namespace RankingServer
