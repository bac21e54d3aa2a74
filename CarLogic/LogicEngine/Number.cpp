#include "CarLogic/LogicEngine/Number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace CarLogic::LogicEngine {

std::string FormatNumber(float value)
{
    // A float has at most 39 integer digits.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

bool NumbersPrintEqual(float left, float right)
{
    if (std::isnan(left) || std::isnan(right))
        return std::isnan(left) && std::isnan(right) && std::signbit(left) == std::signbit(right);
    // A float times 10 is exact in a double, and rounding it to an integer with ties to even
    // picks the same last digit as "%.1f" does.
    double leftTenths = std::nearbyint(static_cast<double>(left) * 10.0);
    double rightTenths = std::nearbyint(static_cast<double>(right) * 10.0);
    if (leftTenths != rightTenths)
        return false;
    // "-0.0" and "0.0" differ.
    return leftTenths != 0.0 || std::signbit(left) == std::signbit(right);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipDigits(const char* p)
{
    while (IsDigit(*p))
        ++p;
    return p;
}

// Out-of-range values go to strtod for its overflow and underflow answers; the text has been
// checked to be plain decimal, so the locale-free strtod reads exactly the same characters.
double ReadOutOfRange(const std::string& decimal)
{
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(decimal.c_str(), nullptr, cLocale);
}

} // namespace

float ReadDecimalPrefix(const char* text)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* start = p;
    const char* end = SkipDigits(p);
    bool hasDigits = end != start;
    if (*end == '.') {
        const char* fraction = SkipDigits(end + 1);
        hasDigits = hasDigits || fraction != end + 1;
        if (hasDigits)
            end = fraction;
    }
    if (!hasDigits)
        return 0.0f;
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (IsDigit(*exponent))
            end = SkipDigits(exponent);
    }
    double value = 0.0;
    auto result = std::from_chars(start, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = ReadOutOfRange(std::string(start, end));
    return static_cast<float>(negative ? -value : value);
}

} // namespace CarLogic::LogicEngine
