/*
 * Appends lines to one log file through a raw descriptor that opens lazily, retries after a failed
 * open and closes on destruction.
 */
#include "CarLogic/LogicEngine/DebugLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace CarLogic::LogicEngine {

CDebugLogFile& CDebugLogFile::Instance()
{
    // A function-local static is built on the first call and destroyed at exit.
    static CDebugLogFile file("CarLogicLog.txt");
    return file;
}

CDebugLogFile::~CDebugLogFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void CDebugLogFile::Append(const std::string& line)
{
    if (descriptor_ < 0) {
        // Created when missing, never truncated.
        descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor_ < 0)
            return;
    }
    // Another writer may have added to the file since the last line.
    if (::lseek(descriptor_, 0, SEEK_END) < 0)
        return;
    const char* bytes = line.data();
    std::size_t left = line.size();
    // Partial writes loop on, and an interrupted write is retried. Any other failure, or a
    // zero-byte write, drops the rest of the line.
    while (left > 0) {
        ssize_t written = ::write(descriptor_, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace CarLogic::LogicEngine
