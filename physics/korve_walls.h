// The side walls of a firm letter's screen: vertical lines it bounces on, with the restitution of
// its floor.
#pragma once

#include "physics/korve_system.h"

struct KORVEwalls {
    double left;   // pixels: the wall's line x = left; the body stays at or right of it
    double right;  // pixels: the wall's line x = right; the body stays at or left of it

    // Every particle beyond a wall is moved back onto its line, and one on or beyond the line that
    // moves outward has its horizontal speed reversed and scaled by the system's restitution (the
    // floor's 0.4 for a letter). Vertical motion is not touched, so sliding along a wall keeps its
    // speed. Returns the number of particles whose speed was reversed.
    int bounce(KORVEsystem& system) const;
};
