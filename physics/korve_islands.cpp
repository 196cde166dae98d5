// Union-find with path halving; roots are the islands' least indices.
#include "physics/korve_islands.h"

#include <cstddef>
#include <utility>

// Keeps a forest in one array, where no entry exceeds its own index; reset must come first, and
// join links roots only.
void KORVEislands::reset(int count) {
    parent.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) parent[static_cast<std::size_t>(i)] = i;
}

int KORVEislands::root(int a) {
    while (parent[static_cast<std::size_t>(a)] != a) {
        int& up = parent[static_cast<std::size_t>(a)];
        // With parents 3 to 2 to 1 to 0, root(3) repoints 3 to 1 and continues there.
        up = parent[static_cast<std::size_t>(up)];
        a = up;
    }
    return a;
}

void KORVEislands::join(int a, int b) {
    a = root(a);
    b = root(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent[static_cast<std::size_t>(b)] = a;
}
