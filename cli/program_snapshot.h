// The program's state after a frame, as the trace writes it: the counts, the pen and the modes,
// and a summary of every letter's body.
#pragma once

#include "cli/trace_output.h"

namespace quillmote {

// The application's state now, the frame number left 0 for the trace to fill in.
TraceRecord snapshotOfTheProgram();

}  // namespace quillmote
