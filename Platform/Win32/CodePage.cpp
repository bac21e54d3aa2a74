/*
 * Handles CP932 text. Character boundaries come from the lead and trail byte ranges. Case folding
 * and character replacement touch only single-byte characters, and search and replace match only
 * at boundaries. Conversions to and from wide strings and UTF-8 each use one lazily created iconv
 * handle per direction, shared by all callers and serialized by its own mutex. Run resets the
 * handle's shift state before and after each conversion.
 */
#include "Platform/Win32/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <stdexcept>

namespace Win32 {

std::size_t Cp932CharLength(std::string_view text, std::size_t pos)
{
    // A lead byte that is last, or is followed by a non-trail byte, counts as one character: 0x82
    // 0x20 gives 1, while 0x82 0xA0 gives 2.
    if (pos + 1 < text.size() && IsCp932Lead(static_cast<unsigned char>(text[pos])) &&
        IsCp932Trail(static_cast<unsigned char>(text[pos + 1])))
        return 2;
    return 1;
}

namespace {

template <typename Map>
std::string MapSingleBytes(std::string_view text, Map map)
{
    // Copies first so double-byte characters pass through untouched; only one-byte positions are
    // mapped.
    std::string result(text);
    ForEachCp932Char(text, [&](std::size_t pos, std::size_t length) {
        if (length == 1)
            result[pos] = map(result[pos]);
    });
    return result;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One iconv conversion; a byte sequence iconv rejects becomes the substitute
// and the scan resumes one input unit later, as the Windows converters do.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open failed");
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string Run(const char* in, std::size_t inBytes, std::size_t unit, std::string_view substitute)
    {
        std::lock_guard lock(mutex_);
        // Resets the shift state so that a conversion which stopped mid-sequence earlier does not
        // affect this one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char buffer[1024];
        char* input = const_cast<char*>(in);
        while (inBytes > 0) {
            char* output = buffer;
            std::size_t room = sizeof buffer;
            std::size_t rc = iconv(handle_, &input, &inBytes, &output, &room);
            out.append(buffer, static_cast<std::size_t>(output - buffer));
            if (rc != static_cast<std::size_t>(-1))
                continue;
            // E2BIG only means the 1024-byte buffer filled; its contents were already appended, so
            // the loop resumes with a fresh buffer.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a truncated sequence at the end)
            out.append(substitute);
            // Skips one input unit (a byte, or one wchar_t for wide input), never past the end,
            // and then resets the state before resuming.
            std::size_t skip = inBytes < unit ? inBytes : unit;
            input += skip;
            inBytes -= skip;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        char* output = buffer;
        std::size_t room = sizeof buffer;
        // The flush call writes any closing shift sequence the target encoding needs.
        iconv(handle_, nullptr, nullptr, &output, &room);
        out.append(buffer, static_cast<std::size_t>(output - buffer));
        return out;
    }

private:
    iconv_t handle_;
    std::mutex mutex_;
};

Converter& Cp932ToWchar()
{
    static Converter c("WCHAR_T", "CP932");
    return c;
}
Converter& WcharToCp932()
{
    static Converter c("CP932", "WCHAR_T");
    return c;
}
Converter& Cp932ToUtf8Converter()
{
    static Converter c("UTF-8", "CP932");
    return c;
}
Converter& Utf8ToCp932Converter()
{
    static Converter c("CP932", "UTF-8");
    return c;
}

} // namespace

std::string Cp932ToLower(std::string_view text) { return MapSingleBytes(text, AsciiLower); }
std::string Cp932ToUpper(std::string_view text) { return MapSingleBytes(text, AsciiUpper); }

bool Cp932EqualNoCase(std::string_view a, std::string_view b)
{
    // Folding keeps the byte length, so strings of different sizes can never match.
    return a.size() == b.size() && Cp932ToLower(a) == Cp932ToLower(b);
}

std::size_t Cp932Find(std::string_view text, std::string_view needle, std::size_t from)
{
    std::size_t pos = 0;
    // Walks from 0 instead of jumping to from, so the search starts at the first character
    // boundary at or after from; from 1 inside a two-byte character starts at 2.
    while (pos < from && pos < text.size())
        pos += Cp932CharLength(text, pos);
    for (; pos + needle.size() <= text.size(); pos += Cp932CharLength(text, pos)) {
        if (text.compare(pos, needle.size(), needle) == 0)
            return pos;
    }
    return std::string_view::npos;
}

std::size_t Cp932ReplaceAll(std::string& text, std::string_view needle, std::string_view with)
{
    if (needle.empty())
        return 0;
    std::size_t count = 0;
    std::string result;
    std::size_t from = 0;
    // Each search resumes after the previous match, so replaced text is never rescanned: replacing
    // "a" with "aa" in "aa" gives "aaaa" with a count of 2.
    for (std::size_t pos = Cp932Find(text, needle); pos != std::string::npos; pos = Cp932Find(text, needle, from)) {
        result.append(text, from, pos - from);
        result.append(with);
        from = pos + needle.size();
        ++count;
    }
    result.append(text, from);
    text = std::move(result);
    return count;
}

std::string Cp932ReplaceChar(std::string_view text, char from, char to)
{
    return MapSingleBytes(text, [=](char c) { return c == from ? to : c; });
}

std::wstring Cp932ToWide(std::string_view text)
{
    const wchar_t substitute = L'?';
    // The substitute is the raw bytes of one wchar_t, because this output is made of wchar_t
    // units.
    std::string bytes = Cp932ToWchar().Run(text.data(), text.size(), 1,
        std::string_view(reinterpret_cast<const char*>(&substitute), sizeof substitute));
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::string WideToCp932(std::wstring_view text)
{
    return WcharToCp932().Run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
                              sizeof(wchar_t), "?");
}

std::string Cp932ToUtf8(std::string_view text)
{
    return Cp932ToUtf8Converter().Run(text.data(), text.size(), 1, "?");
}

std::string Utf8ToCp932(std::string_view text)
{
    return Utf8ToCp932Converter().Run(text.data(), text.size(), 1, "?");
}

} // namespace Win32
