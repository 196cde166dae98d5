// The x/y arrays of a body's particle store, indexed like the system's particle list: what a
// system's plain step (no virtual call per force) works on in place.
#pragma once

struct KORVEparticleArrays {
    double* x;  // position, pixels
    double* y;
    double* vx;  // velocity, pixels per second
    double* vy;
    double* ax;  // acceleration, pixels per second squared
    double* ay;
};
