// The ranking: the client's reply parse, and the server under load and under attack.
//
// Parse: the time per byte stays flat when the parse is linear; the ratio is the per-byte
// time of a 1 MB reply over that of a 4 KB one.
// Server: uploads per second at 1, 10 and 50 clients against plain SQLite single-row inserts
// with the same durability on the same disk, measured in the same run; the time of one upload
// on boards of 0, 100k and 1M records; what a held connection and an open session cost in memory;
// and how many honest uploads are served while the server, at its own settings, is attacked: slow
// heads and idle connections from one address and slow heads from forty, answered requests never
// read, two hundred addresses taking sessions, a thousand clients at once, slow bodies from three
// hundred addresses (with the server's peak resident size and what its sockets hold in the kernel),
// thin bodies from sixteen thousand (with the records refused and the peak resident size) and garbage
// records from two hundred and fifty (with the honest players' times).
#include "Communication/CommunicatorImpl.h"
#include "Communication/ParameterList.h"
#include "Communication/RankingDefaults.h"
#include "Communication/RecordForm.h"
#include "Communication/Server/Board.h"
#include "Communication/Server/RankingServer.h"
#include "Communication/Server/RecordDecryptor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU time this thread has run.
double ThreadSeconds()
{
    timespec spent;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

// Seconds per byte, best of a few runs.
double PerByte(std::size_t size)
{
    std::string reply = "status=0";
    while (reply.size() < size)
        reply += "&n" + std::to_string(reply.size()) + "=v%41";
    double best = 1e9;
    std::size_t checksum = 0;
    for (int run = 0; run < 5; ++run) {
        double start = Seconds();
        checksum += Communication::ParseReply(std::string_view(reply)).size();
        best = std::min(best, Seconds() - start);
    }
    if (checksum == 0)
        std::printf("ranking: empty parse\n");
    return best / static_cast<double>(reply.size());
}

// ---- The server side --------------------------------------------------------------------

const std::string SessionPath = std::string(DefaultRankingDirectory) + "start_session.cgi";
const std::string RecordPath = std::string(DefaultRankingDirectory) + "send_record.cgi";
const char* const Digest = "0123456789abcdef0123456789abcdef";
// The one data file the server checks, unless a test names a whole tree.
const std::map<std::string, std::string> CourseDigests = {{"Course_Course03.txt", Digest}};

// A loopback address of its own for peer n: real players come from many addresses.
std::string PeerAddress(int n) { return "127.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1); }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Scratch {
public:
    Scratch()
    {
        // Beside the build, on the disk the board would live on.
        std::filesystem::path base = std::filesystem::current_path() / "build" / "bench-ranking";
        std::filesystem::create_directories(base);
        std::string pattern = (base / "run-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : base.string();
    }
    ~Scratch() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

RankingServer::CServerSettings Settings(const std::string& database,
                                        const std::map<std::string, std::string>& digests = CourseDigests)
{
    RankingServer::CServerSettings settings;
    settings.privateKeyPem = ReadFile(PAVEK_SOURCE_DIR "/tests/Communication/fixtures/ranking-test-private.pem");
    settings.rules.courses[3] = {500.0, 300000};
    settings.rules.bikeTopSpeeds[2] = 60;
    settings.rules.digests = digests;
    settings.databasePath = database;
    settings.directory = DefaultRankingDirectory;
    return settings;
}

// A socket from source to 127.0.0.1:port with send and receive timeouts, or -1. With no timeout,
// a socket that never blocks, its connection perhaps still under way.
int Connect(const std::string& source, int port, int timeoutMs)
{
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (timeoutMs == 0 ? SOCK_NONBLOCK : 0), 0);
    if (socket < 0)
        return -1;
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(socket, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && !(timeoutMs == 0 && errno == EINPROGRESS))) {
        close(socket);
        return -1;
    }
    return socket;
}

// How an upload's bytes go out: whole, or in pieces of `piece` bytes `pause` apart, as over a slow line.
struct Pace {
    std::size_t piece = 0;
    std::chrono::milliseconds pause{0};
};

std::string Exchange(const std::string& source, int port, const std::string& request, int timeoutMs = 5000,
                     Pace pace = {})
{
    int socket = Connect(source, port, timeoutMs);
    if (socket < 0)
        return "";
    std::string received;
    for (std::size_t sent = 0; sent < request.size();) {
        if (pace.piece > 0 && sent > 0)
            std::this_thread::sleep_for(pace.pause);
        const std::size_t size = pace.piece > 0 ? std::min(pace.piece, request.size() - sent) : request.size() - sent;
        ssize_t n = send(socket, request.data() + sent, size, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    char buffer[4096];
    for (ssize_t n; (n = recv(socket, buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    close(socket);
    std::size_t end = received.find("\r\n\r\n");
    return received.rfind("HTTP/1.1 200", 0) == 0 && end != std::string::npos ? received.substr(end + 4) : "";
}

// The digests a record carries: one file's, or those of a whole data tree.
std::string Hashes(const std::map<std::string, std::string>& digests)
{
    CParameterList list;
    for (const auto& [name, digest] : digests)
        list.SetString(name, digest);
    return list.Serialize();
}

// What the game's record carries for the one data file, made once.
const std::string& CourseHashes()
{
    static const std::string hashes = Hashes(CourseDigests);
    return hashes;
}

// As many files as make a record of the game's own data tree's size, about 9.6 KB.
std::map<std::string, std::string> TreeDigests()
{
    std::map<std::string, std::string> digests = CourseDigests;
    for (int n = 0; n < 58; ++n)
        digests["Model_Part" + std::to_string(n) + ".x"] = Digest;
    return digests;
}

// Seconds each exchange of an upload took.
struct UploadTimes {
    double session = 0;
    double record = 0;
};

// One upload as the game makes it: a session, then the record (sent at its pace). True when it was ranked.
bool Upload(const std::string& source, int port, int time, int timeoutMs = 5000, UploadTimes* times = nullptr,
            const std::string& hashes = CourseHashes(), Pace pace = {})
{
    double start = Seconds();
    std::string session = Communication::ParseReply(
        Exchange(source, port, "GET " + SessionPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                 timeoutMs))["session_id"];
    if (times)
        times->session = Seconds() - start;
    if (session.empty())
        return false;
    CParameterList form;
    form.SetInt("bike", 2);
    form.SetInt("course", 3);
    form.SetString("hashes", hashes);
    form.SetString("session_id", session);
    form.SetInt("time", time);
    form.SetString("username", "ABC");
    form.SetString("version", RecordVersion);
    std::string body = MakeRecordBody(session, form.Serialize());
    start = Seconds();
    std::string reply = Exchange(source, port,
                                 "POST " + RecordPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                 "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                                 timeoutMs, pace);
    if (times)
        times->record = Seconds() - start;
    return !Communication::ParseReply(reply)["rank"].empty();
}

// Single-row inserts, each its own transaction, WAL with full syncs: what the board's disk gives.
double PlainInsertsPerSecond(const std::string& path, double seconds)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, course INTEGER, time INTEGER, name BLOB)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(course, time, name) VALUES(3, ?, 'ABC')", -1, &insert, nullptr);
    int count = 0;
    double start = Seconds();
    while (Seconds() - start < seconds) {
        sqlite3_bind_int(insert, 1, 40000 + count);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        ++count;
    }
    double rate = count / (Seconds() - start);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return rate;
}

double UploadsPerSecond(const Scratch& scratch, int clients, double seconds)
{
    RankingServer::CRankingServer server(Settings(scratch.File("clients" + std::to_string(clients) + ".sqlite")));
    int port = server.Start("127.0.0.1", 0);
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    double start = Seconds();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; !stop; ++n)
                if (Upload(PeerAddress(i), port, 40000 + n % 1000))
                    ++done;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    return done / (Seconds() - start);
}

// Microseconds of one upload (median of a run) on a board of `rows` records and spent sessions.
double UploadMicroseconds(const Scratch& scratch, int rows)
{
    const std::string database = scratch.File("rows" + std::to_string(rows) + ".sqlite");
    { RankingServer::CBoard made(database); }
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* record = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records(course, bike, time, username, received) VALUES(3, 2, ?, 'ABC', 0)", -1,
                       &record, nullptr);
    sqlite3_stmt* session = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO sessions(id, created, used) VALUES(?, ?, 1)", -1, &session, nullptr);
    std::mt19937 random(rows);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int(record, 1, 30000 + static_cast<int>(random() % 270000));
        sqlite3_step(record);
        sqlite3_reset(record);
        std::string id = "s" + std::to_string(i);
        sqlite3_bind_text(session, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(session, 2, now);
        sqlite3_step(session);
        sqlite3_reset(session);
    }
    sqlite3_finalize(record);
    sqlite3_finalize(session);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    RankingServer::CRankingServer server(Settings(database));
    int port = server.Start("127.0.0.1", 0);
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        double start = Seconds();
        Upload("127.0.0.1", port, 299000 - i);
        times.push_back(Seconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2] * 1e6;
}

// Honest uploads from their own addresses while the attack runs: how many were ranked. They are
// spread over twelve seconds, so that they meet the attack through at least one of the server's
// deadlines (its held connections dropped, and reopened by the attacker). Each one's times are
// added to `times` when it is given.
int HonestServed(int port, int total, std::vector<UploadTimes>* times = nullptr)
{
    constexpr int Threads = 4;
    const auto spacing = std::chrono::milliseconds(12000 * Threads / total);
    std::atomic<int> served{0};
    std::atomic<int> next{0};
    std::mutex timesMutex;
    std::vector<std::thread> honest;
    for (int t = 0; t < Threads; ++t)
        honest.emplace_back([&] {
            for (int n; (n = next++) < total;) {
                UploadTimes taken;
                if (Upload(PeerAddress(n), port, 40000 + n, 5000, &taken))
                    ++served;
                if (times) {
                    std::lock_guard lock(timesMutex);
                    times->push_back(taken);
                }
                std::this_thread::sleep_for(spacing);
            }
        });
    for (std::thread& thread : honest)
        thread.join();
    return served;
}

void Report(const char* attack, int served, int total)
{
    std::printf("ranking: honest uploads served under attack (%s) = %d of %d\n", attack, served, total);
    std::fflush(stdout);
}

// Attacker n's own loopback address, apart from the honest players' 127.1/16.
std::string AttackerAddress(int n) { return "127.2." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1); }

// Connections from `addresses` attacker addresses, `perAddress` each, shared out among four threads;
// each is opened without waiting for the connection, sent `request` as fast as the server takes it,
// and reopened at once when the server answers or drops it. Once every slot has been opened,
// `ready` is called. `each` runs every `period` seconds on the connections whose request is all sent.
void Connections(int port, int addresses, int perAddress, const std::string& request, const std::atomic<bool>& stop,
                 const std::function<void()>& ready, double period = 0,
                 const std::function<void(int socket)>& each = {})
{
    constexpr int Threads = 4;
    std::atomic<int> opening{Threads};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::string> sources;
            for (int n = t; n < addresses; n += Threads)
                sources.push_back(AttackerAddress(n));
            std::vector<pollfd> held(sources.size() * static_cast<std::size_t>(perAddress), pollfd{-1, 0, 0});
            std::vector<std::size_t> sent(held.size(), 0);
            bool opened = false;
            double last = Seconds();
            while (!stop) {
                for (std::size_t i = 0; i < held.size() && !stop; ++i)
                    if (held[i].fd < 0) {
                        held[i] = {Connect(sources[i / static_cast<std::size_t>(perAddress)], port, 0),
                                   POLLIN | POLLOUT, 0};
                        sent[i] = 0;
                    }
                if (!opened && --opening == 0)
                    ready();
                opened = true;
                poll(held.data(), held.size(), 100);
                for (std::size_t i = 0; i < held.size(); ++i) {
                    pollfd& connection = held[i];
                    // An answer, an end or a reset: the server let it go.
                    if (connection.fd >= 0 && (connection.revents & (POLLIN | POLLERR | POLLHUP))) {
                        char answer[512];
                        (void)!recv(connection.fd, answer, sizeof answer, MSG_DONTWAIT);
                        close(connection.fd);
                        connection.fd = -1;
                    } else if (connection.fd >= 0 && (connection.revents & POLLOUT)) {
                        ssize_t n = send(connection.fd, request.data() + sent[i], request.size() - sent[i],
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                        sent[i] += n > 0 ? static_cast<std::size_t>(n) : 0;
                        if (sent[i] == request.size())
                            connection.events = POLLIN;
                    }
                    connection.revents = 0;
                }
                if (each && Seconds() - last >= period) {
                    for (std::size_t i = 0; i < held.size(); ++i)
                        if (held[i].fd >= 0 && sent[i] == request.size())
                            each(held[i].fd);
                    last = Seconds();
                }
            }
            for (const pollfd& connection : held)
                if (connection.fd >= 0)
                    close(connection.fd);
        });
    for (std::thread& thread : threads)
        thread.join();
}

// The trickle of a slow attacker: one byte more of what it sends.
void SendOneByte(int socket) { send(socket, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT); }

// Runs the attack on threads of its own while honest players upload; their count is reported.
void UnderAttack(const Scratch& scratch, const char* name, int attackers,
                 const std::function<void(int port, int attacker, const std::atomic<bool>& stop)>& attack,
                 const std::function<bool()>& ready, int total = 40)
{
    RankingServer::CRankingServer server(Settings(scratch.File("attack.sqlite")));
    int port = server.Start("127.0.0.1", 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int attacker = 0; attacker < attackers; ++attacker)
        threads.emplace_back([&, attacker] { attack(port, attacker, stop); });
    for (int wait = 0; wait < 300 && !ready(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Report(name, HonestServed(port, total), total);
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    std::filesystem::remove(scratch.File("attack.sqlite"));
}

// Connections from `addresses` addresses, more of them than one address's share, each kept open for
// as long as the server keeps it and reopened at once when the server drops or refuses it. Slow
// ones send the start of a head and then a byte a second, below the read timeout; idle ones nothing.
void HeldAttack(const Scratch& scratch, const char* name, int addresses, int perAddress, bool slow)
{
    const double started = Seconds();
    const std::string start = slow ? "GET " + SessionPath + " HTTP/1.1\r\nX-Slow: " : "";
    UnderAttack(
        scratch, name, 1,
        [&](int port, int, const std::atomic<bool>& stop) {
            Connections(port, addresses, perAddress, start, stop, [] {}, 1.0,
                        slow ? SendOneByte : std::function<void(int)>());
        },
        [&] { return Seconds() - started > 2.0; });
}

// Connections opened as fast as two threads can, each with a request the server answers at once (a bad
// request line, 400), never read and never closed: each thread keeps its last 1,500 open.
void AnsweredUnread(const Scratch& scratch)
{
    std::atomic<int> opened{0};
    UnderAttack(
        scratch, "one address answered-and-unread", 2,
        [&](int port, int, const std::atomic<bool>& stop) {
            std::vector<int> ring(1500, -1);
            for (std::size_t next = 0; !stop; next = (next + 1) % ring.size()) {
                if (ring[next] >= 0)
                    close(ring[next]);
                ring[next] = Connect("127.0.0.2", port, 1000);
                if (ring[next] >= 0) {
                    send(ring[next], "BAD\r\n\r\n", 7, MSG_NOSIGNAL | MSG_DONTWAIT);
                    ++opened;
                }
            }
            for (int socket : ring)
                if (socket >= 0)
                    close(socket);
        },
        [&] { return opened > 6000; });
}

// Two hundred addresses ask for sessions as fast as eight threads can, and keep asking.
void SessionFlood(const Scratch& scratch)
{
    constexpr int Addresses = 200;
    constexpr int Threads = 8;
    std::atomic<int> asked{0};
    UnderAttack(
        scratch, "two hundred addresses taking sessions", Threads,
        [&](int port, int attacker, const std::atomic<bool>& stop) {
            const std::string request = "GET " + SessionPath + " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
            for (int n = attacker; !stop; n = (n + Threads) % Addresses) {
                Exchange(AttackerAddress(n), port, request);
                ++asked;
            }
        },
        // Past every address's share: the flood has taken all it can.
        [&] { return asked > Addresses * 80; });
}

// An attack run by a child process of its own: its sockets count against its own descriptor limit,
// and the resident size this process reports is the server's. Made while this process runs no other
// thread, so that the child starts whole; it learns the server's port once the server listens.
class AttackProcess {
public:
    using Attack = std::function<void(int port, const std::atomic<bool>& stop, const std::function<void()>& ready)>;

    explicit AttackProcess(const Attack& attack)
    {
        int go[2];
        int ready[2];
        if (pipe2(go, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0)
            return;
        std::fflush(stdout);
        pid_ = fork();
        if (pid_ == 0) {
            close(go[1]);
            close(ready[0]);
            int port = 0;
            if (read(go[0], &port, sizeof port) != sizeof port)
                _exit(1);
            // The end of the pipe is the end of the attack.
            std::atomic<bool> stop{false};
            std::thread watcher([&] {
                char byte;
                ssize_t n;
                do
                    n = read(go[0], &byte, 1);
                while (n > 0 || (n < 0 && errno == EINTR));
                stop = true;
            });
            attack(port, stop, [&] { (void)!write(ready[1], "r", 1); });
            watcher.join();
            _exit(0);
        }
        close(go[0]);
        close(ready[1]);
        go_ = go[1];
        ready_ = ready[0];
    }
    ~AttackProcess()
    {
        close(go_);
        close(ready_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    AttackProcess(const AttackProcess&) = delete;
    AttackProcess& operator=(const AttackProcess&) = delete;

    // Starts the attack on the port; true once it says it is under way, within the seconds given.
    bool Start(int port, int seconds)
    {
        pollfd readable{ready_, POLLIN, 0};
        return pid_ > 0 && write(go_, &port, sizeof port) == sizeof port && poll(&readable, 1, seconds * 1000) > 0;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    int ready_ = -1;
};

// This process's peak resident size is counted afresh from here.
void ResetResidentPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double ResidentPeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return static_cast<double>(std::atoll(line.c_str() + 6)) / 1024;
    return 0;
}


// The bytes the kernel holds in the receive queues of the server's connections on `port` (what
// `ss` shows as each socket's r), the greatest of the samples taken every half second until `stop`.
long long PeakReceiveQueues(int port, const std::atomic<bool>& stop)
{
    const std::string command = "ss -tmnH state established '( sport = :" + std::to_string(port) + " )' 2>/dev/null";
    long long peak = 0;
    while (!stop) {
        long long total = 0;
        if (FILE* ss = popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, ss))
                if (const char* r = std::strstr(line, "skmem:(r"))
                    total += std::atoll(r + 8);
            pclose(ss);
        }
        peak = std::max(peak, total);
        for (int wait = 0; wait < 5 && !stop; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return peak;
}

// Three hundred addresses, 64 connections each, announce a 64 KB record, send all of it but 100 bytes
// at once and then a byte every two seconds, below the read timeout; the server's deadline never
// finds them idle, and one it cuts is reopened at once.
void SlowBodies(const Scratch& scratch)
{
    constexpr int Addresses = 300;
    constexpr int PerAddress = 64;
    constexpr std::size_t Announced = 65536;
    const std::string request = "POST " + RecordPath + " HTTP/1.1\r\nHost: a\r\nContent-Length: " +
                                std::to_string(Announced) + "\r\n\r\ndata=" + std::string(Announced - 105, 'a');
    AttackProcess attack([&](int port, const std::atomic<bool>& stop, const std::function<void()>& ready) {
        Connections(port, Addresses, PerAddress, request, stop, ready, 2.0, SendOneByte);
    });
    ResetResidentPeak();
    RankingServer::CRankingServer server(Settings(scratch.File("slow-bodies.sqlite")));
    int port = server.Start("127.0.0.1", 0);
    const int total = 40;
    int served = 0;
    long long queued = 0;
    if (attack.Start(port, 60)) {
        std::atomic<bool> done{false};
        std::thread sampler([&] { queued = PeakReceiveQueues(port, done); });
        served = HonestServed(port, total);
        done = true;
        sampler.join();
    }
    Report("three hundred addresses of slow bodies", served, total);
    std::printf("ranking: server peak resident MB under slow bodies = %.0f\n", ResidentPeakMegabytes());
    std::printf("ranking: server socket receive queues MB under slow bodies, peak = %.0f\n",
                static_cast<double>(queued) / 1e6);
    std::fflush(stdout);
}

// Sixteen thousand addresses, one connection each, announce a 4,400-byte body, send all of it but 100
// bytes and then a byte every two seconds: just past the body budget, with no address holding even
// one record. Honest records of a whole data tree's digests (about 9.6 KB) are sent whole, and in
// 1,400-byte pieces 10 ms apart as over a slow line; how many were not ranked, and the server's peak
// resident size.
void ThinBodies(const Scratch& scratch)
{
    constexpr int Addresses = 16000;
    constexpr std::size_t Announced = 4400;
    const std::string request = "POST " + RecordPath + " HTTP/1.1\r\nHost: a\r\nContent-Length: " +
                                std::to_string(Announced) + "\r\n\r\ndata=" + std::string(Announced - 105, 'a');
    AttackProcess attack([&](int port, const std::atomic<bool>& stop, const std::function<void()>& ready) {
        Connections(port, Addresses, 1, request, stop, ready, 2.0, SendOneByte);
    });
    ResetResidentPeak();
    const std::map<std::string, std::string> tree = TreeDigests();
    RankingServer::CRankingServer server(Settings(scratch.File("thin-bodies.sqlite"), tree));
    int port = server.Start("127.0.0.1", 0);
    constexpr int Total = 30;
    const std::string hashes = Hashes(tree);
    int refused[2] = {Total, Total};
    if (attack.Start(port, 60)) {
        // Every attacking connection has sent its bytes before the players come.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const Pace paces[2] = {{}, {1400, std::chrono::milliseconds(10)}};
        for (int kind = 0; kind < 2; ++kind) {
            refused[kind] = 0;
            for (int n = 0; n < Total; ++n) {
                refused[kind] += !Upload("127.0.0.1", port, 40000 + n, 5000, nullptr, hashes, paces[kind]);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    Report("sixteen thousand addresses of thin bodies", 2 * Total - refused[0] - refused[1], 2 * Total);
    std::printf("ranking: honest records refused under thin bodies, whole = %d of %d\n", refused[0], Total);
    std::printf("ranking: honest records refused under thin bodies, in 1400-byte pieces = %d of %d\n", refused[1], Total);
    std::printf("ranking: server peak resident MB under thin bodies = %.0f\n", ResidentPeakMegabytes());
    std::fflush(stdout);
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

// Two hundred and fifty addresses, 64 connections each, send records of 128 random bytes, which
// cost them nothing and the server a decryption, and send the next as soon as one is answered.
void GarbageRecords(const Scratch& scratch)
{
    constexpr int Addresses = 250;
    constexpr int PerAddress = 64;
    std::mt19937 random(7);
    std::string garbage(128, '\0');
    for (char& byte : garbage)
        byte = static_cast<char>(random());
    const std::string body = "data=" + UrlEncode(garbage);
    const std::string request = "POST " + RecordPath + " HTTP/1.1\r\nHost: a\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    AttackProcess attack([&](int port, const std::atomic<bool>& stop, const std::function<void()>& ready) {
        Connections(port, Addresses, PerAddress, request, stop, ready);
    });
    RankingServer::CRankingServer server(Settings(scratch.File("garbage.sqlite")));
    int port = server.Start("127.0.0.1", 0);
    const int total = 100;
    std::vector<UploadTimes> times;
    int served = 0;
    if (attack.Start(port, 60)) {
        // The backlog builds up before the players come.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        served = HonestServed(port, total, &times);
    }
    Report("two hundred and fifty addresses of garbage records", served, total);
    std::vector<double> sessions;
    std::vector<double> records;
    for (const UploadTimes& taken : times) {
        sessions.push_back(taken.session * 1000);
        records.push_back(taken.record * 1000);
    }
    std::printf("ranking: honest session ms under garbage records, median = %.1f\n", Percentile(sessions, 0.5));
    std::printf("ranking: honest session ms under garbage records, 99th percentile = %.1f\n", Percentile(sessions, 0.99));
    std::printf("ranking: honest upload ms under garbage records, median = %.1f\n", Percentile(records, 0.5));
    std::printf("ranking: honest upload ms under garbage records, 99th percentile = %.1f\n", Percentile(records, 0.99));
    std::fflush(stdout);
}

void ThousandAtOnce(const Scratch& scratch)
{
    RankingServer::CRankingServer server(Settings(scratch.File("thousand.sqlite")));
    int port = server.Start("127.0.0.1", 0);
    constexpr int Clients = 1000;
    std::atomic<int> served{0};
    std::atomic<int> waiting{Clients};
    std::vector<std::thread> threads;
    for (int i = 0; i < Clients; ++i)
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting > 0)
                std::this_thread::yield();
            if (Upload(PeerAddress(i), port, 40000 + i, 20000))
                ++served;
        });
    for (std::thread& thread : threads)
        thread.join();
    Report("1000 clients at once", served, Clients);
}

// The kernel's slab memory, in bytes: sockets, their files and epoll entries live there.
long long SlabBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line))
        if (line.rfind("Slab:", 0) == 0)
            return std::atoll(line.c_str() + 5) * 1024;
    return 0;
}

long long HeapBytes() { return static_cast<long long>(mallinfo2().uordblks); }

// What one idle connection the server holds costs: its heap, and the kernel's share of the
// connection's two ends (this process holds the client's end too), halved.
void ConnectionMemory(const Scratch& scratch)
{
    RankingServer::CRankingServer server(Settings(scratch.File("memory.sqlite")));
    int port = server.Start("127.0.0.1", 0);
    constexpr int Addresses = 100;
    constexpr int PerAddress = 40;
    std::vector<int> held;
    held.reserve(Addresses * PerAddress);
    const long long heap = HeapBytes();
    const long long slab = SlabBytes();
    for (int n = 0; n < Addresses * PerAddress; ++n)
        held.push_back(Connect(AttackerAddress(n / PerAddress), port, 1000));
    // Time for the server to take them all; they stay until the read timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto count = static_cast<double>(std::count_if(held.begin(), held.end(), [](int s) { return s >= 0; }));
    std::printf("ranking: heap bytes per held connection = %.0f\n", static_cast<double>(HeapBytes() - heap) / count);
    std::printf("ranking: kernel bytes per held connection = %.0f\n",
                static_cast<double>(SlabBytes() - slab) / count / 2);
    std::fflush(stdout);
    for (int socket : held)
        if (socket >= 0)
            close(socket);
}

// What one open session costs the board: a million of them from 15,625 addresses, 64 each.
void SessionMemory(const Scratch& scratch)
{
    RankingServer::CBoard board(scratch.File("sessions.sqlite"));
    std::mt19937_64 random(1);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    const long long heap = HeapBytes();
    for (int n = 0; n < 1000000; ++n) {
        char id[17];
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(random()));
        board.OpenSession(id, AttackerAddress(n / 64), now, 600000, 1000000, 64);
    }
    const long long used = HeapBytes() - heap;
    const std::size_t held = board.Sessions().size();
    std::printf("ranking: sessions held of a million asked = %zu\n", held);
    std::printf("ranking: heap bytes per open session = %.0f\n",
                static_cast<double>(used) / static_cast<double>(std::max<std::size_t>(held, 1)));
    std::fflush(stdout);
}

// The decryption work a record of random bytes costs the server before it is refused: the
// median of many, one after another.
void GarbageRecordCost()
{
    RankingServer::CRecordDecryptor decryptor(
        ReadFile(PAVEK_SOURCE_DIR "/tests/Communication/fixtures/ranking-test-private.pem"));
    std::mt19937 random(7);
    std::string garbage(128, '\0');
    std::vector<double> times;
    for (int i = 0; i < 5000; ++i) {
        for (char& byte : garbage)
            byte = static_cast<char>(random());
        std::string form, key;
        double start = Seconds();
        if (decryptor.Decrypt(garbage, form, key))
            std::printf("ranking: random bytes decrypted\n");
        times.push_back(Seconds() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("ranking: garbage record refused (us) = %.1f\n", times[times.size() / 2] * 1e6);
    std::fflush(stdout);
}

long long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

double FileMegabytes(const std::string& path)
{
    std::error_code missing;
    std::uintmax_t size = std::filesystem::file_size(path, missing);
    return missing ? 0.0 : static_cast<double>(size) / 1e6;
}

// Session n's id, as random as the server's.
std::string SessionId(int n)
{
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", 0x9e3779b97f4a7c15ull * static_cast<unsigned long long>(n + 1));
    return id;
}

// Opens sessions first .. first + count - 1 at `at`, 64 to an address.
void OpenSessions(RankingServer::CBoard& board, int first, int count, std::int64_t at, std::int64_t lifetimeMs)
{
    for (int n = first; n < first + count; ++n)
        board.OpenSession(SessionId(n), AttackerAddress(n / 64), at, lifetimeMs, 2 * count, 64);
}

// The board's sessions as the process's resident size shows them, how long the event thread
// waits on the expiry of a million, and a clean stop with a million open. Run in a process of
// its own, so that the resident size holds nothing else.
void SessionFigures(const Scratch& scratch)
{
    constexpr int Million = 1000000;
    constexpr std::int64_t Lifetime = 600000;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    {
        malloc_trim(0);
        const long long resident = ResidentBytes();
        RankingServer::CBoard board(scratch.File("resident.sqlite"));
        OpenSessions(board, 0, Million, now, Lifetime);
        std::printf("ranking: resident bytes per open session = %.0f\n",
                    static_cast<double>(ResidentBytes() - resident) / Million);
        // A second million, spent: as many as the server remembers.
        OpenSessions(board, Million, Million, now + 1, Lifetime);
        for (int n = Million; n < 2 * Million; ++n)
            board.Submit(SessionId(n), now + 1, Lifetime, nullptr);
        std::printf("ranking: resident MB with 2000000 sessions remembered = %.0f\n",
                    static_cast<double>(ResidentBytes() - resident) / 1e6);
        std::fflush(stdout);
        // The first million's lifetime is over: each new session waits on what its expiry drops. On a
        // busy machine the wall time also holds the waits for a core, which the thread's own time does not.
        double longest = 0;
        double longestWork = 0;
        for (int n = 2 * Million; n < 2 * Million + 400; ++n) {
            const double start = Seconds();
            const double work = ThreadSeconds();
            board.OpenSession(SessionId(n), PeerAddress(0), now + Lifetime, Lifetime, Million, 1000);
            longest = std::max(longest, Seconds() - start);
            longestWork = std::max(longestWork, ThreadSeconds() - work);
        }
        std::printf("ranking: longest expiry pause with 1000000 expired sessions (ms) = %.1f\n", longest * 1e3);
        std::printf("ranking: longest expiry pause with 1000000 expired sessions, CPU ms = %.1f\n", longestWork * 1e3);
        std::fflush(stdout);
    }
    const std::string kept = scratch.File("kept.sqlite");
    {
        auto board = std::make_unique<RankingServer::CBoard>(kept);
        OpenSessions(*board, 0, Million, now, Lifetime);
        double start = Seconds();
        board->KeepSessions();
        board.reset();
        std::printf("ranking: clean stop with 1000000 open sessions (s) = %.2f\n", Seconds() - start);
    }
    {
        double start = Seconds();
        RankingServer::CBoard restarted(kept);
        std::printf("ranking: restart with 1000000 kept sessions (s) = %.2f\n", Seconds() - start);
        std::printf("ranking: sessions back after the restart = %zu\n", restarted.Sessions().size());
        std::printf("ranking: board after the restart (MB) = %.1f\n", FileMegabytes(kept));
        std::printf("ranking: write-ahead log after the restart (MB) = %.1f\n", FileMegabytes(kept + "-wal"));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The attacks hold thousands of sockets in this process, besides the server's own.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // "throughput [clients]": only the upload rates, for a profiler.
    if (argc > 1 && std::string(argv[1]) == "throughput") {
        Scratch scratch;
        int clients = argc > 2 ? std::atoi(argv[2]) : 1;
        std::printf("ranking: uploads per s at %d clients = %.0f\n", clients, UploadsPerSecond(scratch, clients, 3.0));
        return 0;
    }
    // "garbage", "slow-bodies" or "thin-bodies": that attack alone.
    const std::map<std::string, void (*)(const Scratch&)> alone = {
        {"garbage", GarbageRecords}, {"slow-bodies", SlowBodies}, {"thin-bodies", ThinBodies}};
    if (argc > 1 && alone.count(argv[1])) {
        Scratch scratch;
        alone.at(argv[1])(scratch);
        return 0;
    }
    // "sessions": the board's session figures alone, in a fresh process.
    if (argc > 1 && std::string(argv[1]) == "sessions") {
        Scratch scratch;
        SessionFigures(scratch);
        return 0;
    }
    double small = PerByte(4 * 1024);
    double large = PerByte(1024 * 1024);
    std::printf("ranking: reply parse MB/s = %.1f\n", 1.0 / large / (1024.0 * 1024.0));
    std::printf("ranking: ratio = %.2f\n", large / small);
    std::fflush(stdout);

    Scratch scratch;
    for (int clients : {1, 10, 50}) {
        // The disk is shared: the anchor is measured on either side of the uploads, and averaged.
        const std::string anchor = scratch.File("plain" + std::to_string(clients) + ".sqlite");
        double before = PlainInsertsPerSecond(anchor, 1.0);
        double uploads = UploadsPerSecond(scratch, clients, 3.0);
        double plain = (before + PlainInsertsPerSecond(anchor, 1.0)) / 2;
        std::printf("ranking: plain inserts per s = %.0f\n", plain);
        std::printf("ranking: uploads per s at %d clients = %.0f\n", clients, uploads);
        std::printf("ranking: upload ratio at %d clients = %.2f\n", clients, uploads / plain);
        std::fflush(stdout);
    }
    for (int rows : {0, 100000, 1000000}) {
        std::printf("ranking: upload_us at %s rows = %.0f\n",
                    rows == 0 ? "0" : rows == 100000 ? "100k" : "1M", UploadMicroseconds(scratch, rows));
        std::fflush(stdout);
    }
    ConnectionMemory(scratch);
    SessionMemory(scratch);
    GarbageRecordCost();
    std::fflush(stdout);
    if (std::system((std::filesystem::read_symlink("/proc/self/exe").string() + " sessions").c_str()) != 0)
        std::printf("ranking: the session figures failed\n");
    HeldAttack(scratch, "one address slow", 1, 300, true);
    HeldAttack(scratch, "one address idle", 1, 400, false);
    HeldAttack(scratch, "forty addresses slow", 40, 80, true);
    AnsweredUnread(scratch);
    SessionFlood(scratch);
    ThousandAtOnce(scratch);
    SlowBodies(scratch);
    ThinBodies(scratch);
    GarbageRecords(scratch);
    return 0;
}
