/*
 * Appends values to the storage's pending text, one per line. Lists are written as items in
 * parentheses, each followed by a space. Strings go between quotes as they stand. Doubles are
 * written with 10 significant digits in lists and 16 on their own.
 */
#include "Storage/Writer.h"

#include <charconv>
#include <cmath>

namespace Storage {

std::string FormatStorageDouble(double value, int precision)
{
    // Infinities and NaN are written as "0.".
    if (!std::isfinite(value))
        value = 0.0;
    char text[512];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    std::string_view general(text, static_cast<std::size_t>(result.ptr - text));
    // Example: 1e20 at 16 digits comes out as "1e+20", so it is rewritten in the shortest fixed
    // form, "100000000000000000000", which then gets its point.
    if (general.find('e') != std::string_view::npos)
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string out(text, static_cast<std::size_t>(result.ptr - text));
    // Trimming stops at the point, so the point is always kept.
    if (out.find('.') == std::string::npos)
        out.push_back('.');
    else
        while (out.back() == '0')
            out.pop_back();
    return out;
}

void CWriterImplNoPack::WriteStringList(const std::vector<std::string>& values)
{
    pending_ += "( ";
    for (const std::string& value : values) {
        pending_ += '"';
        pending_ += value;
        pending_ += "\" ";
    }
    pending_ += ")\n";
}

void CWriterImplNoPack::WriteString(const std::string& value)
{
    pending_ += '"';
    pending_ += value;
    pending_ += "\"\n";
}

void CWriterImplNoPack::WriteDoubleList(const std::vector<double>& values)
{
    pending_ += "( ";
    for (double value : values) {
        pending_ += FormatStorageDouble(value, 10);
        pending_ += ' ';
    }
    pending_ += ")\n";
}

void CWriterImplNoPack::WriteDouble(double value)
{
    pending_ += FormatStorageDouble(value, 16);
    pending_ += '\n';
}

void CWriterImplNoPack::WriteIntList(const std::vector<int>& values)
{
    pending_ += "( ";
    for (int value : values) {
        pending_ += std::to_string(value);
        pending_ += ' ';
    }
    pending_ += ")\n";
}

void CWriterImplNoPack::WriteInt(int value)
{
    pending_ += std::to_string(value);
    pending_ += '\n';
}

} // namespace Storage
