/*
 * Serves ticks from an installed function when one is set, otherwise from the system; the function
 * lives in a function-local static.
 */
#include "View/Clock.h"

#include "Platform/Win32/Kernel.h"

namespace View {

namespace {
std::function<std::uint32_t()>& Source()
{
    static std::function<std::uint32_t()> source;
    return source;
}
} // namespace

std::uint32_t GetTickCount() { return Source() ? Source()() : Win32::GetTickCount(); }

void SetTickSource(std::function<std::uint32_t()> source) { Source() = std::move(source); }

} // namespace View
