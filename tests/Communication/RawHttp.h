#pragma once
// Plain blocking HTTP over a socket, for what the game's client never does: many
// clients on threads at once, huge or slow requests.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace RawHttp {

// A connected socket to 127.0.0.1:port, or -1. Receives give up after 20 seconds.
int Connect(int port);
// The same from a loopback address of its own (127.0.0.2 and up stand for other peers).
int ConnectFrom(const std::string& source, int port);
// What the peer sends within ms milliseconds, or until it closes; the socket stays open.
std::string ReceiveFor(int socket, int ms);
// A response head, read up to its blank line (or until the peer closes, or the receive times
// out); the socket stays open.
std::string ReceiveHead(int socket);
// Sends all bytes; false when the peer is gone.
bool SendAll(int socket, const std::string& bytes);
// Everything the peer sends until it closes (or the receive times out), then closes the socket.
std::string ReceiveAll(int socket);
// One request on a new connection; the whole response, or "" when it failed.
std::string Exchange(int port, const std::string& request);
// The body of a response: everything after the blank line.
std::string Body(const std::string& response);

std::string Get(int port, const std::string& path);
std::string Post(int port, const std::string& path, const std::string& body);

// Descriptors this process may open, raised towards `wanted` as far as it is allowed (a root
// process raises its ceiling too); false when they stay fewer.
bool RaiseDescriptorLimit(unsigned long wanted);

// The bytes waiting unread in the receive queues of the connections whose local port is `port`: what a
// server on it has left in the kernel.
std::size_t ReceiveQueued(int port);

// A peer on 127.0.0.1 that answers each request with the bytes answer(path) gives, written
// as they are (a broken or redirecting reply), then closes. One connection at a time.
class CScriptedPeer {
public:
    explicit CScriptedPeer(std::function<std::string(const std::string& path)> answer);
    ~CScriptedPeer();
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    int Port() const { return port_; }
    int Requests() const { return requests_; }

private:
    void Serve();

    std::function<std::string(const std::string&)> answer_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

} // namespace RawHttp
