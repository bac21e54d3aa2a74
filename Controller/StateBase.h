#pragma once
// The common life of a screen state: its screen is made on begin, drawn every frame,
// and released on end; the screen's one event comes back to OnEvent.
#include "Controller/Controller.h"
#include "Controller/Screens.h"
#include "Controller/State.h"

#include <memory>

namespace Controller {

template <typename Event, typename Screen = CEventScreen<Event>>
class CStateBase : public CState, public Tavirno::CEventListener<Event> {
public:
    CStateBase(CController* controller, int flags) : m_controller(controller), m_flags(flags) {}

    int GetFlags() override { return m_flags; }

    void End() override
    {
        m_controller->ClearInputListener();
        m_view->ReleaseBackground();
        m_view.reset();
    }

    void Update(double) override { m_view->Update(); }
    void OnLostDevice() override
    {
        if (m_view)
            m_view->OnLostDevice();
    }
    void OnResetDevice(IDirect3DDevice8*) override
    {
        if (m_view)
            m_view->OnResetDevice();
    }

protected:
    // The common begin, first half: the window shown (the device and the sound player
    // exist from here on) with the game cursor.
    void ShowWindowForScreen()
    {
        m_controller->ShowMainWindow();
        m_controller->SetCursor(1);
    }
    // Second half: the screen made on the device and registered as the input target.
    void ShowScreen(Screen* view)
    {
        m_view.reset(view);
        m_view->Create(m_controller->GetDevice(), m_controller->GetObjectPool());
        m_view->SetListener(this);
        m_controller->SetInputListener(m_view->GetInputTarget());
    }

    CScreenFactory& Screens() { return *m_controller->GetScreenFactory(); }

    CController* m_controller;
    std::unique_ptr<Screen> m_view;

private:
    int m_flags;
};

} // namespace Controller
