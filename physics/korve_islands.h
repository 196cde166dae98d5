// Islands of the rigid world: bodies joined through touching contacts, found by union-find, so
// that they fall asleep and wake together.
#pragma once

#include <vector>

class KORVEislands {
public:
    // `count` bodies, each its own island.
    void reset(int count);
    // Puts a and b in one island. The root of an island is its least index, so that the same
    // joins in any order give the same roots.
    void join(int a, int b);
    int root(int a);

private:
    std::vector<int> parent;
};
