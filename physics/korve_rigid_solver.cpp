// Soft contact constraints: prepare, warm start, solve, relax, restitution and store.
#include "physics/korve_rigid_solver.h"

#include <algorithm>
#include <cmath>

namespace {

// The static side of a contact: no mass, no motion.
const KORVEsolverBody STATIC_BODY{};

const KORVEsolverBody& bodyOf(const KORVEsolverBody* bodies, int index) {
    return index >= 0 ? bodies[index] : STATIC_BODY;
}

// The tangent of a normal: the normal turned a quarter turn back.
KORVEvec2 tangentOf(KORVEvec2 normal) { return {normal.y, -normal.x}; }

// Applies impulse p at B's anchor rB and -p at A's anchor rA.
inline void applyImpulse(KORVEsolverBody& a, KORVEsolverBody& b, KORVEvec2 rA, KORVEvec2 rB, KORVEvec2 p) {
    a.velocity -= a.inverseMass * p;
    a.angularVelocity -= a.inverseInertia * cross(rA, p);
    b.velocity += b.inverseMass * p;
    b.angularVelocity += b.inverseInertia * cross(rB, p);
}

// Runs work(a, b) on copies of the constraint's two bodies (the static one for a half-plane,
// which has no mass, so that impulses leave it still) and writes back the motions it changed.
template <typename Work>
void withBodies(const KORVEcontactConstraint& c, KORVEsolverBody* bodies, Work work) {
    KORVEsolverBody a = bodies[c.bodyA];
    KORVEsolverBody b = c.bodyB >= 0 ? bodies[c.bodyB] : STATIC_BODY;
    work(a, b);
    bodies[c.bodyA].velocity = a.velocity;
    bodies[c.bodyA].angularVelocity = a.angularVelocity;
    if (c.bodyB >= 0) {
        bodies[c.bodyB].velocity = b.velocity;
        bodies[c.bodyB].angularVelocity = b.angularVelocity;
    }
}

// The velocity of B's point rB relative to A's point rA.
inline KORVEvec2 relativeVelocity(const KORVEsolverBody& a, const KORVEsolverBody& b, KORVEvec2 rA, KORVEvec2 rB) {
    return (b.velocity + cross(b.angularVelocity, rB)) - (a.velocity + cross(a.angularVelocity, rA));
}

}  // namespace

KORVEsoftness makeSoftness(double hertz, double zeta, double h) {
    if (hertz == 0) return {0, 1, 0};
    const double omega = 2 * M_PI * hertz;
    const double a1 = 2 * zeta + h * omega;
    const double a2 = h * omega * a1;
    const double a3 = 1 / (1 + a2);
    return {omega / a1, a2 * a3, a3};
}

void prepareContact(KORVEcontactConstraint& c, const KORVEsolverBody* bodies) {
    const KORVEsolverBody& a = bodyOf(bodies, c.bodyA);
    const KORVEsolverBody& b = bodyOf(bodies, c.bodyB);
    const KORVEmanifold& m = *c.manifold;
    c.normal = m.normal;
    c.pointCount = m.pointCount;
    const KORVEvec2 tangent = tangentOf(c.normal);
    for (int i = 0; i < c.pointCount; ++i) {
        const KORVEmanifoldPoint& mp = m.points[i];
        KORVEcontactPoint& cp = c.points[i];
        cp.anchorA = mp.anchorA;
        cp.anchorB = c.bodyB >= 0 ? mp.anchorB : KORVEvec2{};
        cp.adjustedSeparation = mp.separation - c.gap - dot(cp.anchorB - cp.anchorA, c.normal);
        cp.normalImpulse = mp.normalImpulse;
        cp.tangentImpulse = mp.tangentImpulse;
        cp.maxNormalImpulse = 0;
        const double rnA = cross(cp.anchorA, c.normal);
        const double rnB = cross(cp.anchorB, c.normal);
        const double kNormal = a.inverseMass + b.inverseMass + a.inverseInertia * rnA * rnA + b.inverseInertia * rnB * rnB;
        cp.normalMass = kNormal > 0 ? 1 / kNormal : 0;
        const double rtA = cross(cp.anchorA, tangent);
        const double rtB = cross(cp.anchorB, tangent);
        const double kTangent = a.inverseMass + b.inverseMass + a.inverseInertia * rtA * rtA + b.inverseInertia * rtB * rtB;
        cp.tangentMass = kTangent > 0 ? 1 / kTangent : 0;
        cp.relativeVelocity = dot(c.normal, relativeVelocity(a, b, cp.anchorA, cp.anchorB));
    }
    c.rollingImpulse = m.rollingImpulse;
    const double kRolling = a.inverseInertia + b.inverseInertia;
    c.rollingMass = kRolling > 0 ? 1 / kRolling : 0;
    c.block = false;
    if (c.pointCount == 2) {
        const KORVEcontactPoint& p0 = c.points[0];
        const KORVEcontactPoint& p1 = c.points[1];
        const double a0 = cross(p0.anchorA, c.normal), a1 = cross(p1.anchorA, c.normal);
        const double b0 = cross(p0.anchorB, c.normal), b1 = cross(p1.anchorB, c.normal);
        const double m = a.inverseMass + b.inverseMass;
        c.k00 = m + a.inverseInertia * a0 * a0 + b.inverseInertia * b0 * b0;
        c.k01 = m + a.inverseInertia * a0 * a1 + b.inverseInertia * b0 * b1;
        c.k11 = m + a.inverseInertia * a1 * a1 + b.inverseInertia * b1 * b1;
        // The condition number stays below about 1000.
        c.block = c.k00 * c.k11 - c.k01 * c.k01 > 1e-3 * c.k00 * c.k11;
    }
}

namespace {

double separationOf(const KORVEcontactConstraint& c, int i, const KORVEsolverBody& a, const KORVEsolverBody& b) {
    const KORVEcontactPoint& cp = c.points[i];
    const KORVEvec2 d = (b.deltaPosition + rotate(b.deltaRotation, cp.anchorB)) -
                        (a.deltaPosition + rotate(a.deltaRotation, cp.anchorA));
    return cp.adjustedSeparation + dot(d, c.normal);
}

// Both points' normal impulses at once: increments x from K x = -(vn + bias), scaled as one
// soft constraint; false (nothing applied) when either total would pull.
bool solveBlock(KORVEcontactConstraint& c, KORVEsolverBody& a, KORVEsolverBody& b, const double (&bias)[2],
                double massScale, double impulseScale) {
    KORVEcontactPoint& p0 = c.points[0];
    KORVEcontactPoint& p1 = c.points[1];
    const double r0 = dot(c.normal, relativeVelocity(a, b, p0.anchorA, p0.anchorB)) + bias[0];
    const double r1 = dot(c.normal, relativeVelocity(a, b, p1.anchorA, p1.anchorB)) + bias[1];
    const double det = c.k00 * c.k11 - c.k01 * c.k01;
    const double x0 = -massScale * (c.k11 * r0 - c.k01 * r1) / det - impulseScale * p0.normalImpulse;
    const double x1 = -massScale * (c.k00 * r1 - c.k01 * r0) / det - impulseScale * p1.normalImpulse;
    if (p0.normalImpulse + x0 < 0 || p1.normalImpulse + x1 < 0) return false;
    p0.normalImpulse += x0;
    p1.normalImpulse += x1;
    p0.maxNormalImpulse = std::max(p0.maxNormalImpulse, x0);
    p1.maxNormalImpulse = std::max(p1.maxNormalImpulse, x1);
    applyImpulse(a, b, p0.anchorA, p0.anchorB, x0 * c.normal);
    applyImpulse(a, b, p1.anchorA, p1.anchorB, x1 * c.normal);
    return true;
}

}  // namespace

void warmStartContact(const KORVEcontactConstraint& c, KORVEsolverBody* bodies) {
    withBodies(c, bodies, [&](KORVEsolverBody& a, KORVEsolverBody& b) {
        const KORVEvec2 tangent = tangentOf(c.normal);
        for (int i = 0; i < c.pointCount; ++i) {
            const KORVEcontactPoint& cp = c.points[i];
            applyImpulse(a, b, cp.anchorA, cp.anchorB, cp.normalImpulse * c.normal + cp.tangentImpulse * tangent);
        }
        a.angularVelocity -= a.inverseInertia * c.rollingImpulse;
        b.angularVelocity += b.inverseInertia * c.rollingImpulse;
    });
}

double currentSeparation(const KORVEcontactConstraint& c, int i, const KORVEsolverBody* bodies) {
    return separationOf(c, i, bodyOf(bodies, c.bodyA), bodyOf(bodies, c.bodyB));
}

void solveContact(KORVEcontactConstraint& c, KORVEsolverBody* bodies, const KORVEsolverContext& context, bool useBias) {
    withBodies(c, bodies, [&](KORVEsolverBody& a, KORVEsolverBody& b) {
        const KORVEsoftness& soft = c.bodyB >= 0 ? context.contactSoftness : context.staticSoftness;
        double bias[2] = {0, 0};
        double massScale[2] = {1, 1};
        double impulseScale[2] = {0, 0};
        for (int i = 0; i < c.pointCount; ++i) {
            const double s = separationOf(c, i, a, b);
            if (s > 0) {
                // Apart: allow the approach that just closes the gap within the substep.
                bias[i] = s * context.inverseH;
            } else if (useBias) {
                bias[i] = std::max(soft.biasRate * s, -context.maxPushSpeed);
                massScale[i] = soft.massScale;
                impulseScale[i] = soft.impulseScale;
            }
        }
        // Two points alike are solved together, so that a flat face lands and rests flat instead
        // of rocking from the first point solved to the second.
        const bool together = c.block && massScale[0] == massScale[1] && impulseScale[0] == impulseScale[1] &&
                              solveBlock(c, a, b, bias, massScale[0], impulseScale[0]);
        for (int i = 0; i < c.pointCount && !together; ++i) {
            KORVEcontactPoint& cp = c.points[i];
            const double vn = dot(c.normal, relativeVelocity(a, b, cp.anchorA, cp.anchorB));
            const double impulse = -cp.normalMass * massScale[i] * (vn + bias[i]) - impulseScale[i] * cp.normalImpulse;
            const double total = std::max(cp.normalImpulse + impulse, 0.0);
            const double applied = total - cp.normalImpulse;
            cp.normalImpulse = total;
            cp.maxNormalImpulse = std::max(cp.maxNormalImpulse, applied);
            applyImpulse(a, b, cp.anchorA, cp.anchorB, applied * c.normal);
        }
        // Coulomb friction: each point's tangent impulse within friction times its normal impulse.
        const KORVEvec2 tangent = tangentOf(c.normal);
        for (int i = 0; i < c.pointCount; ++i) {
            KORVEcontactPoint& cp = c.points[i];
            const double vt = dot(tangent, relativeVelocity(a, b, cp.anchorA, cp.anchorB));
            const double limit = context.friction * cp.normalImpulse;
            const double total = std::clamp(cp.tangentImpulse - cp.tangentMass * vt, -limit, limit);
            const double applied = total - cp.tangentImpulse;
            cp.tangentImpulse = total;
            applyImpulse(a, b, cp.anchorA, cp.anchorB, applied * tangent);
        }
        // Rolling resistance between bodies, within its length times the points' normal impulses.
        if (context.rollingResistance > 0 && c.bodyB >= 0) {
            double normalImpulse = 0;
            for (int i = 0; i < c.pointCount; ++i) normalImpulse += c.points[i].normalImpulse;
            const double limit = context.rollingResistance * std::max(a.radius, b.radius) * normalImpulse;
            const double total =
                std::clamp(c.rollingImpulse - c.rollingMass * (b.angularVelocity - a.angularVelocity), -limit, limit);
            const double applied = total - c.rollingImpulse;
            c.rollingImpulse = total;
            a.angularVelocity -= a.inverseInertia * applied;
            b.angularVelocity += b.inverseInertia * applied;
        }
    });
}

void applyRestitution(KORVEcontactConstraint& c, KORVEsolverBody* bodies, const KORVEsolverContext& context) {
    if (context.restitution == 0) return;
    withBodies(c, bodies, [&](KORVEsolverBody& a, KORVEsolverBody& b) {
        bool bounces[2] = {false, false};
        double wanted[2] = {0, 0};  // the change of each point's normal speed that gives the bounce
        for (int i = 0; i < c.pointCount; ++i) {
            const KORVEcontactPoint& cp = c.points[i];
            bounces[i] = cp.relativeVelocity <= -context.restitutionThreshold && cp.maxNormalImpulse > 0;
            const double vn = dot(c.normal, relativeVelocity(a, b, cp.anchorA, cp.anchorB));
            wanted[i] = -(vn + context.restitution * cp.relativeVelocity);
        }
        if (c.block && bounces[0] && bounces[1]) {
            // Both points at once, so that a flat landing bounces flat: the impulses x with K x = wanted.
            const double det = c.k00 * c.k11 - c.k01 * c.k01;
            const double x0 = (c.k11 * wanted[0] - c.k01 * wanted[1]) / det;
            const double x1 = (c.k00 * wanted[1] - c.k01 * wanted[0]) / det;
            KORVEcontactPoint& p0 = c.points[0];
            KORVEcontactPoint& p1 = c.points[1];
            if (p0.normalImpulse + x0 >= 0 && p1.normalImpulse + x1 >= 0) {
                p0.normalImpulse += x0;
                p1.normalImpulse += x1;
                applyImpulse(a, b, p0.anchorA, p0.anchorB, x0 * c.normal);
                applyImpulse(a, b, p1.anchorA, p1.anchorB, x1 * c.normal);
                return;
            }
        }
        for (int i = 0; i < c.pointCount; ++i) {
            if (!bounces[i]) continue;
            KORVEcontactPoint& cp = c.points[i];
            const double vn = dot(c.normal, relativeVelocity(a, b, cp.anchorA, cp.anchorB));
            const double impulse = -cp.normalMass * (vn + context.restitution * cp.relativeVelocity);
            const double total = std::max(cp.normalImpulse + impulse, 0.0);
            const double applied = total - cp.normalImpulse;
            cp.normalImpulse = total;
            applyImpulse(a, b, cp.anchorA, cp.anchorB, applied * c.normal);
        }
    });
}

void storeContact(const KORVEcontactConstraint& c, const KORVEsolverBody* bodies) {
    const KORVEsolverBody& a = bodyOf(bodies, c.bodyA);
    const KORVEsolverBody& b = bodyOf(bodies, c.bodyB);
    for (int i = 0; i < c.pointCount; ++i) {
        const KORVEcontactPoint& cp = c.points[i];
        KORVEmanifoldPoint& mp = c.manifold->points[i];
        mp.normalImpulse = cp.normalImpulse;
        mp.tangentImpulse = cp.tangentImpulse;
        mp.separation = currentSeparation(c, i, bodies) + c.gap;
        // The anchors carried along by the bodies; between two bodies they meet again midway,
        // the offset between the two carried points being (rA - rB) + (dpB + rB') - (dpA + rA')
        // since the step began with pA + rA = pB + rB. Kept for a manifold that sleeps and is
        // woken before it is found again.
        const KORVEvec2 carriedA = rotate(a.deltaRotation, cp.anchorA);
        if (c.bodyB < 0) {
            mp.anchorA = carriedA;
            continue;
        }
        const KORVEvec2 carriedB = rotate(b.deltaRotation, cp.anchorB);
        const KORVEvec2 offset = (cp.anchorA - cp.anchorB) + (b.deltaPosition + carriedB) - (a.deltaPosition + carriedA);
        mp.anchorA = carriedA + 0.5 * offset;
        mp.anchorB = carriedB - 0.5 * offset;
    }
    c.manifold->rollingImpulse = c.rollingImpulse;
    // The normal is A's face's: it turns with A.
    if (c.bodyB >= 0) c.manifold->normal = rotate(a.deltaRotation, c.normal);
}

void solveParting(KORVEpartingConstraint& c, KORVEsolverBody* bodies, double speed) {
    KORVEsolverBody& a = bodies[c.bodyA];
    KORVEsolverBody& b = bodies[c.bodyB];
    const double vn = dot(c.normal, b.velocity - a.velocity);
    const double total = std::max(c.impulse - c.mass * (vn - speed), 0.0);
    const KORVEvec2 p = (total - c.impulse) * c.normal;
    c.impulse = total;
    a.velocity -= a.inverseMass * p;
    b.velocity += b.inverseMass * p;
}

KORVErot integrateRotation(KORVErot q, double angle) {
    const double c = q.c - angle * q.s;
    const double s = q.s + angle * q.c;
    const double size = std::sqrt(c * c + s * s);
    return {c / size, s / size};
}
