// Tests of the crisp painter's picture: each band makes paper again of what the last scene inked
// and of nothing else, so a picture painted over another is the one painted afresh; and a shape of
// triangles is their union.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/crisp/scene_painter.h"
#include "platform/scene.h"

namespace hosts {
namespace {

// A scene of triangles (each three points one shape) and of one outline of the given contours.
struct SceneMaker {
    platform::Scene scene;

    void triangle(platform::ScenePoint p, platform::ScenePoint q, platform::ScenePoint r, bool outlined) {
        platform::SceneShape shape;
        shape.kind = platform::SceneShape::Kind::triangles;
        shape.outlined = outlined;
        shape.pointStart = static_cast<std::uint32_t>(scene.points.size());
        shape.pointCount = 3;
        scene.points.insert(scene.points.end(), {p, q, r});
        scene.shapes.push_back(shape);
    }
    // One shape of many triangles, each three points.
    void triangles(const std::vector<platform::ScenePoint>& corners) {
        platform::SceneShape shape;
        shape.kind = platform::SceneShape::Kind::triangles;
        shape.pointStart = static_cast<std::uint32_t>(scene.points.size());
        shape.pointCount = static_cast<std::uint32_t>(corners.size());
        scene.points.insert(scene.points.end(), corners.begin(), corners.end());
        scene.shapes.push_back(shape);
    }
    void outline(const std::vector<std::vector<platform::ScenePoint>>& contours, bool outlined) {
        platform::SceneShape shape;
        shape.kind = platform::SceneShape::Kind::outline;
        shape.outlined = outlined;
        shape.pointStart = static_cast<std::uint32_t>(scene.points.size());
        shape.contourStart = static_cast<std::uint32_t>(scene.contourSizes.size());
        for (const auto& contour : contours) {
            scene.points.insert(scene.points.end(), contour.begin(), contour.end());
            scene.contourSizes.push_back(static_cast<std::uint32_t>(contour.size()));
        }
        shape.pointCount = static_cast<std::uint32_t>(scene.points.size()) - shape.pointStart;
        shape.contourCount = static_cast<std::uint32_t>(contours.size());
        scene.shapes.push_back(shape);
    }
};

// A shattered letter's triangles: long slivers apart, some crossing many bands, two hanging from
// one corner, one over another, and some past each side of the world.
std::vector<platform::ScenePoint> shards() {
    return {{300.2, 20.1}, {302.5, 20.4}, {340.7, 400.3},   // a long sliver
            {350.0, 30.0}, {352.1, 30.2}, {351.3, 31.9},    // a small one beside it
            {400.5, 100.5}, {460.25, 300.75}, {401.0, 101.5},  // two hanging from one corner
            {400.5, 100.5}, {402.0, 100.9}, {330.1, 280.6},
            {500.3, 200.2}, {540.6, 205.1}, {510.9, 260.4},  // one over another
            {505.1, 210.7}, {560.2, 230.3}, {520.5, 240.9},
            {-20.5, 300.2}, {15.25, 310.9}, {2.5, 330.1},    // past the left side
            {620.4, 350.6}, {660.1, 352.2}, {630.9, 371.3},  // past the right side
            {100.2, -10.6}, {130.9, 12.4}, {104.4, 8.1},     // past the top
            {200.6, 470.2}, {203.1, 495.5}, {240.2, 476.6}};  // past the bottom
}

// Shapes over the whole world and past its sides, filled and stroked, a ring with a hole, long
// slivers that cross many bands, and a shattered letter.
platform::Scene crowded() {
    SceneMaker make;
    make.triangle({-50, -40}, {700, 30}, {320, 520}, false);
    make.triangle({10.3, 400.7}, {630.2, 410.1}, {20.5, 470.9}, true);
    make.outline({{{100, 100}, {300, 100}, {300, 300}, {100, 300}}, {{150, 150}, {150, 250}, {250, 250}, {250, 150}}},
                 false);
    make.outline({{{400.5, 50.25}, {600.75, 80.5}, {500.1, 200.9}}}, true);
    make.triangle({5, 5}, {635, 470}, {6, 9}, false);
    make.triangle({630, 2}, {2, 478}, {633, 6}, false);
    make.triangles(shards());
    return make.scene;
}

// A few small shapes in other places, some at the picture's edges.
platform::Scene sparse() {
    SceneMaker make;
    make.triangle({0.5, 0.5}, {30.25, 2.5}, {3.75, 25.5}, false);
    make.triangle({610.5, 450.5}, {639.9, 479.9}, {600.25, 479.5}, true);
    make.outline({{{200.2, 220.6}, {260.4, 221.3}, {230.9, 270.7}}}, false);
    return make.scene;
}

TEST(ScenePainterTest, APictureOverAnotherIsThePicturePaintedAfresh) {
    struct Case {
        std::string name;
        int width, height;
    };
    const Case cases[] = {{"the world's own size", 640, 480}, {"scaled 3 times", 1920, 1440}, {"a window", 957, 718}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePainter fresh;
        const std::vector<std::uint8_t> sparseAlone = fresh.paint(sparse(), c.width, c.height, 1).ink;
        ScenePainter fresh2;
        const std::vector<std::uint8_t> crowdedAlone = fresh2.paint(crowded(), c.width, c.height, 1).ink;
        ASSERT_NE(sparseAlone, crowdedAlone);

        ScenePainter painter(0.0);  // on the 4 threads asked for, however small the scene
        painter.paint(crowded(), c.width, c.height, 4);
        EXPECT_TRUE(painter.paint(sparse(), c.width, c.height, 4).ink == sparseAlone) << "crowded, then sparse";
        EXPECT_TRUE(painter.paint(crowded(), c.width, c.height, 1).ink == crowdedAlone) << "then crowded again";
        EXPECT_TRUE(painter.paint(platform::Scene{}, c.width, c.height, 1).ink ==
                    std::vector<std::uint8_t>(crowdedAlone.size(), 0))
            << "then nothing: all paper";
    }
}

// Each thread paints a run of bands, walking each shape once for all of them: however the bands
// are dealt out, the picture is the same, at a size of many bands and at one of a few.
TEST(ScenePainterTest, EveryThreadCountPaintsTheSameBytes) {
    for (const int height : {1440, 200}) {
        SCOPED_TRACE(height);
        ScenePainter alone;
        const std::vector<std::uint8_t> oneThread = alone.paint(crowded(), height * 4 / 3, height, 1).ink;
        for (const int threads : {2, 3, 8}) {
            ScenePainter painter(0.0);  // on every thread asked for
            EXPECT_TRUE(painter.paint(crowded(), height * 4 / 3, height, threads).ink == oneThread) << threads;
        }
    }
}

// A paint takes the threads the rows its edges cross pay for, never more than it is given: a
// triangle from the top of the world to its bottom crosses its picture's height twice.
TEST(ScenePainterTest, ThreadsFollowTheRowsTheEdgesCross) {
    const auto tallTriangles = [](int count) {
        SceneMaker make;
        for (int k = 0; k < count; ++k) make.triangle({k * 0.5, 0}, {k * 0.5 + 3, 0}, {k * 0.5 + 1, 480}, false);
        return make.scene;
    };
    // 1,440 rows each way, 2,880 rows a triangle.
    const double rowsEach = 2.0 * 1440;
    const int perThread = static_cast<int>(std::ceil(ScenePainter::EDGE_ROWS_PER_THREAD / rowsEach));
    struct Case {
        const char* name;
        platform::Scene scene;
        double fewestRows;
        int asked;
        int expected;
    };
    const Case cases[] = {
        {"a few shapes", crowded(), ScenePainter::EDGE_ROWS_PER_THREAD, 8, 1},
        {"no shape", platform::Scene{}, ScenePainter::EDGE_ROWS_PER_THREAD, 8, 1},
        {"just one thread's rows", tallTriangles(perThread - 1), ScenePainter::EDGE_ROWS_PER_THREAD, 8, 1},
        {"three threads' rows", tallTriangles(3 * perThread - 1), ScenePainter::EDGE_ROWS_PER_THREAD, 8, 3},
        {"more than it is given", tallTriangles(20 * perThread), ScenePainter::EDGE_ROWS_PER_THREAD, 8, 8},
        {"one thread given", tallTriangles(20 * perThread), ScenePainter::EDGE_ROWS_PER_THREAD, 1, 1},
        {"every thread asked for", crowded(), 0.0, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePainter painter(c.fewestRows);
        ScenePainter alone;
        EXPECT_TRUE(painter.paint(c.scene, 1920, 1440, c.asked).ink == alone.paint(c.scene, 1920, 1440, 1).ink);
        EXPECT_EQ(painter.paintingThreads(), c.expected);
    }
}

// Painted at one size and then another, the picture is that of the second size alone.
TEST(ScenePainterTest, APictureAtANewSizeIsThePicturePaintedAfresh) {
    ScenePainter fresh;
    const InkPicture alone = fresh.paint(crowded(), 800, 600, 1);
    ScenePainter painter;
    painter.paint(crowded(), 1280, 960, 1);
    const InkPicture& resized = painter.paint(crowded(), 800, 600, 1);
    EXPECT_EQ(resized.width, 800);
    EXPECT_EQ(resized.height, 600);
    EXPECT_TRUE(resized.ink == alone.ink);
}

// A shape of triangles is their union: painted as one outline of the same triangles, each a
// contour turning the same way, it is the same picture but for rounding, wherever its triangles
// lie against one another, the bands and the picture's sides.
TEST(ScenePainterTest, AShapeOfTrianglesIsTheOutlineOfItsTriangles) {
    struct Case {
        std::string name;
        std::vector<platform::ScenePoint> corners;
    };
    std::vector<platform::ScenePoint> heap;  // a letter's triangles at rest, sharing their sides
    for (int k = 0; k < 6; ++k) {
        const double x = 100.0 + 7.3 * k;
        heap.insert(heap.end(), {{x, 200.2}, {x + 7.3, 200.2}, {x, 240.6}, {x + 7.3, 200.2}, {x + 7.3, 240.6}, {x, 240.6}});
    }
    const Case cases[] = {{"shards", shards()}, {"a letter at rest", heap}};
    for (const Case& c : cases) {
        SceneMaker shape;
        shape.triangles(c.corners);
        std::vector<std::vector<platform::ScenePoint>> contours;
        for (std::size_t k = 0; k + 3 <= c.corners.size(); k += 3) {
            const platform::ScenePoint& p = c.corners[k];
            const platform::ScenePoint& q = c.corners[k + 1];
            const platform::ScenePoint& r = c.corners[k + 2];
            const bool turned = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y) < 0;
            contours.push_back(turned ? std::vector<platform::ScenePoint>{p, r, q} : std::vector<platform::ScenePoint>{p, q, r});
        }
        SceneMaker outline;
        outline.outline(contours, false);
        for (const int height : {480, 1440, 200}) {
            for (const int threads : {1, 3}) {
                SCOPED_TRACE(c.name + " at height " + std::to_string(height) + " on " + std::to_string(threads));
                ScenePainter painter(0.0);  // on every thread asked for
                const InkPicture& picture = painter.paint(shape.scene, height * 4 / 3, height, threads);
                ScenePainter reference;
                const InkPicture& expected = reference.paint(outline.scene, height * 4 / 3, height, 1);
                int worst = 0;
                std::size_t inked = 0;
                for (std::size_t k = 0; k < picture.ink.size(); ++k) {
                    worst = std::max(worst, std::abs(picture.ink[k] - expected.ink[k]));
                    inked += expected.ink[k] != 0 ? 1 : 0;
                }
                EXPECT_LE(worst, 1);
                EXPECT_GT(inked, 0u);
            }
        }
    }
}

}  // namespace
}  // namespace hosts
