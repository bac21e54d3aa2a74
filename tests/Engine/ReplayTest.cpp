// A recorded run played back in fresh processes: the world must follow the recording bit for
// bit after every step, whatever the frame pacing, an Enter pressed at another moment, or a
// run played before in the same process.
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Three thousand world steps are a minute of game time; the start scene comes on top.
constexpr long TracedSteps = 3300;

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int RunDriver(const std::vector<std::string>& arguments)
{
    // The world's preloaded models leak at the end of a run; that is not what is checked here.
    std::string command = std::string("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ") + REPLAY_RUN;
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    return std::system(command.c_str());
}

// The recording is made once for all cases.
class Replay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        directory_ = new TempDirectory;
        // Within the camera flight (150 steps), and never on a step that ends a frame of two or
        // three steps, so that a sequence retired at the end of its frame would show.
        std::random_device device;
        enterFrame_ = 6 * static_cast<long>(1 + device() % 24) + (device() % 2 ? 1 : 5);
        recordStatus_ = RunDriver({"record", directory_->File("run.iga"), directory_->File("record.trace"),
                                   std::to_string(TracedSteps), "1", std::to_string(enterFrame_)});
    }
    static void TearDownTestSuite()
    {
        delete directory_;
        directory_ = nullptr;
    }

    void ExpectSameWorld(const std::string& name, const std::string& perFrame, long enterFrame,
                         const std::string& warmUp)
    {
        SCOPED_TRACE("recorded with Enter before frame " + std::to_string(enterFrame_));
        ASSERT_EQ(recordStatus_, 0);
        std::string trace = directory_->File(name + ".trace");
        ASSERT_EQ(RunDriver({"play", directory_->File("run.iga"), trace, std::to_string(TracedSteps), perFrame,
                             std::to_string(enterFrame), warmUp}),
                  0);
        std::vector<std::string> recorded = Lines(directory_->File("record.trace"));
        std::vector<std::string> played = Lines(trace);
        ASSERT_EQ(recorded.size(), static_cast<std::size_t>(TracedSteps));
        ASSERT_EQ(played.size(), recorded.size());
        std::size_t first = recorded.size();
        std::size_t differing = 0;
        for (std::size_t step = 0; step < recorded.size(); ++step) {
            if (played[step] != recorded[step]) {
                first = std::min(first, step);
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0u) << "first at step " << first << "\nrecorded: " << recorded[first]
                                 << "\nplayed:   " << played[first];
    }

    static TempDirectory* directory_;
    static long enterFrame_;
    static int recordStatus_;
};

TempDirectory* Replay::directory_ = nullptr;
long Replay::enterFrame_ = 0;
int Replay::recordStatus_ = -1;

// Enter in a replay comes from the recording alone: pressed at another moment, it changes nothing.
TEST_F(Replay, FreshProcessOneStepPerFrame) { ExpectSameWorld("one", "1", enterFrame_ - 3, "0"); }
TEST_F(Replay, FreshProcessTwoStepsPerFrame) { ExpectSameWorld("two", "2", -1, "0"); }
TEST_F(Replay, FreshProcessThreeStepsPerFrame) { ExpectSameWorld("three", "3", 2, "0"); }
TEST_F(Replay, AfterAnotherRunInTheSameProcess) { ExpectSameWorld("second", "1", -1, "400"); }

} // namespace
