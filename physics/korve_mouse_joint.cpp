// The mouse joint: prepare, warm start and soft solve of the pointer's hold.
#include "physics/korve_mouse_joint.h"

void KORVEmouseJoint::prepare(const KORVEsolverBody& body, KORVEvec2 position, KORVErot rotation, double mass, double h) {
    anchor = rotate(rotation, localPoint);
    startPoint = position + anchor;
    // The point's velocity v + w x r answers an impulse p with (m^-1 + I^-1 [r]x^T [r]x) p:
    // K = [[m^-1 + I^-1 ry^2, -I^-1 rx ry], [-I^-1 rx ry, m^-1 + I^-1 rx^2]].
    const double m = body.inverseMass;
    const double i = body.inverseInertia;
    const double k11 = m + i * anchor.y * anchor.y;
    const double k12 = -i * anchor.x * anchor.y;
    const double k22 = m + i * anchor.x * anchor.x;
    const double det = k11 * k22 - k12 * k12;
    const double inverseDet = det != 0 ? 1 / det : 0;
    inverseK11 = inverseDet * k22;
    inverseK12 = -inverseDet * k12;
    inverseK22 = inverseDet * k11;
    softness = makeSoftness(HERTZ, DAMPING_RATIO, h);
    maxImpulse = mass * MAX_ACCELERATION * h;
}

void KORVEmouseJoint::warmStart(KORVEsolverBody& body) const {
    const KORVEvec2 r = rotate(body.deltaRotation, anchor);
    body.velocity += body.inverseMass * impulse;
    body.angularVelocity += body.inverseInertia * cross(r, impulse);
}

void KORVEmouseJoint::solve(KORVEsolverBody& body, double time, double dt) {
    const KORVEvec2 r = rotate(body.deltaRotation, anchor);
    const KORVEvec2 point = startPoint + body.deltaPosition + (r - anchor);
    const KORVEvec2 error = point - (target + (time - dt) * targetVelocity);
    const KORVEvec2 cdot = body.velocity + cross(body.angularVelocity, r) - targetVelocity;
    const KORVEvec2 b = cdot + softness.biasRate * error;
    const KORVEvec2 kb{inverseK11 * b.x + inverseK12 * b.y, inverseK12 * b.x + inverseK22 * b.y};
    KORVEvec2 step = -softness.massScale * kb - softness.impulseScale * impulse;
    const KORVEvec2 old = impulse;
    impulse += step;
    const double size = length(impulse);
    if (size > maxImpulse) impulse = (maxImpulse / size) * impulse;
    step = impulse - old;
    body.velocity += body.inverseMass * step;
    body.angularVelocity += body.inverseInertia * cross(r, step);
}
