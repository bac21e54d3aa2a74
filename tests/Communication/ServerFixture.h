#pragma once
// A ranking server on 127.0.0.1 for one test, knowing course 3, and the pump that
// stands in for the message loop.
#include "Communication/RankingDefaults.h"
#include "Communication/Server/RankingServer.h"
#include "Communication/TestKey.h"
#include "LibTavirno/TextHelpers.h"
#include "Platform/UrlMon/PumpUntil.h"
#include "Platform/UrlMon/UrlMon.h"

#include <gtest/gtest.h>

class ServerFixture : public ::testing::Test {
protected:
    ServerFixture() : server(TestPrivateKey(), {3}) { port = server.Start("127.0.0.1", 0); }

    void SetUp() override { ASSERT_GT(port, 0); }
    // Every test leaves no binding behind for the next.
    void TearDown() override
    {
        server.Release();
        EXPECT_TRUE(PumpUntil([] { return !UrlMon::HasActiveBindings(); }));
    }

    CString Host() const { return FormatString("127.0.0.1:%d", port); }
    CString Directory() const { return DefaultRankingDirectory; }

    RankingServer::CRankingServer server;
    int port = -1;
};
