/*
 * Builds a data/GameData tree under the test's temporary folder, with an empty data/UserData
 * beside it. Every entry is a symbolic link into the source tree's data/GameData. Bitmap is a real
 * folder, so TinyBitmap files can be written into its Engine entry, when that entry is missing,
 * without touching the source.
 */
#pragma once
// The game's data tree linked entry by entry under a test's own folder, with room for
// save data; the world's pictures get small stand-ins where the tree has none yet.
#include "support/TempDirectory.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ControllerFixtures {

// A 2 by 2 white picture.
inline std::string TinyBitmap()
{
    std::string file = "BM";
    // Appends value low byte first, one byte per step, as the format's little-endian fields need.
    auto put = [&file](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<char>(value >> (8 * i)));
    };
    // File size: the 54-byte header plus 16 pixel bytes, which is two rows of 2 pixels × 3 bytes =
    // 6, each padded to 8 so every row is a multiple of 4.
    put(54 + 16, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(2, 4);
    put(2, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(16, 4);
    for (int i = 0; i < 4; ++i)
        put(0, 4);
    for (int row = 0; row < 2; ++row) {
        file.append(6, static_cast<char>(0xFF));
        file.append(2, '\0');
    }
    return file;
}

// create_directory_symlink throws if the link already exists, so call this once per folder. A
// missing source data/GameData makes directory_iterator throw.
inline void LinkGameDataTree(const TempDirectory& temp)
{
    namespace fs = std::filesystem;
    fs::path real = fs::path(SourceDirectory()) / "data" / "GameData";
    fs::path copy = fs::path(temp.Path()) / "data" / "GameData";
    fs::create_directories(copy / "Bitmap");
    fs::create_directories(fs::path(temp.Path()) / "data" / "UserData");
    for (const fs::directory_entry& entry : fs::directory_iterator(real)) {
        if (entry.path().filename() != "Bitmap")
            fs::create_directory_symlink(entry.path(), copy / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(real / "Bitmap"))
        fs::create_directory_symlink(entry.path(), copy / "Bitmap" / entry.path().filename());
    if (!fs::exists(copy / "Bitmap" / "Engine")) {
        for (const char* name : {"Loading", "AutoDrive", "CursorRange", "MeterFrame", "Goal", "DistancePointer",
                                 "FPSMeter", "SpeedMeterDigit_2", "SpeedMeterDigit_3", "SpeedMeterDidit",
                                 "CigaretteSmoke"})
            temp.Write(std::string("data/GameData/Bitmap/Engine/") + name + ".bmp", TinyBitmap());
    }
}

} // namespace ControllerFixtures
