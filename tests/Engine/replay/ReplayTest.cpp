// A recorded run played back in fresh processes: the world must follow the recording bit for
// bit after every step, whatever the frame pacing, an Enter pressed at another moment, or a
// run played before in the same process.
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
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
    std::string command = REPLAY_RUN;
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    return std::system(command.c_str());
}

TEST(Replay, EveryStepOfTheWorldFollowsTheRecording)
{
    TempDirectory directory;
    std::string iga = directory.File("run.iga");
    // Within the camera flight (150 steps), and never on a step that ends a frame of two or
    // three steps, so that a sequence retired at the end of its frame would show.
    std::random_device device;
    long enter = 6 * static_cast<long>(1 + device() % 24) + (device() % 2 ? 1 : 5);
    SCOPED_TRACE("recorded with Enter before frame " + std::to_string(enter));
    ASSERT_EQ(RunDriver({"record", iga, directory.File("record.trace"), std::to_string(TracedSteps), "1",
                         std::to_string(enter)}),
              0);
    std::vector<std::string> recorded = Lines(directory.File("record.trace"));
    ASSERT_EQ(recorded.size(), static_cast<std::size_t>(TracedSteps));

    struct Case {
        const char* name;
        int perFrame;
        // Enter in a replay comes from the recording alone: pressed at another moment, or
        // not at all, it changes nothing.
        long enter;
        // Steps of an ordinary run made first in the same process.
        long warmUp;
    };
    const Case cases[] = {
        {"one step per frame, Enter earlier", 1, enter - 3, 0},
        {"two steps per frame after another run, no Enter", 2, -1, 400},
        {"three steps per frame, Enter five frames later", 3, enter + 5, 0},
    };
    std::vector<std::future<int>> runs;
    for (const Case& c : cases) {
        runs.push_back(std::async(std::launch::async, RunDriver,
                                  std::vector<std::string>{"play", iga, directory.File(std::string(c.name) + ".trace"),
                                                           std::to_string(TracedSteps), std::to_string(c.perFrame),
                                                           std::to_string(c.enter), std::to_string(c.warmUp)}));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runs[i].get(), 0);
        std::vector<std::string> played = Lines(directory.File(std::string(c.name) + ".trace"));
        ASSERT_EQ(played.size(), recorded.size());
        std::size_t first = recorded.size();
        std::size_t differing = 0;
        for (std::size_t step = 0; step < recorded.size(); ++step) {
            if (played[step] != recorded[step]) {
                first = std::min(first, step);
                ++differing;
            }
        }
        if (differing)
            ADD_FAILURE() << differing << " steps differ, the first is step " << first
                          << "\nrecorded: " << recorded[first] << "\nplayed:   " << played[first];
    }
}

} // namespace
