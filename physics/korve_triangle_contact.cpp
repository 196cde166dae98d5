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
    double inside[3];
    for (int i = 0; i < 3; ++i) {
        const KORVEvector& start = *corners[i];
        const KORVEvector& end = *corners[(i + 1) % 3];
        inside[i] = orientation * cross(end.x - start.x, end.y - start.y, point.x - start.x, point.y - start.y);
        if (!(inside[i] > 0)) {
            return false;
        }
    }
    // The outward normal of edge e is s (e.y, -e.x) / |e|, so its part along `away` has the sign
    // of s (e.y away.x - e.x away.y).
    auto facesAway = [&](int i) {
        const KORVEvector& start = *corners[i];
        const KORVEvector& end = *corners[(i + 1) % 3];
        return orientation * ((end.y - start.y) * away->x - (end.x - start.x) * away->y) > 0;
    };
    const bool directed = away != nullptr && (facesAway(0) || facesAway(1) || facesAway(2));
    // The nearest edge by the square of the depth, inside^2 / |e|^2 (inside > 0, so the order is
    // the same), which takes one square root, for the edge found, instead of one per edge.
    int nearest = -1;
    double nearestSquare = 0;
    for (int i = 0; i < 3; ++i) {
        if (directed && !facesAway(i)) {
            continue;
        }
        const KORVEvector& start = *corners[i];
        const KORVEvector& end = *corners[(i + 1) % 3];
        const double ex = end.x - start.x;
        const double ey = end.y - start.y;
        const double square = inside[i] * (inside[i] / (ex * ex + ey * ey));
        if (nearest < 0 || square < nearestSquare) {
            nearest = i;
            nearestSquare = square;
        }
    }
    const KORVEvector& start = *corners[nearest];
    const KORVEvector& end = *corners[(nearest + 1) % 3];
    const double ex = end.x - start.x;
    const double ey = end.y - start.y;
    const double length = std::sqrt(ex * ex + ey * ey);
    // The inward side of edge e is along s (-e.y, e.x); out is the opposite.
    found.depth = inside[nearest] / length;
    found.normal = KORVEvector(orientation * ey / length, -orientation * ex / length, 0);
    found.edge = nearest;
    const double along = ((point.x - start.x) * ex + (point.y - start.y) * ey) / (length * length);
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
    double inverseMass = 0;  // K
    double relativeX = 0;    // the point's velocity less the foot's
    double relativeY = 0;
    each([&](const KORVEparticle* part, double weight) {
        inverseMass += weight * (weight / part->mass);
        relativeX += weight * part->velocity.x;
        relativeY += weight * part->velocity.y;
    });
    const KORVEvector& n = penetration.normal;
    // Moves each particle by w_i / m_i times (x, y).
    auto give = [&](double x, double y, bool toVelocity) {
        each([&](KORVEparticle* part, double weight) {
            const double share = weight / part->mass;
            KORVEvector& target = toVelocity ? part->velocity : part->position;
            target.x += x * share;
            target.y += y * share;
        });
    };

    const double push = penetration.depth / inverseMass;
    give(n.x * push, n.y * push, false);

    const double normalSpeed = relativeX * n.x + relativeY * n.y;  // < 0 while approaching
    if (!(normalSpeed < 0)) {
        return;
    }
    const double normalImpulse = -(1 + material.restitution) * normalSpeed / inverseMass;
    double impulseX = n.x * normalImpulse;
    double impulseY = n.y * normalImpulse;
    const double tangentX = relativeX - normalSpeed * n.x;
    const double tangentY = relativeY - normalSpeed * n.y;
    const double tangentSpeed = std::sqrt(tangentX * tangentX + tangentY * tangentY);
    if (tangentSpeed > 0) {
        // The impulse that would stop the sliding, capped by Coulomb's law.
        double friction = tangentSpeed / inverseMass;
        const double most = material.friction * normalImpulse;
        if (friction > most) {
            friction = most;
        }
        impulseX -= tangentX / tangentSpeed * friction;
        impulseY -= tangentY / tangentSpeed * friction;
    }
    give(impulseX, impulseY, true);
}
