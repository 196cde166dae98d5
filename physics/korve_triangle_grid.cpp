// Filing triangles in a uniform grid by counting sort, each with its edges' lines for the first look.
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

// Grows `list` to at least n entries, never shrinking it: entries past a build's are left as
// they are, unread.
template <typename T>
void growTo(std::vector<T>& list, std::size_t n) {
    if (list.size() < n) {
        makeRoom(list, n);
        list.resize(list.capacity());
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
            const KORVEvector& p0 = corners[t]->position;
            const KORVEvector& p1 = corners[t + 1]->position;
            const KORVEvector& p2 = corners[t + 2]->position;
            const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
            // Not a number anywhere makes the area one, or the corners' sum infinite minus infinite.
            if (!(area > 0 || area < 0) || !std::isfinite(p0.x + p1.x + p2.x + p0.y + p1.y + p2.y)) {
                continue;
            }
            KORVEbox box;
            box.include(p0);
            box.include(p1);
            box.include(p2);
            triangles.push_back(
                {b, {corners[t], corners[t + 1], corners[t + 2]}, {p0.x, p1.x, p2.x}, {p0.y, p1.y, p2.y}, area});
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
    // A point looked at lies in the grid, within `widest` of its corner, as do the corners. In
    // single precision each of the first look's roundings is within 2^-24 of its value, and its
    // terms are within 4 widest together, so the look is off by well under 1e-6 widest.
    margin = static_cast<float>(1e-5 * (widest + cellSize));

    makeRoom(cellStarts, cells + 1);
    cellStarts.assign(cells + 1, 0);
    // Each triangle's edge lines relative to the grid's corner, and the cells of its box less those
    // wholly outside one of its edges: a thin sliver across the box is filed only along its way.
    // The cell is taken a hundredth of its side larger all round, so that rounding where a point's
    // cell is found never leaves out a triangle that holds the point. The farthest a point of a
    // square of half side h lies inside a line of unit normal n, beyond its centre, is
    // h (|n.x| + |n.y|).
    const double reach = cellSize / 2 + cellSize / 100;
    filed.clear();
    edges.resize(triangles.size());
    filedEnd.resize(triangles.size());
    for (std::uint32_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        const double inward = t.area > 0 ? 1.0 : -1.0;
        double lineX[3], lineY[3], offset[3], farthest[3];
        for (int k = 0; k < 3; ++k) {
            const int j = (k + 1) % 3;
            const double ex = t.x[j] - t.x[k];
            const double ey = t.y[j] - t.y[k];
            const double perLength = inward / std::sqrt(ex * ex + ey * ey);
            lineX[k] = -ey * perLength;
            lineY[k] = ex * perLength;
            offset[k] = -(lineX[k] * (t.x[k] - extent.left) + lineY[k] * (t.y[k] - extent.top));
            farthest[k] = reach * (std::fabs(lineX[k]) + std::fabs(lineY[k]));
            edges[i].nx[k] = static_cast<float>(lineX[k]);
            edges[i].ny[k] = static_cast<float>(lineY[k]);
            edges[i].c[k] = static_cast<float>(offset[k]);
        }
        edges[i].body = static_cast<std::int32_t>(t.body);
        const KORVEbox& box = boxes[i];
        const int c1 = column(box.right);
        const int r1 = row(box.bottom);
        for (int r = row(box.top); r <= r1; ++r) {
            const double middleY = (r + 0.5) * cellSize;
            for (int c = column(box.left); c <= c1; ++c) {
                const double middleX = (c + 0.5) * cellSize;
                bool outside = false;
                for (int k = 0; k < 3; ++k) {
                    outside = outside || lineX[k] * middleX + lineY[k] * middleY + offset[k] + farthest[k] < 0;
                }
                if (!outside) {
                    const std::size_t cell =
                        static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c);
                    filed.push_back(static_cast<std::uint32_t>(cell));
                    ++cellStarts[cell + 1];
                }
            }
        }
        filedEnd[i] = static_cast<std::uint32_t>(filed.size());
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        cellStarts[cell + 1] += cellStarts[cell];
    }
    // The notes dealt out cell by cell, which keeps each cell's list in triangle order: only the
    // triangle's index is scattered, and the entries' fields are then written in order, field by
    // field, instead of eleven scattered writes an entry.
    const std::size_t entries = filed.size() + LANES - 1;
    for (int k = 0; k < 3; ++k) {
        growTo(nx[k], entries);
        growTo(ny[k], entries);
        growTo(c[k], entries);
    }
    growTo(body, entries);
    growTo(triangle, entries);
    makeRoom(fill, cells);
    fill.assign(cellStarts.begin(), cellStarts.end() - 1);
    std::size_t note = 0;
    for (std::uint32_t i = 0; i < triangles.size(); ++i) {
        for (; note < filedEnd[i]; ++note) {
            triangle[fill[filed[note]]++] = i;
        }
    }
    for (std::size_t e = 0; e < filed.size(); ++e) {
        const Edges& lines = edges[triangle[e]];
        for (int k = 0; k < 3; ++k) {
            nx[k][e] = lines.nx[k];
            ny[k][e] = lines.ny[k];
            c[k][e] = lines.c[k];
        }
        body[e] = lines.body;
    }
}
