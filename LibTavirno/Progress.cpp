#include "LibTavirno/Progress.h"

#include "LibTavirno/IniFile.h"
#include "LibTavirno/Logger.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavirno {

void NoteProgress(const char* line)
{
    std::string& path = CIniFile::GetInstance().ProgressLog;
    if (path.empty())
        return;
    // Opened for each line, so that a reader sees every line at once, even of a game that then
    // fails. Never waited on: a FIFO without a reader refuses at once, and only a regular file
    // is written to; anything else is said once and the switch dropped.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            close(fd);
        Logger::GetInstance().Error("ProgressLog %s is not a regular file that can be written: no progress lines go there",
                                    path.c_str());
        path.clear();
        return;
    }
    if (std::FILE* file = fdopen(fd, "a")) {
        std::fprintf(file, "%s\n", line);
        std::fclose(file);
    } else {
        close(fd);
    }
}

} // namespace Tavirno
