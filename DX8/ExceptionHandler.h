#pragma once
// Where the device wrapper reports a failed device call; the main window's handler does not return.
#include "Platform/COM/Com.h"

namespace DX8 {

class CExceptionHandler {
public:
    virtual ~CExceptionHandler() = default;
    // code: the failing result; text: the operation or the file it was about.
    virtual void OnError(Com::HRESULT code, const char* text) = 0;
};

} // namespace DX8
