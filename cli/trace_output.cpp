// Formatting the per-frame trace lines.
#include "cli/trace_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

BodySummary summarizeBody(const KORVEparticleList& particles) {
    BodySummary body;
    body.particles = particles.size();
    if (particles.empty()) {
        const double none = std::nan("");
        body.cx = body.cy = body.minX = body.minY = body.maxX = body.maxY = none;
        return body;
    }
    double sumX = 0, sumY = 0;
    body.minX = body.maxX = particles.front()->position.x;
    body.minY = body.maxY = particles.front()->position.y;
    for (const KORVEparticle* particle : particles) {
        const double x = particle->position.x;
        const double y = particle->position.y;
        sumX += x;
        sumY += y;
        body.minX = std::min(body.minX, x);
        body.maxX = std::max(body.maxX, x);
        body.minY = std::min(body.minY, y);
        body.maxY = std::max(body.maxY, y);
    }
    body.cx = sumX / static_cast<double>(particles.size());
    body.cy = sumY / static_cast<double>(particles.size());
    return body;
}

std::uint64_t countInk(const platform::Frame& frame) {
    return static_cast<std::uint64_t>(
        std::count_if(frame.pixels.begin(), frame.pixels.end(), [](BYTE pixel) { return pixel != BACKGROUND_INDEX; }));
}

std::string formatTraceLine(const TraceRecord& record) {
    std::string out;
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
        for (std::size_t i = 0; i < record.bodies.size(); ++i) {
            const BodySummary& body = record.bodies[i];
            if (i > 0) out += ',';
            ObjectWriter summary(out);
            summary.integer("particles", body.particles);
            summary.number("cx", body.cx);
            summary.number("cy", body.cy);
            summary.number("minX", body.minX);
            summary.number("minY", body.minY);
            summary.number("maxX", body.maxX);
            summary.number("maxY", body.maxY);
            if (body.firm) summary.boolean("firm", true);
            if (body.grabbed) summary.boolean("grabbed", true);
        }
        out += ']';
    }
    out += '\n';
    return out;
}

}  // namespace quillmote
