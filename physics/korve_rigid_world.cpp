// The rigid world's step: contacts found once (broad phase, narrow phase, matched with last
// step's for warm starting), islands woken, contacts coloured, then as one list of stages the
// contacts prepared, substeps of soft solving and relaxing, restitution, impulses stored; islands
// put to sleep.
#include "physics/korve_rigid_world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "physics/korve_broad_phase.h"
#include "physics/korve_islands.h"
#include "physics/korve_manifold.h"
#include "physics/korve_mouse_joint.h"
#include "physics/korve_rigid_solver.h"
#include "physics/korve_rigid_stages.h"

namespace {

// Pixels of overlap that count as touching, and within which contacts are counted.
constexpr double LINEAR_SLOP = 0.125;
// Pixels apart within which bodies at rest keep their contacts: the speculative margin's base,
// to which each pair adds its motion over the step.
constexpr double SPECULATIVE_DISTANCE = 4 * LINEAR_SLOP;
// The contacts' springs: at most this stiff, and at most a quarter of the substep rate so that
// the implicit step stays accurate; against the floor and walls twice as stiff.
constexpr double CONTACT_HERTZ = 30;
constexpr double CONTACT_DAMPING_RATIO = 10;
// Pixels per second at which an overlap is pushed out at most.
constexpr double MAX_PUSH_SPEED = 100;
// A body none of whose points moves faster than this (|v| + radius |w|, pixels per second) for
// TIME_TO_SLEEP seconds may sleep, with its island.
constexpr double SLEEP_SPEED = 2;
constexpr double TIME_TO_SLEEP = 0.5;
// Pixels a pair's pieces are met beyond the margin, so that its manifolds are kept while the
// pair creeps by less; the points are then at most this far from where they would be found.
constexpr double KEEP_DISTANCE = 0.002;
// Per second: the turning of a body that touches something decays at this rate, as rolling
// resistance would, so that a letter balanced on a curve stops rocking within seconds (friction
// does not hold rocking back).
constexpr double RESTING_ANGULAR_DAMPING = 2;
// The rolling length of a contact between two bodies as a share of the larger one's radius: a
// letter resting on letters whose weight acts within about this share of its radius of where it
// is held does not tip over or rock in a hollow, as one pushed along by less than friction allows
// does not slide. Without it, a heap's last letters keep rocking and tipping for seconds and its
// one island stays awake. The floor and walls have none, so that a letter rolls along the floor.
constexpr double ROLLING_RESISTANCE = 0.4;
// Radians per second a body turns at most: a letter flicked by its corner would otherwise spin at
// hundreds a second, turning so far within a step that the contacts found at its start no longer
// describe where its strokes go. At this rate a point 30 px from the centre moves 15 px a frame by
// turning, within the contacts' look-ahead.
constexpr double MAX_TURNING = 50;
// Pixels per second at which two bodies made overlapping are pushed apart.
constexpr double PARTING_SPEED = 40;
// Room kept for this many contact manifolds a body in the step's lists, and for this many pairs
// of bodies a body in the lists of pairs met.
constexpr std::size_t CONTACTS_A_BODY = 16;
constexpr std::size_t CANDIDATES_A_BODY = 8;
// Bodies a chunk of the passes over bodies (their boxes, their contacts with the floor and walls).
constexpr int BODY_CHUNK = 64;
// Contact records a chunk of the pass that notes the awake ones.
constexpr std::ptrdiff_t RECORD_CHUNK = 64;
// Colours of the contact graph, each touching a body at most once; the rest overflow and are
// solved one by one.
constexpr int COLOURS = 24;
// The stages of the solving (see the step).
enum Stage : int {
    PREPARE,
    ACCELERATE,
    WARM_START,
    HOLD_AND_PART,
    SOLVE,
    MOVE,
    RELAX_PARTING,
    RELAX,
    RESTITUTION,
    STORE,
    FINISH,
};

// The static half-planes, in the order their contacts are kept.
enum Wall : std::uint64_t { FLOOR = 0, LEFT_WALL = 1, RIGHT_WALL = 2 };

// A manifold and its key: two bodies' serials (A older) and their pieces, or for a static
// contact the body's serial, the wall in serialB and the body's piece. Lists are kept sorted by
// key so that this step's contacts meet last step's in one merge.
struct Record {
    std::uint64_t serialA = 0;
    std::uint64_t serialB = 0;
    int pieceA = 0;
    int pieceB = 0;
    KORVEmanifold manifold;
    int indexA = 0;  // the bodies' places in this step's list (B's unused for a static contact)
    int indexB = 0;
    // Between bodies: B's pose in A's frame when the pair's pieces were last met, and the margin
    // they were met within (pixels). Until B has moved in A's frame by more than that margin
    // exceeds this step's, no piece pair can have come within this step's margin unseen, and the
    // manifolds, carried along by the bodies since, are kept instead of found again.
    KORVEvec2 relativeOffset;
    KORVErot relativeRotation;
    double reach = 0;
};

bool keyLess(const Record& a, std::uint64_t serialA, std::uint64_t serialB, int pieceA, int pieceB) {
    return std::tie(a.serialA, a.serialB, a.pieceA, a.pieceB) < std::tie(serialA, serialB, pieceA, pieceB);
}

// Copies last step's impulses into the points of `fresh` that the same features made.
void warmFrom(const KORVEmanifold& old, KORVEmanifold& fresh) {
    for (int i = 0; i < fresh.pointCount; ++i) {
        for (int j = 0; j < old.pointCount; ++j) {
            if (old.points[j].id == fresh.points[i].id) {
                fresh.points[i].normalImpulse = old.points[j].normalImpulse;
                fresh.points[i].tangentImpulse = old.points[j].tangentImpulse;
            }
        }
    }
    fresh.rollingImpulse = old.rollingImpulse;
}

// Last step's records in key order, walked forward as this step's keys rise.
class OldRecords {
public:
    explicit OldRecords(const std::vector<Record>& records, std::size_t from = 0) : records(records), next(from) {}
    // The old record of this key, if there is one.
    const Record* find(std::uint64_t serialA, std::uint64_t serialB, int pieceA, int pieceB) {
        while (next < records.size() && keyLess(records[next], serialA, serialB, pieceA, pieceB)) ++next;
        if (next < records.size() && !keyLess(records[next], serialA, serialB, pieceA, pieceB) &&
            records[next].serialA == serialA && records[next].serialB == serialB && records[next].pieceA == pieceA &&
            records[next].pieceB == pieceB) {
            return &records[next];
        }
        return nullptr;
    }
    // The first old record of the two serials, if there is one.
    const Record* first(std::uint64_t serialA, std::uint64_t serialB) {
        while (next < records.size() && keyLess(records[next], serialA, serialB, 0, 0)) ++next;
        return next < records.size() && records[next].serialA == serialA && records[next].serialB == serialB
                   ? &records[next]
                   : nullptr;
    }
    // Appends every old record of the two serials, for contacts carried while asleep, with the
    // bodies' places in this step's list.
    void carry(std::uint64_t serialA, std::uint64_t serialB, int indexA, int indexB, std::vector<Record>& out) {
        while (next < records.size() && keyLess(records[next], serialA, serialB, 0, 0)) ++next;
        while (next < records.size() && records[next].serialA == serialA && records[next].serialB == serialB) {
            out.push_back(records[next++]);
            out.back().indexA = indexA;
            out.back().indexB = indexB;
        }
    }

private:
    const std::vector<Record>& records;
    std::size_t next = 0;
};

// What the step knows of each body before solving.
struct BodyInfo {
    KORVEpose pose;
    KORVEbox box;         // where it is now
    KORVEbox reach;       // where it may reach within the step, with the speculative margin
    double turning = 0;   // pixels a point of it may move by turning within the step
    double held = 0;      // pixels the hold may pull it beyond its own motion within the step
    int firstPiece = 0;   // into the step's list of placed pieces' boxes
    int solverIndex = -1; // awake: its place among the solver's bodies
};

// Whether some piece of A and some piece of B overlap by more than the slop.
bool piecesOverlap(const KORVErigidBody& a, const KORVEpose& poseA, const KORVErigidBody& b, const KORVEpose& poseB) {
    for (const KORVEconvex& pa : a.shape.pieces) {
        for (const KORVEconvex& pb : b.shape.pieces) {
            const KORVEmanifold m = collidePieces(pa, poseA, pb, poseB, 0);
            for (int k = 0; k < m.pointCount; ++k) {
                if (m.points[k].separation < -LINEAR_SLOP) return true;
            }
        }
    }
    return false;
}

struct Group {
    int begin = 0;  // contacts [begin, end) between the same bodies
    int end = 0;
};

// An awake contact before its constraint is made: its bodies' solver indices (B's -1 for the
// floor and walls), its manifold and the gap its surfaces are held at (pixels).
struct PendingContact {
    int bodyA = 0;
    int bodyB = -1;
    KORVEmanifold* manifold = nullptr;
    double gap = 0;
};

}  // namespace

struct KORVErigidWorld::State {
    std::uint64_t nextSerial = 1;
    // Last step's bodies' serials, ascending, and their contacts in key order.
    std::vector<std::uint64_t> serials;
    std::vector<Record> pairs;
    std::vector<Record> statics;
    std::size_t touching = 0;
    // Last step's touches between bodies, body by body in the order of `serials`: body k's are
    // touches[touchStart[k]] up to touches[touchStart[k + 1]].
    std::vector<KORVEtouch> touches;
    std::vector<int> touchStart;
    std::vector<int> touchFill;  // the step's: where each body's next touch goes

    KORVErigidBody* heldBody = nullptr;
    KORVEmouseJoint joint;

    // The pairs of bodies (their serials, older first, ascending) that overlapped when the newer
    // one took its first step: they pass through each other until no piece of one lies inside
    // the other. A letter made inside another (a word dropped where letters are still falling,
    // or a word's letters overlapping where the pen's advance sets them) would otherwise start
    // with its strokes crossed through the other's, where the contacts push both ways and lock
    // the two together.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> passing;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> newPassing;
    std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> chunkPassing;

    // The step's working lists, kept to reuse their memory.
    std::vector<std::uint64_t> stepSerials;  // this step's, swapped into `serials` at its end
    std::vector<int> placeNow;
    std::vector<char> tookPart;
    std::vector<char> awakeIsland;
    std::vector<double> islandSleep;
    KORVEsweepScratch sweep;
    std::vector<BodyInfo> infos;
    std::vector<KORVEbox> reaches;
    std::vector<KORVEbox> pieceBoxes;
    std::vector<std::pair<int, int>> candidates;
    std::vector<char> moving;
    std::vector<std::vector<Record>> chunkRecords;
    std::vector<std::vector<Record>> chunkStatics;
    std::vector<std::size_t> carriedFrom;  // each chunk's first carried record in the merge
    std::vector<std::size_t> joinedAt;     // each chunk's first place in the joined list
    std::vector<Record> carried;
    std::vector<Record> newPairs;
    std::vector<Record> newStatics;
    KORVEislands islands;
    std::vector<KORVEsolverBody> solverBodies;
    std::vector<int> solverToBody;
    std::vector<PendingContact> pending;
    std::vector<KORVEcontactConstraint> constraints;
    std::vector<std::pair<int, int>> partingPairs;  // places in this step's list
    std::vector<KORVEpartingConstraint> partings;
    std::vector<Group> groups;
    std::vector<Group> orderedGroups;
    std::vector<std::vector<int>> colours;  // groups of each colour, the overflow last
    std::vector<std::uint32_t> colourMasks;
    std::vector<int> islandOf;   // each body's island's root
    std::vector<int> awakeAt;    // each chunk of bodies' first place among the solver's bodies
    std::vector<std::vector<PendingContact>> chunkPending;
    std::vector<int> innerGroups;
    std::vector<int> pendingAt;  // each chunk of records' first place among the pending contacts
    std::vector<int> groupAt;    // and among the groups
    std::vector<int> pendingOf;  // the pending contact each constraint is made from
    std::unique_ptr<std::atomic<bool>[]> resting;  // per solver body, made anew only to grow
    std::unique_ptr<std::atomic<bool>[]> touched;
    std::size_t flagRoom = 0;
    KORVEstages stages;
};

KORVErigidWorld::KORVErigidWorld() : state(std::make_unique<State>()) {}
KORVErigidWorld::~KORVErigidWorld() = default;
KORVErigidWorld::KORVErigidWorld(KORVErigidWorld&&) noexcept = default;
KORVErigidWorld& KORVErigidWorld::operator=(KORVErigidWorld&&) noexcept = default;

void KORVErigidWorld::add(KORVErigidBody& body) { body.serial = state->nextSerial++; }

void KORVErigidWorld::wake(KORVErigidBody& body) {
    body.awake = true;
    body.sleepTime = 0;
}

void KORVErigidWorld::translate(KORVErigidBody& body, KORVEvec2 offset) {
    body.position += offset;
    wake(body);
}

void KORVErigidWorld::grab(KORVErigidBody& body, KORVEvec2 point) {
    state->heldBody = &body;
    state->joint = KORVEmouseJoint{};
    state->joint.localPoint = body.toLocal(point);
    state->joint.target = point;
    wake(body);
}

void KORVErigidWorld::moveGrab(KORVEvec2 target, KORVEvec2 velocity) {
    state->joint.target = target;
    state->joint.targetVelocity = velocity;
}

void KORVErigidWorld::release() { state->heldBody = nullptr; }

const KORVErigidBody* KORVErigidWorld::held() const { return state->heldBody; }

bool KORVErigidWorld::passesThrough(const KORVErigidBody& a, const KORVErigidBody& b) const {
    const std::pair<std::uint64_t, std::uint64_t> serialPair{std::min(a.serial, b.serial), std::max(a.serial, b.serial)};
    return std::binary_search(state->passing.begin(), state->passing.end(), serialPair);
}

std::size_t KORVErigidWorld::contactCount() const { return state->touching; }

KORVEtouches KORVErigidWorld::touchesOf(const KORVErigidBody& body) const {
    const State& s = *state;
    const auto at = std::lower_bound(s.serials.begin(), s.serials.end(), body.serial);
    if (at == s.serials.end() || *at != body.serial || s.touchStart.size() != s.serials.size() + 1) return {};
    const std::size_t k = static_cast<std::size_t>(at - s.serials.begin());
    const KORVEtouch* touches = s.touches.data();
    return {touches + s.touchStart[k], touches + s.touchStart[k + 1]};
}

void KORVErigidWorld::step(double dt, const std::vector<KORVErigidBody*>& bodies) {
    State& s = *state;
    const int count = static_cast<int>(bodies.size());
    // Runs work(k) for each chunk k of [0, chunks), on parallelFor's threads when `parallel`,
    // handing out `weight` items a chunk (what parallelFor shares its threads by): a range
    // [begin, end) of items runs the chunks whose first item lies in it, so each chunk runs once.
    // The work is handed over by reference, so that a step allocates nothing for it.
    const auto eachChunk = [this](std::ptrdiff_t chunks, std::ptrdiff_t weight, bool parallel, const auto& work) {
        const auto span = [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
            for (std::ptrdiff_t k = (begin + weight - 1) / weight; k * weight < end; ++k) work(k);
        };
        if (parallelFor && parallel && chunks > 1) {
            parallelFor(chunks * weight, std::cref(span));
        } else {
            for (std::ptrdiff_t k = 0; k < chunks; ++k) work(k);
        }
    };
    std::vector<std::uint64_t>& serials = s.stepSerials;
    serials.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) serials[static_cast<std::size_t>(i)] = bodies[static_cast<std::size_t>(i)]->serial;
    // The body of a serial this step, or null when it is not in the list.
    // The place of a serial in this step's list, -1 when it is not there; and its body, or null.
    const auto placeOf = [&serials](std::uint64_t serial) -> std::ptrdiff_t {
        const auto at = std::lower_bound(serials.begin(), serials.end(), serial);
        return at != serials.end() && *at == serial ? at - serials.begin() : -1;
    };
    const auto bodyOf = [&](std::uint64_t serial) -> KORVErigidBody* {
        const std::ptrdiff_t place = placeOf(serial);
        return place >= 0 ? bodies[static_cast<std::size_t>(place)] : nullptr;
    };

    // A body that left wakes what it touched; a held body that left is let go. Last step's
    // places map to this step's by a merge of the two ascending serial lists.
    std::vector<int>& placeNow = s.placeNow;
    placeNow.assign(s.serials.size(), -1);
    // Whether the body at each place now took part in the last step: cleared, it is new.
    std::vector<char>& tookPart = s.tookPart;
    tookPart.assign(serials.size(), 0);
    for (std::size_t was = 0, now = 0; was < s.serials.size() && now < serials.size();) {
        if (s.serials[was] == serials[now]) {
            tookPart[now] = 1;
            placeNow[was++] = static_cast<int>(now++);
        } else if (s.serials[was] < serials[now]) {
            ++was;
        } else {
            ++now;
        }
    }
    if (s.heldBody != nullptr && bodyOf(s.heldBody->serial) != s.heldBody) s.heldBody = nullptr;
    for (const Record& r : s.pairs) {
        const int a = placeNow[static_cast<std::size_t>(r.indexA)];
        const int b = placeNow[static_cast<std::size_t>(r.indexB)];
        if (a < 0 && b >= 0) wake(*bodies[static_cast<std::size_t>(b)]);
        if (b < 0 && a >= 0) wake(*bodies[static_cast<std::size_t>(a)]);
    }

    // Nothing awake, nothing held, the same bodies as last step: nothing can move or meet, and
    // the contacts stay as they are.
    if (s.heldBody == nullptr && serials == s.serials &&
        std::none_of(bodies.begin(), bodies.end(), [](const KORVErigidBody* b) { return b->awake; })) {
        return;
    }

    // Where each body is and may reach within the step, in chunks of bodies: their pieces' boxes
    // placed after the pieces of the bodies before them.
    const double gravityDrop = length(settings.gravity) * dt * dt;
    const bool parallelBodies = static_cast<std::size_t>(count) >= blocks.parallelBodies;
    const std::ptrdiff_t bodyChunks = (count + BODY_CHUNK - 1) / BODY_CHUNK;
    s.infos.resize(static_cast<std::size_t>(count));
    s.reaches.resize(static_cast<std::size_t>(count));
    s.moving.resize(static_cast<std::size_t>(count));
    int pieceCount = 0;
    for (int i = 0; i < count; ++i) {
        s.infos[static_cast<std::size_t>(i)].firstPiece = pieceCount;
        pieceCount += static_cast<int>(bodies[static_cast<std::size_t>(i)]->shape.packedCounts.size());
    }
    s.pieceBoxes.resize(static_cast<std::size_t>(pieceCount));
    eachChunk(bodyChunks, BODY_CHUNK, parallelBodies, [&](std::ptrdiff_t chunk) {
        const int last = std::min(count, static_cast<int>(chunk + 1) * BODY_CHUNK);
        for (int i = static_cast<int>(chunk) * BODY_CHUNK; i < last; ++i) {
            const KORVErigidBody& body = *bodies[static_cast<std::size_t>(i)];
            BodyInfo& info = s.infos[static_cast<std::size_t>(i)];
            info = BodyInfo{{body.position, body.rotation}, {}, {}, 0, 0, info.firstPiece, -1};
            KORVEbox box{1e300, 1e300, -1e300, -1e300};
            const KORVEvec2* vertex = body.shape.packedVertices.data();
            KORVEbox* pieceBox = s.pieceBoxes.data() + info.firstPiece;
            for (const int vertices : body.shape.packedCounts) {
                KORVEbox placed{1e300, 1e300, -1e300, -1e300};
                for (int k = 0; k < vertices; ++k) {
                    const KORVEvec2 v = body.toScreen(*vertex++);
                    placed = {std::min(placed.minX, v.x), std::min(placed.minY, v.y), std::max(placed.maxX, v.x),
                              std::max(placed.maxY, v.y)};
                }
                *pieceBox++ = placed;
                box = {std::min(box.minX, placed.minX), std::min(box.minY, placed.minY),
                       std::max(box.maxX, placed.maxX), std::max(box.maxY, placed.maxY)};
            }
            if (body.shape.pieces.empty()) box = {body.position.x, body.position.y, body.position.x, body.position.y};
            info.box = box;
            // A point turning through angle a about the centre at radius r moves 2 r sin(a / 2) <= r min(a, 2).
            info.turning = body.shape.radius * std::min(std::fabs(body.angularVelocity) * dt, 2.0);
            if (&body == s.heldBody) {
                const KORVEvec2 heldPoint = body.toScreen(s.joint.localPoint);
                info.held = length(s.joint.targetVelocity - body.velocity) * dt + length(s.joint.target - heldPoint);
            }
            const KORVEvec2 move = dt * body.velocity;
            const double grow = info.turning + info.held + 0.5 * (0.5 * REST_GAP + SPECULATIVE_DISTANCE + gravityDrop);
            s.reaches[static_cast<std::size_t>(i)] = {std::min(box.minX, box.minX + move.x) - grow,
                                                      std::min(box.minY, box.minY + move.y) - grow,
                                                      std::max(box.maxX, box.maxX + move.x) + grow,
                                                      std::max(box.maxY, box.maxY + move.y) + grow};
            s.moving[static_cast<std::size_t>(i)] = body.awake ? 1 : 0;
        }
    });

    // Contacts between bodies: found anew where either is awake, carried while both sleep; the
    // two lists merged in key order.
    findPairs(s.reaches, s.moving, broadPhase, s.candidates, s.sweep);
    s.carried.clear();
    for (const Record& r : s.pairs) {
        const int a = placeNow[static_cast<std::size_t>(r.indexA)];
        const int b = placeNow[static_cast<std::size_t>(r.indexB)];
        if (a < 0 || b < 0 || s.moving[static_cast<std::size_t>(a)] || s.moving[static_cast<std::size_t>(b)]) continue;
        s.carried.push_back(r);
        s.carried.back().indexA = a;
        s.carried.back().indexB = b;
    }
    // The pair (i, j) met: its kept or new manifolds appended to `out`, or the pair to `passes`
    // while its bodies pass through each other.
    const auto meet = [&](int i, int j, OldRecords& old, std::vector<Record>& out,
                          std::vector<std::pair<std::uint64_t, std::uint64_t>>& passes) {
        const KORVErigidBody& a = *bodies[static_cast<std::size_t>(i)];
        const KORVErigidBody& b = *bodies[static_cast<std::size_t>(j)];
        const BodyInfo& infoA = s.infos[static_cast<std::size_t>(i)];
        const BodyInfo& infoB = s.infos[static_cast<std::size_t>(j)];
        const std::pair<std::uint64_t, std::uint64_t> serialPair{a.serial, b.serial};
        if ((!tookPart[static_cast<std::size_t>(i)] || !tookPart[static_cast<std::size_t>(j)] ||
             std::binary_search(s.passing.begin(), s.passing.end(), serialPair)) &&
            piecesOverlap(a, infoA.pose, b, infoB.pose)) {
            passes.push_back(serialPair);
            return;
        }
        // Counted from half the gap they rest at: the margin decides which further points a resting
        // pair keeps to lean on, and half the gap is the value, found by trial, with which dropped
        // piles come to rest.
        const double margin = 0.5 * REST_GAP + SPECULATIVE_DISTANCE + length(b.velocity - a.velocity) * dt +
                              infoA.turning + infoB.turning + infoA.held + infoB.held;
        // B's frame seen from A's: the rotation qA^-1 qB, and B's centre rotated back by qA.
        const KORVErot qA = a.rotation;
        const KORVErot qB = b.rotation;
        const KORVErot relative{qA.c * qB.c + qA.s * qB.s, qA.c * qB.s - qA.s * qB.c};
        const KORVEvec2 offset = rotateBack(qA, b.position - a.position);
        if (const Record* kept = old.first(a.serial, b.serial)) {
            // A point of B moved in A's frame by at most |d offset| + rB |d rotation|.
            const double moved = length(offset - kept->relativeOffset) +
                                 b.shape.radius * length(KORVEvec2{relative.c - kept->relativeRotation.c,
                                                                   relative.s - kept->relativeRotation.s});
            if (moved + margin <= kept->reach) {
                old.carry(a.serial, b.serial, i, j, out);
                return;
            }
        }
        const double reach = margin + KEEP_DISTANCE;
        // Pieces whose boxes come within the reach of each other.
        const auto near = [reach](const KORVEbox& p, const KORVEbox& q) {
            return p.minX - reach <= q.maxX && q.minX - reach <= p.maxX && p.minY - reach <= q.maxY &&
                   q.minY - reach <= p.maxY;
        };
        for (int pa = 0; pa < static_cast<int>(a.shape.pieces.size()); ++pa) {
            const KORVEbox& boxA = s.pieceBoxes[static_cast<std::size_t>(infoA.firstPiece + pa)];
            if (!near(boxA, infoB.box)) continue;
            for (int pb = 0; pb < static_cast<int>(b.shape.pieces.size()); ++pb) {
                if (!near(boxA, s.pieceBoxes[static_cast<std::size_t>(infoB.firstPiece + pb)])) continue;
                Record r{a.serial,
                         b.serial,
                         pa,
                         pb,
                         collidePieces(a.shape.pieces[static_cast<std::size_t>(pa)], infoA.pose,
                                       b.shape.pieces[static_cast<std::size_t>(pb)], infoB.pose, reach),
                         i,
                         j,
                         offset,
                         relative,
                         reach};
                if (r.manifold.pointCount == 0) continue;
                if (const Record* previous = old.find(r.serialA, r.serialB, pa, pb)) warmFrom(previous->manifold, r.manifold);
                out.push_back(r);
            }
        }
    };
    // In chunks of candidates fixed in size, each its own list, joined in order: the same list
    // however many threads meet them.
    constexpr std::size_t CHUNK = 32;
    const std::size_t chunks = (s.candidates.size() + CHUNK - 1) / CHUNK;
    // Lists made ahead for CANDIDATES_A_BODY pairs a body, each with room for a busy chunk, so that
    // a pile which keeps gathering pairs as it settles does not make new ones step by step.
    const std::size_t prepared = std::max(chunks, CANDIDATES_A_BODY * static_cast<std::size_t>(count) / CHUNK);
    if (s.chunkRecords.size() < prepared) {
        s.chunkRecords.resize(prepared);
        s.chunkPassing.resize(prepared);
        for (std::vector<Record>& list : s.chunkRecords) {
            if (list.capacity() < 4 * CHUNK) list.reserve(4 * CHUNK);
        }
        for (auto& list : s.chunkPassing) {
            if (list.capacity() < CHUNK) list.reserve(CHUNK);
        }
    }
    eachChunk(static_cast<std::ptrdiff_t>(chunks), static_cast<std::ptrdiff_t>(CHUNK), chunks >= 2, [&](std::ptrdiff_t k) {
        {
            const std::size_t first = static_cast<std::size_t>(k) * CHUNK;
            const std::size_t last = std::min(first + CHUNK, s.candidates.size());
            std::vector<Record>& out = s.chunkRecords[static_cast<std::size_t>(k)];
            out.clear();
            std::vector<std::pair<std::uint64_t, std::uint64_t>>& passes = s.chunkPassing[static_cast<std::size_t>(k)];
            passes.clear();
            const auto [i0, j0] = s.candidates[first];
            const std::uint64_t serialA = bodies[static_cast<std::size_t>(i0)]->serial;
            const std::uint64_t serialB = bodies[static_cast<std::size_t>(j0)]->serial;
            OldRecords old(s.pairs, static_cast<std::size_t>(
                                        std::lower_bound(s.pairs.begin(), s.pairs.end(), 0,
                                                         [&](const Record& r, int) { return keyLess(r, serialA, serialB, 0, 0); }) -
                                        s.pairs.begin()));
            for (std::size_t c = first; c < last; ++c) meet(s.candidates[c].first, s.candidates[c].second, old, out, passes);
        }
    });
    s.newPassing.clear();
    for (auto* list : {&s.carried, &s.newPairs, &s.newStatics}) {
        if (list->capacity() < CONTACTS_A_BODY * static_cast<std::size_t>(count)) {
            list->reserve(CONTACTS_A_BODY * static_cast<std::size_t>(count));
        }
    }
    for (std::size_t k = 0; k < chunks; ++k) {
        s.newPassing.insert(s.newPassing.end(), s.chunkPassing[k].begin(), s.chunkPassing[k].end());
    }
    // Bodies passing through each other are pushed apart by the solver (see the parting
    // constraints), both awake while they do.
    s.partingPairs.clear();
    for (const auto& pair : s.newPassing) {
        const std::ptrdiff_t a = placeOf(pair.first);
        const std::ptrdiff_t b = placeOf(pair.second);
        wake(*bodies[static_cast<std::size_t>(a)]);
        wake(*bodies[static_cast<std::size_t>(b)]);
        s.partingPairs.emplace_back(static_cast<int>(a), static_cast<int>(b));
    }

    // The chunks' lists, in order, are the met pairs' records in key order, and the carried ones
    // are in key order too: merged, chunk by chunk, each chunk's records with the carried ones
    // from its first key up to the next chunk's first key, into their places in the joined list.
    {
        std::vector<std::size_t>& from = s.carriedFrom;
        from.assign(chunks + 1, s.carried.size());
        for (std::size_t k = chunks; k-- > 1;) {
            const std::vector<Record>& list = s.chunkRecords[k];
            if (list.empty()) {
                from[k] = from[k + 1];
                continue;
            }
            const Record& r = list.front();
            from[k] = static_cast<std::size_t>(
                std::lower_bound(s.carried.begin(), s.carried.end(), 0,
                                 [&](const Record& c, int) { return keyLess(c, r.serialA, r.serialB, r.pieceA, r.pieceB); }) -
                s.carried.begin());
        }
        from[0] = 0;
        std::vector<std::size_t>& at = s.joinedAt;
        at.assign(chunks + 1, 0);
        for (std::size_t k = 0; k < chunks; ++k) at[k + 1] = at[k] + s.chunkRecords[k].size() + (from[k + 1] - from[k]);
        s.newPairs.resize(at[chunks]);
        eachChunk(static_cast<std::ptrdiff_t>(chunks), static_cast<std::ptrdiff_t>(CHUNK), parallelBodies, [&](std::ptrdiff_t chunk) {
            const std::size_t k = static_cast<std::size_t>(chunk);
            const std::vector<Record>& met = s.chunkRecords[k];
            Record* out = s.newPairs.data() + at[k];
            std::size_t next = from[k];
            for (const Record& r : met) {
                for (; next < from[k + 1] && keyLess(s.carried[next], r.serialA, r.serialB, r.pieceA, r.pieceB); ++next) {
                    *out++ = s.carried[next];
                }
                *out++ = r;
            }
            for (; next < from[k + 1]; ++next) *out++ = s.carried[next];
        });
        if (chunks == 0) s.newPairs.assign(s.carried.begin(), s.carried.end());
    }

    // Contacts with the floor and the walls, in chunks of bodies, each chunk's list then placed
    // after the ones before it.
    if (s.chunkStatics.size() < static_cast<std::size_t>(bodyChunks)) {
        s.chunkStatics.resize(static_cast<std::size_t>(bodyChunks));
        for (std::vector<Record>& list : s.chunkStatics) {
            if (list.capacity() < 2 * static_cast<std::size_t>(BODY_CHUNK)) list.reserve(2 * static_cast<std::size_t>(BODY_CHUNK));
        }
    }
    eachChunk(bodyChunks, BODY_CHUNK, parallelBodies, [&](std::ptrdiff_t chunk) {
        std::vector<Record>& out = s.chunkStatics[static_cast<std::size_t>(chunk)];
        out.clear();
        const int first = static_cast<int>(chunk) * BODY_CHUNK;
        const int last = std::min(count, first + BODY_CHUNK);
        const std::uint64_t firstSerial = bodies[static_cast<std::size_t>(first)]->serial;
        OldRecords old(s.statics, static_cast<std::size_t>(
                                      std::lower_bound(s.statics.begin(), s.statics.end(), 0,
                                                       [&](const Record& r, int) { return keyLess(r, firstSerial, 0, 0, 0); }) -
                                      s.statics.begin()));
        for (int i = first; i < last; ++i) {
            const KORVErigidBody& body = *bodies[static_cast<std::size_t>(i)];
            if (!body.awake) {
                for (std::uint64_t wall : {FLOOR, LEFT_WALL, RIGHT_WALL}) old.carry(body.serial, wall, i, 0, out);
                continue;
            }
            const BodyInfo& info = s.infos[static_cast<std::size_t>(i)];
            const KORVEbox& reach = s.reaches[static_cast<std::size_t>(i)];
            const double margin =
                SPECULATIVE_DISTANCE + length(body.velocity) * dt + info.turning + info.held + gravityDrop;
            const bool between = info.box.maxX > settings.leftWall && info.box.minX < settings.rightWall;
            struct Plane {
                Wall wall;
                bool near;
                KORVEvec2 normal;
                double offset;
            };
            const Plane planes[3] = {
                {FLOOR, settings.floor && info.box.minY < settings.floorY && reach.maxY >= settings.floorY - margin,
                 {0, 1}, settings.floorY},
                {LEFT_WALL, between && reach.minX <= settings.leftWall + margin, {-1, 0}, -settings.leftWall},
                {RIGHT_WALL, between && reach.maxX >= settings.rightWall - margin, {1, 0}, settings.rightWall}};
            for (const Plane& plane : planes) {
                if (!plane.near) continue;
                for (int p = 0; p < static_cast<int>(body.shape.pieces.size()); ++p) {
                    Record r{body.serial,
                             plane.wall,
                             p,
                             0,
                             collideHalfPlane(body.shape.pieces[static_cast<std::size_t>(p)], info.pose, plane.normal,
                                              plane.offset, margin),
                             i,
                             0,
                             {},
                             {},
                             0};
                    if (r.manifold.pointCount == 0) continue;
                    if (const Record* previous = old.find(r.serialA, r.serialB, p, 0)) warmFrom(previous->manifold, r.manifold);
                    out.push_back(r);
                }
            }
        }
    });
    {
        std::vector<std::size_t>& at = s.joinedAt;
        at.assign(static_cast<std::size_t>(bodyChunks) + 1, 0);
        for (std::size_t k = 0; k < static_cast<std::size_t>(bodyChunks); ++k) at[k + 1] = at[k] + s.chunkStatics[k].size();
        s.newStatics.resize(at[static_cast<std::size_t>(bodyChunks)]);
        eachChunk(bodyChunks, BODY_CHUNK, parallelBodies, [&](std::ptrdiff_t chunk) {
            const std::vector<Record>& list = s.chunkStatics[static_cast<std::size_t>(chunk)];
            std::copy(list.begin(), list.end(), s.newStatics.begin() + static_cast<std::ptrdiff_t>(at[static_cast<std::size_t>(chunk)]));
        });
    }

    // Islands: bodies joined by contacts. One awake body, or the hold, wakes its island.
    s.islands.reset(count);
    for (const Record& r : s.newPairs) s.islands.join(r.indexA, r.indexB);
    for (const auto& [a, b] : s.partingPairs) s.islands.join(a, b);
    if (s.heldBody != nullptr) wake(*s.heldBody);
    std::vector<char>& awakeIsland = s.awakeIsland;
    awakeIsland.assign(static_cast<std::size_t>(count), 0);
    std::vector<int>& islandOf = s.islandOf;
    islandOf.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        islandOf[static_cast<std::size_t>(i)] = s.islands.root(i);
        if (bodies[static_cast<std::size_t>(i)]->awake) awakeIsland[static_cast<std::size_t>(islandOf[static_cast<std::size_t>(i)])] = 1;
    }

    // The solver's bodies: the awake ones, in order. In chunks of bodies: the bodies of awake
    // islands woken and counted, then placed after the awake bodies of the chunks before.
    std::vector<int>& awakeAt = s.awakeAt;
    awakeAt.assign(static_cast<std::size_t>(bodyChunks) + 1, 0);
    eachChunk(bodyChunks, BODY_CHUNK, parallelBodies, [&](std::ptrdiff_t chunk) {
        const int last = std::min(count, static_cast<int>(chunk + 1) * BODY_CHUNK);
        int awake = 0;
        for (int i = static_cast<int>(chunk) * BODY_CHUNK; i < last; ++i) {
            KORVErigidBody& body = *bodies[static_cast<std::size_t>(i)];
            if (!body.awake && awakeIsland[static_cast<std::size_t>(islandOf[static_cast<std::size_t>(i)])]) wake(body);
            awake += body.awake ? 1 : 0;
        }
        awakeAt[static_cast<std::size_t>(chunk) + 1] = awake;
    });
    for (std::size_t k = 0; k < static_cast<std::size_t>(bodyChunks); ++k) awakeAt[k + 1] += awakeAt[k];
    s.solverBodies.resize(static_cast<std::size_t>(awakeAt[static_cast<std::size_t>(bodyChunks)]));
    s.solverToBody.resize(s.solverBodies.size());
    eachChunk(bodyChunks, BODY_CHUNK, parallelBodies, [&](std::ptrdiff_t chunk) {
        const int last = std::min(count, static_cast<int>(chunk + 1) * BODY_CHUNK);
        int at = awakeAt[static_cast<std::size_t>(chunk)];
        for (int i = static_cast<int>(chunk) * BODY_CHUNK; i < last; ++i) {
            const KORVErigidBody& body = *bodies[static_cast<std::size_t>(i)];
            if (!body.awake) continue;
            s.infos[static_cast<std::size_t>(i)].solverIndex = at;
            s.solverToBody[static_cast<std::size_t>(at)] = i;
            KORVEsolverBody sb;
            sb.velocity = body.velocity;
            sb.angularVelocity = body.angularVelocity;
            sb.inverseMass = body.inverseMass;
            sb.inverseInertia = body.inverseInertia;
            sb.radius = body.shape.radius;
            s.solverBodies[static_cast<std::size_t>(at++)] = sb;
        }
    });
    const auto solverIndexOf = [&](int index) { return s.infos[static_cast<std::size_t>(index)].solverIndex; };

    // The parting constraints of the bodies passing through each other, along the line between
    // their centres (centres on one spot part along x, the older body to the left).
    s.partings.clear();
    for (const auto& [a, b] : s.partingPairs) {
        const KORVErigidBody& bodyA = *bodies[static_cast<std::size_t>(a)];
        const KORVErigidBody& bodyB = *bodies[static_cast<std::size_t>(b)];
        const double inverseMasses = bodyA.inverseMass + bodyB.inverseMass;
        if (inverseMasses <= 0) continue;
        KORVEpartingConstraint c;
        c.bodyA = solverIndexOf(a);
        c.bodyB = solverIndexOf(b);
        const KORVEvec2 apart = bodyB.position - bodyA.position;
        const double distance = length(apart);
        c.normal = distance > 0 ? (1 / distance) * apart : KORVEvec2{1, 0};
        c.mass = 1 / inverseMasses;
        s.partings.push_back(c);
    }

    // Constraints of the awake contacts, grouped by their bodies; the groups coloured greedily
    // in order so that no colour meets a body twice. The contacts are noted first (their bodies
    // and manifold), and the constraints made from them in colour order, each once in its place.
    // The lists of contacts and their colours are given room for many contacts a body at once, so
    // that a pile which keeps gathering contacts as it settles does not grow them step by step.
    const auto roomFor = [](auto& list, std::size_t count) {
        if (list.capacity() < count) list.reserve(count);
    };
    const std::size_t contactRoom = CONTACTS_A_BODY * static_cast<std::size_t>(count);
    roomFor(s.pending, contactRoom);
    roomFor(s.constraints, contactRoom);
    roomFor(s.pendingOf, contactRoom);
    for (auto* list : {&s.groups, &s.orderedGroups}) roomFor(*list, contactRoom);
    // In chunks of records, the pairs' and then the statics': each chunk's contacts noted, and
    // counted with the groups they begin (a contact begins one where its bodies differ from the
    // contact before); then placed after the chunks before, with their groups.
    const std::ptrdiff_t pairChunks = (static_cast<std::ptrdiff_t>(s.newPairs.size()) + RECORD_CHUNK - 1) / RECORD_CHUNK;
    const std::ptrdiff_t recordChunks =
        pairChunks + (static_cast<std::ptrdiff_t>(s.newStatics.size()) + RECORD_CHUNK - 1) / RECORD_CHUNK;
    if (s.chunkPending.size() < static_cast<std::size_t>(recordChunks)) {
        s.chunkPending.resize(static_cast<std::size_t>(recordChunks));
        for (auto& list : s.chunkPending) {
            if (list.capacity() < static_cast<std::size_t>(RECORD_CHUNK)) list.reserve(static_cast<std::size_t>(RECORD_CHUNK));
        }
    }
    std::vector<int>& innerGroups = s.innerGroups;  // groups a chunk begins after its first contact
    innerGroups.resize(static_cast<std::size_t>(recordChunks));
    const auto sameBodies = [](const PendingContact& p, const PendingContact& q) {
        return p.bodyA == q.bodyA && p.bodyB == q.bodyB;
    };
    eachChunk(recordChunks, RECORD_CHUNK, parallelBodies, [&](std::ptrdiff_t chunk) {
        const bool isStatic = chunk >= pairChunks;
        std::vector<Record>& records = isStatic ? s.newStatics : s.newPairs;
        const std::size_t first = static_cast<std::size_t>(isStatic ? chunk - pairChunks : chunk) * RECORD_CHUNK;
        const std::size_t last = std::min(records.size(), first + RECORD_CHUNK);
        std::vector<PendingContact>& out = s.chunkPending[static_cast<std::size_t>(chunk)];
        out.clear();
        int begun = 0;
        for (std::size_t r = first; r < last; ++r) {
            Record& record = records[r];
            const int a = solverIndexOf(record.indexA);
            if (a < 0) continue;
            const PendingContact c{a, isStatic ? -1 : solverIndexOf(record.indexB), &record.manifold,
                                   isStatic ? 0 : REST_GAP};
            if (!out.empty() && !sameBodies(out.back(), c)) ++begun;
            out.push_back(c);
        }
        innerGroups[static_cast<std::size_t>(chunk)] = begun;
    });
    std::vector<int>& pendingAt = s.pendingAt;
    std::vector<int>& groupAt = s.groupAt;
    pendingAt.assign(static_cast<std::size_t>(recordChunks) + 1, 0);
    groupAt.assign(static_cast<std::size_t>(recordChunks) + 1, 0);
    const PendingContact* previous = nullptr;
    for (std::size_t k = 0; k < static_cast<std::size_t>(recordChunks); ++k) {
        const std::vector<PendingContact>& list = s.chunkPending[k];
        const bool begins = !list.empty() && (previous == nullptr || !sameBodies(*previous, list.front()));
        pendingAt[k + 1] = pendingAt[k] + static_cast<int>(list.size());
        groupAt[k + 1] = groupAt[k] + (list.empty() ? 0 : innerGroups[k] + (begins ? 1 : 0));
        if (!list.empty()) previous = &list.back();
    }
    s.pending.resize(static_cast<std::size_t>(pendingAt[static_cast<std::size_t>(recordChunks)]));
    s.groups.resize(static_cast<std::size_t>(groupAt[static_cast<std::size_t>(recordChunks)]));
    // A group's end is where the next begins, written by the chunk that begins it; the last's, here.
    if (!s.groups.empty()) s.groups.back().end = static_cast<int>(s.pending.size());
    eachChunk(recordChunks, RECORD_CHUNK, parallelBodies, [&](std::ptrdiff_t chunk) {
        const std::vector<PendingContact>& list = s.chunkPending[static_cast<std::size_t>(chunk)];
        const int at = pendingAt[static_cast<std::size_t>(chunk)];
        int g = groupAt[static_cast<std::size_t>(chunk)];
        const int groupsEnd = groupAt[static_cast<std::size_t>(chunk) + 1];
        // Whether the first contact begins a group: the chunk's groups are more than those it
        // begins after its first.
        const bool firstBegins = !list.empty() && groupsEnd - g > innerGroups[static_cast<std::size_t>(chunk)];
        for (std::size_t j = 0; j < list.size(); ++j) {
            const int place = at + static_cast<int>(j);
            s.pending[static_cast<std::size_t>(place)] = list[j];
            if (j == 0 ? firstBegins : !sameBodies(list[j - 1], list[j])) {
                s.groups[static_cast<std::size_t>(g)].begin = place;
                if (g > 0) s.groups[static_cast<std::size_t>(g) - 1].end = place;
                ++g;
            }
        }
    });
    // Emptied, not replaced, so that each colour keeps its memory from step to step.
    s.colours.resize(COLOURS + 1);
    for (std::vector<int>& list : s.colours) {
        list.clear();
        roomFor(list, contactRoom);
    }
    s.colourMasks.assign(s.solverBodies.size(), 0);
    for (int g = 0; g < static_cast<int>(s.groups.size()); ++g) {
        const PendingContact& c = s.pending[static_cast<std::size_t>(s.groups[static_cast<std::size_t>(g)].begin)];
        int colour = COLOURS;
        for (int k = 0; k < COLOURS; ++k) {
            const std::uint32_t bit = 1u << k;
            if ((s.colourMasks[static_cast<std::size_t>(c.bodyA)] & bit) != 0) continue;
            if (c.bodyB >= 0 && (s.colourMasks[static_cast<std::size_t>(c.bodyB)] & bit) != 0) continue;
            colour = k;
            s.colourMasks[static_cast<std::size_t>(c.bodyA)] |= bit;
            if (c.bodyB >= 0) s.colourMasks[static_cast<std::size_t>(c.bodyB)] |= bit;
            break;
        }
        s.colours[static_cast<std::size_t>(colour)].push_back(g);
    }
    // Stored colour by colour, so that each pass runs through memory in order: the constraint at
    // each place is made from the contact noted at pendingOf's, when the stages prepare it.
    s.orderedGroups.clear();
    s.pendingOf.clear();
    for (std::vector<int>& list : s.colours) {
        for (int& g : list) {
            const Group group = s.groups[static_cast<std::size_t>(g)];
            g = static_cast<int>(s.orderedGroups.size());
            const int at = static_cast<int>(s.pendingOf.size());
            s.orderedGroups.push_back({at, at + group.end - group.begin});
            for (int k = group.begin; k < group.end; ++k) s.pendingOf.push_back(k);
        }
    }
    s.groups.swap(s.orderedGroups);
    s.constraints.resize(s.pendingOf.size());

    KORVEsolverBody* solverBodies = s.solverBodies.data();
    KORVEcontactConstraint* constraints = s.constraints.data();
    const Group* groups = s.groups.data();

    const int substeps = std::max(1, settings.substeps);
    KORVEsolverContext context;
    context.h = dt / substeps;
    context.inverseH = 1 / context.h;
    const double hertz = std::min(CONTACT_HERTZ, 0.25 * context.inverseH);
    context.contactSoftness = makeSoftness(hertz, CONTACT_DAMPING_RATIO, context.h);
    context.staticSoftness = makeSoftness(2 * hertz, CONTACT_DAMPING_RATIO, context.h);
    context.friction = settings.friction;
    context.rollingResistance = ROLLING_RESISTANCE;
    context.restitution = settings.restitution;
    context.restitutionThreshold = settings.restitutionThreshold;
    context.maxPushSpeed = MAX_PUSH_SPEED;

    int heldIndex = -1;
    if (s.heldBody != nullptr) {
        heldIndex = solverIndexOf(static_cast<int>(std::lower_bound(serials.begin(), serials.end(), s.heldBody->serial) - serials.begin()));
        s.joint.prepare(solverBodies[heldIndex], s.heldBody->position, s.heldBody->rotation, s.heldBody->shape.mass, context.h);
    }
    const double h = context.h;
    const KORVEvec2 gravityStep = h * settings.gravity;
    const double heldDamping = 1 / (1 + h * KORVEmouseJoint::ANGULAR_DAMPING);
    const double restingDamping = 1 / (1 + h * RESTING_ANGULAR_DAMPING);
    // Per solver body: whether it touched something when the step began (set as the contacts are
    // prepared), and whether it touched or was pushed in the step (set as they are stored). Set by
    // any contact's block, so atomic; only ever set, so the order does not matter.
    if (s.flagRoom < s.solverBodies.size()) {
        s.flagRoom = s.solverBodies.size() + s.solverBodies.size() / 2;
        s.resting = std::make_unique<std::atomic<bool>[]>(s.flagRoom);
        s.touched = std::make_unique<std::atomic<bool>[]>(s.flagRoom);
    }
    for (std::size_t k = 0; k < s.solverBodies.size(); ++k) {
        s.resting[k].store(false, std::memory_order_relaxed);
        s.touched[k].store(false, std::memory_order_relaxed);
    }
    std::atomic<bool>* resting = s.resting.get();
    std::atomic<bool>* touched = s.touched.get();
    const auto setFlags = [](std::atomic<bool>* flags, const KORVEcontactConstraint& c) {
        flags[c.bodyA].store(true, std::memory_order_relaxed);
        if (c.bodyB >= 0) flags[c.bodyB].store(true, std::memory_order_relaxed);
    };

    // The solving as stages: the contacts prepared; in each substep the bodies given gravity
    // (and the held one its hold's last impulse), the contacts warm-started colour by colour, the
    // hold and the parting pairs solved, the contacts solved, the bodies moved, the parting pairs
    // and contacts relaxed; then restitution, the impulses stored and the bodies' new states. A
    // colour's blocks touch each body at most once; the overflow colour is one block, in order.
    const std::ptrdiff_t solverCount = static_cast<std::ptrdiff_t>(s.solverBodies.size());
    const std::ptrdiff_t constraintCount = static_cast<std::ptrdiff_t>(s.constraints.size());
    const auto blocksOf = [](std::ptrdiff_t items, int size) {
        return static_cast<int>((items + size - 1) / std::max(size, 1));
    };
    const int bodyBlocks = blocksOf(solverCount, blocks.bodies);
    const int constraintBlocks = blocksOf(constraintCount, blocks.contacts);
    const bool holdOrParting = heldIndex >= 0 || !s.partings.empty();
    KORVEstages& stages = s.stages;
    stages.clear();
    const auto addColours = [&](Stage kind) {
        for (int colour = 0; colour <= COLOURS; ++colour) {
            const auto groupCount = static_cast<std::ptrdiff_t>(s.colours[static_cast<std::size_t>(colour)].size());
            stages.add(kind, colour, colour < COLOURS ? blocksOf(groupCount, blocks.groups) : groupCount > 0 ? 1 : 0);
        }
    };
    stages.add(PREPARE, 0, constraintBlocks);
    for (int substep = 0; substep < substeps; ++substep) {
        stages.add(ACCELERATE, 0, bodyBlocks);
        addColours(WARM_START);
        if (holdOrParting) stages.add(HOLD_AND_PART, substep, 1);
        addColours(SOLVE);
        stages.add(MOVE, 0, bodyBlocks);
        if (!s.partings.empty()) stages.add(RELAX_PARTING, 0, 1);
        addColours(RELAX);
    }
    addColours(RESTITUTION);
    stages.add(STORE, 0, constraintBlocks);
    stages.add(FINISH, 0, bodyBlocks);

    // The items [begin, end) of block b of `size` items a block.
    const auto range = [](int b, int size, std::ptrdiff_t count) {
        const std::ptrdiff_t begin = static_cast<std::ptrdiff_t>(b) * size;
        return std::pair{begin, std::min(count, begin + size)};
    };
    const auto block = [&](const KORVEstage& stage, int b) {
        const auto eachGroup = [&](const auto& work) {
            const std::vector<int>& list = s.colours[static_cast<std::size_t>(stage.what)];
            const auto [begin, end] = stage.what < COLOURS ? range(b, blocks.groups, static_cast<std::ptrdiff_t>(list.size()))
                                                           : std::pair{std::ptrdiff_t{0}, static_cast<std::ptrdiff_t>(list.size())};
            for (std::ptrdiff_t k = begin; k < end; ++k) {
                const Group& g = groups[list[static_cast<std::size_t>(k)]];
                for (int c = g.begin; c < g.end; ++c) work(constraints[c]);
            }
        };
        switch (static_cast<Stage>(stage.kind)) {
        case PREPARE: {
            const auto [begin, end] = range(b, blocks.contacts, constraintCount);
            for (std::ptrdiff_t k = begin; k < end; ++k) {
                const PendingContact& p = s.pending[static_cast<std::size_t>(s.pendingOf[static_cast<std::size_t>(k)])];
                KORVEcontactConstraint& c = constraints[k];
                c = KORVEcontactConstraint{};
                c.bodyA = p.bodyA;
                c.bodyB = p.bodyB;
                c.manifold = p.manifold;
                c.gap = p.gap;
                for (int i = 0; i < c.manifold->pointCount; ++i) {
                    if (!(c.manifold->points[i].separation - c.gap > LINEAR_SLOP)) setFlags(resting, c);
                }
                prepareContact(c, solverBodies);
            }
            break;
        }
        case ACCELERATE: {
            const auto [begin, end] = range(b, blocks.bodies, solverCount);
            for (std::ptrdiff_t k = begin; k < end; ++k) {
                KORVEsolverBody& sb = solverBodies[k];
                if (sb.inverseMass > 0) sb.velocity += gravityStep;
                if (k == heldIndex) sb.angularVelocity *= heldDamping;
                if (resting[k].load(std::memory_order_relaxed)) sb.angularVelocity *= restingDamping;
                if (k == heldIndex) s.joint.warmStart(sb);
            }
            break;
        }
        case WARM_START:
            eachGroup([&](const KORVEcontactConstraint& c) { warmStartContact(c, solverBodies); });
            break;
        case HOLD_AND_PART:
            if (heldIndex >= 0) s.joint.solve(solverBodies[heldIndex], stage.what * h, dt);
            for (KORVEpartingConstraint& c : s.partings) {
                c.impulse = 0;
                solveParting(c, solverBodies, PARTING_SPEED);
            }
            break;
        case SOLVE:
            eachGroup([&](KORVEcontactConstraint& c) { solveContact(c, solverBodies, context, true); });
            break;
        case MOVE: {
            const auto [begin, end] = range(b, blocks.bodies, solverCount);
            for (std::ptrdiff_t k = begin; k < end; ++k) {
                KORVEsolverBody& sb = solverBodies[k];
                sb.angularVelocity = std::clamp(sb.angularVelocity, -MAX_TURNING, MAX_TURNING);
                sb.deltaPosition += h * sb.velocity;
                sb.deltaRotation = integrateRotation(sb.deltaRotation, h * sb.angularVelocity);
            }
            break;
        }
        case RELAX_PARTING:
            for (KORVEpartingConstraint& c : s.partings) solveParting(c, solverBodies, 0);
            break;
        case RELAX:
            eachGroup([&](KORVEcontactConstraint& c) { solveContact(c, solverBodies, context, false); });
            break;
        case RESTITUTION:
            eachGroup([&](KORVEcontactConstraint& c) { applyRestitution(c, solverBodies, context); });
            break;
        case STORE: {
            const auto [begin, end] = range(b, blocks.contacts, constraintCount);
            for (std::ptrdiff_t k = begin; k < end; ++k) {
                const KORVEcontactConstraint& c = constraints[k];
                storeContact(c, solverBodies);
                // What touched has landed: touching now, or pushed at some substep of this step (a
                // body that bounces never rests at the slop).
                for (int i = 0; i < c.pointCount; ++i) {
                    if (!(c.manifold->points[i].separation - c.gap > LINEAR_SLOP) || c.points[i].maxNormalImpulse > 0) {
                        setFlags(touched, c);
                    }
                }
            }
            break;
        }
        case FINISH: {
            // The bodies' new poses and motions.
            const auto [begin, end] = range(b, blocks.bodies, solverCount);
            for (std::ptrdiff_t k = begin; k < end; ++k) {
                KORVErigidBody& body = *bodies[static_cast<std::size_t>(s.solverToBody[static_cast<std::size_t>(k)])];
                const KORVEsolverBody& sb = solverBodies[k];
                body.position += sb.deltaPosition;
                const KORVErot q = body.rotation;
                const KORVErot d = sb.deltaRotation;
                const double c = d.c * q.c - d.s * q.s;
                const double sn = d.s * q.c + d.c * q.s;
                const double size = std::sqrt(c * c + sn * sn);
                body.rotation = {c / size, sn / size};
                body.velocity = sb.velocity;
                body.angularVelocity = std::clamp(sb.angularVelocity, -MAX_TURNING, MAX_TURNING);
                if (touched[k].load(std::memory_order_relaxed)) body.landed = true;
            }
            break;
        }
        }
    };
    // One hand-out for the whole solving: every call parallelFor makes enters the stages once.
    // The calling thread enters after it too, finding them done or, had no call been made,
    // running them all.
    stages.reset();
    if (parallelFor && s.constraints.size() >= blocks.parallelContacts) {
        parallelFor(constraintCount, [&](std::ptrdiff_t, std::ptrdiff_t) { stages.enter(block); });
    }
    stages.enter(block);

    // Sleep: an island whose every body has been slow long enough stops, unless it is held.
    {
        std::vector<double>& islandSleep = s.islandSleep;
        islandSleep.assign(static_cast<std::size_t>(count), 1e300);
        for (int i = 0; i < count; ++i) {
            KORVErigidBody& body = *bodies[static_cast<std::size_t>(i)];
            if (!body.awake) continue;
            const bool slow = length(body.velocity) + body.shape.radius * std::fabs(body.angularVelocity) < SLEEP_SPEED;
            body.sleepTime = slow && &body != s.heldBody ? body.sleepTime + dt : 0;
            double& least = islandSleep[static_cast<std::size_t>(islandOf[static_cast<std::size_t>(i)])];
            least = std::min(least, body.sleepTime);
        }
        for (int i = 0; i < count; ++i) {
            KORVErigidBody& body = *bodies[static_cast<std::size_t>(i)];
            if (!body.awake || islandSleep[static_cast<std::size_t>(islandOf[static_cast<std::size_t>(i)])] < TIME_TO_SLEEP) continue;
            body.awake = false;
            body.velocity = {};
            body.angularVelocity = 0;
        }
    }

    s.touching = 0;
    for (const auto& [list, gap] : {std::pair{&s.newPairs, REST_GAP}, std::pair{&s.newStatics, 0.0}}) {
        for (const Record& r : *list) {
            for (int i = 0; i < r.manifold.pointCount; ++i) s.touching += r.manifold.points[i].separation - gap <= LINEAR_SLOP ? 1 : 0;
        }
    }
    // Each manifold between bodies touches both, A along its normal and B against it: counted
    // body by body, then placed.
    s.touchStart.assign(static_cast<std::size_t>(count) + 1, 0);
    for (const Record& r : s.newPairs) {
        if (r.manifold.pointCount == 0) continue;
        ++s.touchStart[static_cast<std::size_t>(r.indexA) + 1];
        ++s.touchStart[static_cast<std::size_t>(r.indexB) + 1];
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) s.touchStart[k + 1] += s.touchStart[k];
    roomFor(s.touches, 2 * contactRoom);
    s.touches.resize(static_cast<std::size_t>(s.touchStart[static_cast<std::size_t>(count)]));
    s.touchFill.assign(s.touchStart.begin(), s.touchStart.end() - 1);
    for (const Record& r : s.newPairs) {
        const KORVEmanifold& m = r.manifold;
        if (m.pointCount == 0) continue;
        double nearest = m.points[0].separation;
        for (int i = 1; i < m.pointCount; ++i) nearest = std::min(nearest, m.points[i].separation);
        s.touches[static_cast<std::size_t>(s.touchFill[static_cast<std::size_t>(r.indexA)]++)] = {m.normal, nearest};
        s.touches[static_cast<std::size_t>(s.touchFill[static_cast<std::size_t>(r.indexB)]++)] = {-m.normal, nearest};
    }
    // Pairs passing through each other that sleep stay so: the broad phase skips them.
    for (const auto& pair : s.passing) {
        const auto a = placeOf(pair.first);
        const auto b = placeOf(pair.second);
        if (a >= 0 && b >= 0 && !s.moving[static_cast<std::size_t>(a)] && !s.moving[static_cast<std::size_t>(b)]) {
            s.newPassing.push_back(pair);
        }
    }
    std::sort(s.newPassing.begin(), s.newPassing.end());
    s.passing.swap(s.newPassing);
    s.serials.swap(serials);
    s.pairs.swap(s.newPairs);
    s.statics.swap(s.newStatics);
}
