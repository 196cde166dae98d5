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
// Coordinates are held within this many pixels of the picture: cairo keeps them in 24.8 fixed
// point, which holds about 8 million pixels either way, and the filler's float cells stay exact
// enough. A shape that reaches further is off the picture there anyway.
constexpr double COORDINATE_LIMIT = 1.0e6;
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
    placed.resize(scene.points.size());
    const auto boxShapes = [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            const platform::SceneShape& shape = scene.shapes[s];
            Box box{1.0, 1.0, -1.0, -1.0};
            for (std::uint32_t j = 0; j < shape.pointCount; ++j) {
                const platform::ScenePoint& point = scene.points[shape.pointStart + j];
                const double x = held(point.x * scaleX);
                const double y = held(point.y * scaleY);
                placed[shape.pointStart + j] = platform::ScenePoint{x, y};
                if (j == 0) {
                    box = Box{x, y, x, y};
                } else {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
            }
            if (box.left <= box.right) box = Box{box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
            boxes[s] = box;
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

    if (most == 1 || bands.size() == 1) {
        for (Band& band : bands) paintBand(scene, band);
    } else {
        platform::taskArena(most).execute([&] {
            tbb::parallel_for(std::size_t{0}, bands.size(), [&](std::size_t b) { paintBand(scene, bands[b]); });
        });
    }
    return painted;
}

void ScenePainter::paintBand(const platform::Scene& scene, Band& band) {
    const auto stride = static_cast<std::size_t>(painted.stride);
    std::uint8_t* rows = painted.ink.data() + static_cast<std::size_t>(band.top) * stride;
    band.fill.clearInked(rows, painted.stride);
    const double top = band.top;
    const double bottom = band.top + band.rows;
    for (std::size_t s = 0; s < scene.shapes.size(); ++s) {
        const Box& box = boxes[s];
        if (!(box.left <= box.right) || box.bottom < top || box.top > bottom || box.right < 0 || box.left > painted.width) {
            continue;
        }
        const platform::SceneShape& shape = scene.shapes[s];
        const platform::ScenePoint* points = placed.data() + shape.pointStart;
        const auto at = [&](std::uint32_t j, double* x, double* y) {
            *x = points[j].x;
            *y = points[j].y - top;
        };
        // A path's edges, to the filler or to cairo.
        cairo_t* cr = band.context;
        const bool stroked = shape.outlined;
        double firstX = 0, firstY = 0, lastX = 0, lastY = 0;
        const auto moveTo = [&](double x, double y) {
            if (stroked) cairo_move_to(cr, x, y);
            firstX = lastX = x;
            firstY = lastY = y;
        };
        const auto lineTo = [&](double x, double y) {
            if (stroked) {
                cairo_line_to(cr, x, y);
            } else {
                band.fill.addEdge(lastX, lastY, x, y);
            }
            lastX = x;
            lastY = y;
        };
        const auto close = [&] {
            if (stroked) {
                cairo_close_path(cr);
            } else {
                band.fill.addEdge(lastX, lastY, firstX, firstY);
            }
        };
        if (stroked) {
            cairo_surface_mark_dirty(band.surface);
            cairo_new_path(cr);
        } else {
            band.fill.begin(box.left, box.top - top, box.right, box.bottom - top);
        }
        if (shape.kind == platform::SceneShape::Kind::triangles) {
            for (std::uint32_t j = 0; j + 3 <= shape.pointCount; j += 3) {
                double px, py, qx, qy, rx, ry;
                at(j, &px, &py);
                at(j + 1, &qx, &qy);
                at(j + 2, &rx, &ry);
                // Every triangle turns the same way, so that where two overlap the winding adds
                // up instead of cancelling, and a shared edge cancels out: no crack between them.
                if ((qx - px) * (ry - py) - (rx - px) * (qy - py) < 0) {
                    std::swap(qx, rx);
                    std::swap(qy, ry);
                }
                moveTo(px, py);
                lineTo(qx, qy);
                lineTo(rx, ry);
                close();
            }
        } else {
            std::uint32_t j = 0;
            for (std::uint32_t c = 0; c < shape.contourCount; ++c) {
                const std::uint32_t size = scene.contourSizes[shape.contourStart + c];
                for (std::uint32_t k = 0; k < size && j < shape.pointCount; ++k, ++j) {
                    double x, y;
                    at(j, &x, &y);
                    if (k == 0) {
                        moveTo(x, y);
                    } else {
                        lineTo(x, y);
                    }
                }
                if (size > 0) close();
            }
        }
        if (stroked) {
            cairo_set_line_width(cr, std::max(scaleX, scaleY));
            cairo_stroke(cr);
            cairo_surface_flush(band.surface);
            // The stroke stays within the box, which reaches half a line and a pixel past the points.
            const int from = static_cast<int>(std::clamp(std::floor(box.left), 0.0, static_cast<double>(painted.width)));
            const int to = static_cast<int>(std::clamp(std::ceil(box.right) + 1.0, 0.0, static_cast<double>(painted.width)));
            const int firstRow = static_cast<int>(std::clamp(std::floor(box.top - top), 0.0, static_cast<double>(band.rows)));
            const int endRow = static_cast<int>(std::clamp(std::ceil(box.bottom - top) + 1.0, 0.0, static_cast<double>(band.rows)));
            for (int row = firstRow; row < endRow; ++row) band.fill.markInked(row, from, to);
        } else {
            band.fill.fill(rows, static_cast<int>(stride));
        }
    }
}

}  // namespace hosts
