// Bodies the rigid world's tests build by hand.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "physics/korve_particle.h"
#include "physics/korve_rigid_body.h"
#include "physics/korve_rigid_shape.h"

// A box of w by h pixels centred at (x, y) as a letter's corner list makes it: two triangles,
// six corners of mass 1.
inline std::unique_ptr<KORVErigidBody> makeBox(double x, double y, double w, double h) {
    KORVEparticleStore store;
    KORVEparticleList corners;
    const double xs[6] = {x - w / 2, x + w / 2, x + w / 2, x - w / 2, x + w / 2, x - w / 2};
    const double ys[6] = {y - h / 2, y - h / 2, y + h / 2, y - h / 2, y + h / 2, y + h / 2};
    for (int k = 0; k < 6; ++k) corners.push_back(store.add(KORVEvector(xs[k], ys[k], 0), 1.0));
    KORVEvec2 centre;
    KORVErigidShape shape = makeRigidShape(corners, centre);
    return std::make_unique<KORVErigidBody>(std::move(shape), centre);
}
