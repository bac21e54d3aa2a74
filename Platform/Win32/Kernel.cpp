/*
 * Provides Windows-style kernel services on POSIX: millisecond ticks from a replaceable source or
 * the monotonic clock, INI profile reading and writing, the executable path, the working
 * directory, debug output to stderr gated by an environment variable, and a clamping atoi. The
 * profile functions read the whole file into lines on every call. Section and key names match
 * ASCII case-insensitively across CP932 text. A write rewrites the whole file with CRLF line ends.
 */
#include "Platform/Win32/Kernel.h"

#include "Platform/Win32/CodePage.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Win32 {

namespace {

std::function<std::uint64_t()>& TickSource()
{
    // Empty until SetTickSource installs a source; GetTickCount64 then uses it instead of the
    // clock.
    static std::function<std::uint64_t()> source;
    return source;
}

std::uint64_t MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 500,000,000 ns give 2000 + 500 = 2500.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Only a regular file is read: opening a FIFO waits for a writer, reading a device may never end.
std::string ReadRegularFile(const std::string& fileName)
{
    // O_NONBLOCK keeps open from waiting on a FIFO; a missing or unopenable file reads as empty.
    int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string contents;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        char buffer[4096];
        for (;;) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0)
                contents.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
    }
    close(fd);
    return contents;
}

std::vector<std::string> ReadLines(const std::string& fileName)
{
    std::istringstream in(ReadRegularFile(fileName));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Strips a CR so that files written with CRLF, as WritePrivateProfileString writes them,
        // give the same lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "[name]" gives name; anything else is not a section header.
bool SectionName(const std::string& line, std::string& name)
{
    std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return false;
    name = Trim(trimmed.substr(1, trimmed.size() - 2));
    return true;
}

bool KeyValue(const std::string& line, std::string& key, std::string& value)
{
    // Splits at the first '=', so a value may itself contain '='.
    std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return true;
}

} // namespace

std::uint64_t GetTickCount64()
{
    auto& source = TickSource();
    return source ? source() : MonotonicMilliseconds();
}

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(GetTickCount64()); }

void SetTickSource(std::function<std::uint64_t()> source) { TickSource() = std::move(source); }

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName)
{
    std::string current;
    bool inSection = false;
    // The first matching key wins; each section header resets whether lines match, so a repeated
    // section name is searched again.
    for (const std::string& line : ReadLines(fileName)) {
        if (SectionName(line, current)) {
            inSection = Cp932EqualNoCase(current, section);
            continue;
        }
        std::string name, value;
        if (inSection && KeyValue(line, name, value) && Cp932EqualNoCase(name, key))
            return value.substr(0, 1023);
    }
    return defaultValue;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName)
{
    std::vector<std::string> lines = ReadLines(fileName);
    std::string current;
    bool inSection = false;
    std::size_t sectionEnd = std::string::npos;
    bool written = false;
    for (std::size_t i = 0; i < lines.size() && !written; ++i) {
        if (SectionName(lines[i], current)) {
            // Scanning stops at the next header after the matching section, so a later section of
            // the same name is never changed.
            if (inSection)
                break;
            inSection = Cp932EqualNoCase(current, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        std::string name, old;
        if (!inSection)
            continue;
        if (KeyValue(lines[i], name, old) && Cp932EqualNoCase(name, key)) {
            lines[i] = key + "=" + value;
            written = true;
        } else if (!Trim(lines[i]).empty()) {
            // Points just past the section's last non-blank line, so a new key goes before
            // trailing blank lines rather than after them.
            sectionEnd = i + 1;
        }
    }
    if (!written) {
        // With no matching section, one is appended at the end of the file, holding the key.
        if (sectionEnd == std::string::npos) {
            lines.push_back("[" + section + "]");
            lines.push_back(key + "=" + value);
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), key + "=" + value);
        }
    }
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\r\n";
    // Reports failure when the file could not be opened or a write failed.
    return static_cast<bool>(out);
}

std::string GetModuleFileName()
{
    std::vector<char> buffer(4096);
    // readlink does not terminate the string, so the returned length sets the size; an error gives
    // an empty string.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

std::string GetCurrentDirectory()
{
    std::vector<char> buffer(4096);
    return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string(".");
}

bool IsDebuggerPresent() { return std::getenv("PAVEK_DEBUG_OUTPUT") != nullptr; }

void OutputDebugString(const std::string& text)
{
    if (IsDebuggerPresent())
        std::fputs(Cp932ToUtf8(text).c_str(), stderr);
}

int AsciiToInt(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Stops once past INT_MAX + 1 so long digit runs cannot overflow; INT_MAX + 1 itself is
        // kept so that "-2147483648" gives INT_MIN exactly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    // "99999999999" clamps to INT_MAX and "-99999999999" to INT_MIN.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace Win32
