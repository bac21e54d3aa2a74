#pragma once
// One-listener events: a view or the world fires, a state listens.

namespace Tavirno {

template <typename Event>
class CEventListener {
public:
    virtual ~CEventListener() = default;
    virtual void OnEvent(Event event) = 0;
};

template <typename Event>
class CEventSource {
public:
    virtual ~CEventSource() = default;
    void SetListener(CEventListener<Event>* listener) { listener_ = listener; }
    CEventListener<Event>* GetListener() const { return listener_; }

protected:
    // Tells the listener, if there is one.
    void NotifyListener(Event event)
    {
        if (listener_)
            listener_->OnEvent(event);
    }

private:
    CEventListener<Event>* listener_ = nullptr;
};

} // namespace Tavirno
