/*
 * Checks the Kernel helpers on real files in a temporary folder. The profile readers look up
 * sections and keys without regard to case, return the default for a missing file, key or FIFO,
 * and cut long values; the writer replaces keys. It also checks locale-free integer parsing and
 * the tick counter, whose clock a test can swap through SetTickSource.
 */
#include "Platform/Win32/Kernel.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Win32;

TEST(ProfileString, ReadsSectionsAndKeysWithoutCase)
{
    TempDirectory dir;
    // The file mixes CRLF endings, a comment, blanks around the key and value, the same key twice
    // in different case, a line without '=', and CP932 section and key names.
    std::string ini = dir.Write("a.ini", "; comment\r\n[Other]\r\nKey=other\r\n[debug]\r\n  key =  first \r\n"
                                         "KEY=second\r\nnot a pair\r\n[ログ]\r\nファイル数=5\r\n");
    // The first of the two matching keys wins, and its value comes back without the surrounding
    // blanks.
    EXPECT_EQ(GetPrivateProfileString("Debug", "Key", "d", ini), "first");
    EXPECT_EQ(GetPrivateProfileString("Other", "key", "d", ini), "other");
    EXPECT_EQ(GetPrivateProfileString("Debug", "Missing", "d", ini), "d");
    EXPECT_EQ(GetPrivateProfileString("ログ", "ファイル数", "", ini), "5");
    EXPECT_EQ(GetPrivateProfileString("Debug", "Key", "d", dir.File("none.ini")), "d");
}

// A FIFO is no settings file: it reads as missing at once, where opening it would wait for a
// writer. Should the read ever wait, a writer comes after two seconds and the value shows it.
TEST(ProfileString, AFifoReadsAsMissingWithoutWaiting)
{
    TempDirectory dir;
    std::string fifo = dir.File("a.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The writer waits at most 200 steps of 10 ms, or two seconds, and stops early once the
        // read has returned.
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Opens only while a reader waits in its open.
        int fd = done ? -1 : open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            std::string text = "[S]\nK=written\n";
            EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            close(fd);
        }
    });
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", fifo), "d");
    done = true;
    writer.join();
}

TEST(ProfileString, CutsLongValuesAt1023Bytes)
{
    TempDirectory dir;
    std::string ini = dir.Write("a.ini", "[S]\nK=" + std::string(3000, 'x') + "\n");
    // The value holds 3000 bytes, but only 1023 come back.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", ini).size(), 1023u);
}

TEST(ProfileString, WritesAndReplacesKeys)
{
    TempDirectory dir;
    std::string ini = dir.File("w.ini");
    ASSERT_TRUE(WritePrivateProfileString("S", "A", "1", ini));
    ASSERT_TRUE(WritePrivateProfileString("S", "B", "2", ini));
    ASSERT_TRUE(WritePrivateProfileString("T", "A", "3", ini));
    // The lowercase section and key replace the existing S/A entry instead of adding a second one.
    ASSERT_TRUE(WritePrivateProfileString("s", "a", "4", ini));
    EXPECT_EQ(GetPrivateProfileString("S", "A", "", ini), "4");
    EXPECT_EQ(GetPrivateProfileString("S", "B", "", ini), "2");
    EXPECT_EQ(GetPrivateProfileString("T", "A", "", ini), "3");
}

TEST(AsciiToInt, BehavesLikeAtoiWithoutLocale)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"12", 12}, {"12x", 12}, {"abc", 0}, {" -7", -7}, {"+3", 3}, {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AsciiToInt(c.text), c.value) << c.text;
}

TEST(TickCount, FollowsTheInjectedSourceAndWraps)
{
    // The injected count has bit 32 set plus 5, so the 32-bit GetTickCount keeps only the low
    // part, 5.
    SetTickSource([] { return 0x1'0000'0005ull; });
    EXPECT_EQ(GetTickCount64(), 0x1'0000'0005ull);
    EXPECT_EQ(GetTickCount(), 5u);
    // An empty function goes back to the real clock, which must not run backwards.
    SetTickSource({});
    std::uint64_t a = GetTickCount64();
    EXPECT_GE(GetTickCount64(), a);
}
