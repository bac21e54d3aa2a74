#pragma once
// A ranking server on this machine: hands out sessions, decrypts uploaded records
// with its private key, checks them and answers each time's rank on its course.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace RankingServer {

// The error codes the client shows (server side of the protocol).
enum ServerCode { Success = 0, InternalError = 2, BadRequest = 3, BadSession = 4, BadCourse = 5, BadVersion = 6 };

// Decrypts a record blob (RC4 cipher followed by the RSA-OAEP block of its key).
// Returns false when the key or the blob cannot be read.
bool DecryptRecord(const std::string& privateKeyPem, const std::string& blob, std::string& form);
// Splits "name=value&..." into decoded pairs; false on a piece without exactly one "=" or a bad escape.
bool ParseForm(const std::string& text, std::map<std::string, std::string>& pairs);

struct Entry {
    int time;
    std::string userName;
};

class CRankingServer {
public:
    CRankingServer(std::string privateKeyPem, std::set<int> courses, std::string directory = "/cgi-bin/pavek_ranking/");
    ~CRankingServer();
    CRankingServer(const CRankingServer&) = delete;
    CRankingServer& operator=(const CRankingServer&) = delete;

    // Listens on host at port (0: chosen by the system) on a thread of its own; returns the port, or -1.
    int Start(const std::string& host, int port);
    // Stops listening, releasing held requests; returns when the thread has ended.
    void Stop();

    // For tests: answer a file name with this HTTP status and body instead of its reply.
    void Script(const std::string& fileName, int status, const std::string& body);
    // For tests: keep requests for a file name waiting until Release or Stop.
    void Hold(const std::string& fileName);
    void Release();
    // How many requests reached the server (held or not), per file name.
    int RequestCount(const std::string& fileName) const;
    // The session ids handed out, in order.
    std::vector<std::string> Sessions() const;
    // The decrypted record forms in the order they arrived.
    std::vector<std::string> RecordForms() const;
    std::vector<Entry> Ranking(int course) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace RankingServer
