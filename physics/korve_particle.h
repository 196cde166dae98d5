// Mass points of soft bodies: their state in contiguous arrays (a particle store, one per
// system), the particle as a view of one entry of a store, and the list through which systems,
// forces and letters refer to particles by index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "physics/korve_bits.h"
#include "physics/korve_vector.h"

// The z component of a stored vector. It reads and writes its array entry; a write that leaves
// the entry other than +0 raises the store's flag for that array, so that the store need not look
// at its z arrays until a write may have left the plane.
class KORVEzRef {
public:
    KORVEzRef(double& value, bool& offPlane) : value(value), offPlane(offPlane) {}
    KORVEzRef(const KORVEzRef&) = default;

    operator double() const { return value; }
    const KORVEzRef& operator=(double z) const {
        value = z;
        note();
        return *this;
    }
    const KORVEzRef& operator=(const KORVEzRef& other) const { return *this = static_cast<double>(other); }
    const KORVEzRef& operator+=(double z) const { return *this = value + z; }
    const KORVEzRef& operator-=(double z) const { return *this = value - z; }

private:
    void note() const {
        if (!isPositiveZero(value)) offPlane = true;
    }

    double& value;
    bool& offPlane;
};

// A vector whose components live in three arrays: it reads and writes them in place. Made for
// the moment of one expression; it must not outlive a growth of the arrays.
struct KORVEvectorRef {
    double& x;
    double& y;
    KORVEzRef z;

    KORVEvectorRef(double& x, double& y, KORVEzRef z) : x(x), y(y), z(z) {}
    KORVEvectorRef(const KORVEvectorRef&) = default;

    operator KORVEvector() const { return KORVEvector(x, y, z); }
    KORVEvector value() const { return KORVEvector(x, y, z); }

    // Assignment writes the components, as it does for a KORVEvector.
    const KORVEvectorRef& operator=(const KORVEvector& other) const {
        x = other.x;
        y = other.y;
        z = other.z;
        return *this;
    }
    const KORVEvectorRef& operator=(const KORVEvectorRef& other) const { return *this = other.value(); }

    const KORVEvectorRef& operator+=(const KORVEvector& other) const {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }

    double dot(const KORVEvector& other) const { return value().dot(other); }
};

class KORVEparticleStore;

// One particle: a view of entry `index` of `store`. It stays valid while the store grows; a
// default one is none (no store).
struct KORVEparticle {
    KORVEparticleStore* store = nullptr;
    std::uint32_t index = 0;

    KORVEparticle() = default;
    KORVEparticle(KORVEparticleStore* store, std::uint32_t index) : store(store), index(index) {}

    KORVEvectorRef position() const;      // pixels
    KORVEvectorRef velocity() const;      // pixels per second
    KORVEvectorRef acceleration() const;  // pixels per second squared, gathered from the forces each step
    double mass() const;                  // forces divide by it; never 0
    void setMass(double mass) const;

    explicit operator bool() const { return store != nullptr; }
    friend bool operator==(const KORVEparticle& a, const KORVEparticle& b) {
        return a.store == b.store && a.index == b.index;
    }
    friend bool operator!=(const KORVEparticle& a, const KORVEparticle& b) { return !(a == b); }
};

// The particles of one body, component by component: entry i of every array is particle i.
// Masses are kept only once one of them is not 1: `masses` is empty while every mass is 1.
// Bodies are flat as a rule, so the store notes when a z may have become other than +0 (writes
// through particles note it themselves; code that writes z, vz or az directly calls zWritten).
class KORVEparticleStore {
public:
    std::vector<double> x, y, z;     // position, pixels
    std::vector<double> vx, vy, vz;  // velocity, pixels per second
    std::vector<double> ax, ay, az;  // acceleration, pixels per second squared

    std::size_t size() const { return x.size(); }
    // Appends a particle at rest at `position` with `mass`.
    KORVEparticle add(const KORVEvector& position, double mass);
    // Makes room for `count` more particles, so that adding them moves no array.
    void reserve(std::size_t count);

    double mass(std::size_t i) const { return masses.empty() ? 1.0 : masses[i]; }
    void setMass(std::size_t i, double mass);
    // True when every mass is 1 exactly.
    bool unitMasses() const { return otherMasses == 0; }

    // True when every z and z velocity is +0 exactly. The arrays are looked at only when a write
    // since they were last found so may have changed that.
    bool inPlane() const;
    // Makes every z acceleration +0, writing only when a write may have made one other.
    void clearZAccelerations();
    // Tells the store that z, vz or az were written other than through its particles.
    void zWritten() {
        offPlane = true;
        accelerationOffPlane = true;
    }

private:
    friend struct KORVEparticle;

    // Raised by every write that may have left a z or z velocity (offPlane), or a z acceleration
    // (accelerationOffPlane), other than +0; lowered once every such entry is found +0.
    mutable bool offPlane = false;
    bool accelerationOffPlane = false;
    std::vector<double> masses;   // empty, or one per particle
    std::size_t otherMasses = 0;  // entries of `masses` other than 1 (not-a-number among them)
};

inline KORVEvectorRef KORVEparticle::position() const {
    return KORVEvectorRef(store->x[index], store->y[index], KORVEzRef(store->z[index], store->offPlane));
}
inline KORVEvectorRef KORVEparticle::velocity() const {
    return KORVEvectorRef(store->vx[index], store->vy[index], KORVEzRef(store->vz[index], store->offPlane));
}
inline KORVEvectorRef KORVEparticle::acceleration() const {
    return KORVEvectorRef(store->ax[index], store->ay[index], KORVEzRef(store->az[index], store->accelerationOffPlane));
}
inline double KORVEparticle::mass() const { return store->mass(index); }
inline void KORVEparticle::setMass(double mass) const { store->setMass(index, mass); }

// Particles of one store, in order, by index. While the list holds exactly the store's first
// particles in order (entry i is particle i) it keeps only their count; a list that once held
// anything else keeps every index, and counts the entries out of place.
class KORVEparticleList {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = KORVEparticle;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = KORVEparticle;

        iterator(const KORVEparticleList* list, std::size_t at) : list(list), at(at) {}
        KORVEparticle operator*() const { return (*list)[at]; }
        iterator& operator++() {
            ++at;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++at;
            return was;
        }
        difference_type operator-(const iterator& other) const {
            return static_cast<difference_type>(at) - static_cast<difference_type>(other.at);
        }
        bool operator==(const iterator& other) const { return at == other.at; }
        bool operator!=(const iterator& other) const { return at != other.at; }

    private:
        const KORVEparticleList* list;
        std::size_t at;
    };

    KORVEparticleList() = default;
    // The given particles, all of one store.
    KORVEparticleList(std::initializer_list<KORVEparticle> particles);

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // The store of every entry; null for a list that has held nothing since it was emptied.
    KORVEparticleStore* store() const { return particleStore; }
    // True when entry i is particle i of the store, for every entry.
    bool inOrder() const { return misplaced == 0; }

    KORVEparticle operator[](std::size_t i) const {
        return KORVEparticle(particleStore, indexed ? indices[i] : static_cast<std::uint32_t>(i));
    }
    KORVEparticle front() const { return (*this)[0]; }
    KORVEparticle back() const { return (*this)[count - 1]; }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, count); }

    // Appends `particle`; every entry must belong to one store (std::invalid_argument otherwise).
    void push_back(KORVEparticle particle);
    // Appends particles first to first + n - 1 of `store`.
    void appendRun(KORVEparticleStore* store, std::uint32_t first, std::size_t n);
    // Makes entry i `particle`, a particle of the list's store (std::invalid_argument otherwise).
    void set(std::size_t i, KORVEparticle particle);
    // Empties the list; it may then take particles of any store.
    void clear();

    friend bool operator==(const KORVEparticleList& a, const KORVEparticleList& b);
    friend bool operator!=(const KORVEparticleList& a, const KORVEparticleList& b) { return !(a == b); }

private:
    // From now on every index is kept: the entries so far, in order.
    void keepIndices();

    KORVEparticleStore* particleStore = nullptr;
    std::size_t count = 0;
    bool indexed = false;                // whether `indices` holds every entry
    std::vector<std::uint32_t> indices;  // entry i's index, once indexed
    std::size_t misplaced = 0;           // entries i whose index is not i
};
