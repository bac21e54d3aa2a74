#pragma once
// Numbers of the rule language: 32-bit floats that print with one decimal ("%.1f" in the "C"
// number format, whatever the process locale) and compare by that printed form.
#include <string>

namespace CarLogic::LogicEngine {

// The printed form: "2.0", "-0.0", "340282346638528859811704183484516925440.0", "inf", "nan".
std::string FormatNumber(float value);

// Whether the two printed forms are equal, without printing them.
bool NumbersPrintEqual(float left, float right);

// Reads the decimal number at the start of text as the C library's strtod would in the "C"
// locale (leading blanks, sign, digits, fraction, exponent) but only in plain decimal form:
// no hexadecimal, "inf" or "nan". Text that does not begin with a number reads as 0.
float ReadDecimalPrefix(const char* text);

} // namespace CarLogic::LogicEngine
