// Painting a scene band by band: filled shapes by exact coverage, outlined ones stroked by cairo
// on an A8 surface over the band's own bytes.
#include "hosts/crisp/scene_painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include <oneapi/tbb/parallel_for.h>

#include "platform/task_arenas.h"

namespace hosts {

namespace {

constexpr double WORLD_WIDTH = 640.0;
constexpr double WORLD_HEIGHT = 480.0;
// Coordinates are held within this many pixels of the picture, so that they stay within the
// filler's reach of every band (and well within cairo's 24.8 fixed point). A shape that reaches
// further is off the picture there anyway.
constexpr double COORDINATE_LIMIT = CoverageFill::REACH - ScenePainter::MAX_SIDE;
// The fewest shapes a thread boxes.
constexpr std::size_t SHAPES_PER_BOX_TASK = 256;

double held(double value) {
    if (!(value == value)) return 0.0;  // NaN
    return std::min(std::max(value, -COORDINATE_LIMIT), COORDINATE_LIMIT);
}

}  // namespace

void toGreyFrame(const InkPicture& picture, platform::Frame* frame) {
    frame->width = picture.width;
    frame->height = picture.height;
    frame->pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* ink = picture.ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride);
        BYTE* grey = frame->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
        for (int x = 0; x < picture.width; ++x) grey[x] = static_cast<BYTE>(255 - ink[x]);
    }
    for (std::size_t i = 0; i < frame->palette.size(); ++i) {
        const auto level = static_cast<BYTE>(i);
        frame->palette[i] = PALETTEENTRY{level, level, level, 0};
    }
}

ScenePainter::~ScenePainter() {
    for (Band& band : bands) {
        cairo_destroy(band.context);
        cairo_surface_destroy(band.surface);
    }
}

// Called when the picture has been made afresh, all paper, at a new size: the bands' surfaces
// lie over its bytes.
void ScenePainter::prepareBands() {
    for (Band& band : bands) {
        cairo_destroy(band.context);
        cairo_surface_destroy(band.surface);
    }
    bands.clear();
    bandTops.clear();
    const int rows = bandRows(painted.height);
    for (int top = 0; top < painted.height; top += rows) {
        Band band;
        band.top = top;
        band.rows = std::min(rows, painted.height - top);
        band.surface = cairo_image_surface_create_for_data(
            painted.ink.data() + static_cast<std::size_t>(top) * static_cast<std::size_t>(painted.stride),
            CAIRO_FORMAT_A8, painted.width, band.rows, painted.stride);
        band.context = cairo_create(band.surface);
        cairo_set_source_rgba(band.context, 0, 0, 0, 1);
        cairo_set_line_join(band.context, CAIRO_LINE_JOIN_ROUND);
        band.fill.reset(painted.width, band.rows);
        bands.push_back(std::move(band));
        bandTops.push_back(top * CoverageFill::SUB);
    }
}

const InkPicture& ScenePainter::paint(const platform::Scene& scene, int width, int height, int threads) {
    width = std::clamp(width, 1, MAX_SIDE);
    height = std::clamp(height, 1, MAX_SIDE);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    if (painted.width != width || painted.height != height || painted.stride != stride) {
        painted.width = width;
        painted.height = height;
        painted.stride = stride;
        painted.ink.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
        prepareBands();
    }
    scaleX = width / WORLD_WIDTH;
    scaleY = height / WORLD_HEIGHT;
    // A line of a world pixel reaches half of it beyond the shape's points, and a round join as far.
    const double reach = 0.5 * std::max(scaleX, scaleY) + 1.0;

    // Every point in the picture's pixels, and the box of every shape, so that a band paints
    // only the shapes that reach it.
    boxes.resize(scene.shapes.size());
    edgeRows.resize(scene.shapes.size());
    subPlaced.resize(scene.points.size());
    const auto boxShapes = [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            const platform::SceneShape& shape = scene.shapes[s];
            const bool triangles = shape.kind == platform::SceneShape::Kind::triangles;
            Box box{1.0, 1.0, -1.0, -1.0};
            // The rows the shape's edges cross: a triangle's sides cross its height twice; an
            // outline's segments each their own rise (with the steps between contours, a little
            // over).
            double rows = 0.0;
            double cornerTop = 0.0;
            double cornerBottom = 0.0;
            double previousY = 0.0;
            for (std::uint32_t j = 0; j < shape.pointCount; ++j) {
                const platform::ScenePoint& point = scene.points[shape.pointStart + j];
                const double x = held(point.x * scaleX);
                const double y = held(point.y * scaleY);
                subPlaced[shape.pointStart + j] = SubPoint{CoverageFill::toSub(x), CoverageFill::toSub(y)};
                if (j == 0) {
                    box = Box{x, y, x, y};
                } else {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
                if (!triangles) {
                    if (j > 0) rows += std::abs(y - previousY);
                    previousY = y;
                } else if (j % 3 == 0) {
                    cornerTop = cornerBottom = y;
                } else {
                    cornerTop = std::min(cornerTop, y);
                    cornerBottom = std::max(cornerBottom, y);
                    if (j % 3 == 2) rows += 2.0 * (cornerBottom - cornerTop);
                }
            }
            if (box.left <= box.right) box = Box{box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
            boxes[s] = box;
            edgeRows[s] = rows;
        }
    };
    const int most = std::max(threads, 1);
    if (most == 1 || scene.shapes.size() <= SHAPES_PER_BOX_TASK) {
        boxShapes(0, scene.shapes.size());
    } else {
        platform::taskArena(most).execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, scene.shapes.size(), SHAPES_PER_BOX_TASK),
                              [&](const tbb::blocked_range<std::size_t>& range) { boxShapes(range.begin(), range.end()); });
        });
    }

    double rows = 0.0;
    for (const double shapeRows : edgeRows) rows += shapeRows;
    painting = fewestEdgeRowsPerThread > 0.0
                   ? static_cast<int>(std::clamp(std::ceil(rows / fewestEdgeRowsPerThread), 1.0, static_cast<double>(most)))
                   : most;
    if (painting == 1 || bands.size() == 1) {
        paintBands(scene, 0, bands.size());
    } else {
        platform::taskArena(painting).execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, bands.size(), 1),
                              [&](const tbb::blocked_range<std::size_t>& range) { paintBands(scene, range.begin(), range.end()); });
        });
    }
    return painted;
}

// Each shape that reaches bands [first, end) is walked once for all of them: each edge goes to the
// bands whose rows it crosses, in their own y, and each band then inks the shape's pixels in its
// rows. A band's bytes are the same whichever bands are walked with it.
void ScenePainter::paintBands(const platform::Scene& scene, std::size_t first, std::size_t end) {
    const auto stride = static_cast<std::size_t>(painted.stride);
    for (std::size_t b = first; b < end; ++b) {
        bands[b].fill.clearInked(painted.ink.data() + static_cast<std::size_t>(bands[b].top) * stride, painted.stride);
    }
    const double top = bands[first].top;
    const double bottom = bands[end - 1].top + bands[end - 1].rows;
    const int rowsPerBand = bands[first].rows;  // every band's but the last's
    for (std::size_t s = 0; s < scene.shapes.size(); ++s) {
        const Box& box = boxes[s];
        if (!(box.left <= box.right) || box.bottom < top || box.top > bottom || box.right < 0 || box.left > painted.width) {
            continue;
        }
        const platform::SceneShape& shape = scene.shapes[s];
        // The bands the box reaches: a band's rows [top, top + rows] are reached by a box that
        // overlaps them or touches them.
        const auto bandAt = [&](double y) {
            const double band = std::floor(y / rowsPerBand);
            return static_cast<std::size_t>(std::clamp(band, static_cast<double>(first), static_cast<double>(end - 1)));
        };
        std::size_t firstBand = bandAt(box.top);
        if (firstBand > first && box.top <= bands[firstBand].top) --firstBand;
        const std::size_t lastBand = bandAt(box.bottom);
        if (shape.outlined) {
            for (std::size_t b = firstBand; b <= lastBand; ++b) strokeInBand(scene, shape, box, bands[b]);
            continue;
        }
        for (std::size_t b = firstBand; b <= lastBand; ++b) {
            const double bandTop = bands[b].top;
            bands[b].fill.begin(box.left, box.top - bandTop, box.right, box.bottom - bandTop);
        }
        const SubPoint* points = subPlaced.data() + shape.pointStart;
        // The band of the edge before: an edge mostly starts in the band where the one before ended.
        std::size_t near = firstBand;
        const auto edge = [&](const SubPoint& p, const SubPoint& q) {
            const std::int32_t highest = std::min(p.y, q.y);
            const std::int32_t lowest = std::max(p.y, q.y);
            while (near > firstBand && bandTops[near] > highest) --near;
            while (near < lastBand && bandTops[near + 1] <= highest) ++near;
            for (std::size_t b = near; b <= lastBand && bandTops[b] < lowest; ++b) {
                bands[b].fill.addSubEdge(p.x, p.y - bandTops[b], q.x, q.y - bandTops[b]);
            }
        };
        if (shape.kind == platform::SceneShape::Kind::triangles) {
            for (std::uint32_t j = 0; j + 3 <= shape.pointCount; j += 3) {
                const SubPoint& p = points[j];
                SubPoint q = points[j + 1];
                SubPoint r = points[j + 2];
                // Every triangle turns the same way, so that where two overlap the winding adds
                // up instead of cancelling, and a shared edge cancels out: no crack between them.
                const std::int64_t qx = std::int64_t{q.x} - p.x, qy = std::int64_t{q.y} - p.y;
                const std::int64_t rx = std::int64_t{r.x} - p.x, ry = std::int64_t{r.y} - p.y;
                if (static_cast<double>(qx) * static_cast<double>(ry) < static_cast<double>(rx) * static_cast<double>(qy)) {
                    std::swap(q, r);
                }
                edge(p, q);
                edge(q, r);
                edge(r, p);
            }
        } else {
            std::uint32_t j = 0;
            for (std::uint32_t c = 0; c < shape.contourCount; ++c) {
                const std::uint32_t size = scene.contourSizes[shape.contourStart + c];
                const std::uint32_t start = j;
                for (std::uint32_t k = 1; k < size && j + 1 < shape.pointCount; ++k, ++j) edge(points[j], points[j + 1]);
                if (size > 0 && j < shape.pointCount) {
                    edge(points[j], points[start]);
                    ++j;
                }
            }
        }
        for (std::size_t b = firstBand; b <= lastBand; ++b) {
            bands[b].fill.fill(painted.ink.data() + static_cast<std::size_t>(bands[b].top) * stride, painted.stride);
        }
    }
}

// An outlined shape's edges stroked by cairo in one band, as lines a world pixel wide.
void ScenePainter::strokeInBand(const platform::Scene& scene, const platform::SceneShape& shape, const Box& box,
                                Band& band) {
    const double top = band.top;
    const platform::ScenePoint* scenePoints = scene.points.data() + shape.pointStart;
    const auto at = [&](std::uint32_t j) {
        return platform::ScenePoint{held(scenePoints[j].x * scaleX), held(scenePoints[j].y * scaleY)};
    };
    cairo_t* cr = band.context;
    cairo_surface_mark_dirty(band.surface);
    cairo_new_path(cr);
    if (shape.kind == platform::SceneShape::Kind::triangles) {
        for (std::uint32_t j = 0; j + 3 <= shape.pointCount; j += 3) {
            const platform::ScenePoint p = at(j);
            platform::ScenePoint q = at(j + 1);
            platform::ScenePoint r = at(j + 2);
            // Turned as the filled triangles are.
            if ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y) < 0) std::swap(q, r);
            cairo_move_to(cr, p.x, p.y - top);
            cairo_line_to(cr, q.x, q.y - top);
            cairo_line_to(cr, r.x, r.y - top);
            cairo_close_path(cr);
        }
    } else {
        std::uint32_t j = 0;
        for (std::uint32_t c = 0; c < shape.contourCount; ++c) {
            const std::uint32_t size = scene.contourSizes[shape.contourStart + c];
            for (std::uint32_t k = 0; k < size && j < shape.pointCount; ++k, ++j) {
                const platform::ScenePoint point = at(j);
                if (k == 0) {
                    cairo_move_to(cr, point.x, point.y - top);
                } else {
                    cairo_line_to(cr, point.x, point.y - top);
                }
            }
            if (size > 0) cairo_close_path(cr);
        }
    }
    cairo_set_line_width(cr, std::max(scaleX, scaleY));
    cairo_stroke(cr);
    cairo_surface_flush(band.surface);
    // The stroke stays within the box, which reaches half a line and a pixel past the points.
    const int from = static_cast<int>(std::clamp(std::floor(box.left), 0.0, static_cast<double>(painted.width)));
    const int to = static_cast<int>(std::clamp(std::ceil(box.right) + 1.0, 0.0, static_cast<double>(painted.width)));
    const int firstRow = static_cast<int>(std::clamp(std::floor(box.top - top), 0.0, static_cast<double>(band.rows)));
    const int endRow = static_cast<int>(std::clamp(std::ceil(box.bottom - top) + 1.0, 0.0, static_cast<double>(band.rows)));
    for (int row = firstRow; row < endRow; ++row) band.fill.markInked(row, from, to);
}

}  // namespace hosts
