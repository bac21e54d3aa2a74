/*
 * Tests a recorder whose samples are indexed by step number, each holding x, y, buttons and the
 * flags set through AddFlags. The tests save and reload a run and check the file layout: a
 * low-byte-first seed, then a 2-byte count or the 0xFFFF escape with a 32-bit count, then 24 bytes
 * per sample. They play gaps and steps past the end as zero input and hold loaded samples to the
 * mouse's range. Every failed load must throw a CFileException naming the file and leave the count
 * at 0.
 */
#include "Engine/Input/IgaRecorder.h"

#include "Platform/MFC/Exception.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

using Engine::CIgaRecorder;

namespace {

TEST(IgaRecorder, SavedRunPlaysBackWithItsSeedAndFlags)
{
    TempDirectory dir;
    std::string path = dir.File("pavek.iga");
    CIgaRecorder recorder(path);
    recorder.SetSeed(-123456);
    // Step n stores x = 0.01n, y = -0.01n and buttons n % 8, so each sample differs from its
    // neighbours.
    for (std::size_t step = 0; step < 100; ++step)
        recorder.Record(step, static_cast<double>(step) * 0.01, static_cast<double>(step) * -0.01,
                        static_cast<int>(step % 8));
    // Only step 7 gets the skip flag, and the saved file must carry it back.
    recorder.AddFlags(7, CIgaRecorder::SkipFlag);
    recorder.Save();

    CIgaRecorder player(path);
    player.Load();
    EXPECT_EQ(player.GetSeed(), -123456);
    ASSERT_EQ(player.GetCount(), 100u);
    for (std::size_t step = 0; step < 100; ++step) {
        CIgaRecorder::SRecord want = recorder.Playback(step);
        CIgaRecorder::SRecord got = player.Playback(step);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.buttons, want.buttons);
        EXPECT_EQ(got.flags, step == 7 ? CIgaRecorder::SkipFlag : 0) << step;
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
        CIgaRecorder recorder(dir.File("pavek.iga"));
        // The seed 0x01020304 must appear as the bytes 04 03 02 01, low byte first.
        recorder.SetSeed(0x01020304);
        if (c.samples)
            recorder.Record(c.samples - 1, 1.0, 1.0, 1);
        recorder.Save();
        std::string bytes = dir.Read("pavek.iga");
        ASSERT_EQ(bytes.size(), 4 + c.countBytes + c.samples * 24) << c.samples;
        EXPECT_EQ(bytes.substr(0, 4), std::string("\4\3\2\1", 4));
        if (c.countBytes == 6) {
            // The escape is two 0xFF bytes, followed by the 32-bit count.
            EXPECT_EQ(bytes.substr(4, 2), std::string("\xFF\xFF", 2));
        }

        CIgaRecorder back(dir.File("pavek.iga"));
        back.Load();
        EXPECT_EQ(back.GetCount(), c.samples);
    }
}

TEST(IgaRecorder, PlaybackPastTheEndAndGapsAreZeroInput)
{
    CIgaRecorder recorder;
    recorder.Record(0, 0.5, 0.25, 3);
    recorder.Record(3, -1.0, 1.0, 4);
    // Flags are set on a step that is already recorded; the rewrite below must leave them in
    // place.
    recorder.AddFlags(3, CIgaRecorder::SkipFlag);
    CIgaRecorder::SRecord gap = recorder.Playback(2);
    EXPECT_EQ(gap.x, 0.0);
    EXPECT_EQ(gap.buttons, 0);
    // A later write of the same step wins but keeps the step's flags.
    recorder.Record(3, 0.75, 0.0, 1);
    EXPECT_EQ(recorder.Playback(3).x, 0.75);
    EXPECT_EQ(recorder.Playback(3).flags, CIgaRecorder::SkipFlag);
    // Step 4 is past the last recorded step 3, so every field is zero, flags included.
    CIgaRecorder::SRecord past = recorder.Playback(4);
    EXPECT_EQ(past.x, 0.0);
    EXPECT_EQ(past.y, 0.0);
    EXPECT_EQ(past.buttons, 0);
    EXPECT_EQ(past.flags, 0);
}

TEST(IgaRecorder, SamplesPlayBackWithinTheMousesReach)
{
    // The mouse gives -1 to 1 on each axis; a damaged file's samples are held there, and one
    // that is not a number is no input at all.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double stored;
        double played;
    } rows[] = {{0.5, 0.5}, {-1.0, -1.0}, {1.0000001, 1.0}, {1e300, 1.0}, {-inf, -1.0}, {-5.0, -1.0}, {nan, 0.0}};
    TempDirectory dir;
    // Seed 7, then a 2-byte count whose low byte is the row count; seven rows fit in that one
    // byte.
    std::string bytes("\7\0\0\0", 4);
    bytes += static_cast<char>(std::size(rows));
    bytes += '\0';
    for (const Row& row : rows) {
        CIgaRecorder::SRecord record;
        record.x = row.stored;
        // y mirrors x, so the clamping is checked on both axes with opposite signs.
        record.y = -row.stored;
        record.buttons = 4;
        // Each row is written as the raw bytes of an SRecord, the layout that Load reads back.
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    CIgaRecorder player(dir.Write("pavek.iga", bytes));
    player.Load();
    ASSERT_EQ(player.GetCount(), std::size(rows));
    for (std::size_t step = 0; step < std::size(rows); ++step) {
        CIgaRecorder::SRecord got = player.Playback(step);
        EXPECT_EQ(got.x, rows[step].played) << rows[step].stored;
        // A NaN sample plays back as 0 on y as well, so the expected value is not negated when it
        // is 0.
        EXPECT_EQ(got.y, rows[step].played == 0.0 ? 0.0 : -rows[step].played) << rows[step].stored;
        EXPECT_EQ(got.buttons, 4);
    }
}

TEST(IgaRecorder, MissingOrShortFileThrowsFileExceptionNamingIt)
{
    TempDirectory dir;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each file stops short of what its header promises: an empty file, a seed with no count, two
    // samples with the second one byte short, 0xFFFFFFFF samples with none present, and an escape
    // followed by only one byte of its count.
    const Case cases[] = {
        {"empty", ""},
        {"seed only", std::string("\1\0\0\0", 4)},
        {"fewer samples than counted", std::string("\1\0\0\0\2\0", 6) + std::string(24 + 23, '\0')},
        // Four billion samples announced by a 10-byte file: no huge allocation, no read past the end.
        {"escaped count of a short file", std::string("\1\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF", 10)},
        {"escape without its count", std::string("\1\0\0\0\xFF\xFF\1", 7)},
    };
    // A missing file is tried first, then each written case.
    std::vector<std::string> files{dir.File("none.iga")};
    for (const Case& c : cases)
        files.push_back(dir.Write(std::string(c.what) + ".iga", c.bytes));
    for (const std::string& file : files) {
        CIgaRecorder player(file);
        try {
            player.Load();
            ADD_FAILURE() << file << ": no exception";
        } catch (CFileException* e) {
            // The exception must name the exact path that was given to the recorder.
            EXPECT_EQ(std::string(e->FileName()), file);
            e->Delete();
        }
        // A failed load leaves no samples behind.
        EXPECT_EQ(player.GetCount(), 0u) << file;
    }
}

} // namespace
