// The typing application's six framework callbacks: start-up, shutdown, the per-frame update,
// drawing, and the mouse and key commands. registerCallbacks (framework/blitpane.h) hands them to
// the framework.
#pragma once

#include <cstdint>

#include "framework/blitpane.h"

// Opens the 640 by 480 display at 8 bits per pixel, loads fontFile at fontSize, makes the empty
// letter lists, starts the 16 ms frame timer, shows the cursor and reads wordFile into `words`.
// Failures are not reported: the program runs on without a display, letters or words.
void onInit(Blitpane* blitpane);

// Gives the display back to the system.
void onShutdown(Blitpane* blitpane);

// Steps every letter by 0.01 s while running (or once, the newest, when a step was requested),
// bounces it on the bottom of the screen, refreshes the screen points newest letter first and
// removes the letters that have left the screen; then decays typingSpin by 10/11. The letters
// are stepped and their points refreshed on up to frameThreads() threads, the rest on the calling
// thread.
void onFrame(Blitpane* blitpane);

// The most threads a part of a frame runs on (each takes as many as its work pays for):
// appState.threads, or with 0 there the cores the process may run on.
int frameThreads();

// Paints every three screen points as one triangle: filled black without edges, or black edges
// with nothing inside in outline mode. Draws and selects nothing before the first spawn.
void onDraw(Blitpane* blitpane, HDC dc);

// Left button down: the pen moves to (x, y) and the next word of the word list is spawned there,
// each letter with a spin from the random generator. Right button down: pause or resume.
void onMouse(Blitpane* blitpane, std::uint32_t event, double x, double y);

// The key commands (ignored until the first frame has run), selected by the low byte of `code`:
// Ctrl+A and Ctrl+S lower and raise the next typed letter's spin, Ctrl+C and Ctrl+V shrink and
// grow the font by 6 points, Ctrl+F steps the paused motion once, Backspace removes the newest
// letter, Enter clears the screen and moves the pen to the left edge, Ctrl+W switches outline
// mode, Ctrl+Z pauses and resumes; every other code spawns its letter.
void onKey(Blitpane* blitpane, std::uint32_t code);
