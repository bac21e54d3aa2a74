#pragma once
// Draws from the world's random generator, the process-wide MT19937 state that the engine
// seeds once per run, so that a replay reproduces every traffic decision.
#include <cstdint>

namespace Engine {

// An integer from 0 to n - 1 (0 when n is 0).
std::uint32_t WorldRandom(std::uint32_t n);

} // namespace Engine
