#pragma once
// The server's records, kept in an SQLite database (WAL journal, full syncs) so that a
// restart or a kill loses no record it answered; and its sessions, kept in memory.
//
// Records are written in group commits: the uploads that arrive while one commit is syncing
// share the next, made by the first of them, and each is answered only once its commit is done.
// A session is worth less than a synced write: a kill loses the open ones (their players get
// an error and send again); a clean stop keeps them, and whose they are, in the database for
// the next start. A session takes a few dozen bytes, so that a million can be held open.
// Ranks come from counts kept in memory, so an upload costs the same on any size of board.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
    // The key the record was encrypted under: a record whose key the board holds is a replay.
    std::string key;
};

enum class SessionState { Open, Unknown, Used, Expired };

// How many records of each course are faster than a time, counted in O(log time).
class CRankCounts {
public:
    void Add(int course, int time, int count);
    // Records of the course with a time below this one.
    int Faster(int course, int time) const;

private:
    // Per course a Fenwick tree over times (1-based, a power of two in size).
    std::map<int, std::vector<int>> trees_;
};

class CBoard {
public:
    // Spent sessions are remembered so that a second record on one is told so, up to this many
    // sessions in all (twice the open ones a server holds). Past it the oldest spent one is
    // forgotten for a new session; an open one never is: the new one is refused instead.
    static constexpr int MaxRemembered = 2000000;
    // Expired sessions are dropped at most this many at a time, and for at most this long, so that
    // no session request waits long on a million of them, however busy the machine.
    static constexpr int ExpirySlice = 10000;
    static constexpr std::chrono::milliseconds ExpiryPause{2};

    // What expiry reads the time from.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Opens the database, creating it and its tables when missing, and takes back the open
    // sessions a clean stop left in it, each in its peer's share; throws std::runtime_error.
    explicit CBoard(const std::string& path, int maxRemembered = MaxRemembered,
                    Clock clock = std::chrono::steady_clock::now);
    ~CBoard();
    CBoard(const CBoard&) = delete;
    CBoard& operator=(const CBoard&) = delete;

    enum class Opened { Yes, Full, PeerFull };
    // Drops a slice of the sessions older than the lifetime, then opens this one (16 lower-case
    // hex digits) unless maxOpen are open, or maxPerPeer of this peer's.
    Opened OpenSession(const std::string& id, const std::string& peer, std::int64_t nowMs, std::int64_t lifetimeMs,
                       int maxOpen, int maxPerPeer);
    // Spends an open session and, when a record is given, puts it on the board in a synced
    // commit. The rank is 1 + the number of faster records on its course (equal times share
    // the better rank). Throws std::runtime_error when the board cannot be written.
    struct Outcome {
        SessionState session;
        int rank = 0;
        // The record's key was on the board already: nothing was written.
        bool replayed = false;
    };
    Outcome Submit(const std::string& sessionId, std::int64_t nowMs, std::int64_t lifetimeMs, const CRecord* record);

    // Writes the open sessions to the database for the next start, and forgets them; the log is
    // emptied into the board after.
    void KeepSessions();

    // The ids of the sessions remembered: the open ones in the order they were handed out, then
    // the spent ones in the order they were spent.
    std::vector<std::string> Sessions() const;
    // A course's records, fastest first, equal times in order of arrival.
    std::vector<Entry> Ranking(int course) const;

private:
    // A peer's count of open sessions; its node stays put while the map changes.
    using Share = std::pair<const std::string, int>;
    struct Session;
    // Kept by the id's 64 bits; the node stays put while the map changes.
    using Node = std::pair<const std::uint64_t, Session>;
    struct Session {
        std::int64_t created;
        // Its peer's share while it is open; none once it is spent.
        Share* share;
        // Its neighbours in its list.
        Node* older;
        Node* newer;
    };
    // Sessions linked through their nodes, oldest first: one leaves from anywhere at no cost.
    struct List {
        Node* oldest = nullptr;
        Node* newest = nullptr;
        void Append(Node& node);
        void Remove(Node& node);
    };
    struct Pending {
        const CRecord* record;
        int rank = 0;
        bool replayed = false;
        bool failed = false;
        bool done = false;
    };

    void Execute(const char* sql) const;
    // Moves what the log holds into the board and empties the log.
    void Checkpoint() const;
    // Drops sessions older than the lifetime, the open ones first, up to ExpirySlice of them and for
    // ExpiryPause at most.
    void DropExpired(std::int64_t nowMs, std::int64_t lifetimeMs);
    // Marks an open session spent: it leaves the open count and its peer's share.
    void Spend(Node& session);
    void Forget(Node& session);
    // A session is open in its peer's share.
    void Hold(std::uint64_t key, std::int64_t created, const std::string& peer);
    void Commit(const std::vector<Pending*>& batch);

    const std::size_t maxRemembered_;
    const Clock clock_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    // The connection serves one transaction at a time.
    mutable std::mutex dbMutex_;
    CRankCounts counts_;

    mutable std::mutex sessionsMutex_;
    std::unordered_map<std::uint64_t, Session> sessions_;
    // The open sessions in the order they were handed out, the spent ones in the order they were spent.
    List openOrder_;
    List spentOrder_;
    std::unordered_map<std::string, int> openPerPeer_;
    int open_ = 0;

    std::mutex queueMutex_;
    std::condition_variable committed_;
    std::vector<Pending*> queue_;
    bool committing_ = false;
};

} // namespace RankingServer
