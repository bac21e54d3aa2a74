// A ranking server for this machine: the game's built-in ranking host points here.
#include "Communication/RankingDefaults.h"
#include "Communication/Server/RankingServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <pthread.h>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: pavek-ranking-server --key PRIVATE.pem [--host HOST] [--port PORT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string keyFile, host = "127.0.0.1";
    int port = DefaultRankingPort;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc)
            return Usage();
        if (std::strcmp(argv[i], "--key") == 0)
            keyFile = argv[++i];
        else if (std::strcmp(argv[i], "--host") == 0)
            host = argv[++i];
        else if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[++i]);
        else
            return Usage();
    }
    if (keyFile.empty())
        return Usage();
    std::ifstream in(keyFile, std::ios::binary);
    std::ostringstream key;
    key << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "cannot read the private key %s\n", keyFile.c_str());
        return 1;
    }

    std::set<int> courses;
    for (int course = 0; course < 100; ++course)
        courses.insert(course);
    // The server's threads inherit the mask, so that only sigwait below receives these.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    RankingServer::CRankingServer server(key.str(), courses, DefaultRankingDirectory);
    int bound = server.Start(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("ranking server on http://%s:%d%s (Ctrl+C ends it)\n", host.c_str(), bound, DefaultRankingDirectory);
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
