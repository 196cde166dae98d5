// The state of a body's particles as contiguous x/y arrays, indexed like the system's particle
// list: what a system's plain step (no virtual call per force) works on between gathering the
// particles and writing them back.
#pragma once

struct KORVEparticleArrays {
    double* x;  // position, pixels
    double* y;
    double* vx;  // velocity, pixels per second
    double* vy;
    double* ax;  // acceleration, pixels per second squared
    double* ay;
};
