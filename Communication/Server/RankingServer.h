#pragma once
// A ranking server: hands out sessions, decrypts uploaded records with its private
// key, checks them against the game's data and answers each time's rank on its course.
// Sessions and records live in an SQLite database.
#include "Communication/Server/Board.h"
#include "Communication/Server/GameRules.h"
#include "Communication/Server/HttpServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace RankingServer {

// The error codes the client shows (server side of the protocol).
enum ServerCode {
    Success = 0,
    InternalError = 2,
    BadRequest = 3,
    BadSession = 4,
    BadCourse = 5,
    // "Cannot send with this configuration": another version, bike or data tree.
    BadConfiguration = 6
};

// Decrypts a record blob (RC4 cipher followed by the RSA-OAEP block of its key).
// Returns false when the key or the blob cannot be read.
bool DecryptRecord(const std::string& privateKeyPem, const std::string& blob, std::string& form);
// Splits "name=value&..." into decoded pairs; false on a piece without exactly one "=" or a bad escape.
bool ParseForm(const std::string& text, std::map<std::string, std::string>& pairs);

struct CServerSettings {
    std::string privateKeyPem;
    CGameRules rules;
    std::string databasePath;
    std::string directory = "/cgi-bin/pavek_ranking/";
    std::chrono::milliseconds sessionLifetime = std::chrono::minutes(10);
    // Enough that hundreds of addresses taking their whole shares leave most of them free; a few
    // dozen bytes each.
    int maxOpenSessions = 1000000;
    // One peer address's share of them: a flood from one peer leaves the rest to the others.
    int maxOpenSessionsPerAddress = 64;
    // Open and spent ones held in memory at most.
    int maxRememberedSessions = CBoard::MaxRemembered;
    // The body limit is far above the largest real record (the digests of a whole data tree).
    CHttpLimits limits;
    // Takes the server's notes for its operator (a full server's refusals); none are made when empty.
    CHttpServer::Log log;
};

class CRankingServer {
public:
    // Opens (or creates) the database; throws std::runtime_error when it cannot.
    explicit CRankingServer(CServerSettings settings);
    ~CRankingServer();
    CRankingServer(const CRankingServer&) = delete;
    CRankingServer& operator=(const CRankingServer&) = delete;

    // Listens on host at port (0: chosen by the system) on a thread of its own; returns the port, or -1.
    int Start(const std::string& host, int port);
    // Stops listening and closes every connection; returns when the threads have ended.
    // The open sessions are kept in the database for the next start.
    void Stop();

    // Replaces the data the records are checked against.
    void SetRules(CGameRules rules);

    // For tests: answer a file name with this HTTP status and body instead of its reply.
    void Script(const std::string& fileName, int status, const std::string& body);
    // For tests: keep requests for a file name waiting until Release or Stop.
    void Hold(const std::string& fileName);
    void Release();
    // How many requests reached the server (held or not), per file name.
    int RequestCount(const std::string& fileName) const;
    // The session ids handed out and not yet expired, in order.
    std::vector<std::string> Sessions() const;
    std::vector<Entry> Ranking(int course) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace RankingServer
