/*
 * Tests a recorder that stores one input sample (x, y, buttons) per fixed step of elapsed time,
 * saves it to a file with a seed and a sample count, and plays it back by time. It checks a save
 * and load round trip and the file size for each count. It also checks that gaps and times past
 * the end play back as zero input, and that a missing or short file throws.
 */
#include "Engine/IgaRecorder.h"

#include "Platform/MFC/Exception.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

using Engine::CIgaRecorder;

namespace {

constexpr double Step = 1.0 / 50.0;

TEST(IgaRecorder, SavedRunPlaysBackWithItsSeed)
{
    TempDirectory dir;
    std::string path = dir.File("pavek.iga");
    CIgaRecorder recorder(Step, path);
    recorder.SetSeed(-123456);
    double elapsed = 0.0;
    for (int i = 0; i < 100; ++i) {
        elapsed += Step;
        recorder.Record(elapsed, i * 0.01, -i * 0.02, i % 8);
    }
    recorder.Save();

    CIgaRecorder player(Step, path);
    player.Load();
    EXPECT_EQ(player.GetSeed(), -123456);
    ASSERT_EQ(player.GetCount(), recorder.GetCount());
    for (std::size_t n = 0; n < recorder.GetCount(); ++n) {
        // Sampling mid-step, the loaded player must match the recorder whichever step each
        // boundary time of the loop fell into.
        double time = (n + 0.5) * Step;
        CIgaRecorder::SRecord want = recorder.Playback(time);
        CIgaRecorder::SRecord got = player.Playback(time);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.buttons, want.buttons);
    }
}

TEST(IgaRecorder, FileHoldsSeedCountAndRecords)
{
    struct Case {
        std::size_t samples;
        std::size_t countBytes;
    };
    // A count of 0xFFFF or more is escaped by 0xFFFF and a 32-bit count.
    for (Case c : {Case{0, 2}, Case{3, 2}, Case{65534, 2}, Case{65535, 6}, Case{70000, 6}}) {
        TempDirectory dir;
        CIgaRecorder recorder(Step, dir.File("pavek.iga"));
        if (c.samples)
            recorder.Record((c.samples - 1) * Step + Step / 2, 1.0, 1.0, 1);
        recorder.Save();
        std::string bytes = dir.Read("pavek.iga");
        EXPECT_EQ(bytes.size(), 4 + c.countBytes + c.samples * 24) << c.samples;

        CIgaRecorder back(Step, dir.File("pavek.iga"));
        back.Load();
        EXPECT_EQ(back.GetCount(), c.samples);
    }
}

TEST(IgaRecorder, PlaybackPastTheEndAndGapsAreZeroInput)
{
    // Built without a path, the recorder keeps its samples in memory only.
    CIgaRecorder recorder(Step);
    recorder.Record(0.5 * Step, 0.5, 0.25, 3);
    recorder.Record(3.5 * Step, -1.0, 1.0, 4);
    // Step 2 lies between the recorded steps 0 and 3 and plays back as zero input.
    CIgaRecorder::SRecord gap = recorder.Playback(2.5 * Step);
    EXPECT_EQ(gap.x, 0.0);
    EXPECT_EQ(gap.buttons, 0);
    // Two times of the same step share a sample: the later write wins.
    recorder.Record(0.9 * Step, 0.75, 0.0, 1);
    EXPECT_EQ(recorder.Playback(0.1 * Step).x, 0.75);
    // Time 10.0 is step 500, far past the last recorded step 3.
    CIgaRecorder::SRecord past = recorder.Playback(10.0);
    EXPECT_EQ(past.x, 0.0);
    EXPECT_EQ(past.y, 0.0);
    EXPECT_EQ(past.buttons, 0);
}

TEST(IgaRecorder, MissingOrShortFileThrowsFileException)
{
    TempDirectory dir;
    CIgaRecorder missing(Step, dir.File("none.iga"));
    try {
        missing.Load();
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        e->Delete();
    }
    // Seed 1 and a count of 5, with no samples behind them.
    std::string shortFile = dir.Write("short.iga", std::string("\1\0\0\0\5\0", 6));
    CIgaRecorder truncated(Step, shortFile);
    try {
        truncated.Load();
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        e->Delete();
    }
}

} // namespace
