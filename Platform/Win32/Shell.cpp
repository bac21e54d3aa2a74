#include "Platform/Win32/Shell.h"

#include "Platform/Win32/CodePage.h"

#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace Win32 {

namespace {

// Handlers started and not yet reaped. Nothing waits for them: each call collects the
// ones that have ended, so no zombie outlives the next call.
std::mutex handlersLock;
std::vector<pid_t> handlers;

void ReapEndedHandlers()
{
    std::erase_if(handlers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace

std::intptr_t ShellExecute(SDL_Window*, const std::string& operation, const std::string& file, const std::string&,
                           const std::string&, int)
{
    if (!operation.empty() && strcasecmp(operation.c_str(), "open") != 0)
        return SE_ERR_NOASSOC;
    std::string target = Cp932ToUtf8(file);
    char program[] = "xdg-open";
    char* arguments[] = {program, target.data(), nullptr};
    std::lock_guard<std::mutex> guard(handlersLock);
    ReapEndedHandlers();
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, arguments, environ) != 0)
        return SE_ERR_FNF;
    handlers.push_back(pid);
    return 42;
}

} // namespace Win32
