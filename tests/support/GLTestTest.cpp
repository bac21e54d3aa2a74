/*
 * Checks that PixelNear passes a matching pixel and, on a mismatch, writes the frame under
 * PAVEK_PROBE_DIR and leaves nothing in the working directory.
 */
#include "support/GLTest.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(PixelProbe, AFailingProbeSavesItsFrameUnderTheBuildFolder)
{
    TempDirectory temp;
    ScopedCurrentDirectory cwd(temp.Path());
    // Pixel 0 is black and pixel 1 white, so probing pixel 0 against white must fail.
    Frame frame{2, 1, {0x000000, 0xFFFFFF}};
    EXPECT_TRUE(PixelNear(frame, 1, 0, 0xFFFFFF));
    ::testing::AssertionResult result = PixelNear(frame, 0, 0, 0xFFFFFF);
    ASSERT_FALSE(result);
    std::filesystem::path picture = std::filesystem::path(PAVEK_PROBE_DIR) / "PixelProbe.AFailingProbeSavesItsFrameUnderTheBuildFolder.png";
    EXPECT_TRUE(std::filesystem::exists(picture)) << result.message();
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path())) << "nothing is left in the working directory";
    std::filesystem::remove(picture);
}

} // namespace
