#pragma once
// Draws from the world's random generator, the process-wide MT19937 state that the engine
// seeds once per run, so that a replay reproduces every traffic decision.
//
// A replay holds only if every step draws in the same order, so that order is kept on purpose:
// 1. the up-side cars, then the down-side cars, each in list order: a smoking driver's next
//    pause (60);
// 2. the spawn-and-cull pass of the up side, then of the down side; per try: the lane (lanes);
//    for a new candidate the kind (sum of weights), model (models of the kind), variant (3),
//    the first pause of its driver's cigarette (60) when the model has a smoking hand, and,
//    on the up side, smoking (100); its distance (10) and side of the bike (2); its speed
//    (200) when cars think; for a walker whether it runs out (9);
// 3. the traffic events: a truck that drops its container draws the container's sway (20).
// The course construction draws before the first step. The rules' rand/2 has its own
// generator, reseeded with the run's seed; the camera shake draws from another.
// Nothing that decides a draw may depend on the wall clock, the frame rate or a sound.
#include <cstdint>

namespace Engine {

// An integer from 0 to n - 1 (0 when n is 0).
std::uint32_t WorldRandom(std::uint32_t n);

} // namespace Engine
