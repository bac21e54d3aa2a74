/*
 * Turns a course's control points into a sampled centreline and answers queries about it. Build
 * must run first, filling the samples, the length, the per-sample part kinds and the per-lane
 * surface sections; the position, direction, slope and kind queries then index the samples by a
 * road position y divided by the sample step. Lateral x is measured from the centreline, negative
 * on the left.
 */
#include "Engine/Road/Road.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Texture.h"
#include "DX8/VertexBuffer.h"
#include "GameData/CourseData.h"
#include "GameData/ScenarioData.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr double BayWidth = static_cast<double>(3.5f);
constexpr double BayTaperLength = 50.0;
constexpr double RaisedHeight = 0.2;
// Farther than any road reaches, and well inside an integer.
constexpr double SurfaceReach = 1e9;

double Sign(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t) { return a + (b - a) * t; }

} // namespace

CRoad::CRoad() : surfaces_(static_cast<std::size_t>(2 * section_.lanesPerSide + 1)) {}

CRoad::~CRoad() { delete texture_; }

double CRoad::GetHalfWidth() const
{
    // Lanes on one side, half the median and the shoulder: two lanes of 3.5 with a median of 2 and
    // a shoulder of 1 give 9.
    return section_.lanesPerSide * section_.laneWidth + section_.medianWidth * 0.5 + section_.shoulderWidth;
}

double CRoad::GetInnerEdge(bool left) const
{
    const double edge = section_.medianWidth * 0.5 + 0.1;
    return left ? -edge : edge;
}

double CRoad::GetLanesEdge(bool left) const
{
    const double edge = section_.lanesPerSide * section_.laneWidth + section_.medianWidth * 0.5;
    return left ? -edge : edge;
}

double CRoad::GetEdge(bool left) const
{
    const double edge = GetHalfWidth();
    return left ? -edge : edge;
}

double CRoad::GetLaneCenter(int index) const
{
    // Index 0 is the centreline; the sign picks the side, and a larger magnitude lies nearer the
    // median, so index 1 is the outermost lane.
    if (index == 0) {
        return 0.0;
    }
    const double offset =
        section_.laneWidth * (section_.lanesPerSide - std::abs(index) + 0.5) + section_.medianWidth * 0.5;
    return index > 0 ? offset : -offset;
}

void CRoad::Build(const GameData::CCourseData& course, const GameData::CScenarioData& scenario)
{
    const std::vector<double>& coordinates = course.Coordinates;
    // The line the loader judged the course by.
    samples_.clear();
    for (const GameData::CCourseLine::SPoint& sample : GameData::CCourseLine::Sample(coordinates)) {
        samples_.emplace_back(sample.x, sample.y, sample.z);
    }
    // The length comes from the count of the course's own samples, before the two copies below are
    // appended.
    length_ = GameData::CCourseLine::RoadLength(samples_.size());
    if (!samples_.empty()) {
        // The direction and slope at the very end need a next sample.
        const D3DXVECTOR3 last = samples_.back();
        samples_.push_back(last);
        samples_.push_back(last);
    }

    textureName_ = scenario.RoadTexture;
    AddSurfaceSections(course);
    partKinds_.assign(samples_.size(), Plain);
    // Each control point's kind runs from its road position, its z, to the next one's.
    for (std::size_t i = 0; i + 7 < coordinates.size(); i += 4) {
        // Were the step 10, points at 100 and 150 would mark samples 10 to 14.
        const int from = std::max(0, static_cast<int>(static_cast<float>(coordinates[i + 2]) / sampleStep_));
        const int to = std::min(static_cast<int>(partKinds_.size()),
                                static_cast<int>(static_cast<float>(coordinates[i + 6]) / sampleStep_));
        const int kind = static_cast<int>(coordinates[i + 3]);
        for (int s = from; s < to; ++s) {
            partKinds_[static_cast<std::size_t>(s)] = kind;
        }
    }
}

void CRoad::AddSurfaceSections(const GameData::CCourseData& course)
{
    const int lanes = section_.lanesPerSide;
    for (const auto& record : course.RoadSurfaces) {
        // Compared without abs: the smallest integer has no positive twin.
        if (record->Kind == 0 || record->Lane < -lanes || record->Lane > lanes) {
            continue;
        }
        // Beyond any road a section covers it all; held there, its ends stay integers.
        const double start = std::clamp(record->Start, -SurfaceReach, SurfaceReach);
        const double end = std::clamp(record->End, -SurfaceReach, SurfaceReach);
        SSurfaceSection entry;
        if (record->Kind == 1) {
            // Rough sections are widened outwards to multiples of 10: 123 to 147 becomes 120 to
            // 150.
            entry.start = static_cast<int>(std::floor(start / 10.0)) * 10;
            entry.end = static_cast<int>(std::ceil(end / 10.0)) * 10;
            entry.value = 0.003;
            entry.secondValue = -0.5;
            entry.flag = 1;
            // The rough-surface column of the road texture.
            const float texture[4] = {0.5625f, 0.625f, 0.0f, 0.390625f};
            std::copy(texture, texture + 4, entry.texture);
        } else {
            entry.start = static_cast<int>(start);
            entry.end = static_cast<int>(end);
        }
        // Lane -lanes..lanes maps to slot 0..2*lanes, matching the vector's size set in the
        // constructor.
        surfaces_[static_cast<std::size_t>(record->Lane + lanes)].push_back(entry);
    }
}

const CRoad::SSurfaceSection* CRoad::FindSurface(int lane, double y) const
{
    const int index = lane + section_.lanesPerSide;
    if (index < 0 || index >= static_cast<int>(surfaces_.size())) {
        return nullptr;
    }
    for (const SSurfaceSection& entry : surfaces_[static_cast<std::size_t>(index)]) {
        // Ends are inclusive, and the first section added that contains y wins.
        if (entry.start <= y && y <= entry.end) {
            return &entry;
        }
    }
    return nullptr;
}

int CRoad::SampleIndex(double y) const
{
    // The two copies appended in Build keep i + 1 valid at this bound: 10 course samples make 12
    // entries and i stops at 10.
    const int last = static_cast<int>(samples_.size()) - 2;
    return std::clamp(static_cast<int>(std::floor(y / sampleStep_)), 0, std::max(0, last));
}

double CRoad::BayWidening(double y) const
{
    switch (GetPartKind(y)) {
    case BayTaperIn:
        // 0.02 is one over the taper length, so the widening ramps from 0 to the bay width over
        // each 50 units: 25 units in gives 1.75.
        return std::fmod(y, BayTaperLength) * BayWidth * 0.02;
    case Bay:
        return BayWidth;
    case BayTaperOut:
        return BayWidth - std::fmod(y, BayTaperLength) * BayWidth * 0.02;
    default:
        return 0.0;
    }
}

D3DXVECTOR3 CRoad::GetWorldPosition(double x, double y, bool raised) const
{
    if (samples_.size() < 2) {
        return D3DXVECTOR3(static_cast<float>(x), 0.0f, static_cast<float>(y));
    }
    const int i = SampleIndex(y);
    const D3DXVECTOR3 centre = Lerp(samples_[static_cast<std::size_t>(i)], samples_[static_cast<std::size_t>(i + 1)],
                                    static_cast<float>((y - i * sampleStep_) / sampleStep_));
    double h = 0.0;
    // Only points beyond the road's half width are raised when asked, pushed out by any bay
    // widening and, in a bay, lowered by the centreline's height.
    if (std::fabs(x) > GetHalfWidth()) {
        h = raised ? RaisedHeight : 0.0;
        x += Sign(x) * BayWidening(y);
        if (GetPartKind(y) == Bay) {
            h -= centre.y;
        }
    }
    const D3DXVECTOR3 dir = GetDirection(y);
    D3DXMATRIX pitch, yaw;
    D3DXMatrixRotationX(&pitch, -std::atan2(dir.y, dir.z));
    D3DXMatrixRotationY(&yaw, std::atan2(dir.x, dir.z));
    // The lateral offset is pitched with the road's slope, then yawed to its heading, so it stays
    // across the road.
    const D3DXMATRIX turn = pitch * yaw;
    const D3DXVECTOR3 offset(static_cast<float>(x), static_cast<float>(h), 0.0f);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &offset, &turn);
    return centre + turned;
}

D3DXVECTOR3 CRoad::GetWorldPoint(const D3DXVECTOR3& local, bool raised) const
{
    D3DXVECTOR3 point = GetWorldPosition(local.x, local.z, raised);
    // Local z is the road position and local x the lateral offset; local y is added after the
    // turn, so it is straight up.
    point.y += local.y;
    return point;
}

D3DXVECTOR3 CRoad::GetDirection(double y) const
{
    if (samples_.size() < 2) {
        return D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    }
    const int i = SampleIndex(y);
    const D3DXVECTOR3 step = samples_[static_cast<std::size_t>(i + 1)] - samples_[static_cast<std::size_t>(i)];
    if (D3DXVec3Length(&step) == 0.0f) {
        return D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    }
    D3DXVECTOR3 dir;
    D3DXVec3Normalize(&dir, &step);
    return dir;
}

D3DXMATRIX CRoad::GetOrientation(double y, const D3DXVECTOR3& pivot, bool flat) const
{
    const D3DXVECTOR3 dir = GetDirection(y);
    D3DXMATRIX toPivot, pitch, yaw, back;
    D3DXMatrixTranslation(&toPivot, -pivot.x, -pivot.y, -pivot.z);
    D3DXMatrixRotationX(&pitch, flat ? 0.0f : -std::atan2(dir.y, dir.z));
    D3DXMatrixRotationY(&yaw, std::atan2(dir.x, dir.z));
    D3DXMatrixTranslation(&back, pivot.x, pivot.y, pivot.z);
    // Row vectors apply these left to right: move the pivot to the origin, rotate, move it back.
    return toPivot * pitch * yaw * back;
}

double CRoad::GetSlope(double y) const
{
    if (samples_.size() < 2) {
        return 0.0;
    }
    const int i = SampleIndex(y);
    const D3DXVECTOR3& here = samples_[static_cast<std::size_t>(i)];
    const D3DXVECTOR3& next = samples_[static_cast<std::size_t>(i + 1)];
    // The rise is measured against the change in z only, not the horizontal distance.
    return std::atan2(next.y - here.y, next.z - here.z);
}

int CRoad::GetPartKind(double y) const
{
    if (partKinds_.empty()) {
        return Plain;
    }
    // Positions before the start or past the end read the first or last sample's kind.
    const int i = std::clamp(static_cast<int>(std::floor(y / sampleStep_)), 0, static_cast<int>(partKinds_.size()) - 1);
    return partKinds_[static_cast<std::size_t>(i)];
}

// Bays and tapers count as off the road, as does anything outside 0 to the length.
bool CRoad::IsOnRoad(double y) const { return 0.0 <= y && y <= length_ && GetPartKind(y) == Plain; }

void CRoad::GetSurface(double x, double y, double& slope, double& value, double& secondValue) const
{
    slope = GetSlope(y);
    // y is truncated to an integer to match the sections' integer ends; when no section or
    // railroad crossing applies, value and secondValue keep what the caller passed.
    if (const SSurfaceSection* surface = FindSurface(GetLaneIndex(x), static_cast<int>(y))) {
        value = surface->value;
        secondValue = surface->secondValue;
    } else if (IsAtRailroadCrossing(y)) {
        value = 0.003;
    }
}

std::vector<double> CRoad::CrosswalksBetween(double from, double to) const
{
    std::vector<double> found;
    for (double p : crosswalks_) {
        if (from <= p && p <= to) {
            // Each crosswalk is reported at its far end, p + 5, the exclusive top of the band
            // IsAtCrosswalk tests.
            found.push_back(p + 5.0);
        }
    }
    // In road order, so that walkers enter at the nearest crosswalk first.
    std::sort(found.begin(), found.end());
    return found;
}

bool CRoad::IsAtCrosswalk(double y) const
{
    return std::any_of(crosswalks_.begin(), crosswalks_.end(), [y](double p) { return p - 5.0 <= y && y < p + 5.0; });
}

bool CRoad::IsAtCrossing(double y) const
{
    return std::any_of(crossings_.begin(), crossings_.end(), [y](double p) { return p - 10.0 <= y && y <= p; });
}

bool CRoad::IsAtRailroadCrossing(double y) const
{
    return std::any_of(railroadCrossings_.begin(), railroadCrossings_.end(),
                       [y](double p) { return p - 10.0 <= y && y <= p; });
}

int CRoad::GetBlockIndex(double y) const
{
    if (y <= blockSize_) {
        return 0;
    }
    const int index = static_cast<int>(std::floor(y / blockSize_));
    // A y on a block boundary belongs to the block below: with blocks of 100, 200 gives 1 and 250
    // gives 2; anything up to 100 gives 0.
    return std::fmod(y, blockSize_) == 0.0 ? index - 1 : index;
}

CSharedPtr<CSidewalk> CRoad::CreateSidewalk(bool right) const
{
    const double w = section_.laneWidth;
    const double s = section_.sidewalkWidth;
    // The sidewalk's centre lies half its width beyond the outer edge of the outermost lane.
    const double center = right ? GetLaneCenter(1) + (w + s) * 0.5 : GetLaneCenter(-1) - w * 0.5 - s * 0.5;
    return CSharedPtr<CSidewalk>(new CSidewalk(center));
}

} // namespace Engine
