#pragma once
// A window message and the queue they come from.
#include "Platform/Win32/User.h"

class CWnd;

struct MSG {
    CWnd* window = nullptr;
    unsigned message = Win32::WM_NULL;
    Win32::WPARAM wParam = 0;
    Win32::LPARAM lParam = 0;
};

// The thread's message queue.
class IMessageQueue {
public:
    virtual ~IMessageQueue() = default;
    // True when a message is waiting; never removes or waits.
    virtual bool Peek() = 0;
    // Removes the next message, waiting while there is none. False when the quit message came.
    virtual bool Get(MSG& message) = 0;
    virtual void Post(const MSG& message) = 0;
    virtual void PostQuit() = 0;
};

// The queue over the window system's events; windows are found by their window id.
IMessageQueue& SystemMessageQueue();
