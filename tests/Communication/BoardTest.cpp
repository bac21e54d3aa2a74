// The board's sessions held in memory: expired a slice at a time, kept across a clean stop, and
// taken back from a board the last version kept them in.
#include "Communication/Server/Board.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using RankingServer::CBoard;

constexpr std::int64_t Lifetime = 60000;

// Ids as random as the server's: their order is not the order they were handed out in.
std::string Id(int n)
{
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", 0x9e3779b97f4a7c15ull * static_cast<unsigned long long>(n + 1));
    return id;
}

// Sessions 0 .. count - 1, handed out at `at`, 64 to an address.
void OpenSessions(CBoard& board, int count, std::int64_t at)
{
    for (int n = 0; n < count; ++n)
        ASSERT_EQ(board.OpenSession(Id(n), "10.0.0." + std::to_string(n / 64), at, Lifetime, count + 10, 64),
                  CBoard::Opened::Yes);
}

// A clock that never moves: expiry is bounded by its slice alone.
std::chrono::steady_clock::time_point Frozen() { return {}; }

TEST(Board, ExpiredSessionsAreDroppedASliceAtATime)
{
    TempDirectory temp;
    CBoard board(temp.File("board.sqlite"), CBoard::MaxRemembered, Frozen);
    const int expired = 2 * CBoard::ExpirySlice + CBoard::ExpirySlice / 2;
    OpenSessions(board, expired, 0);
    // Each session request after their lifetime drops one slice of them, no more.
    std::size_t left = static_cast<std::size_t>(expired);
    int opened = 0;
    while (left > 0) {
        ASSERT_EQ(board.OpenSession(Id(expired + opened), "10.1.0.1", Lifetime, Lifetime, expired + 10, 64),
                  CBoard::Opened::Yes);
        ++opened;
        left -= std::min(left, static_cast<std::size_t>(CBoard::ExpirySlice));
        EXPECT_EQ(board.Sessions().size(), left + static_cast<std::size_t>(opened));
    }
    EXPECT_EQ(opened, 3);
}

// On a machine so busy that every look at the clock finds another millisecond gone, a session request
// drops far fewer than a slice, and the rest go with the requests that follow.
TEST(Board, ExpiryStopsWhenItsTimeIsSpent)
{
    TempDirectory temp;
    std::chrono::steady_clock::time_point now;
    CBoard board(temp.File("board.sqlite"), CBoard::MaxRemembered, [&now] { return now += std::chrono::milliseconds(1); });
    const int expired = CBoard::ExpirySlice;
    OpenSessions(board, expired, 0);
    // Each request from an address of its own.
    int requests = 0;
    auto request = [&] {
        ++requests;
        return board.OpenSession(Id(expired + requests), "10.1." + std::to_string(requests) + ".1", Lifetime, Lifetime,
                                 expired + 10, 64);
    };
    ASSERT_EQ(request(), CBoard::Opened::Yes);
    const std::size_t dropped = static_cast<std::size_t>(expired) + 1 - board.Sessions().size();
    EXPECT_GT(dropped, 0u);
    EXPECT_LT(dropped, static_cast<std::size_t>(CBoard::ExpirySlice) / 10);
    while (board.Sessions().size() > static_cast<std::size_t>(requests) && requests < expired)
        ASSERT_EQ(request(), CBoard::Opened::Yes);
    EXPECT_EQ(board.Sessions().size(), static_cast<std::size_t>(requests));
}

TEST(Board, ASessionPastItsLifetimeIsExpiredBeforeItsSliceComes)
{
    TempDirectory temp;
    CBoard board(temp.File("board.sqlite"));
    const int expired = 2 * CBoard::ExpirySlice;
    OpenSessions(board, expired, 0);
    ASSERT_EQ(board.OpenSession(Id(expired), "10.1.0.1", Lifetime, Lifetime, expired + 10, 64), CBoard::Opened::Yes);
    EXPECT_EQ(board.Submit(Id(expired - 1), Lifetime, Lifetime, nullptr).session, RankingServer::SessionState::Expired);
    EXPECT_EQ(board.Submit(Id(expired), Lifetime, Lifetime, nullptr).session, RankingServer::SessionState::Open);
}

TEST(Board, ACleanStopKeepsTheOpenSessionsAndLeavesNoLogBehind)
{
    TempDirectory temp;
    const std::string path = temp.File("board.sqlite");
    auto logBytes = [&] {
        std::error_code missing;
        std::uintmax_t size = std::filesystem::file_size(path + "-wal", missing);
        return missing ? 0 : size;
    };
    constexpr int Count = 20000;
    std::vector<std::string> open;
    {
        CBoard board(path);
        for (int n = 0; n < Count; ++n)
            ASSERT_EQ(board.OpenSession(Id(n), "10.0.0." + std::to_string(n / 64), n, Lifetime, Count, 64),
                      CBoard::Opened::Yes);
        ASSERT_EQ(board.Submit(Id(0), Count, Lifetime, nullptr).session, RankingServer::SessionState::Open);
        open = board.Sessions();
        open.pop_back();
        board.KeepSessions();
        EXPECT_LT(logBytes(), 64u * 1024) << "kept, before the close";
    }
    CBoard restarted(path);
    // Back in the order they were handed out, which their expiry follows.
    EXPECT_EQ(restarted.Sessions(), open);
    EXPECT_LT(logBytes(), 64u * 1024) << "taken back";
    EXPECT_EQ(restarted.Submit(Id(0), Count, Lifetime, nullptr).session, RankingServer::SessionState::Unknown);
    EXPECT_EQ(restarted.Submit(Id(Count - 1), Count, Lifetime, nullptr).session, RankingServer::SessionState::Open);
    // Each still counts in its address's share.
    EXPECT_EQ(restarted.OpenSession(Id(Count), "10.0.0.1", Count, Lifetime, Count, 64), CBoard::Opened::PeerFull);
}

TEST(Board, ABoardWithSessionsKeptByTheLastVersionOpens)
{
    // The tables, indexes and rows as the last version left them at a clean stop.
    TempDirectory temp;
    const std::string path = temp.File("board.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* const statements[] = {
        "PRAGMA journal_mode=WAL",
        "CREATE TABLE sessions(id TEXT PRIMARY KEY, created INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0, "
        "peer TEXT NOT NULL DEFAULT '')",
        "CREATE INDEX sessions_by_age ON sessions(created)",
        "CREATE TABLE records(sequence INTEGER PRIMARY KEY, course INTEGER NOT NULL, bike INTEGER NOT NULL, "
        "time INTEGER NOT NULL, username BLOB NOT NULL, received INTEGER NOT NULL, key BLOB)",
        "CREATE INDEX records_by_time ON records(course, time)",
        "CREATE UNIQUE INDEX records_by_key ON records(key)",
        "INSERT INTO records(course, bike, time, username, received, key) VALUES(3, 2, 61000, 'ABC', 0, x'01')",
        "INSERT INTO sessions(id, created, used, peer) VALUES(x'30303030303030303030303030303062', 5, 0, '10.0.0.1')",
        "INSERT INTO sessions(id, created, used, peer) VALUES(x'30303030303030303030303030303061', 7, 0, '10.0.0.1')",
    };
    for (const char* sql : statements)
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);

    CBoard board(path);
    ASSERT_EQ(board.Ranking(3).size(), 1u);
    EXPECT_EQ(board.Ranking(3)[0].userName, "ABC");
    EXPECT_EQ(board.Sessions(), (std::vector<std::string>{"000000000000000b", "000000000000000a"}));
    // Both count in their address's share.
    EXPECT_EQ(board.OpenSession(Id(1), "10.0.0.1", 8, Lifetime, 100, 2), CBoard::Opened::PeerFull);
}

} // namespace
