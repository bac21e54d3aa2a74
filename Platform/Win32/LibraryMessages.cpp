#include "Platform/Win32/LibraryMessages.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Win32 {

namespace {

// The line form of the game's log, at its warning level: the sound library is loaded at run
// time and has no part in the game's own logger, which builds on this layer.
void AppendToLog(const std::string& text)
{
    std::FILE* log = std::fopen(ProgramLogPath().c_str(), "a");
    if (!log)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            std::fprintf(log, "[%4d-%02d-%02d %02d:%02d:%02d](WARN ) %.*s\n", local.tm_year + 1900, local.tm_mon + 1,
                         local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(end - start),
                         text.data() + start);
        start = end + 1;
    }
    std::fclose(log);
}

} // namespace

std::string ProgramLogPath()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string program = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "pavek";
    std::size_t slash = program.rfind('/');
    std::size_t dot = program.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        program.erase(dot);
    return program + ".log";
}

// The libraries write to the process's standard error (ALSA through its default error
// handler, OpenAL to its log stream, which is standard error unless ALSOFT_LOGFILE names
// another, the display client through its default log handler): for the time of the
// start it is a file in memory.
CLibraryMessagesToLog::CLibraryMessagesToLog()
{
    std::fflush(stderr);
    captured_ = memfd_create("pavek-library-messages", MFD_CLOEXEC);
    savedError_ = captured_ < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (savedError_ < 0 || dup2(captured_, STDERR_FILENO) < 0) {
        if (savedError_ >= 0)
            close(savedError_);
        if (captured_ >= 0)
            close(captured_);
        savedError_ = captured_ = -1;
    }
}

CLibraryMessagesToLog::~CLibraryMessagesToLog()
{
    if (captured_ < 0)
        return;
    std::fflush(stderr);
    dup2(savedError_, STDERR_FILENO);
    close(savedError_);
    std::string text;
    char buffer[4096];
    ssize_t got;
    for (off_t at = 0; (got = pread(captured_, buffer, sizeof buffer, at)) > 0; at += got)
        text.append(buffer, static_cast<std::size_t>(got));
    close(captured_);
    AppendToLog(text);
}

} // namespace Win32
