#pragma once
// What an arrest sequence needs of the policeman who made the arrest.
#include "Platform/MFC/String.h"

namespace Engine {

class IArrestEventSource {
public:
    virtual ~IArrestEventSource() = default;
    virtual CString GetMessage() = 0;
    // Seconds the bike is held.
    virtual double GetValue() = 0;
    virtual bool IsLicenseSuspension() = 0;
};

} // namespace Engine
