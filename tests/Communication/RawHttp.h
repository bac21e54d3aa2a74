#pragma once
// Plain blocking HTTP over a socket, for what the game's client never does: many
// clients on threads at once, huge or slow requests.
#include <string>

namespace RawHttp {

// A connected socket to 127.0.0.1:port, or -1. Receives give up after 20 seconds.
int Connect(int port);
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

} // namespace RawHttp
