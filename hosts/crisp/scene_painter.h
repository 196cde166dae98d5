// The crisp view's software painter: a scene's letters anti-aliased at any resolution, with cairo.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/crisp/coverage_fill.h"
#include "platform/host.h"
#include "platform/scene.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace hosts {

// How much ink covers each pixel: 0 for bare paper up to 255 for full ink, `stride` bytes a row,
// `width` of them used, `height` rows.
struct InkPicture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> ink;

    std::uint8_t at(int x, int y) const {
        return ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)];
    }
};

// The picture as a frame in grey: index 255 - ink, under a palette whose entry i is the grey of
// red, green and blue i (so full ink is black, paper white). The frame keeps its storage.
void toGreyFrame(const InkPicture& picture, platform::Frame* frame);

// Paints scenes onto a picture of its own that the world's 640 by 480 fills (x scaled by width /
// 640, y by height / 480; a caller that letterboxes picks a 4:3 size). Each filled shape is one
// path inked by the area of each pixel it covers (CoverageFill); an outlined one is stroked by
// cairo. Shapes go over paper in scene order. The picture is cut into bands of rows, each with a
// filler of its own, as many as the picture's height alone decides (bandRows). A thread paints a
// run of bands side by side, walking each shape that reaches them once and handing each edge to
// the bands whose rows it crosses; a band's bytes depend on its shapes alone, so they are the same
// for any number of threads.
//
// Nothing but the painter writes its picture (callers see it read-only), so each band knows which
// of its pixels the last scene inked, and makes paper again of those alone before the next.
class ScenePainter {
public:
    // About BANDS bands of 8 to 64 rows: enough for the threads to share the work out evenly
    // even where most of it lies in a few rows (letters heaped on the floor), few enough that a
    // shape reaches few of them (each starts and inks every shape that reaches it).
    static constexpr int BANDS = 48;
    static int bandRows(int height) { return std::clamp((height + BANDS - 1) / BANDS, 8, 64); }
    // The largest width or height painted, in pixels.
    static constexpr int MAX_SIDE = 16384;

    // The fewest rows of edges (each edge counted once for every pixel row it crosses) a thread
    // paints. A thread more than the work pays for costs the machine the time the pool's workers
    // spend looking for more before they sleep, and shows the picture no sooner, so a small scene
    // (100 letters in a window) is painted on one thread.
    static constexpr double EDGE_ROWS_PER_THREAD = 60000.0;

    // A painter that gives a thread at least `fewestEdgeRowsPerThread` rows of edges; 0: every
    // thread a paint asks for, however small the scene.
    explicit ScenePainter(double fewestEdgeRowsPerThread = EDGE_ROWS_PER_THREAD)
        : fewestEdgeRowsPerThread(fewestEdgeRowsPerThread) {}
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // Paints `scene` into the picture, which is resized to width by height (each clamped to 1 ..
    // MAX_SIDE), on up to `threads` threads, as many as the rows its edges cross pay for (the bands
    // of rows are dealt to them), and returns it.
    const InkPicture& paint(const platform::Scene& scene, int width, int height, int threads);
    // The threads the last paint's bands were dealt to.
    int paintingThreads() const { return painting; }
    // The picture as last painted (empty before the first paint).
    const InkPicture& picture() const { return painted; }

private:
    // A band's rows of the picture, as a cairo surface over the picture's own bytes.
    struct Band {
        int top = 0;
        int rows = 0;
        cairo_surface_t* surface = nullptr;
        cairo_t* context = nullptr;
        CoverageFill fill;
    };
    struct Box {
        double left, top, right, bottom;  // in the picture's pixels
    };
    // A point in 1/CoverageFill::SUB of the picture's pixels.
    struct SubPoint {
        std::int32_t x, y;
    };
    void prepareBands();
    void paintBands(const platform::Scene& scene, std::size_t first, std::size_t end);
    void strokeInBand(const platform::Scene& scene, const platform::SceneShape& shape, const Box& box, Band& band);

    InkPicture painted;
    std::vector<Band> bands;
    std::vector<std::int32_t> bandTops;  // each band's top row in 1/CoverageFill::SUB of a pixel
    std::vector<Box> boxes;  // one per shape of the scene being painted
    std::vector<double> edgeRows;  // one per shape: the pixel rows its edges cross, summed
    std::vector<SubPoint> subPlaced;  // the scene's points in the picture, held, in 1/CoverageFill::SUB
    double scaleX = 1.0;
    double scaleY = 1.0;
    double fewestEdgeRowsPerThread;
    int painting = 1;
};

}  // namespace hosts
