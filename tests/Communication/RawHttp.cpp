/*
 * Helpers for tests that speak HTTP/1.1 over loopback TCP sockets, plus a small scripted server.
 * On the client side, Connect or ConnectFrom opens a socket, SendAll writes to it and one of the
 * receive helpers reads from it. Exchange chains these steps for one request, and Get and Post
 * build the request text with Connection: close, so that ReceiveAll stops when the server closes.
 * ReceiveQueued reads the kernel's TCP table to add up the unread bytes at a port, and
 * RaiseDescriptorLimit lifts the open-file limit for tests that hold many sockets. CScriptedPeer
 * runs a thread that takes one connection at a time, reads a request and writes back whatever its
 * callback returns for the path, until its destructor wakes the thread through a pipe.
 */
#include "RawHttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace RawHttp {

// Tries a soft limit of wanted, with the hard limit raised to at least wanted. When that is
// refused, it falls back to the highest soft limit the current hard limit allows. The last
// getrlimit decides the result: with wanted 4096 and a hard limit of 1024 that cannot be raised,
// the limit ends at 1024 and the result is false.
bool RaiseDescriptorLimit(unsigned long wanted)
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    // An existing limit that is already high enough is never lowered.
    if (files.rlim_cur >= wanted)
        return true;
    files.rlim_cur = wanted;
    files.rlim_max = std::max<rlim_t>(files.rlim_max, wanted);
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) {
        // Reads the limits again because files still holds the values that setrlimit refused.
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    return getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur >= wanted;
}

int Connect(int port) { return ConnectFrom("127.0.0.1", port); }

int ConnectFrom(const std::string& source, int port)
{
    // The local variable hides ::socket, which is why the call is qualified.
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return -1;
    // SO_RCVTIMEO makes each blocking recv on this socket fail after 20 s without data, which ends
    // the loops in ReceiveAll and ReceiveHead instead of leaving a test hanging.
    timeval timeout{20, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    // The port is left at 0 so the kernel picks the local port, and the server sees source as the
    // peer's address.
    if (bind(socket, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        close(socket);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

bool SendAll(int socket, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        // send may write only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error result instead of a SIGPIPE that would end the test process.
        ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReceiveAll(int socket)
{
    std::string received;
    char buffer[4096];
    // Stops when recv returns 0 (the peer closed) or -1 (an error or the 20 s receive timeout).
    // Either way the socket is then closed, so the caller must not use it again.
    for (ssize_t n; (n = recv(socket, buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    close(socket);
    return received;
}

std::string ReceiveFor(int socket, int ms)
{
    std::string received;
    pollfd readable{socket, POLLIN, 0};
    char buffer[4096];
    // Each poll waits up to ms afresh, so the total time can exceed ms while data keeps arriving
    // in gaps shorter than ms. The loop ends on a quiet gap, on end of stream or on an error.
    while (poll(&readable, 1, ms) > 0) {
        ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

std::string ReceiveHead(int socket)
{
    std::string received;
    char byte;
    // Reads one byte at a time so that nothing past the blank line is consumed and the body stays
    // in the socket for a later receive. The search runs before each recv, so reading stops right
    // after the blank line.
    while (received.find("\r\n\r\n") == std::string::npos && recv(socket, &byte, 1, 0) == 1)
        received += byte;
    return received;
}

std::string Exchange(int port, const std::string& request)
{
    int socket = Connect(port);
    // A failed connect and a failed send both give "", which cannot be told apart from a server
    // that answered with nothing.
    if (socket < 0)
        return "";
    if (!SendAll(socket, request)) {
        close(socket);
        return "";
    }
    return ReceiveAll(socket);
}

std::string Body(const std::string& response)
{
    std::size_t end = response.find("\r\n\r\n");
    // The +4 skips the blank-line separator. For example, "HTTP/1.1 200 OK\r\n\r\nhi" gives "hi",
    // and a response without a blank line gives "".
    return end == std::string::npos ? "" : response.substr(end + 4);
}

std::string Get(int port, const std::string& path)
{
    // Connection: close asks the server to close after its response, so ReceiveAll ends there and
    // not at the receive timeout.
    return Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

std::string Post(int port, const std::string& path, const std::string& body)
{
    // Content-Length is the byte count of body, and the body is appended exactly as given.
    return Exchange(port, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body);
}

std::size_t ReceiveQueued(int port)
{
    // "sl local rem st tx_queue:rx_queue ...", addresses and queues in hex; 01 is an established one.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // Skips the header line of the table.
    std::getline(table, line);
    std::size_t queued = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        // The port after the colon of the local field is hex, so a local field ending in ":1F90"
        // matches port 8080. Only the receive half of the tx:rx queue field is added up, and only
        // the IPv4 table is read.
        if (state == "01" && std::stoi(local.substr(local.find(':') + 1), nullptr, 16) == port)
            queued += std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return queued;
}

CScriptedPeer::CScriptedPeer(std::function<std::string(const std::string& path)> answer) : answer_(std::move(answer))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Binds to port 0 on loopback and then reads the assigned port back with getsockname. If any
    // step fails, the constructor returns early: port_ stays 0 and no thread starts, so Port()
    // reports 0 and the destructor skips the join.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(stop_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // The thread starts last, after every member it reads has been set.
    thread_ = std::thread([this] { Serve(); });
}

CScriptedPeer::~CScriptedPeer()
{
    if (thread_.joinable()) {
        (void)!write(stop_[1], "x", 1);
        thread_.join();
    }
    // Closes each descriptor that was opened, skipping the -1 entries.
    for (int descriptor : {listener_, stop_[0], stop_[1]})
        if (descriptor >= 0)
            close(descriptor);
}

namespace {

// The next bytes the peer sends within ms milliseconds: "" at its end or after the wait.
std::string ReceiveSome(int socket, int ms)
{
    pollfd readable{socket, POLLIN, 0};
    char buffer[4096];
    if (poll(&readable, 1, ms) <= 0)
        return "";
    ssize_t n = recv(socket, buffer, sizeof buffer, 0);
    // End of stream (0) and an error (-1) both give "".
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

} // namespace

void CScriptedPeer::Serve()
{
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // The stop pipe is checked even when a connection is also waiting, so a stop request
        // always ends the thread. An error in poll ends it too.
        if (poll(waits, 2, -1) < 0 || waits[1].revents)
            return;
        int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped, and the loop waits again.
        if (socket < 0)
            continue;
        // The head, then as much body as it announces (the client sends it at once).
        std::string request;
        std::size_t headEnd;
        // Collects data until the blank line appears, or until 2 s pass without data or the client
        // closes. Without a blank line headEnd stays npos and no answer is sent.
        while ((headEnd = request.find("\r\n\r\n")) == std::string::npos) {
            std::string more = ReceiveSome(socket, 2000);
            if (more.empty())
                break;
            request += more;
        }
        if (headEnd != std::string::npos) {
            std::size_t length = 0;
            std::size_t field = request.find("Content-Length: ");
            // The header is looked for only inside the head, with this exact spelling and case.
            // The 16 is the length of "Content-Length: ", and stoul stops at the "\r" after the
            // digits.
            if (field != std::string::npos && field < headEnd)
                length = std::stoul(request.substr(field + 16));
            // Reads until the whole body is in, or until the client goes quiet. For example,
            // headEnd 40 and length 5 need 49 bytes.
            while (request.size() < headEnd + 4 + length) {
                std::string more = ReceiveSome(socket, 2000);
                if (more.empty())
                    break;
                request += more;
            }
            std::size_t pathStart = request.find(' ') + 1;
            // The path is the text between the first and the second space of the request line:
            // "GET /a?b HTTP/1.1" gives "/a?b".
            std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            // The count goes up before the answer is sent, so a test that reads Requests() after
            // getting the reply already sees it. It is atomic because the test thread reads it.
            ++requests_;
            SendAll(socket, answer_(path));
        }
        // SHUT_WR sends end of stream, so the client's ReceiveAll returns. Draining whatever the
        // client still sends for up to 200 ms before close keeps unread data in the kernel from
        // turning the close into a reset that could drop the reply at the client.
        shutdown(socket, SHUT_WR);
        ReceiveFor(socket, 200);
        close(socket);
    }
}

} // namespace RawHttp
