#pragma once
// Records the player's input once per step with the world's random seed, and plays it back,
// so that a run can be repeated exactly for debugging. The file is "pavek.iga".
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class CIgaRecorder {
public:
    // 24 bytes in memory and in the file; the last four are padding.
    struct SRecord {
        double x = 0.0;
        double y = 0.0;
        std::int32_t buttons = 0;
        std::int32_t padding = 0;
    };
    static_assert(sizeof(SRecord) == 24);

    explicit CIgaRecorder(double interval, std::string fileName = "pavek.iga")
        : interval_(interval), fileName_(std::move(fileName)) {}

    void SetSeed(std::int32_t seed) { seed_ = seed; }
    std::int32_t GetSeed() const { return seed_; }
    std::size_t GetCount() const { return records_.size(); }

    // Overwrites the sample of the step at time; the array grows as needed.
    void Record(double time, double x, double y, int buttons);
    // The sample of the step at time; zero input past the end.
    SRecord Playback(double time) const;

    // Failures throw CFileException by pointer.
    void Save() const;
    void Load();

private:
    std::size_t IndexAt(double time) const;

    std::int32_t seed_ = 0;
    double interval_;
    std::string fileName_;
    std::vector<SRecord> records_;
};

} // namespace Engine
