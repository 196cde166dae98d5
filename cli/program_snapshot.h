// The program's state after a frame, as the trace writes it: the counts, the pen and the modes,
// and a summary of every letter's body.
#pragma once

#include "app/app_state.h"
#include "cli/trace_output.h"

namespace quillmote {

// The application's state now, the frame number left 0 for the trace to fill in. The bodies are
// the objects traceLetterOfTheProgram wrote in the last frame, when it wrote every letter's then;
// otherwise every letter's particles are walked now.
TraceRecord snapshotOfTheProgram();

// Writes the trace's object of `letter`, letters[index], into its `traced`: AppState::traceLetter
// while the program traces.
void traceLetterOfTheProgram(Letter& letter, std::size_t index);

}  // namespace quillmote
