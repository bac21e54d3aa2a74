#pragma once
// A reference that is given back on every path out of a scope.
#include "Platform/COM/Com.h"

namespace Com {

// Filled through &held.object by the call that hands the reference out.
template <class Interface>
struct CHeld {
    Interface* object = nullptr;
    ~CHeld()
    {
        if (object)
            object->Release();
    }
};

} // namespace Com
