#pragma once
// The process-wide log beside the program file ("<dir>/<base>.log"), filtered by
// a level and rotated by size into numbered copies, as set in "<base>.log.ini".
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

class Logger {
public:
    enum Level { LevelError = 0, LevelWarn = 1, LevelInfo = 2, LevelDebug = 3 };
    using Clock = std::function<std::tm()>;

    static Logger& GetInstance();

    // programPath names the log's folder and base name; clock gives the local time.
    explicit Logger(const std::string& programPath, Clock clock = LocalTimeNow);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Levels outside 0 to 3 are ignored; a log that cannot be opened drops everything.
    void Log(int level, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));

    std::string LogFilePath() const;
    std::string RotatedFilePath(int number) const;
    std::string SettingsFilePath() const;

    std::uint64_t GetSizeLimitKilobytes() const { return sizeLimitKilobytes_; }
    int GetFileCount() const { return fileCount_; }
    int GetLevel() const { return level_; }

    static std::tm LocalTimeNow();

private:
    void ReadSettings();
    void Open();
    void Rotate();

    std::uint64_t sizeLimitKilobytes_ = 1024;
    int fileCount_ = 3;
    int level_ = LevelDebug;
    std::FILE* file_ = nullptr;
    std::mutex mutex_;
    std::string directory_;
    std::string baseName_;
    Clock clock_;
};
