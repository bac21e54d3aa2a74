#pragma once
// The millisecond tick count the screens animate by; tests put their own clock in.
#include <cstdint>
#include <functional>

namespace View {

std::uint32_t GetTickCount();
// An empty function restores the system's tick count.
void SetTickSource(std::function<std::uint32_t()> source);

} // namespace View
