// Finding a particle inside a triangle and pushing it out with restitution and friction.
#include "physics/korve_triangle_contact.h"

#include <cmath>

namespace {

// a x b in the plane.
double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

bool findPenetration(const KORVEvector& point, const KORVEvector& a, const KORVEvector& b, const KORVEvector& c,
                     KORVEpenetration& found, const KORVEvector* away) {
    const double area = cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);  // twice the signed area
    // Written so that not-a-number contains nothing.
    if (!(area > 0 || area < 0)) {
        return false;
    }
    const double orientation = area > 0 ? 1.0 : -1.0;
    const KORVEvector* corners[3] = {&a, &b, &c};
    // With the winding made positive, the point is inside edge i exactly when
    // s (e_i x (point - start_i)) > 0; that value is the edge's length times the point's distance
    // from the edge's line.
    double ex[3], ey[3], inside[3];
    for (int i = 0; i < 3; ++i) {
        const KORVEvector& start = *corners[i];
        const KORVEvector& end = *corners[(i + 1) % 3];
        ex[i] = end.x - start.x;
        ey[i] = end.y - start.y;
        inside[i] = orientation * cross(ex[i], ey[i], point.x - start.x, point.y - start.y);
        if (!(inside[i] > 0)) {
            return false;
        }
    }
    // The outward normal of edge e is s (e.y, -e.x) / |e|, so its part along `away` has the sign
    // of s (e.y away.x - e.x away.y).
    bool facesAway[3] = {true, true, true};
    if (away != nullptr) {
        for (int i = 0; i < 3; ++i) {
            facesAway[i] = orientation * (ey[i] * away->x - ex[i] * away->y) > 0;
        }
        if (!facesAway[0] && !facesAway[1] && !facesAway[2]) {
            facesAway[0] = facesAway[1] = facesAway[2] = true;
        }
    }
    // The nearest edge by the square of the depth, inside^2 / |e|^2, compared crosswise so that
    // finding it divides nothing; one square root and one division then serve the edge found.
    int nearest = -1;
    double nearestInside = 0;
    double nearestSquare = 0;  // |e|^2
    for (int i = 0; i < 3; ++i) {
        if (!facesAway[i]) {
            continue;
        }
        const double square = ex[i] * ex[i] + ey[i] * ey[i];
        if (nearest < 0 || inside[i] * inside[i] * nearestSquare < nearestInside * nearestInside * square) {
            nearest = i;
            nearestInside = inside[i];
            nearestSquare = square;
        }
    }
    const KORVEvector& start = *corners[nearest];
    const double inverseLength = 1 / std::sqrt(nearestSquare);
    // The inward side of edge e is along s (-e.y, e.x); out is the opposite.
    found.depth = nearestInside * inverseLength;
    found.normal =
        KORVEvector(orientation * ey[nearest] * inverseLength, -orientation * ex[nearest] * inverseLength, 0);
    found.edge = nearest;
    const double along = ((point.x - start.x) * ex[nearest] + (point.y - start.y) * ey[nearest]) / nearestSquare;
    found.along = along < 0 ? 0 : (along > 1 ? 1 : along);
    return true;
}

void separate(const KORVEcontactPoint& point, KORVEparticle* const corners[3], const KORVEpenetration& penetration,
              const KORVEcontactMaterial& material) {
    // The point's particles with positive weights, the edge's two corners with negative ones.
    KORVEparticle* const edge[2] = {corners[penetration.edge], corners[(penetration.edge + 1) % 3]};
    const double edgeWeights[2] = {-(1 - penetration.along), -penetration.along};
    auto each = [&](auto&& visit) {
        point.eachParticle(visit);
        visit(edge[0], edgeWeights[0]);
        visit(edge[1], edgeWeights[1]);
    };
    // w / m, which is w itself for a particle of mass 1, as every letter's are: that takes no
    // division and changes no bit.
    auto share = [](const KORVEparticle* part, double weight) {
        return part->mass == 1 ? weight : weight / part->mass;
    };
    double inverseMass = 0;  // K
    double relativeX = 0;    // the point's velocity less the foot's
    double relativeY = 0;
    each([&](const KORVEparticle* part, double weight) {
        inverseMass += weight * share(part, weight);
        relativeX += weight * part->velocity.x;
        relativeY += weight * part->velocity.y;
    });
    const double perInverseMass = 1 / inverseMass;
    const KORVEvector& n = penetration.normal;
    // Moves each particle by w_i / m_i times (x, y).
    auto give = [&](double x, double y, bool toVelocity) {
        each([&](KORVEparticle* part, double weight) {
            const double shared = share(part, weight);
            KORVEvector& target = toVelocity ? part->velocity : part->position;
            target.x += x * shared;
            target.y += y * shared;
        });
    };

    const double push = penetration.depth * perInverseMass;
    give(n.x * push, n.y * push, false);

    const double normalSpeed = relativeX * n.x + relativeY * n.y;  // < 0 while approaching
    if (!(normalSpeed < 0)) {
        return;
    }
    const double normalImpulse = -(1 + material.restitution) * normalSpeed * perInverseMass;
    double impulseX = n.x * normalImpulse;
    double impulseY = n.y * normalImpulse;
    const double tangentX = relativeX - normalSpeed * n.x;
    const double tangentY = relativeY - normalSpeed * n.y;
    const double tangentSpeed = std::sqrt(tangentX * tangentX + tangentY * tangentY);
    if (tangentSpeed > 0) {
        // The impulse that would stop the sliding, capped by Coulomb's law.
        double friction = tangentSpeed * perInverseMass;
        const double most = material.friction * normalImpulse;
        if (friction > most) {
            friction = most;
        }
        const double perSpeed = friction / tangentSpeed;
        impulseX -= tangentX * perSpeed;
        impulseY -= tangentY * perSpeed;
    }
    give(impulseX, impulseY, true);
}
