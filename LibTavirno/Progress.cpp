#include "LibTavirno/Progress.h"

#include "LibTavirno/IniFile.h"

#include <cstdio>

namespace Tavirno {

void NoteProgress(const char* line)
{
    const std::string& path = CIniFile::GetInstance().ProgressLog;
    if (path.empty())
        return;
    // Opened for each line, so that a reader sees every line at once, even of a game that then fails.
    if (std::FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s\n", line);
        std::fclose(file);
    }
}

} // namespace Tavirno
