#include "LibTavirno/IniFile.h"
#include "LibTavirno/Progress.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using Tavirno::CIniFile;

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { CIniFile::GetInstance().Reset(); }
    void TearDown() override { CIniFile::GetInstance().Reset(); }
    TempDirectory dir;
};

// Scripts read the file while the game runs: each line is there, whole, as soon as it is noted.
TEST_F(ProgressTest, LinesFollowOneAnotherInTheNamedFile)
{
    CIniFile& ini = CIniFile::GetInstance();
    ini.Load(dir.Write("pavek.ini", "[Debug]\r\nProgressLog=" + dir.File("progress.txt") + "\r\n"));
    Tavirno::NoteProgress("screen order");
    EXPECT_EQ(dir.Read("progress.txt"), "screen order\n");
    Tavirno::NoteProgress("run started");
    EXPECT_EQ(dir.Read("progress.txt"), "screen order\nrun started\n");
}

TEST_F(ProgressTest, WithoutTheSwitchNothingIsWritten)
{
    CIniFile::GetInstance().Load(dir.Write("pavek.ini", "[Debug]\r\nShowFPS=1\r\n"));
    Tavirno::NoteProgress("screen order");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

// Only a regular file takes the lines: a FIFO gets none, even with a reader at its other end
// (without one, opening it to write would wait for ever), and the switch is dropped.
TEST_F(ProgressTest, AFifoTakesNoLinesAndTheSwitchIsDropped)
{
    std::string fifo = dir.File("progress.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CIniFile& ini = CIniFile::GetInstance();
    ini.Load(dir.Write("pavek.ini", "[Debug]\r\nProgressLog=" + fifo + "\r\n"));
    Tavirno::NoteProgress("screen order");
    char buffer[64];
    EXPECT_LE(read(reader, buffer, sizeof buffer), 0);
    EXPECT_EQ(ini.ProgressLog, "");
    close(reader);
}
