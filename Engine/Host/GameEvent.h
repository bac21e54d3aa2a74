#pragma once
// The game world's one event to the game state.

namespace Tavirno {

// 0 goal, 1 a failed run, 2 the exit question confirmed.
enum EGameEvent { GameGoal = 0, GameFailed = 1, GameExit = 2 };

} // namespace Tavirno
