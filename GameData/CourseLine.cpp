/*
 * Turns a course's control points into the line the road follows, and measures it. Walk smooths
 * the points into one quadratic curve per interior point. It feeds the curve, through CResampler,
 * to a callback as points spaced SampleStep apart. Sample collects every such point. BuildsRoadOf
 * only counts them, until the road they make, rounded down to whole blocks, reaches a length.
 */
#include "GameData/CourseLine.h"

#include <cmath>

namespace GameData {

namespace {

using SPoint = CCourseLine::SPoint;

// Single-precision vector arithmetic, operation for operation as the road's own vectors do it,
// so that the line judged here is the line ridden.
SPoint operator+(const SPoint& a, const SPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SPoint operator-(const SPoint& a, const SPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SPoint operator*(const SPoint& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float Length(const SPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Takes the points of the curves in order and walks them in even steps from the first.
class CResampler {
public:
    explicit CResampler(const std::function<bool(const SPoint&)>& take) : take_(take) {}

    // False once the taker wants no more.
    bool Add(const SPoint& point)
    {
        if (!started_) {
            origin_ = current_ = point;
            started_ = true;
            return true;
        }
        const SPoint toward = point - current_;
        const double distance = Length(toward);
        // Points within a step of where the walk stands are passed over.
        if (distance <= CCourseLine::SampleStep)
            return true;
        const SPoint unit = toward * static_cast<float>(1.0 / distance);
        // Steps stop while more than one step remains, and the leftover carries over in current_.
        // For example, a point 2.5 steps away gives two samples and leaves the walk half a step
        // behind it.
        for (double travelled = 0.0; travelled < distance - CCourseLine::SampleStep;
             travelled += CCourseLine::SampleStep) {
            current_ = current_ + unit * static_cast<float>(CCourseLine::SampleStep);
            // Samples are relative to the first point, which itself is never handed on.
            if (!take_(current_ - origin_))
                return false;
        }
        return true;
    }

private:
    // Held by reference, so the resampler must not outlive the function it was given, as in Walk.
    const std::function<bool(const SPoint&)>& take_;
    bool started_ = false;
    SPoint origin_{};
    SPoint current_{};
};

} // namespace

void CCourseLine::Walk(const std::vector<double>& coordinates, const std::function<bool(const SPoint&)>& take)
{
    std::vector<SPoint> points;
    points.reserve(coordinates.size() / 4);
    for (std::size_t i = 0; i + 3 < coordinates.size(); i += 4) {
        points.push_back({static_cast<float>(coordinates[i]), static_cast<float>(coordinates[i + 1]),
                          static_cast<float>(coordinates[i + 2])});
    }
    CResampler resampler(take);
    const std::size_t n = points.size();
    // Fewer than three points give no samples. Each interior point controls a curve between the
    // midpoints of its two stretches.
    for (std::size_t i = 1; n >= 3 && i + 1 < n; ++i) {
        const SPoint& p = points[i];
        const SPoint a = (points[i - 1] + p) * 0.5f;
        const SPoint b = (p + points[i + 1]) * 0.5f;
        const double spanLength = Length(b - a);
        // Stepping t by SampleStep over the chord length gives about one curve point per step; a
        // zero-length span still advances.
        const double dt = spanLength == 0.0 ? SampleStep : SampleStep / spanLength;
        for (double t = 0.0; t <= 1.0; t += dt) {
            const float u = static_cast<float>(1.0 - t);
            const float v = static_cast<float>(t);
            // The quadratic Bézier (1-t)²a + 2t(1-t)p + t²b, rewritten about p.
            if (!resampler.Add(p + (a - p) * (u * u) + (b - p) * (v * v)))
                return;
        }
    }
}

std::vector<CCourseLine::SPoint> CCourseLine::Sample(const std::vector<double>& coordinates)
{
    std::vector<SPoint> samples;
    Walk(coordinates, [&samples](const SPoint& sample) {
        samples.push_back(sample);
        return true;
    });
    return samples;
}

double CCourseLine::RoadLength(std::size_t samples)
{
    const double lineLength = samples == 0 ? 0.0 : static_cast<double>(samples - 1) * SampleStep;
    // Truncates to whole metres, then to whole blocks. With a BlockSize of 50, for example, a line
    // of 1234.5 gives 1200.
    return static_cast<double>(static_cast<int>(lineLength) / BlockSize * BlockSize);
}

bool CCourseLine::BuildsRoadOf(const std::vector<double>& coordinates, double length)
{
    std::size_t samples = 0;
    // A zero or negative length is reached without walking at all. Otherwise the walk stops at the
    // first sample that reaches it.
    bool reached = RoadLength(samples) >= length;
    if (!reached) {
        Walk(coordinates, [&](const SPoint&) {
            reached = RoadLength(++samples) >= length;
            return !reached;
        });
    }
    return reached;
}

} // namespace GameData
