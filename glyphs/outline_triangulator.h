// Splits the filled area of a glyph outline into triangles with the GLU tessellator and hands them out one by one.
#pragma once

#include <GL/glu.h>

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

#include "glyphs/outline_flattener.h"
#include "glyphs/outline_glyph.h"

namespace glyphs {

// The most triangles one glyph's tessellation may make; a glyph that could make more is refused
// before the tessellation starts (see OutlineTriangulator::init), which bounds its time and memory.
constexpr std::size_t MAX_GLYPH_TRIANGLES = 4096;

// The base of a triangle collector. The tessellator delivers primitives (separate triangles,
// strips and fans) through begin, vertex and end; the base breaks them into single triangles
// and calls triangle once for each, corners in the primitive's winding, which is
// counter-clockwise in the outline's upward-y coordinates. Numbering one primitive's vertices
// c0, c1, c2, ... in arrival order:
//   separate triangles: (c0, c1, c2), (c3, c4, c5), ...
//   strip: (c0, c1, c2), (c2, c1, c3), (c2, c3, c4), (c4, c3, c5), ...
//   fan:   (c0, c1, c2), (c0, c2, c3), (c0, c3, c4), ...
// Not re-entrant: triangle must not start another triangulation on the same object.
class OutlineTriangulator {
public:
    // With verbose set, tessellator errors are printed on the standard error stream.
    explicit OutlineTriangulator(bool verbose = false);
    virtual ~OutlineTriangulator();
    OutlineTriangulator(const OutlineTriangulator&) = delete;
    OutlineTriangulator& operator=(const OutlineTriangulator&) = delete;

    // The start of a primitive: GL_TRIANGLES, GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN. Vertices of
    // any other kind of primitive are ignored.
    virtual void begin(GLenum primitive);
    // One vertex of the primitive under way; ignored outside a primitive.
    virtual void vertex(const OutlinePoint& point);
    // The end of the primitive: forgets its kind and its vertices.
    virtual void end();
    // A tessellator error: prints "GLU error #<number> (<GLU's text>)" when verbose.
    virtual void error(GLenum errorNumber);
    // One triangle of the glyph, in pixels, y upwards.
    virtual void triangle(const OutlinePoint& p1, const OutlinePoint& p2, const OutlinePoint& p3) = 0;

    // The flattening precision for the glyphs given to init afterwards (see OutlineFlattener).
    void setPrecision(double precision) { flattener.setPrecision(precision); }
    double precision() const { return flattener.precision(); }

    // Takes the glyph's outline, flattened at the current precision. False, holding no outline,
    // for a null glyph or one that has no outline, and for one refused (see refusal): one whose
    // outline has more than MAX_GLYPH_POINTS points, or whose tessellation could make more than
    // MAX_GLYPH_TRIANGLES triangles. The tessellation of a planar figure of V vertices has fewer
    // than 2V triangles (Euler's formula), and its vertices are the outline's points and the
    // points where edges cross; two straight edges cross at most once, and only when their boxes
    // meet. So the bound is 2 (points + pairs of edges whose boxes meet), counted only until it
    // passes the limit.
    bool init(const OutlineGlyph* glyph);
    // Why the last init refused its glyph; none when it did not.
    GlyphRefusal refusal() const { return refused; }

    // Tessellates the held outline's filled area (non-zero winding, so the overlapping contours
    // of composite glyphs stay filled; crossing contours are split where they cross) and calls
    // triangle for each triangle. False when no outline is held, when called from inside a
    // triangulation, or when the tessellator reported an error; triangles delivered before an
    // error stay delivered.
    bool triangulate();

    // The outline held since the last successful init.
    const FlatOutline& outline() const { return flatOutline; }

    void setVerbose(bool on) { verbose = on; }
    bool isVerbose() const { return verbose; }

private:
    static void GLAPIENTRY onBegin(GLenum primitive, void* self);
    static void GLAPIENTRY onVertex(void* point, void* self);
    static void GLAPIENTRY onEnd(void* self);
    static void GLAPIENTRY onError(GLenum errorNumber, void* self);
    static void GLAPIENTRY onCombine(GLdouble coords[3], void* neighbours[4], GLfloat weights[4], void** made,
                                     void* self);
    void forgetPrimitive();

    // Whether 2 (points + pairs of edges whose boxes meet) of the held outline passes
    // MAX_GLYPH_TRIANGLES. So that the count stays cheap, also true when the sweep that counts
    // the pairs meets more than 8 MAX_GLYPH_TRIANGLES pairs of edges overlapping in x, far more
    // than a real glyph has.
    bool mayMakeTooManyTriangles() const;

    bool verbose;
    GlyphRefusal refused = GlyphRefusal::none;
    OutlineFlattener flattener;
    FlatOutline flatOutline;
    bool holdsOutline = false;
    GLUtesselator* tessellator = nullptr;
    // Vertex coordinates handed to the tessellator, which may read them until the polygon ends.
    std::vector<std::array<GLdouble, 3>> vertexCoords;
    // Points made where contours cross; a deque keeps their addresses while it grows.
    std::deque<OutlinePoint> crossingPoints;
    bool running = false;
    bool errorReported = false;

    // The primitive under way.
    bool inPrimitive = false;
    GLenum primitiveKind = 0;
    std::size_t primitiveVertexCount = 0;
    std::array<OutlinePoint, 2> keptVertices{};
};

}  // namespace glyphs
