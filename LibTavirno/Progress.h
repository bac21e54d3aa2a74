#pragma once
// The test build's account of itself: with the debug switch "ProgressLog" naming a file, a
// line is added to it as each screen and each stage of a run begins, so that scripts that
// drive the game wait on what it has done rather than on the clock or on its pictures.

namespace Tavirno {

void NoteProgress(const char* line);

} // namespace Tavirno
