// The particle store's growth and masses, and the particle list's indices.
#include "physics/korve_particle.h"

#include <algorithm>
#include <stdexcept>

// Keeps per-particle arrays and a list of particle indices compact until something unusual is
// stored. The store grows all its arrays in step, creates the mass array at the first mass other
// than 1, and scans its z arrays only after a write has raised a flag. The list is a bare count
// until an entry falls out of order. The tallies otherMasses and misplaced are adjusted with each
// change, so unitMasses() and inOrder() answer without a loop.
KORVEparticle KORVEparticleStore::add(const KORVEvector& position, double mass) {
    const auto index = static_cast<std::uint32_t>(size());
    x.push_back(position.x);
    y.push_back(position.y);
    z.push_back(position.z);
    for (std::vector<double>* zero : {&vx, &vy, &vz, &ax, &ay, &az}) zero->push_back(0);
    // The 1 is a placeholder that otherMasses does not count; setMass below replaces it and does
    // the counting.
    if (!masses.empty()) masses.push_back(1.0);
    if (!isPositiveZero(position.z)) offPlane = true;
    KORVEparticle made(this, index);
    setMass(index, mass);
    return made;
}

void KORVEparticleStore::reserve(std::size_t count) {
    const std::size_t wanted = size() + count;
    for (std::vector<double>* array : {&x, &y, &z, &vx, &vy, &vz, &ax, &ay, &az}) array->reserve(wanted);
    if (!masses.empty()) masses.reserve(wanted);
}

void KORVEparticleStore::setMass(std::size_t i, double mass) {
    if (masses.empty()) {
        if (mass == 1.0) return;
        masses.assign(size(), 1.0);
    }
    // The old mass leaves the tally before the new one enters: 2 replaced by 3 leaves it
    // unchanged, 2 replaced by 1 lowers it.
    if (masses[i] != 1.0) --otherMasses;
    if (mass != 1.0) ++otherMasses;
    masses[i] = mass;
}

bool KORVEparticleStore::inPlane() const {
    if (offPlane && (orOfBits(z.data(), size()) | orOfBits(vz.data(), size())) == 0) {
        offPlane = false;
    }
    return !offPlane;
}

void KORVEparticleStore::clearZAccelerations() {
    if (accelerationOffPlane) {
        std::fill(az.begin(), az.end(), 0.0);
        accelerationOffPlane = false;
    }
}

KORVEparticleList::KORVEparticleList(std::initializer_list<KORVEparticle> particles) {
    for (const KORVEparticle& particle : particles) push_back(particle);
}

void KORVEparticleList::push_back(KORVEparticle particle) {
    if (count == 0) {
        particleStore = particle.store;
    } else if (particle.store != particleStore) {
        throw std::invalid_argument("a particle list holds the particles of one store");
    }
    // Must run before count grows, since it writes out the entries so far. Particle 5 pushed onto
    // the list 0, 1 gives indices 0, 1, 5 and misplaced 1.
    if (!indexed && particle.index != count) keepIndices();
    if (indexed) {
        indices.push_back(particle.index);
        if (particle.index != count) ++misplaced;
    }
    ++count;
}

void KORVEparticleList::set(std::size_t i, KORVEparticle particle) {
    if (particle.store != particleStore) {
        throw std::invalid_argument("a particle list holds the particles of one store");
    }
    if (!indexed) {
        if (particle.index == i) return;
        keepIndices();
    }
    if (indices[i] != i) --misplaced;
    if (particle.index != i) ++misplaced;
    indices[i] = particle.index;
}

void KORVEparticleList::keepIndices() {
    indexed = true;
    indices.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) indices.push_back(static_cast<std::uint32_t>(i));
}

void KORVEparticleList::appendRun(KORVEparticleStore* store, std::uint32_t first, std::size_t n) {
    if (n == 0) return;
    // A run that continues the order needs only a larger count: 3 entries plus particles 3 to 6
    // make 7.
    if (!indexed && first == count && (count == 0 || store == particleStore)) {
        particleStore = store;
        count += n;
        return;
    }
    for (std::size_t i = 0; i < n; ++i) push_back(KORVEparticle(store, first + static_cast<std::uint32_t>(i)));
}

void KORVEparticleList::clear() {
    particleStore = nullptr;
    count = 0;
    indexed = false;
    indices.clear();
    misplaced = 0;
}

bool operator==(const KORVEparticleList& a, const KORVEparticleList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}
