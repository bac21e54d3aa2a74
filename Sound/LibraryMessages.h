#pragma once
// ALSA and OpenAL print their complaints to the terminal, several lines each time a device
// fails to open on a machine without a sound card. While a device opens, whatever they
// print goes to the program's log beside the program file ("<dir>/<base>.log", the game's
// log) instead, one line of the log each.
#include <string>

namespace Sound {

class CLibraryMessagesToLog {
public:
    CLibraryMessagesToLog();
    ~CLibraryMessagesToLog();
    CLibraryMessagesToLog(const CLibraryMessagesToLog&) = delete;
    CLibraryMessagesToLog& operator=(const CLibraryMessagesToLog&) = delete;

private:
    int savedError_ = -1;
    int captured_ = -1;
};

// The log this library writes to: the program file's path without its extension, ".log" added.
std::string ProgramLogPath();

} // namespace Sound
