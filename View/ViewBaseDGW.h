#pragma once
// A screen of the game flow: a 250 ms fade from black, the active phase, a 250 ms
// fade to black after the first accepted button, then exactly one event to the state.
#include "LibTavirno/Event.h"
#include "View/Clock.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Sprite.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace View {

template <typename Event, class WindowBase>
class CViewBaseDGW : public Tavirno::CEventSource<Event>, public WindowBase {
public:
    enum Phase { Opening = 0, Active = 1, Closing = 2, Closed = 3 };
    static constexpr std::uint32_t PhaseDuration = 250;

    using WindowBase::WindowBase;

    void Update() override
    {
        WindowBase::Update();
        switch (phase_) {
        case Opening: Animate(true); break;
        case Active: break;
        case Closing: Animate(false); break;
        case Closed:
            FireEvent();
            DrawFade(1.0);
            break;
        }
    }

    virtual void OnOpened() {}

    // Tells the listener the chosen event once; false keeps the view closed.
    virtual bool FireEvent()
    {
        if (eventChosen_ && !eventFired_) {
            eventFired_ = true;
            if constexpr (std::is_enum_v<Event>)
                this->NotifyListener(static_cast<Event>(eventCode_));
        }
        return false;
    }

    virtual bool Animate(bool opening)
    {
        std::uint32_t now = View::GetTickCount();
        if (phaseStart_ == 0)
            phaseStart_ = now;
        phaseElapsed_ = now - phaseStart_;
        double t = static_cast<double>(phaseElapsed_) / PhaseDuration;
        if (t > 1.0)
            t = 1.0;
        DrawFade(opening ? 1.0 - t : t);
        if (phaseElapsed_ > PhaseDuration) {
            phaseStart_ = 0;
            phaseElapsed_ = 0;
            if (opening) {
                phase_ = Active;
                OnOpened();
            } else {
                phase_ = Closed;
            }
        }
        return true;
    }

    // A black sprite over the whole back buffer, darkness its alpha.
    virtual void DrawFade(double darkness)
    {
        DX8::CDirect3DDevice* device = this->GetDevice();
        IDirect3DDevice8* d3d = device->GetD3DDevice();
        d3d->SetTexture(0, nullptr);
        d3d->SetMaterial(&DX8::GetDefaultMaterial());
        std::unique_ptr<DX8::CSprite> fade(device->CreateSprite(static_cast<int>(device->GetBackBufferWidth()),
                                                                static_cast<int>(device->GetBackBufferHeight())));
        fade->SetColor(0xFF000000);
        fade->SetAlpha(static_cast<float>(darkness));
        fade->Draw(0, 0);
    }

    int GetPhase() const { return phase_; }
    bool IsEventChosen() const { return eventChosen_; }
    int GetEventCode() const { return eventCode_; }
    bool IsEventFired() const { return eventFired_; }

protected:
    // The first code in the active phase closes the view; any other press changes nothing.
    bool ChooseEvent(int code)
    {
        if (phase_ != Active || eventChosen_)
            return false;
        eventChosen_ = true;
        eventCode_ = code;
        phase_ = Closing;
        return true;
    }

    // Back to the opening phase with no event chosen.
    void ResetPhase()
    {
        phase_ = Opening;
        phaseStart_ = 0;
        phaseElapsed_ = 0;
        eventChosen_ = false;
        eventCode_ = 0;
        eventFired_ = false;
    }

    // For views whose event is more than its code.
    void MarkFired() { eventFired_ = true; }

private:
    int phase_ = Opening;
    std::uint32_t phaseStart_ = 0;
    std::uint32_t phaseElapsed_ = 0;
    bool eventChosen_ = false;
    int eventCode_ = 0;
    bool eventFired_ = false;
};

} // namespace View
