#pragma once
// Records the player's input once per step with the world's random seed, and plays it back,
// so that a run can be repeated exactly for debugging. The file is "pavek.iga".
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class CIgaRecorder {
public:
    // 24 bytes in memory and in the file. The last four, padding to a reader that ignores
    // them, carry the step's flags.
    struct SRecord {
        double x = 0.0;
        double y = 0.0;
        std::int32_t buttons = 0;
        std::int32_t flags = 0;
    };
    static_assert(sizeof(SRecord) == 24);

    // Step flags.
    enum : std::int32_t {
        // Enter reached the current sequence before this step, or the start ended in it.
        SkipFlag = 1,
    };

    explicit CIgaRecorder(std::string fileName = "pavek.iga") : fileName_(std::move(fileName)) {}

    void SetSeed(std::int32_t seed) { seed_ = seed; }
    std::int32_t GetSeed() const { return seed_; }
    std::size_t GetCount() const { return records_.size(); }

    // Samples are indexed by the run's step number, never by its summed time: rounding of
    // the sum would let two steps share a sample.
    // Overwrites the input of the step, keeping its flags; the array grows as needed.
    void Record(std::size_t step, double x, double y, int buttons);
    void AddFlags(std::size_t step, std::int32_t flags);
    // The sample of the step; zero input and no flags past the end.
    SRecord Playback(std::size_t step) const;

    // Failures throw CFileException by pointer.
    void Save() const;
    void Load();

private:
    SRecord& At(std::size_t step);

    std::int32_t seed_ = 0;
    std::string fileName_;
    std::vector<SRecord> records_;
};

} // namespace Engine
