#pragma once
// The pump that stands in for the message loop in the binding tests.
#include "Platform/UrlMon/UrlMon.h"

#include <thread>

// Pumps until done() or about five seconds have passed; false on the time-out.
template <typename Done>
bool PumpUntil(Done done)
{
    for (int i = 0; i < 5000; ++i) {
        UrlMon::PumpBindings();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
