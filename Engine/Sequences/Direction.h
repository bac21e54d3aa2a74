#pragma once
// A scripted sequence of the run (start, goal, time up, crashes, arrest). While one is
// current the engine's step calls its Update instead of the world update.
namespace Engine {

class CDirection {
public:
    virtual ~CDirection() { delete next_; }
    CDirection() = default;
    CDirection(const CDirection&) = delete;
    CDirection& operator=(const CDirection&) = delete;

    virtual void Begin() {}
    virtual void Update() = 0;
    virtual void Render() = 0;
    virtual void Finish() {}
    virtual void OnKey(unsigned /*key*/) {}

    bool IsDone() const { return done_; }
    // Ownership of the next sequence passes to the caller.
    CDirection* TakeNext()
    {
        CDirection* next = next_;
        next_ = nullptr;
        return next;
    }

protected:
    void MarkDone(CDirection* next)
    {
        done_ = true;
        delete next_;
        next_ = next;
    }

private:
    bool done_ = false;
    CDirection* next_ = nullptr;
};

} // namespace Engine
