/*
 * Geometry of axis-aligned footprints: x runs across the road, y along it, and front is +y. The
 * overlap tests compare centre distances with half-size sums on each axis. ClipMoveAgainst
 * shortens a displacement so one box stops short of another. ClipMove chains it over the whole
 * objects and their parts, each call taking the previous result.
 */
#include "Engine/WorldObject/2DObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Engine {

namespace {

// Zero gives 0, so a zero offset or move keeps its axis at zero.
double Sign(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

// The overlap test of Overlaps for a mover placed at centre.
bool BoxesOverlap(const C2DPoint& centre, double halfWidth, double halfLength, const C2DObject& other)
{
    // Strict comparisons: boxes that only touch do not overlap.
    const C2DPoint o = other.GetPosition();
    return std::fabs(centre.x - o.x) < halfWidth + other.GetHalfWidth() &&
           std::fabs(centre.y - o.y) < halfLength + other.GetHalfLength();
}

} // namespace

C2DPoint C2DObject::GetFrontLeft() const
{
    const C2DPoint p = GetPosition();
    return {p.x - GetHalfWidth(), p.y + GetHalfLength()};
}

C2DPoint C2DObject::GetFrontRight() const
{
    const C2DPoint p = GetPosition();
    return {p.x + GetHalfWidth(), p.y + GetHalfLength()};
}

C2DPoint C2DObject::GetRearLeft() const
{
    const C2DPoint p = GetPosition();
    return {p.x - GetHalfWidth(), p.y - GetHalfLength()};
}

C2DPoint C2DObject::GetRearRight() const
{
    const C2DPoint p = GetPosition();
    return {p.x + GetHalfWidth(), p.y - GetHalfLength()};
}

double C2DObject::GetDistance(const C2DObject& other) const
{
    const C2DPoint a = GetPosition();
    const C2DPoint b = other.GetPosition();
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool C2DObject::Overlaps(const C2DObject& other) const
{
    return BoxesOverlap(GetPosition(), GetHalfWidth(), GetHalfLength(), other);
}

// The margin widens both axes. With half sums of 1 and 2 and a margin of 0.5, boxes overlap while
// |dx| < 1.5 and |dy| < 2.5.
bool C2DObject::OverlapsWithMargin(const C2DObject& other, double margin) const
{
    const C2DPoint a = GetPosition();
    const C2DPoint b = other.GetPosition();
    return margin + (GetHalfWidth() + other.GetHalfWidth()) > std::fabs(a.x - b.x) &&
           margin + (GetHalfLength() + other.GetHalfLength()) > std::fabs(a.y - b.y);
}

// Across the road the test stays strict and has no margin.
bool C2DObject::OverlapsAlongRoad(const C2DObject& other, double margin) const
{
    const C2DPoint a = GetPosition();
    const C2DPoint b = other.GetPosition();
    return std::fabs(a.x - b.x) < GetHalfWidth() + other.GetHalfWidth() &&
           margin + (GetHalfLength() + other.GetHalfLength()) > std::fabs(a.y - b.y);
}

// A plain object has no parts: count 0 and no array.
C2DObject* const* C2DObject::GetParts(int& count) const
{
    count = 0;
    return nullptr;
}

void C2DObject::SetSize(double width, double length, double height)
{
    width_ = width;
    length_ = length;
    height_ = height;
}

// gapX and gapY are the clear distances between the boxes on each axis; they are negative where
// the boxes already overlap on that axis.
C2DPoint C2DObject::ClipMoveAgainst(C2DPoint d, const C2DObject& mover, const C2DObject& obstacle)
{
    const C2DPoint a = mover.GetPosition();
    const C2DPoint b = obstacle.GetPosition();
    const double gapX = std::fabs(a.x - b.x) - (mover.GetHalfWidth() + obstacle.GetHalfWidth());
    const double gapY = std::fabs(a.y - b.y) - (mover.GetHalfLength() + obstacle.GetHalfLength());
    // Most pairs are apart by more than the move: that answer, taken first, needs no length.
    if (std::fabs(d.x) <= gapX && std::fabs(d.y) <= gapY) {
        return d;
    }
    const double moveLength = std::hypot(d.x, d.y);
    // A displacement that is not a number goes nowhere; the sweep below would never end on it.
    if (!std::isfinite(moveLength)) {
        return {0.0, 0.0};
    }
    // Pass-through objects and a zero move are never clipped.
    if (mover.IsPassThrough() || obstacle.IsPassThrough() || moveLength == 0.0) {
        return d;
    }
    if (gapX < 0.0 && gapY < 0.0) {
        // Already overlapping: push out along the axis of the smaller penetration.
        const double pX = -gapX;
        const double pY = -gapY;
        C2DPoint result = d;
        // Only the axis of smaller penetration is replaced, by that penetration away from the
        // obstacle. With pX = 0.3 and pY = 0.1, y becomes ±0.1 and x keeps the move. When the two
        // are equal, d comes back unchanged.
        if (pX > pY) {
            result.y = pY * Sign(a.y - b.y);
        }
        if (pY > pX) {
            result.x = pX * Sign(a.x - b.x);
        }
        return result;
    }
    // Sample the sweep at most one obstacle size apart, so that a long step cannot jump it; an
    // obstacle without size (a post) by the mover's own smaller size, up to the end of the move.
    const double size = std::max(obstacle.GetWidth(), obstacle.GetLength());
    const double moverSize = std::min(mover.GetWidth(), mover.GetLength());
    // With a 4 m obstacle and a 10 m move, the samples fall at 0, 4, 8 and 10.
    const double sample = size > 0.0 ? size : (moverSize > 0.0 ? moverSize : moveLength);
    bool hit = false;
    for (double t = 0.0;; t += sample) {
        const double at = std::min(t, moveLength);
        const C2DPoint centre{a.x + d.x * at / moveLength, a.y + d.y * at / moveLength};
        if (BoxesOverlap(centre, mover.GetHalfWidth(), mover.GetHalfLength(), obstacle)) {
            hit = true;
            break;
        }
        // The end point is always tested, so the loop stops after the full move.
        if (at >= moveLength) {
            break;
        }
    }
    if (!hit) {
        return d;
    }
    // The 0.001 m left between the boxes keeps them from touching.
    if (gapX < 0.0) {
        d.y = Sign(d.y) * (gapY - 0.001);
    } else if (gapY < 0.0) {
        d.x = Sign(d.x) * (gapX - 0.001);
    } else {
        // On a diagonal approach the scale is the axis reached first. With gaps (2, 1) and d = (4,
        // 4), fx = 0.5 and fy = 0.25, so d becomes (1, 1).
        const double fx = d.x == 0.0 ? DBL_MAX : std::fabs(gapX / d.x);
        const double fy = d.y == 0.0 ? DBL_MAX : std::fabs(gapY / d.y);
        const double f = std::min(fx, fy);
        d.x *= f;
        d.y *= f;
    }
    return d;
}

C2DPoint C2DObject::ClipMove(C2DPoint d, const C2DObject& obstacle) const
{
    // Whole against whole, then own whole against obstacle parts, own parts against the obstacle's
    // whole, and part against part. Each step can only shorten the result.
    d = ClipMoveAgainst(d, *this, obstacle);
    int obstacleCount = 0;
    C2DObject* const* obstacleParts = obstacle.GetParts(obstacleCount);
    for (int i = 0; i < obstacleCount; ++i) {
        d = ClipMoveAgainst(d, *this, *obstacleParts[i]);
    }
    int ownCount = 0;
    C2DObject* const* ownParts = GetParts(ownCount);
    for (int i = 0; i < ownCount; ++i) {
        d = ClipMoveAgainst(d, *ownParts[i], obstacle);
    }
    for (int i = 0; i < ownCount; ++i) {
        for (int j = 0; j < obstacleCount; ++j) {
            d = ClipMoveAgainst(d, *ownParts[i], *obstacleParts[j]);
        }
    }
    return d;
}

C2DPoint CChild2DObject::GetPosition() const
{
    // The stored position is an offset, so the child moves with its parent without being updated.
    const C2DPoint parent = parent_->GetPosition();
    const C2DPoint offset = C2DObject::GetPosition();
    return {parent.x + offset.x, parent.y + offset.y};
}

} // namespace Engine
