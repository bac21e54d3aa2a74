/*
 * Tests Logger, which appends "[date time](LEVEL) text" lines to the program path with its
 * extension replaced by ".log". It takes its limits from the matching ".log.ini" file and rotates
 * full logs into numbered copies. The clock is injected through FixedTime so timestamps are
 * predictable, and the prefix is always 29 characters: 21 for the bracketed time, 7 for the level,
 * 1 space.
 */
#include "LibTavirno/Logger.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

std::tm FixedTime()
{
    std::tm t{};
    // tm_mon counts from 0, so 1 shows up as month 02 in the expected lines.
    t.tm_year = 2005 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 1;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
}

class LoggerTest : public ::testing::Test {
protected:
    TempDirectory dir;
    std::string program = dir.File("pavek");

    // The section header is prepended here; the file name matches SettingsFilePath for the "pavek"
    // program path.
    void Settings(const std::string& lines) { dir.Write("pavek.log.ini", "[ログ]\n" + lines); }
    // Passes a va_list to Log so tests can use any level, out-of-range ones included; the format
    // attribute numbers the arguments from 1 because a static member has no this.
    static void Write(Logger& logger, int level, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list arguments;
        va_start(arguments, format);
        logger.Log(level, format, arguments);
        va_end(arguments);
    }
};

TEST_F(LoggerTest, LineFormat)
{
    {
        // The inner block ends the logger's life before the file is read.
        Logger logger(program, FixedTime);
        logger.Debug("value %d", 42);
        Write(logger, Logger::LevelError, "%s", "bad");
        Write(logger, Logger::LevelWarn, "w");
        Write(logger, Logger::LevelInfo, "i");
    }
    // Level names are padded to five characters, so WARN and INFO carry a trailing space.
    EXPECT_EQ(dir.Read("pavek.log"), "[2005-02-01 09:05:03](DEBUG) value 42\n"
                                     "[2005-02-01 09:05:03](ERROR) bad\n"
                                     "[2005-02-01 09:05:03](WARN ) w\n"
                                     "[2005-02-01 09:05:03](INFO ) i\n");
}

TEST_F(LoggerTest, FilesAreNamedAfterTheProgram)
{
    // The ".bin" extension is replaced, not appended to.
    Logger logger(dir.File("game.bin"), FixedTime);
    EXPECT_EQ(logger.LogFilePath(), dir.File("game.log"));
    EXPECT_EQ(logger.RotatedFilePath(2), dir.File("game.log.2"));
    EXPECT_EQ(logger.SettingsFilePath(), dir.File("game.log.ini"));
}

TEST_F(LoggerTest, SettingsAndTheirLimits)
{
    // Empty settings give 1024 KB, 3 files and debug. A size and count of 0 rise to 1, a count of
    // 500 stops at 100, and a size of -5 ends at 102400. Level names match regardless of case, and
    // unknown names such as "warning" or "verbose" leave debug.
    struct Row {
        const char* lines;
        std::uint64_t size;
        int count;
        int level;
    } rows[] = {
        {"", 1024, 3, Logger::LevelDebug},
        {"ファイルサイズ=0\nファイル数=0\nログレベル=warn\n", 1, 1, Logger::LevelWarn},
        {"ファイルサイズ=-5\nファイル数=500\nログレベル=Error\n", 102400, 100, Logger::LevelError},
        {"ファイルサイズ=2\nファイル数=7\nログレベル=warning\n", 2, 7, Logger::LevelDebug},
        {"ログレベル=INFO\n", 1024, 3, Logger::LevelInfo},
        {"ログレベル=verbose\n", 1024, 3, Logger::LevelDebug},
    };
    for (const Row& row : rows) {
        Settings(row.lines);
        Logger logger(program, FixedTime);
        EXPECT_EQ(logger.GetSizeLimitKilobytes(), row.size) << row.lines;
        EXPECT_EQ(logger.GetFileCount(), row.count) << row.lines;
        EXPECT_EQ(logger.GetLevel(), row.level) << row.lines;
    }
}

TEST_F(LoggerTest, LevelsAboveTheThresholdAndOutOfRangeAreDropped)
{
    // With the INFO threshold, Debug is dropped, and so are the levels -1 and 4, which are outside
    // the range.
    Settings("ログレベル=INFO\n");
    {
        Logger logger(program, FixedTime);
        logger.Debug("not written");
        Write(logger, -1, "negative");
        Write(logger, 4, "too high");
        Write(logger, Logger::LevelInfo, "kept");
    }
    EXPECT_EQ(dir.Read("pavek.log"), "[2005-02-01 09:05:03](INFO ) kept\n");
}

TEST_F(LoggerTest, RotationKeepsTheNewestCopies)
{
    // The size of 0 is raised to 1 KB and three rotated copies are kept.
    Settings("ファイルサイズ=0\nファイル数=3\n");
    const std::string big(600, 'x');
    {
        Logger logger(program, FixedTime);
        // Two lines pass 1024 bytes: each pair makes one rotation.
        for (int rotation = 0; rotation < 4; ++rotation) {
            logger.Debug("%d %s", rotation, big.c_str());
            logger.Debug("%d %s", rotation, big.c_str());
        }
        logger.Debug("last");
    }
    namespace fs = std::filesystem;
    EXPECT_TRUE(fs::exists(dir.File("pavek.log")));
    EXPECT_EQ(dir.Read("pavek.log"), "[2005-02-01 09:05:03](DEBUG) last\n");
    // Offset 29 is the first message character, the rotation digit. Copy .0 is the newest, and
    // rotation 0's lines fell off the end because only three copies are kept.
    EXPECT_EQ(dir.Read("pavek.log.0").substr(29, 1), "3");
    EXPECT_EQ(dir.Read("pavek.log.1").substr(29, 1), "2");
    EXPECT_EQ(dir.Read("pavek.log.2").substr(29, 1), "1");
    EXPECT_FALSE(fs::exists(dir.File("pavek.log.3")));
}

TEST_F(LoggerTest, UnwritableFolderDropsMessages)
{
    // The logger does not create the missing folder; the message is dropped without an error.
    Logger logger(dir.File("missing/pavek"), FixedTime);
    logger.Debug("nowhere");
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

TEST_F(LoggerTest, ThreadsNeverInterleaveLines)
{
    {
        Logger logger(program, FixedTime);
        // Each line holds a single repeated letter, so any mixing inside a line shows up as a
        // mixed body.
        auto writeMany = [&](char c) {
            const std::string text(200, c);
            for (int i = 0; i < 200; ++i)
                logger.Debug("%s", text.c_str());
        };
        std::thread a(writeMany, 'a');
        std::thread b(writeMany, 'b');
        a.join();
        b.join();
    }
    std::string log = dir.Read("pavek.log");
    std::size_t lines = 0;
    // Counts lines and checks each body after the 29-character prefix; 2 threads × 200 lines
    // should give 400.
    for (std::size_t from = 0; from < log.size(); ++lines) {
        std::size_t end = log.find('\n', from);
        std::string body = log.substr(from + 29, end - from - 29);
        EXPECT_TRUE(body == std::string(200, 'a') || body == std::string(200, 'b'));
        from = end + 1;
    }
    EXPECT_EQ(lines, 400u);
}

} // namespace
