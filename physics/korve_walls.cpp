// Bouncing a body's particles on the two side walls.
#include "physics/korve_walls.h"

int KORVEwalls::bounce(KORVEsystem& system) const {
    int bounced = 0;
    for (KORVEparticle* p : system.particles) {
        KORVEvector& at = p->position;
        KORVEvector& velocity = p->velocity;
        // A position that is not a number fails every comparison and is left alone.
        if (at.x <= left) {
            at.x = left;
            if (velocity.x < 0) {
                velocity.x = -(velocity.x * system.restitution);
                ++bounced;
            }
        } else if (at.x >= right) {
            at.x = right;
            if (velocity.x > 0) {
                velocity.x = -(velocity.x * system.restitution);
                ++bounced;
            }
        }
    }
    return bounced;
}
