/*
 * Builds a form as a name-ordered map of raw values and escapes both sides only in Serialize, so
 * setting a name again replaces its value.
 */
#include "Communication/ParameterList.h"

#include "Communication/DigestList.h"
#include "LibTavirno/TextHelpers.h"

#include <cstdio>

namespace {

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::string UrlEncode(const std::string& bytes)
{
    std::string text;
    // Each byte becomes at most three characters, so this reserve covers the worst case, and
    // escaped holds %XX with its terminator.
    text.reserve(bytes.size() * 3);
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (IsAsciiAlnum(byte)) {
            text += c;
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
        text += escaped;
    }
    return text;
}

void CParameterList::SetString(const std::string& name, const std::string& text) { values_[name] = text; }

void CParameterList::SetInt(const std::string& name, int value) { values_[name] = IntToStdString(value); }

void CParameterList::SetBytes(const std::string& name, const std::string& bytes) { values_[name] = bytes; }

void CParameterList::Merge(const CDigestList& digests)
{
    // GetNames waits for the pending hashes, and each Get takes the list's lock again.
    for (const std::string& name : digests.GetNames())
        SetString(name, digests.Get(name));
}

std::string CParameterList::Serialize() const
{
    std::string text;
    // The map yields ascending names. An empty list serialises to an empty string, and a space in
    // a value becomes %20.
    for (const auto& [name, value] : values_) {
        if (!text.empty())
            text += '&';
        text += UrlEncode(name);
        text += '=';
        text += UrlEncode(value);
    }
    return text;
}
