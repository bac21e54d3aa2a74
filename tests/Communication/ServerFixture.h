#pragma once
// A ranking server on 127.0.0.1 for one test, with its database in a fresh directory,
// knowing course 3 and bike 2 and no data files; and the pump that stands in for the
// message loop.
#include "Communication/DigestList.h"
#include "Communication/RankingDefaults.h"
#include "Communication/Server/RankingServer.h"
#include "Communication/TestKey.h"
#include "LibTavirno/TextHelpers.h"
#include "Platform/UrlMon/PumpUntil.h"
#include "Platform/UrlMon/UrlMon.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

class ServerFixture : public ::testing::Test {
protected:
    ServerFixture() : server(Settings("board.sqlite")) { port = server.Start("127.0.0.1", 0); }

    void SetUp() override { ASSERT_GT(port, 0); }
    // Every test leaves no binding behind for the next.
    void TearDown() override
    {
        server.Release();
        EXPECT_TRUE(PumpUntil([] { return !UrlMon::HasActiveBindings(); }));
    }

    // Course 3 is a 500 m ride with a 300 s limit: at bike 2's 60 km/h no time under 30 s.
    static RankingServer::CGameRules Rules()
    {
        RankingServer::CGameRules rules;
        rules.courses[3] = {500.0, 300000};
        rules.bikeTopSpeeds[2] = 60;
        return rules;
    }
    RankingServer::CServerSettings Settings(const std::string& database) const
    {
        RankingServer::CServerSettings settings;
        settings.privateKeyPem = TestPrivateKey();
        settings.rules = Rules();
        settings.databasePath = temp.File(database);
        settings.directory = DefaultRankingDirectory;
        return settings;
    }
    // The server takes records carrying exactly these digests.
    void Accept(const CDigestList& digests)
    {
        RankingServer::CGameRules rules = Rules();
        for (const std::string& name : digests.GetNames())
            rules.digests[name] = digests.Get(name);
        server.SetRules(rules);
    }

    CString Host() const { return FormatString("127.0.0.1:%d", port); }
    CString Directory() const { return DefaultRankingDirectory; }

    TempDirectory temp;
    RankingServer::CRankingServer server;
    int port = -1;
};
