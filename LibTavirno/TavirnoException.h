#pragma once
// The product's own exception: a code from the message table and one text argument.
#include "Platform/MFC/Exception.h"

namespace Tavirno {

class CTavirnoException : public CException {
public:
    enum { TextSize = 1024 };

    CTavirnoException(int code, const char* text);
    // The code's template formatted with the text; false when it did not fit.
    bool GetErrorMessage(char* buffer, unsigned size) const override;
    // The template of a code, or the empty text for an unknown one.
    static const char* FindMessage(int code);

    int Code;
    char Text[TextSize];
};

[[noreturn]] void ThrowTavirnoException(int code, const char* text = "");

} // namespace Tavirno
