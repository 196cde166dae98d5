// The letters as shapes in world units, for a view that draws them at its own resolution; the
// stand-in's calls through which the program hands a frame's scene to the host.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A point of the world: the 640 by 480 screen's pixels as doubles, x to the right, y downward.
struct ScenePoint {
    double x;
    double y;
    bool operator==(const ScenePoint& other) const { return x == other.x && y == other.y; }
};

// One letter. Its points are points[pointStart .. pointStart + pointCount).
// - triangles: every three points are one triangle, in either turning sense; all of the letter's
//   triangles make one shape, their union.
// - outline: closed contours, contourSizes[contourStart .. contourStart + contourCount) points
//   each, in order; the shape is what they enclose by the nonzero rule.
// `outlined` draws the shape's edges (each triangle's, or each contour) as lines one world pixel
// wide instead of filling it.
struct SceneShape {
    enum class Kind : std::uint8_t { triangles, outline };
    Kind kind = Kind::triangles;
    bool outlined = false;
    std::uint32_t pointStart = 0;
    std::uint32_t pointCount = 0;
    std::uint32_t contourStart = 0;
    std::uint32_t contourCount = 0;
    bool operator==(const SceneShape& other) const {
        return kind == other.kind && outlined == other.outlined && pointStart == other.pointStart &&
               pointCount == other.pointCount && contourStart == other.contourStart &&
               contourCount == other.contourCount;
    }
};

// Black shapes on white paper, drawn in order.
struct Scene {
    std::vector<ScenePoint> points;
    std::vector<std::uint32_t> contourSizes;
    std::vector<SceneShape> shapes;
    bool operator==(const Scene& other) const {
        return points == other.points && contourSizes == other.contourSizes && shapes == other.shapes;
    }
};

// The largest scale at which any host draws scenes, in picture pixels per world pixel.
constexpr double MAX_SCENE_SCALE = 8.0;

// An extension of the stand-in: whether the host draws scenes now (the program then builds one
// each frame and hands it over with showScene); false without a host.
bool sceneWanted();
// Hands the frame's scene to the host, which may draw it at once or keep it for the frame shown next.
void showScene(const Scene& scene);
// Whether the frame's own picture is needed; true without a host.
bool frameWanted();
// The host's sceneScale (platform/host.h): the finest scale this run's scenes may be drawn at from
// now on, from 1 to MAX_SCENE_SCALE; MAX_SCENE_SCALE without a host.
double sceneScale();

}  // namespace platform
