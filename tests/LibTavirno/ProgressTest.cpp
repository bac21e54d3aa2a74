#include "LibTavirno/IniFile.h"
#include "LibTavirno/Progress.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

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
