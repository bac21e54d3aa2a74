#pragma once
// The server's sessions and records, kept in an SQLite database (WAL journal, one
// transaction per upload) so that a restart or a kill loses no record it answered.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace RankingServer {

struct Entry {
    int time;
    std::string userName;
    int bike;
    // Order of arrival on the whole board.
    std::int64_t sequence;
};

struct CRecord {
    int course;
    int bike;
    int time;
    std::string userName;
};

enum class SessionState { Open, Unknown, Used, Expired };

class CBoard {
public:
    // Opens the database, creating it and its tables when missing; throws std::runtime_error.
    explicit CBoard(const std::string& path);
    ~CBoard();
    CBoard(const CBoard&) = delete;
    CBoard& operator=(const CBoard&) = delete;

    // Drops the sessions older than the lifetime, then opens this one unless maxOpen are open.
    bool OpenSession(const std::string& id, std::int64_t nowMs, std::int64_t lifetimeMs, int maxOpen);
    // Spends an open session and, when a record is given, puts it on the board: one transaction.
    // The rank is 1 + the number of faster records on its course (equal times share the better rank).
    struct Outcome {
        SessionState session;
        int rank;
    };
    Outcome Submit(const std::string& sessionId, std::int64_t nowMs, std::int64_t lifetimeMs, const CRecord* record);

    // The session ids in the order they were handed out (expired ones are gone).
    std::vector<std::string> Sessions() const;
    // A course's records, fastest first, equal times in order of arrival.
    std::vector<Entry> Ranking(int course) const;

private:
    void Execute(const char* sql) const;

    sqlite3* db_ = nullptr;
    // Each operation is one transaction: the connection serves one at a time.
    mutable std::mutex mutex_;
};

} // namespace RankingServer
