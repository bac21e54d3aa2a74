#include "Communication/Server/Board.h"

#include <sqlite3.h>

#include <stdexcept>

namespace RankingServer {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement, finalised on every path out.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            Fail(db, sql);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value)
    {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& text)
    {
        sqlite3_bind_blob(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row.
    bool Step()
    {
        int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            Fail(db_, sqlite3_sql(statement_));
        return false;
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const
    {
        const void* bytes = sqlite3_column_blob(statement_, column);
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
        return bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Rolls back unless committed, so that an error leaves nothing half written.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { Run("BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!done_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit()
    {
        Run("COMMIT");
        done_ = true;
    }

private:
    void Run(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(db_, sql);
    }
    sqlite3* db_;
    bool done_ = false;
};

} // namespace

CBoard::CBoard(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    try {
        // Another process (an operator's shell) may hold the database for a moment.
        sqlite3_busy_timeout(db_, 5000);
        Execute("PRAGMA journal_mode=WAL");
        // An answered record survives a power cut too, not only a killed process.
        Execute("PRAGMA synchronous=FULL");
        Execute("CREATE TABLE IF NOT EXISTS sessions("
                "id TEXT PRIMARY KEY, created INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0)");
        Execute("CREATE INDEX IF NOT EXISTS sessions_by_age ON sessions(created)");
        Execute("CREATE TABLE IF NOT EXISTS records("
                "sequence INTEGER PRIMARY KEY, course INTEGER NOT NULL, bike INTEGER NOT NULL, "
                "time INTEGER NOT NULL, username BLOB NOT NULL, received INTEGER NOT NULL)");
        Execute("CREATE INDEX IF NOT EXISTS records_by_time ON records(course, time)");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

CBoard::~CBoard() { sqlite3_close(db_); }

void CBoard::Execute(const char* sql) const
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db_, sql);
}

bool CBoard::OpenSession(const std::string& id, std::int64_t nowMs, std::int64_t lifetimeMs, int maxOpen)
{
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    Statement(db_, "DELETE FROM sessions WHERE created <= ?").Bind(1, nowMs - lifetimeMs).Step();
    Statement count(db_, "SELECT COUNT(*) FROM sessions WHERE used = 0");
    count.Step();
    if (count.Int(0) >= maxOpen)
        return false;
    Statement(db_, "INSERT INTO sessions(id, created) VALUES(?, ?)").Bind(1, id).Bind(2, nowMs).Step();
    transaction.Commit();
    return true;
}

CBoard::Outcome CBoard::Submit(const std::string& sessionId, std::int64_t nowMs, std::int64_t lifetimeMs,
                               const CRecord* record)
{
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    Statement session(db_, "SELECT created, used FROM sessions WHERE id = ?");
    session.Bind(1, sessionId);
    if (!session.Step())
        return {SessionState::Unknown, 0};
    if (session.Int(1))
        return {SessionState::Used, 0};
    if (session.Int(0) <= nowMs - lifetimeMs)
        return {SessionState::Expired, 0};
    Statement(db_, "UPDATE sessions SET used = 1 WHERE id = ?").Bind(1, sessionId).Step();
    int rank = 0;
    if (record) {
        Statement faster(db_, "SELECT COUNT(*) FROM records WHERE course = ? AND time < ?");
        faster.Bind(1, record->course).Bind(2, record->time).Step();
        rank = static_cast<int>(faster.Int(0)) + 1;
        Statement(db_, "INSERT INTO records(course, bike, time, username, received) VALUES(?, ?, ?, ?, ?)")
            .Bind(1, record->course)
            .Bind(2, record->bike)
            .Bind(3, record->time)
            .Bind(4, record->userName)
            .Bind(5, nowMs)
            .Step();
    }
    transaction.Commit();
    return {SessionState::Open, rank};
}

std::vector<std::string> CBoard::Sessions() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    Statement select(db_, "SELECT id FROM sessions ORDER BY rowid");
    while (select.Step())
        ids.push_back(select.Text(0));
    return ids;
}

std::vector<Entry> CBoard::Ranking(int course) const
{
    std::lock_guard lock(mutex_);
    std::vector<Entry> entries;
    Statement select(db_,
                     "SELECT time, username, bike, sequence FROM records WHERE course = ? ORDER BY time, sequence");
    select.Bind(1, course);
    while (select.Step())
        entries.push_back(
            {static_cast<int>(select.Int(0)), select.Text(1), static_cast<int>(select.Int(2)), select.Int(3)});
    return entries;
}

} // namespace RankingServer
