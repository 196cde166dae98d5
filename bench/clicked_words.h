// The clicked-words scene that frame_bench times inside one process and program_bench times as the
// whole command: after a first frame, CLICKED_WORDS clicks over the upper left of the screen, each
// dropping the next word of the word file QUILLMOTE_WORD_FILE (set by the benchmark's build) in
// Liberation Sans, so that both run the same letters through the same frames.
#pragma once

#include <sstream>
#include <string>

// With the repository's word file at 48 points, about 2,000 letters.
constexpr int CLICKED_WORDS = 482;
// After the clicks the frames run; the first FRAMES_BEFORE_TIMING of them are not timed, and
// TIMED_FRAMES are: program_bench takes the difference between a run of FRAMES_BEFORE_TIMING
// frames and one of FRAMES_BEFORE_TIMING + TIMED_FRAMES, frame_bench times the same frames.
constexpr int FRAMES_BEFORE_TIMING = 20;
constexpr int TIMED_FRAMES = 100;

// The pixel the click'th click lands on, clear of the right margin (where a word would scroll).
inline int clickX(int click) { return 20 + (click * 37) % 260; }
inline int clickY(int click) { return 60 + (click * 53) % 300; }

// The command's script: a first tick, the clicks, then `frames` ticks.
inline std::string clickedWordsScript(int frames) {
    std::ostringstream script;
    script << "tick\n";
    for (int i = 0; i < CLICKED_WORDS; ++i) script << "click " << clickX(i) << ' ' << clickY(i) << '\n';
    script << "tick " << frames << '\n';
    return script.str();
}
