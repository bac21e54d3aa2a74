/*
 * Tests CIniFile, a process-wide singleton whose Load fills public fields from the [Debug] section
 * of an ini file. Integer keys that are not numbers become 0, leading digits are read, and an
 * empty value keeps the current one. String keys are replaced on every load, even when absent, and
 * a missing file leaves every default.
 */
#include "LibTavirno/IniFile.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

using Tavirno::CIniFile;

class IniFileTest : public ::testing::Test {
protected:
    // The instance outlives each test, so it is reset on both sides to keep values from leaking
    // between tests.
    void SetUp() override { CIniFile::GetInstance().Reset(); }
    void TearDown() override { CIniFile::GetInstance().Reset(); }
    TempDirectory dir;
};

TEST_F(IniFileTest, MissingFileKeepsEveryDefault)
{
    CIniFile& ini = CIniFile::GetInstance();
    ini.Load(dir.File("pavek.ini"));
    EXPECT_EQ(ini.Windowed, 0);
    EXPECT_EQ(ini.GameOnly, 0);
    EXPECT_EQ(ini.ShowFPS, 0);
    EXPECT_EQ(ini.IgaMode, 0);
    EXPECT_EQ(ini.EnableLogicTrace, 0);
    EXPECT_EQ(ini.LogicTraceOnlyBike, 1);
    EXPECT_EQ(ini.RankingHost, "");
    EXPECT_EQ(ini.RankingCGIDir, "");
}

TEST_F(IniFileTest, ValuesFollowTheConversionRules)
{
    CIniFile& ini = CIniFile::GetInstance();
    ini.ShowFPS = 5;
    // CRLF line ends are accepted; ShowFPS starts at 5 so that reading 0 proves "abc" was
    // converted, not skipped.
    ini.Load(dir.Write("pavek.ini", "[Debug]\r\nShowFPS=abc\r\nGameOnly=\r\nIgaMode=2x\r\n"
                                    "RankingHost=127.0.0.1:8080\r\n[Other]\r\nLogicTraceOnlyBike=0\r\n"));
    EXPECT_EQ(ini.ShowFPS, 0);            // not a number: 0
    EXPECT_EQ(ini.GameOnly, 0);           // empty: default kept
    EXPECT_EQ(ini.IgaMode, 2);            // leading digits count
    EXPECT_EQ(ini.LogicTraceOnlyBike, 1); // another section's key is not ours
    EXPECT_EQ(ini.RankingHost, "127.0.0.1:8080");
}

TEST_F(IniFileTest, EmptyIntegerKeepsTheCurrentValue)
{
    CIniFile& ini = CIniFile::GetInstance();
    ini.ShowFPS = 1;
    ini.Load(dir.Write("pavek.ini", "[Debug]\nShowFPS=\n"));
    EXPECT_EQ(ini.ShowFPS, 1);
}

TEST_F(IniFileTest, StringsAreReplacedEvenByNothing)
{
    CIniFile& ini = CIniFile::GetInstance();
    ini.RankingCGIDir = "/old/";
    // RankingCGIDir is absent from the file, yet the load still empties it.
    ini.Load(dir.Write("pavek.ini", "[Debug]\nShowFPS=1\n"));
    EXPECT_EQ(ini.RankingCGIDir, "");
}
