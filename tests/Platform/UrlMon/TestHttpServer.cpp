// Built with the ordinary execution character set, as the HTTP library needs.
#include "TestHttpServer.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// State shared between the test's thread and the server's handler threads; mutex guards last, held
// and releasing.
struct TestHttpServer::Impl {
    httplib::Server http;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable released;
    // Once set it is never cleared, so a /hold request that arrives after Release answers at once.
    bool releasing = false;
    // Counts the /hold requests that have reached the wait, so a test can tell when one is parked.
    int held = 0;
    ReceivedRequest last;

    // Each handler calls this first, so LastRequest reflects the most recent request to any route.
    void Record(const httplib::Request& request)
    {
        std::lock_guard lock(mutex);
        last.method = request.method;
        last.path = request.path;
        last.body = request.body;
        last.headers.clear();
        // Assigning into the map keeps one value per header name: when a name repeats, the last
        // value read wins.
        for (const auto& [name, value] : request.headers)
            last.headers[name] = value;
    }
};

TestHttpServer::TestHttpServer() : impl_(new Impl)
{
    Impl& impl = *impl_;
    // One request per connection: a stop never waits for an idle kept-alive connection.
    impl.http.set_keep_alive_max_count(1);
    impl.http.Get(R"(/status/(\d+))", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.Record(request);
        // The captured digits become the status, for example /status/404 answers 404 with the body
        // "s".
        response.status = std::stoi(request.matches[1]);
        response.set_content("s", "text/plain");
    });
    impl.http.Get("/big", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.Record(request);
        response.set_content(BigReply(), "application/octet-stream");
    });
    // Sends 64 KiB pieces until the client stops reading or 256 MiB have gone.
    impl.http.Get("/endless", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.Record(request);
        response.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            // offset counts the bytes already sent: the cut comes after 4096 pieces of 64 KiB, and
            // returning false ends the reply.
            if (offset >= (std::size_t{256} << 20))
                return false;
            std::string piece = BigReply();
            // write gives false once the client has gone, which also ends the reply.
            return sink.write(piece.data(), piece.size());
        });
    });
    impl.http.Get("/hold", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.Record(request);
        std::unique_lock lock(impl.mutex);
        ++impl.held;
        // wait releases the mutex while blocked and takes it back before checking releasing again.
        impl.released.wait(lock, [&impl] { return impl.releasing; });
        response.set_content("held", "text/plain");
    });
    impl.http.Post("/echo", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.Record(request);
        response.set_content(request.body, "application/octet-stream");
    });
    // The port is bound before the thread starts, so Url is usable as soon as the constructor
    // returns.
    port_ = impl.http.bind_to_any_port("127.0.0.1");
    // The lambda keeps a reference to the Impl, which stays alive because the destructor joins
    // this thread before impl_ is destroyed.
    impl.thread = std::thread([&impl] { impl.http.listen_after_bind(); });
    // A stop before the loop runs would be lost and the join would never return.
    while (!impl.http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer()
{
    // Releasing first means no /hold handler is left waiting while the server stops.
    Release();
    impl_->http.stop();
    impl_->thread.join();
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

ReceivedRequest TestHttpServer::LastRequest() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->last;
}

int TestHttpServer::HeldRequests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->held;
}

void TestHttpServer::Release()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->releasing = true;
    }
    // Every waiter is woken after the lock is dropped; each one rechecks releasing under the lock.
    impl_->released.notify_all();
}

std::string TestHttpServer::BigReply()
{
    // The pattern is fixed, so a test can compare a received body with BigReply. For example, byte
    // 300 is (2100 + 1) & 0xFF = 53.
    std::string bytes(64 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}
