#include "Communication/Server/Board.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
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
    sqlite3_stmt* Handle() { return statement_; }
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

// Times above this share the last count: no scenario lasts hours.
constexpr int MaxCountedTime = 1 << 24;

// A session id as the server hands them out, 16 lower-case hex digits, is kept as its 64 bits.
bool SessionKey(const std::string& id, std::uint64_t& key)
{
    if (id.size() != 16)
        return false;
    key = 0;
    for (char c : id) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        key = key << 4 | static_cast<std::uint64_t>(digit);
    }
    return true;
}

std::string SessionId(std::uint64_t key)
{
    std::string id(16, '0');
    for (auto digit = id.rbegin(); digit != id.rend(); ++digit, key >>= 4)
        *digit = "0123456789abcdef"[key & 15];
    return id;
}

} // namespace

void CRankCounts::Add(int course, int time, int count)
{
    std::vector<int>& tree = trees_[course];
    std::size_t index = static_cast<std::size_t>(std::clamp(time, 0, MaxCountedTime)) + 1;
    if (tree.empty())
        tree.assign(2, 0);
    while (tree.size() - 1 < index) {
        // Doubling a Fenwick tree: the new top node holds the old total, the rest start empty.
        std::size_t size = tree.size() - 1;
        int total = 0;
        for (std::size_t i = size; i > 0; i -= i & (~i + 1))
            total += tree[i];
        tree.resize(2 * size + 1, 0);
        tree[2 * size] = total;
    }
    for (std::size_t i = index; i < tree.size(); i += i & (~i + 1))
        tree[i] += count;
}

int CRankCounts::Faster(int course, int time) const
{
    auto found = trees_.find(course);
    if (found == trees_.end() || time <= 0)
        return 0;
    const std::vector<int>& tree = found->second;
    // Times 0 .. time - 1 sit at indices 1 .. time.
    std::size_t index = std::min(static_cast<std::size_t>(std::min(time, MaxCountedTime)), tree.size() - 1);
    int faster = 0;
    for (std::size_t i = index; i > 0; i -= i & (~i + 1))
        faster += tree[i];
    return faster;
}

CBoard::CBoard(const std::string& path, int maxRemembered, Clock clock)
    : maxRemembered_(static_cast<std::size_t>(maxRemembered)), clock_(std::move(clock))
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
        // The kept sessions' rows are dropped at every start: overwriting their pages wrote the
        // whole table once more, into the log.
        Execute("PRAGMA secure_delete=FAST");
        Execute("PRAGMA journal_mode=WAL");
        // An answered record survives a power cut too, not only a killed process.
        Execute("PRAGMA synchronous=FULL");
        Execute("CREATE TABLE IF NOT EXISTS sessions("
                "id TEXT PRIMARY KEY, created INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0, "
                "peer TEXT NOT NULL DEFAULT '')");
        // Boards made before sessions kept their peers: theirs come back in a share of their own.
        bool hasPeer = false;
        for (Statement column(db_, "PRAGMA table_info(sessions)"); column.Step();)
            hasPeer = hasPeer || column.Text(1) == "peer";
        if (!hasPeer)
            Execute("ALTER TABLE sessions ADD COLUMN peer TEXT NOT NULL DEFAULT ''");
        // Sessions are looked up in memory: an index on their age served nothing and made every
        // kept session an insert at a random place.
        Execute("DROP INDEX IF EXISTS sessions_by_age");
        Execute("CREATE TABLE IF NOT EXISTS records("
                "sequence INTEGER PRIMARY KEY, course INTEGER NOT NULL, bike INTEGER NOT NULL, "
                "time INTEGER NOT NULL, username BLOB NOT NULL, received INTEGER NOT NULL)");
        Execute("CREATE INDEX IF NOT EXISTS records_by_time ON records(course, time)");
        // Boards made before records kept their keys: theirs stay empty.
        bool hasKey = false;
        for (Statement column(db_, "PRAGMA table_info(records)"); column.Step();)
            hasKey = hasKey || column.Text(1) == "key";
        if (!hasKey)
            Execute("ALTER TABLE records ADD COLUMN key BLOB");
        Execute("CREATE UNIQUE INDEX IF NOT EXISTS records_by_key ON records(key)");

        for (Statement all(db_, "SELECT course, time FROM records"); all.Step();)
            counts_.Add(static_cast<int>(all.Int(0)), static_cast<int>(all.Int(1)), 1);
        // The open sessions of a clean stop come back, each in its peer's share.
        for (Statement kept(db_, "SELECT id, created, peer FROM sessions WHERE used = 0 ORDER BY created, rowid");
             kept.Step();) {
            std::uint64_t key;
            if (SessionKey(kept.Text(0), key) && !sessions_.count(key))
                Hold(key, kept.Int(1), kept.Text(2));
        }
        Execute("DELETE FROM sessions");
        Checkpoint();
        if (sqlite3_prepare_v2(db_,
                               "INSERT OR IGNORE INTO records(course, bike, time, username, received, key) "
                               "VALUES(?, ?, ?, ?, ?, ?)",
                               -1, &insert_, nullptr) != SQLITE_OK)
            Fail(db_, "prepare");
    } catch (...) {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
        throw;
    }
}

CBoard::~CBoard()
{
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

void CBoard::Execute(const char* sql) const
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db_, sql);
}

void CBoard::Checkpoint() const
{
    // A reader (an operator's shell) may keep part of the log for a while: what is written stays
    // written all the same.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void CBoard::List::Append(Node& node)
{
    node.second.older = newest;
    node.second.newer = nullptr;
    (newest ? newest->second.newer : oldest) = &node;
    newest = &node;
}

void CBoard::List::Remove(Node& node)
{
    (node.second.older ? node.second.older->second.newer : oldest) = node.second.newer;
    (node.second.newer ? node.second.newer->second.older : newest) = node.second.older;
}

void CBoard::Hold(std::uint64_t key, std::int64_t created, const std::string& peer)
{
    Share& share = *openPerPeer_.try_emplace(peer, 0).first;
    ++share.second;
    openOrder_.Append(*sessions_.emplace(key, Session{created, &share, nullptr, nullptr}).first);
    ++open_;
}

void CBoard::Spend(Node& session)
{
    openOrder_.Remove(session);
    --open_;
    if (--session.second.share->second == 0) {
        const std::string peer = session.second.share->first;
        openPerPeer_.erase(peer);
    }
    session.second.share = nullptr;
    spentOrder_.Append(session);
}

void CBoard::Forget(Node& session)
{
    if (session.second.share)
        Spend(session);
    spentOrder_.Remove(session);
    sessions_.erase(session.first);
}

void CBoard::DropExpired(std::int64_t nowMs, std::int64_t lifetimeMs)
{
    // Spent ones are in the order they were spent: one expired behind a younger one waits for it.
    auto expired = [&](const List& list) {
        return list.oldest && list.oldest->second.created <= nowMs - lifetimeMs;
    };
    if (!expired(openOrder_) && !expired(spentOrder_))
        return;
    // Dropping a session costs far less than reading the clock: it is read now and then.
    constexpr int ClockEvery = 64;
    const auto started = clock_();
    for (int dropped = 0; dropped < ExpirySlice; ++dropped) {
        if (dropped > 0 && dropped % ClockEvery == 0 && clock_() - started >= ExpiryPause)
            break;
        if (expired(openOrder_))
            Forget(*openOrder_.oldest);
        else if (expired(spentOrder_))
            Forget(*spentOrder_.oldest);
        else
            break;
    }
}

CBoard::Opened CBoard::OpenSession(const std::string& id, const std::string& peer, std::int64_t nowMs,
                                   std::int64_t lifetimeMs, int maxOpen, int maxPerPeer)
{
    std::lock_guard lock(sessionsMutex_);
    DropExpired(nowMs, lifetimeMs);
    if (open_ >= maxOpen)
        return Opened::Full;
    auto share = openPerPeer_.find(peer);
    if (share != openPerPeer_.end() && share->second >= maxPerPeer)
        return Opened::PeerFull;
    std::uint64_t key;
    if (!SessionKey(id, key) || sessions_.count(key))
        return Opened::Full;
    if (sessions_.size() >= maxRemembered_) {
        if (!spentOrder_.oldest)
            return Opened::Full;
        Forget(*spentOrder_.oldest);
    }
    Hold(key, nowMs, peer);
    return Opened::Yes;
}

CBoard::Outcome CBoard::Submit(const std::string& sessionId, std::int64_t nowMs, std::int64_t lifetimeMs,
                               const CRecord* record)
{
    {
        std::lock_guard lock(sessionsMutex_);
        std::uint64_t key;
        auto session = SessionKey(sessionId, key) ? sessions_.find(key) : sessions_.end();
        if (session == sessions_.end())
            return {SessionState::Unknown};
        if (!session->second.share)
            return {SessionState::Used};
        if (session->second.created <= nowMs - lifetimeMs) {
            Forget(*session);
            return {SessionState::Expired};
        }
        // Spent before the record is written: a second record on it is refused from now on.
        Spend(*session);
        DropExpired(nowMs, lifetimeMs);
    }
    if (!record)
        return {SessionState::Open};

    // The first waiter commits for all that queued behind it; the rest wait for its commit.
    Pending pending{record};
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&pending);
    while (!pending.done) {
        if (committing_) {
            committed_.wait(lock);
            continue;
        }
        committing_ = true;
        std::vector<Pending*> batch;
        batch.swap(queue_);
        lock.unlock();
        Commit(batch);
        lock.lock();
        for (Pending* done : batch)
            done->done = true;
        committing_ = false;
        committed_.notify_all();
    }
    if (pending.failed)
        throw std::runtime_error("the board cannot be written");
    return {SessionState::Open, pending.rank, pending.replayed};
}

// Every record that waited while the last commit synced goes into this one: one sync for all.
void CBoard::Commit(const std::vector<Pending*>& batch)
{
    std::lock_guard lock(dbMutex_);
    std::vector<const CRecord*> counted;
    try {
        Transaction transaction(db_);
        for (Pending* pending : batch) {
            const CRecord& record = *pending->record;
            sqlite3_reset(insert_);
            sqlite3_bind_int64(insert_, 1, record.course);
            sqlite3_bind_int64(insert_, 2, record.bike);
            sqlite3_bind_int64(insert_, 3, record.time);
            sqlite3_bind_blob(insert_, 4, record.userName.data(), static_cast<int>(record.userName.size()),
                              SQLITE_TRANSIENT);
            using namespace std::chrono;
            sqlite3_bind_int64(insert_, 5, duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
            if (record.key.empty())
                sqlite3_bind_null(insert_, 6);
            else
                sqlite3_bind_blob(insert_, 6, record.key.data(), static_cast<int>(record.key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert_) != SQLITE_DONE)
                Fail(db_, "insert");
            if (sqlite3_changes(db_) == 0) {
                pending->replayed = true;
                continue;
            }
            pending->rank = counts_.Faster(record.course, record.time) + 1;
            counts_.Add(record.course, record.time, 1);
            counted.push_back(&record);
        }
        sqlite3_reset(insert_);
        transaction.Commit();
    } catch (const std::exception&) {
        sqlite3_reset(insert_);
        for (const CRecord* record : counted)
            counts_.Add(record->course, record->time, -1);
        for (Pending* pending : batch)
            pending->failed = true;
    }
}

void CBoard::KeepSessions()
{
    std::lock_guard sessionsLock(sessionsMutex_);
    std::lock_guard dbLock(dbMutex_);
    // In the order of their ids, so that each row and its key are added at the end of their
    // trees, and a hundred to a statement: a million random ids, one at a time, took seconds.
    struct Kept {
        std::uint64_t key;
        std::int64_t created;
        const std::string* peer;
        bool operator<(const Kept& other) const { return key < other.key; }
    };
    std::vector<Kept> kept;
    kept.reserve(static_cast<std::size_t>(open_));
    for (const Node* session = openOrder_.oldest; session; session = session->second.newer)
        kept.push_back({session->first, session->second.created, &session->second.share->first});
    std::sort(kept.begin(), kept.end());
    auto insert = [this](std::size_t rows) {
        std::string sql = "INSERT OR REPLACE INTO sessions(id, created, used, peer) VALUES(?, ?, 0, ?)";
        for (std::size_t row = 1; row < rows; ++row)
            sql += ", (?, ?, 0, ?)";
        return std::make_unique<Statement>(db_, sql.c_str());
    };
    auto write = [&kept](Statement& statement, std::size_t from, std::size_t rows) {
        sqlite3_reset(statement.Handle());
        for (std::size_t row = 0; row < rows; ++row) {
            const Kept& session = kept[from + row];
            const int column = static_cast<int>(3 * row);
            statement.Bind(column + 1, SessionId(session.key)).Bind(column + 2, session.created);
            statement.Bind(column + 3, *session.peer);
        }
        statement.Step();
    };
    constexpr std::size_t RowsPerInsert = 100;
    // The write stays in memory until its commit instead of spilling to the log page by page.
    std::int64_t cacheSize = 0;
    for (Statement size(db_, "PRAGMA cache_size"); size.Step();)
        cacheSize = size.Int(0);
    Execute(("PRAGMA cache_size=-" + std::to_string(open_ / 8 + 2048)).c_str());
    {
        Transaction transaction(db_);
        std::size_t from = 0;
        if (kept.size() >= RowsPerInsert)
            for (auto full = insert(RowsPerInsert); from + RowsPerInsert <= kept.size(); from += RowsPerInsert)
                write(*full, from, RowsPerInsert);
        if (from < kept.size())
            write(*insert(kept.size() - from), from, kept.size() - from);
        transaction.Commit();
    }
    Execute(("PRAGMA cache_size=" + std::to_string(cacheSize)).c_str());
    Checkpoint();
    sessions_.clear();
    openOrder_ = {};
    spentOrder_ = {};
    openPerPeer_.clear();
    open_ = 0;
}

std::vector<std::string> CBoard::Sessions() const
{
    std::lock_guard lock(sessionsMutex_);
    std::vector<std::string> ids;
    for (const List* list : {&openOrder_, &spentOrder_})
        for (const Node* session = list->oldest; session; session = session->second.newer)
            ids.push_back(SessionId(session->first));
    return ids;
}

std::vector<Entry> CBoard::Ranking(int course) const
{
    std::lock_guard lock(dbMutex_);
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
