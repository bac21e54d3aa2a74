// A ranking server for this machine: the game's built-in ranking host points here.
#include "Communication/RankingDefaults.h"
#include "Communication/Server/RankingServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <pthread.h>
#include <sys/resource.h>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: pavek-ranking-server --key PRIVATE.pem [--host HOST] [--port PORT]\n"
                         "       [--data DIR] [--db FILE] [--max-body BYTES] [--session-minutes N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string keyFile, host = "127.0.0.1", dataDirectory = "data", database;
    int port = DefaultRankingPort;
    RankingServer::CServerSettings settings;
    for (int i = 1; i < argc; ++i) {
        // Options come in pairs, so an option left without a value, as in a trailing "--port",
        // falls to Usage.
        if (i + 1 >= argc)
            return Usage();
        const char* option = argv[i];
        const char* value = argv[++i];
        if (std::strcmp(option, "--key") == 0)
            keyFile = value;
        else if (std::strcmp(option, "--host") == 0)
            host = value;
        else if (std::strcmp(option, "--port") == 0)
            port = std::atoi(value);
        else if (std::strcmp(option, "--data") == 0)
            dataDirectory = value;
        else if (std::strcmp(option, "--db") == 0)
            database = value;
        else if (std::strcmp(option, "--max-body") == 0 && std::atol(value) > 0)
            settings.limits.maxBodyBytes = static_cast<std::size_t>(std::atol(value));
        else if (std::strcmp(option, "--session-minutes") == 0 && std::atoi(value) > 0)
            settings.sessionLifetime = std::chrono::minutes(std::atoi(value));
        else
            return Usage();
    }
    if (keyFile.empty())
        return Usage();
    std::ifstream in(keyFile, std::ios::binary);
    std::ostringstream key;
    key << in.rdbuf();
    // A key file that cannot be opened leaves in failed, so the server never starts without its
    // key.
    if (!in) {
        std::fprintf(stderr, "cannot read the private key %s\n", keyFile.c_str());
        return 1;
    }
    settings.privateKeyPem = key.str();
    // Beside the data tree, so that each tree keeps its own board.
    std::filesystem::path dataPath = std::filesystem::absolute(dataDirectory).lexically_normal();
    // For "--data /srv/game/data/" the normalized path keeps its trailing separator and has no
    // filename; dropping it gives "/srv/game/data", so the default database is
    // "/srv/game/ranking.sqlite".
    if (!dataPath.has_filename())
        dataPath = dataPath.parent_path();
    settings.databasePath = database.empty() ? (dataPath.parent_path() / "ranking.sqlite").string() : database;

    // Every connection is a descriptor: take all the system allows this process, not the default
    // share; the server sizes its cap on connections from it.
    rlimit files{};
    // Only the soft limit is raised, up to the hard one; if setrlimit fails, the previous limit
    // stays.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // The server's threads inherit the mask, so that only sigwait below receives these.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This has to happen before Start creates the server's threads, or they would not inherit the
    // block.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Loading the rules and opening the database can throw; both end at the catch below with
        // exit status 1.
        settings.rules = RankingServer::CGameRules::Load(dataDirectory);
        settings.directory = DefaultRankingDirectory;
        settings.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        // Copied before settings is moved into the server, after which its contents cannot be
        // relied on.
        std::string board = settings.databasePath;
        RankingServer::CRankingServer server(std::move(settings));
        // With port 0 the printed port is the one the system chose.
        int bound = server.Start(host, port);
        if (bound < 0) {
            std::fprintf(stderr, "cannot listen on %s:%d\n", host.c_str(), port);
            return 1;
        }
        std::printf("ranking server on http://%s:%d%s, board %s (Ctrl+C ends it)\n", host.c_str(), bound,
                    DefaultRankingDirectory, board.c_str());
        std::fflush(stdout);
        int received = 0;
        // Blocks until SIGINT or SIGTERM arrives; Stop then runs before the server is destroyed at
        // the end of the try block.
        sigwait(&stopSignals, &received);
        server.Stop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
