#pragma once
// Libraries print their complaints to the terminal: ALSA and OpenAL several lines each time
// a device fails to open on a machine without a sound card, the window system's client
// library a line whenever it looks for a display it may not have. While such a library
// starts, whatever it prints goes to the program's log beside the program file
// ("<dir>/<base>.log", the game's log) instead, one line of the log each.
#include <string>

namespace Win32 {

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

} // namespace Win32
