// The rigid world's numbers do not depend on how they are found or on how many threads solve
// them: the sweep gives the brute force's pairs, and a pile stepped either way, or on eight or
// three threads, ends in the same bytes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "physics/korve_broad_phase.h"
#include "physics/korve_rigid_world.h"
#include "tests/physics/rigid_test_bodies.h"

namespace {

TEST(BroadPhaseTest, TheSweepFindsTheBruteForcePairsOverRandomBoxes) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 600);
    std::uniform_real_distribution<double> extent(0.5, 60);
    std::size_t pairs = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const int count = 50 + trial * 20;
        std::vector<KORVEbox> boxes;
        std::vector<char> moving;
        for (int i = 0; i < count; ++i) {
            const double x = at(random);
            const double y = at(random);
            // Some boxes share edges exactly: touching counts as overlapping.
            const double w = trial % 3 == 0 ? 10 : extent(random);
            boxes.push_back({x, y, x + w, y + extent(random)});
            // All moving, most still, or just a few moving.
            moving.push_back(trial % 3 == 0 || (trial % 3 == 1 ? random() % 4 == 0 : random() % 50 == 0) ? 1 : 0);
        }
        std::vector<std::pair<int, int>> swept;
        std::vector<std::pair<int, int>> every;
        KORVEsweepScratch scratch;
        findPairs(boxes, moving, KORVEbroadPhase::sweep, swept, scratch);
        findPairs(boxes, moving, KORVEbroadPhase::bruteForce, every, scratch);
        EXPECT_EQ(swept, every) << trial;
        pairs += every.size();
    }
    EXPECT_GT(pairs, 1000u);
}

// The sweep keeps its order of boxes from call to call: boxes that creep, boxes that all jump
// elsewhere (past what insertion would fix quickly) and a changed count still give the brute
// force's pairs.
TEST(BroadPhaseTest, TheSweepsKeptOrderFollowsBoxesThatMoveJumpOrChangeInCount) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0, 600);
    std::uniform_real_distribution<double> creep(-3, 3);
    std::uniform_real_distribution<double> extent(0.5, 40);
    std::vector<KORVEbox> boxes;
    const auto addBox = [&] {
        const double x = at(random);
        const double y = at(random);
        boxes.push_back({x, y, x + extent(random), y + extent(random)});
    };
    for (int i = 0; i < 300; ++i) addBox();
    KORVEsweepScratch scratch;
    for (int call = 0; call < 60; ++call) {
        if (call % 20 == 10) {
            for (KORVEbox& box : boxes) {
                const double x = at(random);
                box = {x, box.minY, x + (box.maxX - box.minX), box.maxY};
            }
        } else if (call % 20 == 15) {
            addBox();
        } else {
            for (KORVEbox& box : boxes) {
                const double dx = creep(random);
                box = {box.minX + dx, box.minY, box.maxX + dx, box.maxY};
            }
        }
        const std::vector<char> moving(boxes.size(), 1);
        std::vector<std::pair<int, int>> swept;
        std::vector<std::pair<int, int>> every;
        findPairs(boxes, moving, KORVEbroadPhase::sweep, swept, scratch);
        KORVEsweepScratch fresh;
        findPairs(boxes, moving, KORVEbroadPhase::bruteForce, every, fresh);
        ASSERT_EQ(swept, every) << call;
    }
}


// The bytes of every body's pose and motion.
std::vector<unsigned char> stateOf(const std::vector<KORVErigidBody*>& bodies) {
    std::vector<unsigned char> bytes;
    for (const KORVErigidBody* b : bodies) {
        const double values[7] = {b->position.x, b->position.y, b->rotation.c, b->rotation.s,
                                  b->velocity.x, b->velocity.y, b->angularVelocity};
        const auto* raw = reinterpret_cast<const unsigned char*>(values);
        bytes.insert(bytes.end(), raw, raw + sizeof(values));
        bytes.push_back(b->awake ? 1 : 0);
    }
    return bytes;
}

// Threads that run work over [0, count) in as many ranges at once, each call waiting until all
// are done.
class Threads {
public:
    explicit Threads(std::ptrdiff_t count) : count(count) {
        for (std::ptrdiff_t t = 0; t < count; ++t) threads.emplace_back([this, t] { serve(t); });
    }
    ~Threads() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wakeUp.notify_all();
        for (std::thread& thread : threads) thread.join();
    }
    void operator()(std::ptrdiff_t items, const std::function<void(std::ptrdiff_t, std::ptrdiff_t)>& work) {
        std::unique_lock<std::mutex> lock(mutex);
        job = &work;
        jobCount = items;
        running = static_cast<std::ptrdiff_t>(threads.size());
        ++generation;
        wakeUp.notify_all();
        finished.wait(lock, [this] { return running == 0; });
    }

private:
    void serve(std::ptrdiff_t t) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wakeUp.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            const auto* work = job;
            const std::ptrdiff_t begin = jobCount * t / count;
            const std::ptrdiff_t end = jobCount * (t + 1) / count;
            lock.unlock();
            if (begin < end) (*work)(begin, end);
            lock.lock();
            if (--running == 0) finished.notify_one();
        }
    }
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::condition_variable finished;
    const std::function<void(std::ptrdiff_t, std::ptrdiff_t)>* job = nullptr;
    std::ptrdiff_t jobCount = 0;
    std::ptrdiff_t running = 0;
    std::uint64_t generation = 0;
    bool stopping = false;
    const std::ptrdiff_t count;
    std::vector<std::thread> threads;
};

// Boxes of random sizes and turns rained in rows onto the floor, one of them grabbed and
// dragged through the others, one thrown, and a few taken away: the world's whole step, on the
// calling thread alone or on `threads` threads, the solving cut into `blocks`.
std::vector<unsigned char> rainedPile(KORVEbroadPhase broadPhase, unsigned seed, int threads = 0,
                                      KORVEsolverBlocks blocks = {}) {
    KORVErigidWorld world;
    world.broadPhase = broadPhase;
    std::unique_ptr<Threads> pool;
    if (threads > 0) {
        pool = std::make_unique<Threads>(threads);
        world.parallelFor = [&pool](std::ptrdiff_t count, const auto& work) { (*pool)(count, work); };
        // The pile's few hundred contacts are solved, and its few hundred bodies met, on the
        // threads too.
        blocks.parallelContacts = 0;
        blocks.parallelBodies = 0;
        world.blocks = blocks;
    }
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> size(4, 16);
    std::uniform_real_distribution<double> spin(-3, 3);
    std::vector<std::unique_ptr<KORVErigidBody>> owned;
    std::vector<KORVErigidBody*> bodies;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 30; ++column) {
            owned.push_back(makeBox(15 + column * 20.5, 440 - row * 25, size(random), size(random)));
            owned.back()->angularVelocity = spin(random);
            world.add(*owned.back());
            bodies.push_back(owned.back().get());
        }
    }
    for (int step = 0; step < 250; ++step) {
        if (step == 60) world.grab(*bodies[200], bodies[200]->position);
        if (step > 60 && step < 100) world.moveGrab(bodies[200]->position + KORVEvec2{5, 3}, {500, 300});
        if (step == 100) world.release();
        if (step == 120) bodies[5]->velocity = {15000, -3000};
        if (step == 150) bodies.erase(bodies.begin() + 40, bodies.begin() + 45);
        world.step(0.01, bodies);
    }
    return stateOf(bodies);
}

TEST(RigidDeterminismTest, TheBroadPhaseAndTheThreadsDoNotChangeTheNumbers) {
    for (unsigned seed : {1u, 2u}) {
        const std::vector<unsigned char> reference = rainedPile(KORVEbroadPhase::sweep, seed);
        EXPECT_EQ(rainedPile(KORVEbroadPhase::sweep, seed), reference) << "not repeatable";
        EXPECT_EQ(rainedPile(KORVEbroadPhase::bruteForce, seed), reference) << "brute force differs";
        // Spinning threads are many times slower in the sanitizers' build, which leaves them out;
        // one scene is enough.
#ifndef QUILLMOTE_SANITIZED
        if (seed == 1) {
            EXPECT_EQ(rainedPile(KORVEbroadPhase::sweep, seed, 8), reference) << "eight threads differ";
            // An odd count of threads taking blocks of one item each: every stage's blocks are
            // shared out unevenly and claimed in turn, and a thread often finds none left.
            EXPECT_EQ(rainedPile(KORVEbroadPhase::sweep, seed, 3, KORVEsolverBlocks{1, 1, 1, 0}), reference)
                << "three threads in blocks of one differ";
        }
#endif
    }
}

}  // namespace
