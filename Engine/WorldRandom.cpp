#include "Engine/WorldRandom.h"

#include "LibTavirno/Random.h"

namespace Engine {

namespace {
// Made at static initialisation, before any run seeds the shared state: constructing a view
// reseeds it, so it must never be made during a run.
CRandomMT worldRandom(0);
} // namespace

std::uint32_t WorldRandom(std::uint32_t n) { return worldRandom.Next(n); }

} // namespace Engine
