// Formatting the per-frame trace lines.
#include "cli/trace_output.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/letter_threads.h"

namespace quillmote {

namespace {

void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    // Shortest round-trip form: exact, and independent of the locale (unlike printf).
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

template <typename Integer>
void appendInteger(std::string& out, Integer value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

// Writes one JSON object's members, each preceded by a comma but the first.
class ObjectWriter {
public:
    explicit ObjectWriter(std::string& out) : json(out) { json += '{'; }
    ~ObjectWriter() { json += '}'; }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    template <typename Integer>
    void integer(const char* key, Integer value) {
        appendInteger(member(key), value);
    }
    void number(const char* key, double value) { appendNumber(member(key), value); }
    void boolean(const char* key, bool value) { member(key) += value ? "true" : "false"; }
    // The string to write the member's value into, after its key.
    std::string& member(const char* key) {
        if (!firstMember) json += ',';
        firstMember = false;
        json += '"';
        json += key;
        json += "\":";
        return json;
    }

private:
    std::string& json;
    bool firstMember = true;
};

}  // namespace

void writeBody(std::string& out, const BodySummary& body) {
    ObjectWriter summary(out);
    summary.integer("particles", body.particles);
    summary.number("cx", body.cx);
    summary.number("cy", body.cy);
    summary.number("minX", body.minX);
    summary.number("minY", body.minY);
    summary.number("maxX", body.maxX);
    summary.number("maxY", body.maxY);
    if (body.firm) {
        summary.boolean("firm", true);
        std::string& frame = summary.member("frame");
        frame += '[';
        appendNumber(frame, body.frameX);
        frame += ',';
        appendNumber(frame, body.frameY);
        frame += ',';
        appendNumber(frame, body.frameAngle);
        frame += ']';
        if (body.asleep) summary.boolean("asleep", true);
    }
    if (body.grabbed) summary.boolean("grabbed", true);
}

namespace {

// Body `i` of a line's list: a comma before every body but the first, then its object.
void appendBody(std::string& out, const BodySummary& body, std::size_t i) {
    if (i > 0) out += ',';
    writeBody(out, body);
}

// The most bytes one body's object takes, with the comma before it: 114 of keys, punctuation and
// flags, and ten numbers of at most 24 characters each.
constexpr std::size_t BODY_BYTES = 360;

int traceThreads(std::size_t bodies, int most) {
    const std::size_t paid = bodies / TRACE_BODIES_PER_THREAD;
    return static_cast<int>(std::clamp<std::size_t>(paid, 1, static_cast<std::size_t>(std::max(most, 1))));
}

}  // namespace

void forEachTraceRun(std::size_t bodies, int threads, void (*visit)(void* context, std::size_t begin, std::size_t end),
                     void* context) {
    const std::size_t runs = (bodies + TRACE_BODIES_PER_RUN - 1) / TRACE_BODIES_PER_RUN;
    // The frame's dealing of letters, given the runs: each run is one call, whatever thread takes it.
    auto visitRun = [&](std::ptrdiff_t run, std::ptrdiff_t) {
        const std::size_t begin = static_cast<std::size_t>(run) * TRACE_BODIES_PER_RUN;
        visit(context, begin, std::min(bodies, begin + TRACE_BODIES_PER_RUN));
    };
    forEachLetter(static_cast<std::ptrdiff_t>(runs), traceThreads(bodies, threads), visitRun);
}

BodySummary summarizeBody(const KORVEparticleList& particles) { return summaryOf(boundParticles(particles)); }

BodySummary summaryOf(const ParticleBounds& bounds) {
    const std::size_t particles = bounds.count;
    BodySummary body;
    body.particles = particles;
    if (particles == 0) {
        const double none = std::nan("");
        body.cx = body.cy = body.minX = body.minY = body.maxX = body.maxY = none;
        return body;
    }
    body.cx = bounds.sumX / static_cast<double>(particles);
    body.cy = bounds.sumY / static_cast<double>(particles);
    body.minX = bounds.minX;
    body.minY = bounds.minY;
    body.maxX = bounds.maxX;
    body.maxY = bounds.maxY;
    return body;
}

namespace {

// Eight pixels at a time: in x = word ^ background a pixel of ink is a byte other than 0, and
// ((x & 0x7F..) + 0x7F..) | x sets the byte's top bit exactly then (the addition carries into the
// top bit from any lower bit, and never across bytes). Shifted down, the top bits count into eight
// byte lanes, emptied every 255 words before any can overflow.
std::uint64_t countInkIn(const BYTE* pixels, std::size_t size) {
    constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t background = 0x0101010101010101ull * BACKGROUND_INDEX;
    constexpr int wordsPerLaneSum = 255;
    std::uint64_t ink = 0;
    std::size_t at = 0;
    while (at + 8 <= size) {
        std::uint64_t lanes = 0;
        for (int k = 0; k < wordsPerLaneSum && at + 8 <= size; ++k, at += 8) {
            std::uint64_t word;
            std::memcpy(&word, pixels + at, 8);
            const std::uint64_t x = word ^ background;
            lanes += ((((x & lowBits) + lowBits) | x) & ~lowBits) >> 7;
        }
        const std::uint64_t pairs = (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
        ink += (pairs * 0x0001000100010001ull) >> 48;
    }
    for (; at < size; ++at) ink += pixels[at] != BACKGROUND_INDEX ? 1 : 0;
    return ink;
}

// The pixels are counted in runs of this many bytes, dealt to threads as the frame deals its
// letters, one thread for every INK_BYTES_PER_THREAD: a thread's share of less costs more to wake
// and wait for than it saves (the README's Performance section has the figures).
constexpr std::size_t INK_BYTES_PER_RUN = 8192;
constexpr std::size_t INK_BYTES_PER_THREAD = 65536;

}  // namespace

int traceThreadsOf(const TraceRecord& record) {
    return traceThreads(record.bodiesWritten ? record.writtenBodies : record.bodies.size(), record.threads);
}

std::uint64_t countInk(const platform::Frame& frame, int threads) {
    const BYTE* pixels = frame.pixels.data();
    const std::size_t size = frame.pixels.size();
    const std::size_t paid = size / INK_BYTES_PER_THREAD;
    const int inkThreads =
        static_cast<int>(std::clamp<std::size_t>(paid, 1, static_cast<std::size_t>(std::max(threads, 1))));
    if (inkThreads <= 1) return countInkIn(pixels, size);
    // Each run adds its count once; integer sums do not depend on the order.
    std::atomic<std::uint64_t> ink{0};
    auto countRun = [pixels, size, &ink](std::ptrdiff_t run, std::ptrdiff_t) {
        const std::size_t begin = static_cast<std::size_t>(run) * INK_BYTES_PER_RUN;
        ink.fetch_add(countInkIn(pixels + begin, std::min(INK_BYTES_PER_RUN, size - begin)),
                      std::memory_order_relaxed);
    };
    const auto runs = static_cast<std::ptrdiff_t>((size + INK_BYTES_PER_RUN - 1) / INK_BYTES_PER_RUN);
    forEachLetter(runs, inkThreads, countRun);
    return ink.load();
}

namespace {

// The bodies' objects, comma-separated, appended to `out`: on one thread straight into it; on
// several, each run into a buffer of its own, the buffers then appended in order.
void appendBodies(std::string& out, const std::vector<BodySummary>& bodies, int threads) {
    if (traceThreads(bodies.size(), threads) <= 1) {
        for (std::size_t i = 0; i < bodies.size(); ++i) appendBody(out, bodies[i], i);
        return;
    }
    struct Context {
        const std::vector<BodySummary>& bodies;
        std::vector<std::string> runs;
    } context{bodies, std::vector<std::string>((bodies.size() + TRACE_BODIES_PER_RUN - 1) / TRACE_BODIES_PER_RUN)};
    forEachTraceRun(
        bodies.size(), threads,
        [](void* opaque, std::size_t begin, std::size_t end) {
            Context& lines = *static_cast<Context*>(opaque);
            std::string& run = lines.runs[begin / TRACE_BODIES_PER_RUN];
            run.reserve((end - begin) * BODY_BYTES);
            for (std::size_t i = begin; i < end; ++i) appendBody(run, lines.bodies[i], i);
        },
        &context);
    std::size_t bytes = out.size();
    for (const std::string& run : context.runs) bytes += run.size();
    out.reserve(bytes + 3);  // and "]}\n", the ends of the list and of the line
    for (const std::string& run : context.runs) out += run;
}

// The bodies' objects that the frame wrote, comma-separated, appended to `out`: their places in
// the line are summed on this thread, and then each run of bodies is copied into its place on
// the frame's threads.
void appendWrittenBodies(std::string& out, const TraceRecord& record, int threads) {
    const std::size_t count = record.writtenBodies;
    if (count == 0) return;
    // Where each run's bytes start; kept from line to line, so that a steady run allocates nothing.
    thread_local std::vector<std::size_t> runStarts;
    runStarts.resize((count + TRACE_BODIES_PER_RUN - 1) / TRACE_BODIES_PER_RUN);
    std::size_t at = out.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i % TRACE_BODIES_PER_RUN == 0) runStarts[i / TRACE_BODIES_PER_RUN] = at;
        at += record.writtenBody(i).size() + (i > 0 ? 1 : 0);
    }
    out.resize(at);
    // The calling thread's starts, which the runs read on whatever thread takes them.
    struct Context {
        char* line;
        const std::size_t* runStarts;
        const TraceRecord& record;
    } context{out.data(), runStarts.data(), record};
    forEachTraceRun(
        count, threads,
        [](void* opaque, std::size_t begin, std::size_t end) {
            Context& copy = *static_cast<Context*>(opaque);
            char* to = copy.line + copy.runStarts[begin / TRACE_BODIES_PER_RUN];
            for (std::size_t i = begin; i < end; ++i) {
                if (i > 0) *to++ = ',';
                const std::string& body = copy.record.writtenBody(i);
                std::memcpy(to, body.data(), body.size());
                to += body.size();
            }
        },
        &context);
}

}  // namespace

std::string formatTraceLine(const TraceRecord& record) {
    std::string line;
    formatTraceLine(record, line);
    return line;
}

void formatTraceLine(const TraceRecord& record, std::string& out) {
    out.clear();
    {
        ObjectWriter line(out);
        line.integer("frame", record.frame);
        line.integer("letters", record.letters);
        line.integer("points", record.points);
        std::string& pen = line.member("pen");
        pen += '[';
        appendNumber(pen, record.penX);
        pen += ',';
        appendNumber(pen, record.penY);
        pen += ']';
        line.number("typingSpin", record.typingSpin);
        line.integer("fontSize", record.fontSize);
        line.boolean("running", record.running);
        line.boolean("outline", record.outline);
        // The firm and play members are written only when on, so that a classic trace is as it was.
        if (record.firm) line.boolean("firm", true);
        line.integer("wordIndex", record.wordIndex);
        if (record.play) line.integer("contacts", record.contacts);
        line.integer("ink", record.ink);
        line.member("bodies") += '[';
        if (record.bodiesWritten) {
            appendWrittenBodies(out, record, record.threads);
        } else {
            appendBodies(out, record.bodies, record.threads);
        }
        out += ']';
    }
    out += '\n';
}

}  // namespace quillmote
