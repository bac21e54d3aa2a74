/*
 * Decodes "%HH" escapes in place: the write pointer never passes the read pointer, because each
 * escape shrinks three bytes to one.
 */
#include "Platform/UrlMon/UrlMon.h"

namespace UrlMon {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

HRESULT UrlUnescapeA(char* url, char*, DWORD*, DWORD flags)
{
    if (!url || !(flags & URL_UNESCAPE_INPLACE))
        return Com::E_INVALIDARG;
    char* out = url;
    for (const char* in = url; *in; ++in) {
        // in[2] is read only when in[1] is hex, so "%4" at the end stops at the terminator and is
        // copied as is, while "%41" gives 0x41.
        int high = in[0] == '%' ? HexDigit(in[1]) : -1;
        int low = high >= 0 ? HexDigit(in[2]) : -1;
        if (low >= 0) {
            *out++ = static_cast<char>(high * 16 + low);
            in += 2;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return Com::S_OK;
}

} // namespace UrlMon
