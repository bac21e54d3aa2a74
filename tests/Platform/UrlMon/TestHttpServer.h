#pragma once
// A small HTTP server on 127.0.0.1 for the binding tests, on a port the system picks.
//   GET  /status/NNN  answers that status with the body "s"
//   GET  /big         answers 64 KiB of a byte pattern
//   GET  /endless     answers 64 KiB pieces without end (256 MiB at most)
//   GET  /hold        answers "held" once Release is called (or the server stops)
//   POST /echo        answers the body it received
#include <map>
#include <memory>
#include <string>

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    std::map<std::string, std::string> headers;
};

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    ReceivedRequest LastRequest() const;
    int HeldRequests() const;
    void Release();
    static std::string BigReply();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = -1;
};
