// Filing triangles in a uniform grid by counting sort, and looking up a point's cell.
#include "physics/korve_triangle_grid.h"

#include <cmath>

namespace {

// Makes room for n entries, at least doubling the room when it grows, so that lists whose length
// wanders a little from frame to frame stop allocating once they have grown.
template <typename T>
void makeRoom(std::vector<T>& list, std::size_t n) {
    if (n > list.capacity()) {
        list.reserve(n > 2 * list.capacity() ? n : 2 * list.capacity());
    }
}

}  // namespace

int KORVEtriangleGrid::column(double x) const {
    // Truncation, not floor: below zero both end up clamped to the first column. The product with
    // the inverse may round across a cell's side, which the margin of filing allows for.
    const int c = static_cast<int>((x - extent.left) * inverseCellSize);
    return c < 0 ? 0 : (c >= columns ? columns - 1 : c);
}

int KORVEtriangleGrid::row(double y) const {
    const int r = static_cast<int>((y - extent.top) * inverseCellSize);
    return r < 0 ? 0 : (r >= rows ? rows - 1 : r);
}

void KORVEtriangleGrid::build(const std::vector<const KORVEparticleList*>& bodies, const std::vector<char>& taking) {
    triangles.clear();
    boxes.clear();
    extent = KORVEbox();
    for (std::uint32_t b = 0; b < bodies.size(); ++b) {
        if (!taking[b]) {
            continue;
        }
        const KORVEparticleList& corners = *bodies[b];
        const std::size_t end = corners.size() - corners.size() % 3;
        for (std::size_t t = 0; t < end; t += 3) {
            KORVEbox box;
            const KORVEvector* points[3] = {&corners[t]->position, &corners[t + 1]->position,
                                            &corners[t + 2]->position};
            bool finite = true;
            for (const KORVEvector* p : points) {
                finite = finite && std::isfinite(p->x) && std::isfinite(p->y);
                box.include(*p);
            }
            if (!finite || box.isEmpty()) {
                continue;
            }
            triangles.push_back({b,
                                 static_cast<std::uint32_t>(t),
                                 0,
                                 {points[0]->x, points[1]->x, points[2]->x},
                                 {points[0]->y, points[1]->y, points[2]->y}});
            boxes.push_back(box);
            extent.include(KORVEvector(box.left, box.top, 0));
            extent.include(KORVEvector(box.right, box.bottom, 0));
        }
    }
    columns = rows = 0;
    cellStarts.assign(1, 0);
    if (triangles.empty()) {
        return;
    }
    const double width = extent.right - extent.left;
    const double height = extent.bottom - extent.top;
    const double widest = width > height ? width : height;
    cellSize = CELL_SIZE;
    if (widest / cellSize >= MOST_CELLS_PER_SIDE) {
        cellSize = widest / (MOST_CELLS_PER_SIDE - 1);
    }
    inverseCellSize = 1 / cellSize;
    columns = static_cast<int>(width / cellSize) + 1;
    rows = static_cast<int>(height / cellSize) + 1;
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);

    makeRoom(cellStarts, cells + 1);
    cellStarts.assign(cells + 1, 0);
    // The cells a triangle's box covers, less those wholly outside one of its edges (all four
    // corners of the cell beyond the edge's line): a thin sliver across the box is filed only
    // along its way. The cell is taken a hundredth of its side larger all round, so that rounding
    // where a point's cell is found never leaves out a triangle that holds the point.
    const double margin = cellSize / 100;
    auto eachCell = [&](const Triangle& t, const KORVEbox& box, auto&& visit) {
        const double area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
        const double winding = area < 0 ? -1.0 : 1.0;
        const int c1 = column(box.right);
        const int r1 = row(box.bottom);
        for (int r = row(box.top); r <= r1; ++r) {
            const double top = extent.top + r * cellSize - margin;
            for (int c = column(box.left); c <= c1; ++c) {
                const double left = extent.left + c * cellSize - margin;
                const double side = cellSize + 2 * margin;
                bool outside = false;
                for (int i = 0; i < 3 && !outside; ++i) {
                    const int j = (i + 1) % 3;
                    const double ex = t.x[j] - t.x[i];
                    const double ey = t.y[j] - t.y[i];
                    auto inward = [&](double px, double py) {
                        return winding * (ex * (py - t.y[i]) - ey * (px - t.x[i]));
                    };
                    outside = inward(left, top) < 0 && inward(left + side, top) < 0 && inward(left, top + side) < 0 &&
                              inward(left + side, top + side) < 0;
                }
                if (!outside) {
                    visit(static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                          static_cast<std::size_t>(c));
                }
            }
        }
    };
    // Each triangle's cells are found once, noted in triangle order and counted; the notes are
    // then dealt out cell by cell, which keeps each cell's list in triangle order.
    filed.clear();
    for (std::uint32_t i = 0; i < triangles.size(); ++i) {
        eachCell(triangles[i], boxes[i], [&](std::size_t cell) {
            filed.push_back({static_cast<std::uint32_t>(cell), i});
            ++cellStarts[cell + 1];
        });
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        cellStarts[cell + 1] += cellStarts[cell];
    }
    // Grown, never shrunk: entries past this build's are left as they are, unread.
    if (entries.size() < filed.size()) {
        makeRoom(entries, filed.size());
        entries.resize(entries.capacity());
    }
    makeRoom(fill, cells);
    fill.assign(cellStarts.begin(), cellStarts.end() - 1);
    for (const Filed& note : filed) {
        entries[fill[note.cell]++] = triangles[note.triangle];
    }
    // Each cell from its end back: an entry's run ends where the next entry's body differs.
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::uint32_t begin = cellStarts[cell];
        std::uint32_t runEnd = cellStarts[cell + 1];
        for (std::uint32_t e = cellStarts[cell + 1]; e-- > begin;) {
            if (e + 1 < runEnd && entries[e + 1].body != entries[e].body) {
                runEnd = e + 1;
            }
            entries[e].runEnd = runEnd;
        }
    }
}

const KORVEtriangleGrid::Triangle* KORVEtriangleGrid::cellBegin(const KORVEvector& point, const Triangle** end) const {
    if (columns == 0 || !extent.contains(point)) {
        *end = nullptr;
        return nullptr;
    }
    const std::size_t cell = static_cast<std::size_t>(row(point.y)) * static_cast<std::size_t>(columns) +
                             static_cast<std::size_t>(column(point.x));
    *end = entries.data() + cellStarts[cell + 1];
    return entries.data() + cellStarts[cell];
}
