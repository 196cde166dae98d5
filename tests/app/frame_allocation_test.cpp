// Counts heap allocations during whole frames of the program on the headless host (frame
// callback, clear, draw, flip and show) with 500 letters on the screen: in the steady state there
// are none. Its own test binary, since it replaces the global operator new and malloc.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letters.h"
#include "framework/blitpane.h"
#include "hosts/headless/headless_host.h"
#include "platform/testhooks/testhooks.h"
#include "tests/support/test_font.h"

namespace {

// Under AddressSanitizer, which brings its own malloc, only operator new is counted; otherwise
// malloc, calloc and realloc are, operator new among their callers.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool COUNTS_MALLOC = false;
#else
constexpr bool COUNTS_MALLOC = true;
#endif

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void countOne() {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

void* allocate(std::size_t size) {
    if (!COUNTS_MALLOC) {
        countOne();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* malloc(std::size_t size) {
    countOne();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    countOne();
    return __libc_calloc(count, size);
}
void* realloc(void* memory, std::size_t size) {
    countOne();
    return __libc_realloc(memory, size);
}
}
#endif

namespace {

using platform::InputEvent;

constexpr int LETTERS = 500;
constexpr int WARM_UP_FRAMES = 5;
constexpr int COUNTED_FRAMES = 100;
constexpr int LEAVING_LETTERS = 40;

class FrameAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAppState();
        platform::setHost(&host);
        platform::resetForTesting();
        platform::testing::setCallLogEnabled(false);
        resetFrameworkState();
        appState.fontFile = testFontPath();
        ASSERT_FALSE(appState.fontFile.empty());
    }

    void TearDown() override {
        platform::resetForTesting();
        resetFrameworkState();
        resetAppState();
    }

    void ticks(int count) {
        InputEvent event;
        event.kind = InputEvent::Kind::Tick;
        event.count = count;
        host.enqueue(event);
    }

    hosts::HeadlessHost host;
};

// 500 letters in rows over the upper screen; they fall but stay on it for the frames counted.
void spawnLetters() {
    const char text[] = "quillMoteLettersFall";
    for (int i = 0; i < LETTERS; ++i) {
        appState.pen = KORVEvector(20.0 * (i % 28), 100.0 + 20.0 * (i / 28 % 10), 0);
        spawnLetter(text[i % (sizeof text - 1)], 3.0 - (i % 7));
    }
    // And letters that leave over the left edge during the frames counted: letter k has its
    // rightmost particle k/4 pixels inside the screen and every particle moving left at 30 pixels
    // per second, so it is gone after about k frames.
    for (int k = 0; k < LEAVING_LETTERS; ++k) {
        appState.pen = KORVEvector(300, 200, 0);
        spawnLetter('o', 0.0);
        KORVEsystem& letter = *appState.letters.back().system;
        double right = 0;
        for (const KORVEparticle p : letter.particles) right = std::max(right, p.position().x);
        letter.translate(KORVEvector(0.25 * (k + WARM_UP_FRAMES) - right, 0, 0));
        for (const KORVEparticle p : letter.particles) p.velocity() = KORVEvector(-30, 0, 0);
    }
}

// Filled and then outlined triangles, each after a few frames to warm up; letters leave on the way.
TEST_F(FrameAllocationTest, SteadyFramesOfFiveHundredLettersAllocateNothing) {
    struct Counted {
        long allocations = -1;
        std::size_t lettersBefore = 0;
        std::size_t letters = 0;
        std::size_t frames = 0;
    };
    Counted counted[2];
    for (int mode = 0; mode < 2; ++mode) {
        host.enqueueCall([mode] {
            appState.outlineMode = mode == 1;
            spawnLetters();
        });
        ticks(WARM_UP_FRAMES);
        // The calls capture little enough for std::function to keep them without the heap: they
        // are copied when they run.
        Counted* it = &counted[mode];
        host.enqueueCall([this, it] {
            it->frames = host.framesShown();
            it->lettersBefore = appState.letters.size();
            allocations = 0;
            counting = true;
        });
        ticks(COUNTED_FRAMES);
        host.enqueueCall([this, it] {
            counting = false;
            it->allocations = allocations.load();
            it->frames = host.framesShown() - it->frames;
            it->letters = appState.letters.size();
            clearLetters();
        });
    }
    ASSERT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "filled" : "outlined");
        EXPECT_EQ(counted[mode].frames, static_cast<std::size_t>(COUNTED_FRAMES));
        EXPECT_GT(counted[mode].lettersBefore, static_cast<std::size_t>(LETTERS) + LEAVING_LETTERS / 2)
            << "most leaving letters leave while the allocations are counted";
        EXPECT_EQ(counted[mode].letters, static_cast<std::size_t>(LETTERS))
            << "the leaving ones left, the others stayed";
        EXPECT_EQ(counted[mode].allocations, 0);
    }
}

// 2,000 letters on up to eight threads: the step, the point refresh and the drawing's bands each
// run on several of them (8, 5 and 8), and steady frames still allocate nothing. The thread
// pool's workers set up memory of their own (for their tasks) the first times they take part,
// which under load may be some dozens of frames in: the warm-up is longer.
TEST_F(FrameAllocationTest, SteadyFramesOnSeveralThreadsInEveryPartAllocateNothing) {
    constexpr int MANY_LETTERS = 2000;
    constexpr int POOL_WARM_UP_FRAMES = 60;
    long counted = -1;
    std::size_t letters = 0;
    host.enqueueCall([] {
        appState.threads = 8;
        const char text[] = "quillMoteLettersFall";
        for (int i = 0; i < MANY_LETTERS; ++i) {
            appState.pen = KORVEvector((i * 37) % 560, 60 + (i * 53) % 300, 0);
            spawnLetter(text[i % (sizeof text - 1)], 3.0 - (i % 7));
        }
    });
    ticks(POOL_WARM_UP_FRAMES);
    host.enqueueCall([] {
        allocations = 0;
        counting = true;
    });
    ticks(20);
    host.enqueueCall([&counted, &letters] {
        counting = false;
        counted = allocations.load();
        letters = appState.letters.size();
        clearLetters();
    });
    ASSERT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);
    EXPECT_EQ(letters, static_cast<std::size_t>(MANY_LETTERS));
    EXPECT_EQ(counted, 0);
}

// Firm letters falling onto the floor and one another: the rigid world's contacts, islands and
// solver reuse their buffers, so steady frames allocate nothing either.
TEST_F(FrameAllocationTest, SteadyFramesOfFirmLettersMeetingAllocateNothing) {
    constexpr int FIRM_LETTERS = 120;
    constexpr int FIRM_WARM_UP_FRAMES = 30;
    constexpr int FIRM_COUNTED_FRAMES = 30;
    long counted = -1;
    std::size_t contacts = 0;
    host.enqueueCall([] {
        appState.firmMode = true;
        const char text[] = "quillMoteLettersFall";
        for (int i = 0; i < FIRM_LETTERS; ++i) {
            appState.pen = KORVEvector(40.0 * (i % 15), 470.0 - 45.0 * (i / 15), 0);
            spawnLetter(text[i % (sizeof text - 1)], 3.0 - (i % 7));
        }
    });
    ticks(FIRM_WARM_UP_FRAMES);
    host.enqueueCall([] {
        allocations = 0;
        counting = true;
    });
    ticks(FIRM_COUNTED_FRAMES);
    host.enqueueCall([&] {
        counting = false;
        counted = allocations.load();
        contacts = appState.frameContacts;
        clearLetters();
    });
    ASSERT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);
    EXPECT_GT(contacts, 0u) << "the letters meet while the allocations are counted";
    EXPECT_EQ(counted, 0);
}

}  // namespace
