#pragma once
// The centre line of the road a course's control points build: a quadratic curve round every
// interior point between the middles of its two stretches, walked in even steps of 0.1 m, in
// single precision. The loader judges a course by this line and the road is built on it, so
// that a course is never measured by one line and ridden on another.
#include <cstddef>
#include <functional>
#include <vector>

namespace GameData {

class CCourseLine {
public:
    struct SPoint {
        float x;
        float y;
        float z;
    };

    static constexpr double SampleStep = 0.1;
    // The road is drawn, and its length counted, in whole blocks of this many metres.
    static constexpr int BlockSize = 100;

    // The samples of the line through the control points (groups of four numbers: x, y, z and
    // the part kind), relative to the first; none for fewer than three points.
    static std::vector<SPoint> Sample(const std::vector<double>& coordinates);
    // The road's length over a line of this many samples: the line's, rounded down to whole blocks.
    static double RoadLength(std::size_t samples);
    // Whether the road built on the control points is at least this long. Walks the line only as
    // far as that needs, so that judging a long course costs no more than judging a short one.
    static bool BuildsRoadOf(const std::vector<double>& coordinates, double length);

private:
    // Hands each sample to take, in order, until it answers false.
    static void Walk(const std::vector<double>& coordinates, const std::function<bool(const SPoint&)>& take);
};

} // namespace GameData
