// The board's sessions held in memory: expired a slice at a time, and kept across a clean stop.
#include "Communication/Server/Board.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using RankingServer::CBoard;

constexpr std::int64_t Lifetime = 60000;

std::string Id(int n)
{
    char id[17];
    std::snprintf(id, sizeof id, "%016x", n);
    return id;
}

// Sessions 0 .. count - 1, handed out at `at`, 64 to an address.
void OpenSessions(CBoard& board, int count, std::int64_t at)
{
    for (int n = 0; n < count; ++n)
        ASSERT_EQ(board.OpenSession(Id(n), "10.0.0." + std::to_string(n / 64), at, Lifetime, count + 10, 64),
                  CBoard::Opened::Yes);
}

TEST(Board, ExpiredSessionsAreDroppedASliceAtATime)
{
    TempDirectory temp;
    CBoard board(temp.File("board.sqlite"));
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

} // namespace
