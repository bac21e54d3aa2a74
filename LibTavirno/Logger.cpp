/*
 * Keeps one process-wide log next to the program: the path /dir/game.exe logs to /dir/game.log and
 * takes its size limit, file count and level from /dir/game.log.ini. Each message at or below the
 * configured level gets a timestamp and a level tag, is flushed and, when a debugger is attached,
 * is sent to it as well. Once the file passes the size limit it is rotated. A mutex serialises
 * writing and rotation.
 */
#include "LibTavirno/Logger.h"

#include "Platform/Win32/Kernel.h"

#include <clocale>
#include <cstdint>
#include <strings.h>

namespace {

const char SettingsSection[] = "ログ";
const char* const levelNames[] = {"ERROR", "WARN", "INFO", "DEBUG"};
const char* const levelTags[] = {"(ERROR)", "(WARN )", "(INFO )", "(DEBUG)"};

} // namespace

Logger& Logger::GetInstance()
{
    static Logger instance(Win32::GetModuleFileName());
    return instance;
}

std::tm Logger::LocalTimeNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

Logger::Logger(const std::string& programPath, Clock clock) : clock_(std::move(clock))
{
    // No slash gives the directory "."; a name with only a leading dot, such as ".cfg", keeps the
    // whole name as its base.
    std::size_t slash = programPath.rfind('/');
    directory_ = slash == std::string::npos ? "." : programPath.substr(0, slash);
    std::string fileName = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    std::size_t dot = fileName.rfind('.');
    baseName_ = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    // Needs directory_ and baseName_, because the settings path is built from them.
    ReadSettings();
    // Character classes follow the user; numbers stay in the C form the data files use.
    std::setlocale(LC_CTYPE, "");
    Open();
}

Logger::~Logger()
{
    if (file_)
        std::fclose(file_);
}

std::string Logger::LogFilePath() const
{
    return directory_ + "/" + baseName_ + ".log";
}

std::string Logger::RotatedFilePath(int number) const
{
    return LogFilePath() + "." + std::to_string(number);
}

std::string Logger::SettingsFilePath() const
{
    return LogFilePath() + ".ini";
}

void Logger::ReadSettings()
{
    std::string settings = SettingsFilePath();
    // Read as an unsigned profile integer: "-5" wraps to a huge value.
    auto size = static_cast<std::uint32_t>(
        Win32::AsciiToInt(Win32::GetPrivateProfileString(SettingsSection, "ファイルサイズ", "1024", settings).c_str()));
    // After the wrap the value is clamped to 1..102400 KB; the default 1024 allows 1048576 bytes.
    sizeLimitKilobytes_ = size < 2 ? 1 : (size > 102400 ? 102400 : size);

    int count = Win32::AsciiToInt(Win32::GetPrivateProfileString(SettingsSection, "ファイル数", "3", settings).c_str());
    // "0" gives 1 file and "150" gives 100.
    fileCount_ = count <= 1 ? 1 : (count > 100 ? 100 : count);

    // The original read the level into a six-byte buffer.
    std::string level = Win32::GetPrivateProfileString(SettingsSection, "ログレベル", "DEBUG", settings).substr(0, 5);
    // An unknown name falls back to debug; names match in any case, so "warn" selects index 1.
    level_ = LevelDebug;
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(level.c_str(), levelNames[i]) == 0) {
            level_ = i;
            break;
        }
}

void Logger::Open()
{
    if (!file_)
        file_ = std::fopen(LogFilePath().c_str(), "a");
}

void Logger::Rotate()
{
    std::fclose(file_);
    file_ = nullptr;
    // With fileCount_ 3, .log.2 is deleted, .log.1 and .log.0 each move up one, and the live log
    // becomes .log.0.
    std::remove(RotatedFilePath(fileCount_ - 1).c_str());
    for (int n = fileCount_ - 1; n >= 1; --n)
        std::rename(RotatedFilePath(n - 1).c_str(), RotatedFilePath(n).c_str());
    std::rename(LogFilePath().c_str(), RotatedFilePath(0).c_str());
    // If reopening fails, file_ stays null and Log drops later messages.
    Open();
}

void Logger::Debug(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Log(LevelDebug, format, arguments);
    va_end(arguments);
}

void Logger::Error(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Log(LevelError, format, arguments);
    va_end(arguments);
}

void Logger::Log(int level, const char* format, va_list arguments)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Messages above the configured level, or written while no file is open, are dropped inside
    // the lock.
    if (level < LevelError || level > level_ || !file_)
        return;
    std::tm now = clock_();
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "[%4d-%02d-%02d %02d:%02d:%02d]%s ", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, levelTags[level]);
    va_list forDebugger;
    // vfprintf consumes the arguments, so the debugger output needs its own copy of the list.
    va_copy(forDebugger, arguments);
    std::fputs(prefix, file_);
    std::vfprintf(file_, format, arguments);
    std::fputs("\n", file_);
    std::fflush(file_);
    if (Win32::IsDebuggerPresent()) {
        char message[1024];
        // Longer messages are cut at 1023 characters, for the debugger only.
        std::vsnprintf(message, sizeof message, format, forDebugger);
        Win32::OutputDebugString(prefix);
        Win32::OutputDebugString(message);
        Win32::OutputDebugString("\r\n");
    }
    va_end(forDebugger);
    long position = std::ftell(file_);
    // Checked after the write, so a rotated file can exceed the limit by one message.
    if (position > 0 && static_cast<std::uint64_t>(position) > sizeLimitKilobytes_ * 1024)
        Rotate();
}
