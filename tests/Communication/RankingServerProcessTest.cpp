// The server program as an operator runs it, on the game's data tree with its board in a file.
#include "Communication/CommunicatorImpl.h"
#include "Communication/ParameterList.h"
#include "Communication/RankingDefaults.h"
#include "Communication/RecordForm.h"
#include "Communication/Server/Board.h"
#include "Communication/Server/GameRules.h"
#include "RawHttp.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

// The process environment, passed through posix_spawn so the server runs with the test's
// environment.
extern char** environ;

namespace {

const std::string SessionPath = std::string(DefaultRankingDirectory) + "start_session.cgi";
const std::string RecordPath = std::string(DefaultRankingDirectory) + "send_record.cgi";

// One run of pavek-ranking-server on a port of the system's choosing.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> arguments)
    {
        const std::string key = SourceDirectory() + "/tests/Communication/fixtures/ranking-test-private.pem";
        // The program path goes first so that it is argv[0]; "--port 0" lets the system choose the
        // port.
        arguments.insert(arguments.begin(), {RANKING_SERVER, "--key", key, "--port", "0"});
        std::vector<char*> argv;
        // argv points into the strings of this local copy of the arguments, which outlives
        // posix_spawn.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int out[2];
        // On failure the object keeps pid_ -1 and port_ 0, so Stop does nothing and returns -1.
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child's copy of the read end is closed, leaving the parent as its only holder.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, RANKING_SERVER, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Without closing the parent's write end, the read below would never see end of file when
        // the child exits early, and would wait the full poll timeout.
        close(out[1]);
        // The first line names the port; the program may also end without one.
        std::string line;
        pollfd readable{out[0], POLLIN, 0};
        char c;
        // One byte at a time up to the first newline, so nothing past the first line is taken;
        // each byte may wait up to 30 seconds.
        while (line.find('\n') == std::string::npos && poll(&readable, 1, 30000) > 0 && read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        std::size_t colon = line.find("127.0.0.1:");
        if (colon != std::string::npos)
            port_ = std::atoi(line.c_str() + colon + 10);
    }
    // A server already stopped is not signalled again, because Stop sets pid_ to -1.
    ~ServerProcess() { Stop(SIGTERM); }

    // Ends the program with the signal; its exit status.
    int Stop(int signal)
    {
        if (pid_ <= 0)
            return -1;
        kill(pid_, signal);
        int status = 0;
        // The raw wait status is returned, for WIFEXITED, WEXITSTATUS or WTERMSIG to read; waiting
        // also reaps the child.
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

class RankingServerProcess : public ::testing::Test {
protected:
    // Loads the rules from the data tree and uploads for the first entry of rules.courses and of
    // rules.bikeTopSpeeds. Every digest in rules.digests goes into one serialized form, sent as
    // the record's hashes field.
    RankingServerProcess() : rules(RankingServer::CGameRules::Load(SourceDirectory() + "/data"))
    {
        course = rules.courses.begin()->first;
        bike = rules.bikeTopSpeeds.begin()->first;
        floorMs = rules.courses.begin()->second.FloorMs(rules.bikeTopSpeeds.begin()->second);
        CParameterList form;
        for (const auto& [name, digest] : rules.digests)
            form.SetString(name, digest);
        hashes = form.Serialize();
    }

    std::vector<std::string> Arguments(const std::string& database) const
    {
        return {"--data", SourceDirectory() + "/data", "--db", database};
    }

    // The server's reply to a record of the game's data: empty when it did not answer.
    Communication::Reply Upload(int port, int time) const
    {
        // An empty session id means the server gave no session, and an empty Reply is returned
        // without posting.
        std::string session =
            Communication::ParseReply(RawHttp::Body(RawHttp::Get(port, SessionPath)))["session_id"];
        if (session.empty())
            return {};
        CParameterList form;
        form.SetInt("bike", bike);
        form.SetInt("course", course);
        form.SetString("hashes", hashes);
        form.SetString("session_id", session);
        form.SetInt("time", time);
        form.SetString("username", "ABC");
        form.SetString("version", RecordVersion);
        // The record form is wrapped by MakeRecordBody together with the session id.
        std::string body = MakeRecordBody(session, form.Serialize());
        return Communication::ParseReply(RawHttp::Body(RawHttp::Post(port, RecordPath, body)));
    }

    RankingServer::CGameRules rules;
    int course = 0;
    int bike = 0;
    int floorMs = 0;
    std::string hashes;
    TempDirectory temp;
};

TEST_F(RankingServerProcess, AKilledServerComesBackWithEveryAnsweredRecord)
{
    const std::string database = temp.File("board.sqlite");
    // 1000 ms above the floor for this course and bike; each of the three uploads below is 1 ms
    // faster, so each takes rank 1.
    int time = floorMs + 1000;
    {
        ServerProcess server(Arguments(database));
        ASSERT_GT(server.Port(), 0);
        for (int i = 0; i < 3; ++i) {
            Communication::Reply reply = Upload(server.Port(), time - i);
            EXPECT_EQ(reply["rank"], "1") << reply["status"] << " " << reply["message"];
        }
        // Killed with no chance to shut down, so the restart below sees only what the server
        // already wrote.
        EXPECT_EQ(WTERMSIG(server.Stop(SIGKILL)), SIGKILL);
    }
    {
        ServerProcess server(Arguments(database));
        ASSERT_GT(server.Port(), 0);
        // Slower than all three, so rank 4 shows that the three records survived the kill.
        EXPECT_EQ(Upload(server.Port(), time + 1)["rank"], "4");
    }

    // Kills at any moment of a stream of uploads: every answered record stays, none is half there.
    std::atomic<int> port{0};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::vector<int> answered;
    int attempts = 0;
    // Uploads ever slower times while a server is up, and waits while port is 0. A time is noted
    // as answered only when a rank came back.
    std::thread client([&] {
        for (int t = time + 2; !done; ++t) {
            int on = port;
            if (on == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            std::string rank = Upload(on, t)["rank"];
            std::lock_guard lock(mutex);
            ++attempts;
            if (!rank.empty())
                answered.push_back(t);
        }
    });
    auto answeredCount = [&] {
        std::lock_guard lock(mutex);
        return answered.size();
    };
    for (std::size_t kill = 1; kill <= 3; ++kill) {
        ServerProcess server(Arguments(database));
        ASSERT_GT(server.Port(), 0);
        port = server.Port();
        // Waits up to a minute for five more answered uploads per run: 5, 10 and 15 in all.
        for (int wait = 0; wait < 60000 && answeredCount() < kill * 5; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(answeredCount(), kill * 5);
        server.Stop(SIGKILL);
        // The client may still be mid-upload to the dead server; that upload gets no rank and is
        // not noted.
        port = 0;
    }
    done = true;
    client.join();

    // The board is opened directly from the file once no server holds it.
    RankingServer::CBoard board(database);
    std::vector<RankingServer::Entry> entries = board.Ranking(course);
    std::set<int> times;
    for (const RankingServer::Entry& entry : entries) {
        times.insert(entry.time);
        // Every stored entry carries the name and bike sent, so no record came back half written.
        EXPECT_EQ(entry.userName, "ABC");
        EXPECT_EQ(entry.bike, bike);
    }
    // Each answered time must be on the board.
    for (int t : answered)
        EXPECT_TRUE(times.count(t)) << "lost " << t;
    // At most the one upload under way at each kill went in unanswered.
    EXPECT_LE(entries.size(), 4 + answered.size() + 3);
    // Every upload used a different time, so equal sizes mean no record was stored twice.
    EXPECT_EQ(times.size(), entries.size());
}

TEST_F(RankingServerProcess, MakesItsBoardBesideTheDataTree)
{
    // A copy of the data tree's text files, as the server reads them.
    const std::filesystem::path tree = temp.File("copy/data");
    // Only the .txt regular files are copied, keeping their layout under copy/data.
    for (const auto& file : std::filesystem::recursive_directory_iterator(SourceDirectory() + "/data")) {
        std::filesystem::path relative = std::filesystem::relative(file.path(), SourceDirectory() + "/data");
        if (file.is_regular_file() && file.path().extension() == ".txt") {
            std::filesystem::create_directories((tree / relative).parent_path());
            std::filesystem::copy_file(file.path(), tree / relative);
        }
    }
    {
        // No --db is given; the check below finds the board at copy/ranking.sqlite, next to the
        // data directory.
        ServerProcess server({"--data", tree.string()});
        ASSERT_GT(server.Port(), 0);
        EXPECT_EQ(Upload(server.Port(), floorMs + 1000)["rank"], "1");
        // A status of 0 means the program ended on SIGTERM by exiting with code 0, not by the
        // signal.
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
    EXPECT_EQ(RankingServer::CBoard(temp.File("copy/ranking.sqlite")).Ranking(course).size(), 1u);
}

TEST_F(RankingServerProcess, RefusesToStartWithoutItsDataOrBoard)
{
    const struct {
        std::vector<std::string> arguments;
    } cases[] = {
        {{"--data", temp.File("missing"), "--db", temp.File("board.sqlite")}},
        {{"--data", SourceDirectory() + "/data", "--db", temp.File("missing/board.sqlite")}},
    };
    for (const auto& c : cases) {
        ServerProcess server(c.arguments);
        EXPECT_EQ(server.Port(), 0);
        // No port line came because the program has ended; waitpid then yields its exit status,
        // expected to be code 1.
        int status = server.Stop(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.arguments[1] << " " << c.arguments[3];
    }
}

} // namespace
