// Axis-aligned bounding box in screen pixels (x right, y down), as the contact pass boxes bodies
// and triangles.
#pragma once

#include <limits>

#include "physics/korve_vector.h"

struct KORVEbox {
    // An empty box: it overlaps nothing and grows to exactly the first point it takes in.
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    // Grows the box to hold `point`; a coordinate that is not a number leaves its side alone.
    void include(const KORVEvector& point) {
        if (point.x < left) left = point.x;
        if (point.x > right) right = point.x;
        if (point.y < top) top = point.y;
        if (point.y > bottom) bottom = point.y;
    }

    bool isEmpty() const { return !(left <= right && top <= bottom); }

    // Closed boxes: touching sides overlap. An empty box overlaps nothing.
    bool overlaps(const KORVEbox& other) const {
        return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
    }

    bool contains(const KORVEvector& point) const {
        return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
    }

};
