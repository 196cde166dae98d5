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

void appendKey(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\":";
}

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
    std::string out = "{";
    appendKey(out, "frame");
    appendInteger(out, record.frame);
    out += ',';
    appendKey(out, "letters");
    appendInteger(out, record.letters);
    out += ',';
    appendKey(out, "points");
    appendInteger(out, record.points);
    out += ',';
    appendKey(out, "pen");
    out += '[';
    appendNumber(out, record.penX);
    out += ',';
    appendNumber(out, record.penY);
    out += "],";
    appendKey(out, "typingSpin");
    appendNumber(out, record.typingSpin);
    out += ',';
    appendKey(out, "fontSize");
    appendInteger(out, record.fontSize);
    out += ',';
    appendKey(out, "running");
    out += record.running ? "true" : "false";
    out += ',';
    appendKey(out, "outline");
    out += record.outline ? "true" : "false";
    out += ',';
    if (record.firm) {
        appendKey(out, "firm");
        out += "true,";
    }
    appendKey(out, "wordIndex");
    appendInteger(out, record.wordIndex);
    out += ',';
    if (record.play) {
        appendKey(out, "contacts");
        appendInteger(out, record.contacts);
        out += ',';
    }
    appendKey(out, "ink");
    appendInteger(out, record.ink);
    out += ',';
    appendKey(out, "bodies");
    out += '[';
    for (std::size_t i = 0; i < record.bodies.size(); ++i) {
        const BodySummary& body = record.bodies[i];
        if (i > 0) out += ',';
        out += '{';
        appendKey(out, "particles");
        appendInteger(out, body.particles);
        const std::pair<const char*, double> fields[] = {{"cx", body.cx},     {"cy", body.cy},     {"minX", body.minX},
                                                         {"minY", body.minY}, {"maxX", body.maxX}, {"maxY", body.maxY}};
        for (const auto& [key, value] : fields) {
            out += ',';
            appendKey(out, key);
            appendNumber(out, value);
        }
        if (body.firm) {
            out += ',';
            appendKey(out, "firm");
            out += "true";
        }
        if (body.grabbed) {
            out += ',';
            appendKey(out, "grabbed");
            out += "true";
        }
        out += '}';
    }
    out += "]}\n";
    return out;
}

}  // namespace quillmote
