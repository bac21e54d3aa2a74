#pragma once
// The kernel services the game calls: the tick count, profile-string files,
// the executable's own path and debugger output.
#include <cstdint>
#include <functional>
#include <string>

namespace Win32 {

// Milliseconds since an arbitrary start, monotonic; the 32-bit value wraps as the original's did.
std::uint32_t GetTickCount();
// The same clock without the wrap, for anything that measures time spans.
std::uint64_t GetTickCount64();
// Tests replace the clock; an empty function restores the real one.
void SetTickSource(std::function<std::uint64_t()> source);

// Reads key of section in an ini file. Section and key match without regard to
// ASCII case (compared as code page 932 bytes), the first match wins, surrounding
// blanks are trimmed and the value is cut at 1023 bytes. Missing: the default. Only a
// regular file is read, never waiting: a FIFO or a device reads as missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);
// Writes key=value into section, creating the file, section or key as needed.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName);

// Full path of the running executable.
std::string GetModuleFileName();
// The current directory, without a trailing separator.
std::string GetCurrentDirectory();

// Debugger output: written to stderr only when PAVEK_DEBUG_OUTPUT is set.
void OutputDebugString(const std::string& text);
bool IsDebuggerPresent();

// Clamped decimal conversion with atoi's leniency ("12x" is 12, "abc" is 0), locale free.
int AsciiToInt(const char* text);

} // namespace Win32
