#pragma once
// The ground-plane footprint of a world object: a box of width (across the road, x) and length
// (along it, y) around a centre, with the overlap tests and the clipping of movement that the
// traffic pass runs between every mover and obstacle.

namespace Engine {

struct C2DPoint {
    double x = 0.0;
    double y = 0.0;
};

class C2DObject {
public:
    virtual ~C2DObject() = default;

    virtual double GetWidth() const { return width_; }
    virtual double GetHalfWidth() const { return GetWidth() * 0.5; }
    virtual double GetLength() const { return length_; }
    virtual double GetHalfLength() const { return GetLength() * 0.5; }
    virtual double GetHeight() const { return height_; }
    virtual void SetPosition(const C2DPoint& position) { position_ = position; }
    virtual C2DPoint GetPosition() const { return position_; }
    virtual C2DPoint GetFrontLeft() const;
    virtual C2DPoint GetFrontRight() const;
    virtual C2DPoint GetRearLeft() const;
    virtual C2DPoint GetRearRight() const;
    // km/h.
    virtual void SetSpeed(double speed) { speed_ = speed; }
    virtual double GetSpeed() const { return speed_; }
    virtual double GetDistance(const C2DObject& other) const;
    // Strict: boxes that only touch do not overlap.
    virtual bool Overlaps(const C2DObject& other) const;
    virtual bool OverlapsWithMargin(const C2DObject& other, double margin) const;
    // The margin along the road only: across it the plain footprints, so that traffic in one
    // lane does not keep new cars out of the next.
    bool OverlapsAlongRoad(const C2DObject& other, double margin) const;
    // Footprints attached to this object (an open door, a hand out of the window).
    virtual C2DObject* const* GetParts(int& count) const;

    void SetSize(double width, double length, double height);
    bool IsPassThrough() const { return passThrough_; }
    void SetPassThrough(bool passThrough) { passThrough_ = passThrough; }

    // The displacement reduced so that neither this object nor its parts run into the obstacle
    // or its parts.
    C2DPoint ClipMove(C2DPoint displacement, const C2DObject& obstacle) const;
    static C2DPoint ClipMoveAgainst(C2DPoint displacement, const C2DObject& mover, const C2DObject& obstacle);

private:
    bool passThrough_ = false;
    double width_ = 0.0;
    double length_ = 0.0;
    double height_ = 0.0;
    C2DPoint position_;
    double speed_ = 0.0;
};

// A footprint placed relative to a parent: its stored position is an offset from the parent's
// centre, and its speed is the parent's.
class CChild2DObject : public C2DObject {
public:
    explicit CChild2DObject(C2DObject* parent) : parent_(parent) {}

    C2DPoint GetPosition() const override;
    void SetSpeed(double speed) override { parent_->SetSpeed(speed); }
    double GetSpeed() const override { return parent_->GetSpeed(); }

    // The stored offset itself.
    C2DPoint GetOffset() const { return C2DObject::GetPosition(); }

private:
    C2DObject* parent_;
};

} // namespace Engine
