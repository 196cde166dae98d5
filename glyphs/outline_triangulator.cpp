// The GLU tessellation of flattened outlines and the breaking of its primitives into triangles.
#include "glyphs/outline_triangulator.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace glyphs {

namespace {

OutlineTriangulator* collector(void* self) { return static_cast<OutlineTriangulator*>(self); }

template <typename Callback>
_GLUfuncptr gluCallback(Callback callback) {
    return reinterpret_cast<_GLUfuncptr>(callback);
}

}  // namespace

OutlineTriangulator::OutlineTriangulator(bool verbose) : verbose(verbose) {}

OutlineTriangulator::~OutlineTriangulator() {
    if (tessellator != nullptr) gluDeleteTess(tessellator);
}

void OutlineTriangulator::begin(GLenum primitive) {
    inPrimitive = true;
    primitiveKind = primitive;
    primitiveVertexCount = 0;
}

void OutlineTriangulator::vertex(const OutlinePoint& point) {
    if (!inPrimitive) return;
    const std::size_t number = primitiveVertexCount;
    switch (primitiveKind) {
    case GL_TRIANGLES:
        if (number % 3 == 2) {
            triangle(keptVertices[0], keptVertices[1], point);
        } else {
            keptVertices[number % 3] = point;
        }
        break;
    case GL_TRIANGLE_STRIP:
        if (number < 2) {
            keptVertices[number] = point;
        } else {
            triangle(keptVertices[0], keptVertices[1], point);
            // An even vertex replaces the first kept one, an odd vertex the second, which keeps
            // every triangle of the strip in the strip's winding.
            keptVertices[number % 2] = point;
        }
        break;
    case GL_TRIANGLE_FAN:
        if (number < 2) {
            keptVertices[number] = point;
        } else {
            triangle(keptVertices[0], keptVertices[1], point);
            keptVertices[1] = point;
        }
        break;
    default: return;
    }
    primitiveVertexCount = number + 1;
}

void OutlineTriangulator::end() { forgetPrimitive(); }

void OutlineTriangulator::forgetPrimitive() {
    inPrimitive = false;
    primitiveKind = 0;
    primitiveVertexCount = 0;
}

void OutlineTriangulator::error(GLenum errorNumber) {
    if (!verbose) return;
    const GLubyte* text = gluErrorString(errorNumber);
    std::fprintf(stderr, "GLU error #%d (%s)\n", static_cast<int>(errorNumber),
                 text != nullptr ? reinterpret_cast<const char*>(text) : "");
}

bool OutlineTriangulator::init(const OutlineGlyph* glyph) {
    holdsOutline = false;
    refused = GlyphRefusal::none;
    flatOutline.points.clear();
    flatOutline.contourEnds.clear();
    if (glyph != nullptr && glyph->tooLarge) refused = GlyphRefusal::tooManyPoints;
    if (glyph == nullptr || !glyph->hasOutline) return false;
    if (!flattener.flatten(*glyph, &flatOutline, MAX_GLYPH_POINTS)) {
        refused = GlyphRefusal::tooManyPoints;
        return false;
    }
    if (mayMakeTooManyTriangles()) {
        refused = GlyphRefusal::tooManyTriangles;
        flatOutline.points.clear();
        flatOutline.contourEnds.clear();
        return false;
    }
    holdsOutline = true;
    return true;
}

bool OutlineTriangulator::mayMakeTooManyTriangles() const {
    // Each edge's box, with the indices of its two points; sorted by left side, a sweep from the
    // left meets every pair of edges whose boxes overlap in x, each once.
    struct EdgeBox {
        double left, right, bottom, top;
        std::size_t from, to;
    };
    const std::vector<OutlinePoint>& points = flatOutline.points;
    std::vector<EdgeBox> edges;
    edges.reserve(points.size());
    std::size_t first = 0;
    for (const std::size_t end : flatOutline.contourEnds) {
        for (std::size_t i = first; i < end; ++i) {
            const std::size_t next = i + 1 < end ? i + 1 : first;
            const OutlinePoint& a = points[i];
            const OutlinePoint& b = points[next];
            edges.push_back({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), i, next});
        }
        first = end;
    }
    std::sort(edges.begin(), edges.end(), [](const EdgeBox& a, const EdgeBox& b) { return a.left < b.left; });
    // The vertices the tessellation can have, doubled, against the limit; and the pairs the sweep
    // has looked at, against its own limit.
    std::size_t bound = 2 * points.size();
    std::size_t looked = 0;
    const std::size_t lookLimit = 8 * MAX_GLYPH_TRIANGLES;
    std::vector<const EdgeBox*> open;  // the edges whose boxes reach the sweep's position
    for (const EdgeBox& edge : edges) {
        std::size_t kept = 0;
        for (const EdgeBox* other : open) {
            if (other->right < edge.left) continue;  // passed: dropped
            open[kept++] = other;
            if (++looked > lookLimit) return true;
            const bool adjacent = other->to == edge.from || edge.to == other->from;
            if (!adjacent && other->bottom <= edge.top && edge.bottom <= other->top) {
                bound += 2;
                if (bound > MAX_GLYPH_TRIANGLES) return true;
            }
        }
        open.resize(kept);
        open.push_back(&edge);
    }
    return bound > MAX_GLYPH_TRIANGLES;
}

bool OutlineTriangulator::triangulate() {
    if (!holdsOutline || running) return false;
    if (flatOutline.contourEnds.empty()) return true;
    if (tessellator == nullptr) {
        tessellator = gluNewTess();
        if (tessellator == nullptr) return false;
        gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, gluCallback(&OutlineTriangulator::onBegin));
        gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, gluCallback(&OutlineTriangulator::onVertex));
        gluTessCallback(tessellator, GLU_TESS_END_DATA, gluCallback(&OutlineTriangulator::onEnd));
        gluTessCallback(tessellator, GLU_TESS_ERROR_DATA, gluCallback(&OutlineTriangulator::onError));
        gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, gluCallback(&OutlineTriangulator::onCombine));
        // No edge-flag callback: it would make GLU give up strips and fans for separate triangles.
        gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        // Looking down on the glyph from +z, every triangle comes out counter-clockwise.
        gluTessNormal(tessellator, 0.0, 0.0, 1.0);
    }

    running = true;
    errorReported = false;
    const std::vector<OutlinePoint>& points = flatOutline.points;
    vertexCoords.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) vertexCoords[i] = {points[i].x, points[i].y, 0.0};

    gluTessBeginPolygon(tessellator, this);
    std::size_t first = 0;
    for (const std::size_t end : flatOutline.contourEnds) {
        gluTessBeginContour(tessellator);
        for (std::size_t i = first; i < end; ++i) {
            gluTessVertex(tessellator, vertexCoords[i].data(), const_cast<OutlinePoint*>(&points[i]));
        }
        gluTessEndContour(tessellator);
        first = end;
    }
    gluTessEndPolygon(tessellator);

    forgetPrimitive();
    crossingPoints.clear();
    running = false;
    return !errorReported;
}

void GLAPIENTRY OutlineTriangulator::onBegin(GLenum primitive, void* self) { collector(self)->begin(primitive); }

void GLAPIENTRY OutlineTriangulator::onVertex(void* point, void* self) {
    collector(self)->vertex(*static_cast<const OutlinePoint*>(point));
}

void GLAPIENTRY OutlineTriangulator::onEnd(void* self) { collector(self)->end(); }

void GLAPIENTRY OutlineTriangulator::onError(GLenum errorNumber, void* self) {
    collector(self)->errorReported = true;
    collector(self)->error(errorNumber);
}

void GLAPIENTRY OutlineTriangulator::onCombine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4],
                                               void** made, void* self) {
    // A new vertex where edges cross: only its position matters, which GLU has worked out.
    std::deque<OutlinePoint>& crossings = collector(self)->crossingPoints;
    crossings.push_back({coords[0], coords[1]});
    *made = &crossings.back();
}

}  // namespace glyphs
