#include "Platform/Win32/User.h"

#include "Platform/Win32/CodePage.h"
#include "Platform/Win32/LibraryMessages.h"

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace Win32 {

namespace {

bool IsHeadless(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL_VIDEODRIVER may list several drivers, separated by commas.
bool AskedFor(const char* driver)
{
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver || !wanted)
        return false;
    std::string list = std::string(",") + wanted + ",";
    return list.find(std::string(",") + driver + ",") != std::string::npos;
}

bool AskedForHeadless()
{
    return AskedFor("offscreen") || AskedFor("dummy");
}

// Empty while a started video shows windows to someone; else why it does not.
std::string NoDisplay(bool videoStarted)
{
    return videoStarted && VideoDriverShowsWindows() ? std::string() : NoDisplayReason();
}

// The process whose forks are bound to it: SDL shows its box from a child process of its own,
// which would otherwise outlive a game killed while the box waits, box and all.
std::atomic<pid_t> boxOwner{0};

void BindForkToBoxOwner()
{
    const pid_t owner = boxOwner.load();
    if (owner == 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The owner may have ended before the binding took.
    if (getppid() != owner)
        _exit(1);
}

extern "C" void EndWhileTheBoxWaits(int) { _exit(1); }

// While the box waits, a request to end (a service manager's SIGTERM, Ctrl+C, a logout's hang-up)
// ends the program at once with its failure status: the cause is already on stderr and in the log,
// and nobody asking a program to end should wait for a click. Any way the program ends, the box's
// process ends with it.
class CBoxWait {
public:
    CBoxWait()
    {
        static std::once_flag registered;
        std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, BindForkToBoxOwner); });
        boxOwner = getpid();
        struct sigaction action = {};
        action.sa_handler = EndWhileTheBoxWaits;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(endSignals); ++i)
            sigaction(endSignals[i], &action, &previous_[i]);
    }
    ~CBoxWait()
    {
        for (std::size_t i = 0; i < std::size(endSignals); ++i)
            sigaction(endSignals[i], &previous_[i], nullptr);
        boxOwner = 0;
    }
    CBoxWait(const CBoxWait&) = delete;
    CBoxWait& operator=(const CBoxWait&) = delete;

private:
    static constexpr int endSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction previous_[std::size(endSignals)] = {};
};

bool ShowBox(const std::string& utf8Text, const std::string& utf8Caption)
{
    CBoxWait wait;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Caption.c_str(), utf8Text.c_str(), nullptr) == 0;
}

} // namespace

bool InitVideoSubSystem()
{
    CLibraryMessagesToLog toLog;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool VideoDriverShowsWindows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (!IsHeadless(driver) || AskedFor(driver));
}

std::string NoDisplayReason()
{
    // Asking SDL anything more may replace its error.
    std::string error = SDL_GetError();
    const char* display = std::getenv("DISPLAY");
    std::string reason = "no display could be opened (";
    reason += display ? std::string("DISPLAY=") + display : "DISPLAY is not set";
    reason += "): ";
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && IsHeadless(driver))
        reason += std::string("only SDL's ") + driver + " driver answered";
    else
        reason += error;
    return reason;
}

CDisplayHold::CDisplayHold() : video_(InitVideoSubSystem()), noDisplay_(NoDisplay(video_)) {}

CDisplayHold::~CDisplayHold()
{
    if (video_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void MessageBox(const std::string& text, const std::string& caption)
{
    std::string utf8Text = Cp932ToUtf8(text);
    std::string utf8Caption = Cp932ToUtf8(caption);
    bool video = InitVideoSubSystem();
    std::string noDisplay = NoDisplay(video);
    // Without a display no box comes: why goes on the same line, the one a user reads first.
    std::fprintf(stderr, "%s: %s%s%s\n", utf8Caption.c_str(), utf8Text.c_str(), noDisplay.empty() ? "" : ": ",
                 noDisplay.c_str());
    // Tests that draw offscreen have no one to click the box.
    bool quiet = std::getenv("CI") || std::getenv("PAVEK_NO_DIALOGS") || AskedForHeadless();
    if (noDisplay.empty() && !quiet && !ShowBox(utf8Text, utf8Caption))
        std::fprintf(stderr, "%s: the message box could not be shown: %s\n", utf8Caption.c_str(), SDL_GetError());
    if (video)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace Win32
