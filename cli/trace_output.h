// The per-frame trace: one JSON object a line with the program's state after a frame was shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/letters.h"
#include "physics/korve_particle.h"
#include "platform/host.h"

namespace quillmote {

// One letter's body: how many particles it has, their mean position and their bounding box, in
// screen pixels. With no particles the position and the box are not numbers (written as null).
struct BodySummary {
    std::size_t particles = 0;
    double cx = 0, cy = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool firm = false;     // the letter was spawned firm
    bool grabbed = false;  // the left button holds it
    // A firm letter's frame: the centre in pixels, the angle in radians, whether it sleeps.
    double frameX = 0, frameY = 0, frameAngle = 0;
    bool asleep = false;
};

struct TraceRecord {
    std::uint64_t frame = 0;  // counted from 1
    std::size_t letters = 0;
    std::int64_t points = 0;
    double penX = 0, penY = 0;
    double typingSpin = 0;
    std::int32_t fontSize = 0;
    bool running = false;
    bool outline = false;
    bool firm = false;  // letters spawned now are firm
    std::int32_t wordIndex = 0;
    // Contacts the frame's pass between firm letters resolved; written only while firm letters
    // play (the mode is firm or a firm letter is on screen).
    std::size_t contacts = 0;
    bool play = false;
    std::uint64_t ink = 0;
    std::vector<BodySummary> bodies;  // oldest letter first
    // When bodiesWritten, the bodies' objects are already written (writeBody), in place of
    // `bodies`: writtenBody(i) is body i's, oldest first, for each i below writtenBodies. They are
    // copied into the line where they lie, with no join of their own.
    bool bodiesWritten = false;
    std::size_t writtenBodies = 0;
    const std::string& (*writtenBody)(std::size_t i) = nullptr;
    // The most threads that summarizing and formatting the bodies, and counting the ink, may use;
    // not written.
    int threads = 1;
};

// The palette index that the screen is cleared to: the last entry, white.
constexpr unsigned char BACKGROUND_INDEX = 0xFF;

// The count, mean position and bounding box of `particles`.
BodySummary summarizeBody(const KORVEparticleList& particles);
// The same from a body's bounds (boundParticles'), flags left false.
BodySummary summaryOf(const ParticleBounds& bounds);
// Appends the body's object, as a trace line lists it, to `out`.
void writeBody(std::string& out, const BodySummary& body);

// The bodies of a trace line come in runs of this many consecutive ones, each run summarized, or
// formatted into a buffer of its own, on one thread.
constexpr std::size_t TRACE_BODIES_PER_RUN = 32;
// The fewest bodies that pay for a thread of their own: fewer cost more to wake and wait for than
// they save.
constexpr std::size_t TRACE_BODIES_PER_THREAD = 256;

// Calls visit(context, begin, end) for every run [begin, end) of TRACE_BODIES_PER_RUN bodies (the
// last one shorter) out of `bodies`, dealt as the frame deals its letters, on up to `threads`
// threads of the frame's pool, one for every TRACE_BODIES_PER_THREAD bodies. Returns when every
// call has returned.
void forEachTraceRun(std::size_t bodies, int threads, void (*visit)(void* context, std::size_t begin, std::size_t end),
                     void* context);

// Sets bodies[i] to summarizeBody(particlesOf(i)) for every body, its flags left false, on up to
// `threads` threads. Each summary is the same arithmetic on any thread, so the result does not
// depend on `threads`.
template <typename ParticlesOf>
void summarizeBodies(std::vector<BodySummary>& bodies, int threads, const ParticlesOf& particlesOf) {
    struct Context {
        std::vector<BodySummary>& bodies;
        const ParticlesOf& particlesOf;
    } context{bodies, particlesOf};
    forEachTraceRun(
        bodies.size(), threads,
        [](void* opaque, std::size_t begin, std::size_t end) {
            Context& run = *static_cast<Context*>(opaque);
            for (std::size_t i = begin; i < end; ++i) run.bodies[i] = summarizeBody(run.particlesOf(i));
        },
        &context);
}

// The threads a trace line of `record` pays for: one for every so many bodies, at most
// record.threads, so that a frame of few letters wakes no thread to count its ink.
int traceThreadsOf(const TraceRecord& record);

// Pixels of `frame` that are not the background, counted in runs of rows on up to `threads` of
// the frame's threads; the count is the same for every thread count.
std::uint64_t countInk(const platform::Frame& frame, int threads = 1);

// The record as one line of JSON, ending in a newline, keys in the order of TraceRecord. Numbers
// are written the same way on every machine and in every locale: integers in decimal, doubles in
// the shortest form that reads back to the same value; a double that is not finite is null. The
// firm flags, of the record and of each body, and the grabbed flag are written only when true
// ("firm":true, "grabbed":true), and the contacts only while firm letters play, so that the trace
// of a run of classic letters carries none of these keys; a reader takes a missing flag as false
// and missing contacts as 0. The bodies are formatted on up to record.threads threads, run by run,
// and joined in order: every thread count gives the same bytes.
std::string formatTraceLine(const TraceRecord& record);

// The same line into `line`, replacing what it held and reusing its room, so that a steady run
// of frames formats its lines without allocating.
void formatTraceLine(const TraceRecord& record, std::string& line);

}  // namespace quillmote
