#pragma once
// The ranking server's HTTP/1.1: one request per connection, each connection on a thread
// of its own up to a cap, every read bounded by a timeout and the whole connection by a
// deadline, the head and the body by sizes, so that slow, silent or huge requests cannot
// hold the server or its memory.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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
};

struct CResponse {
    int status = 200;
    std::string body;
};

// Parses a request head: the request line and the header lines, each ending in CRLF,
// without the blank line that ends the head. False when it is not an HTTP/1.x request
// this server can read (a chunked body included).
bool ParseRequestHead(std::string_view head, CRequest& request);

struct CHttpLimits {
    std::size_t maxHeadBytes = 8192;
    std::size_t maxBodyBytes = 64 * 1024;
    int maxConnections = 256;
    std::chrono::milliseconds readTimeout = std::chrono::seconds(5);
    std::chrono::milliseconds connectionDeadline = std::chrono::seconds(30);
};

class CHttpServer {
public:
    // Called on the connection's thread for each request read whole (or refused as too large).
    using Handler = std::function<CResponse(const CRequest&)>;

    CHttpServer(CHttpLimits limits, Handler handler);
    ~CHttpServer();
    CHttpServer(const CHttpServer&) = delete;
    CHttpServer& operator=(const CHttpServer&) = delete;

    // Listens on host at port (0: chosen by the system) on a thread of its own; the port, or -1.
    int Start(const std::string& host, int port);
    // Stops accepting, shuts every open connection and waits for their threads.
    void Stop();

private:
    struct Connection {
        int socket;
        bool done = false;
        std::thread thread;
    };

    void Accept();
    void Serve(Connection& connection);
    void Reap(bool all);

    const CHttpLimits limits_;
    const Handler handler_;
    int listener_ = -1;
    // Written to wake the accepting thread for a stop.
    int wake_[2] = {-1, -1};
    std::thread acceptor_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::list<Connection> connections_;
};

} // namespace RankingServer
