#pragma once
// A screen that is a window of its own rather than a picture in the main window,
// and fires one kind of event to its state.
#include "LibTavirno/Event.h"
#include "Platform/MFC/Window.h"

namespace View {

template <typename Event>
class CViewBase : public CWnd, public Tavirno::CEventSource<Event> {
public:
    // Tells the state.
    void Fire(Event event) { this->NotifyListener(event); }
};

} // namespace View
