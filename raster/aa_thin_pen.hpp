// The inner loops of the anti-aliased canvas's thin pens (the borders of a
// frame): shading the pixels that one segment of an outline reaches, row by
// row, into a buffer of coverage, and mixing the pen's colour into the
// pixels by that coverage.
//
// Both come in 16-byte registers (any x86-64) and, where the processor has
// them, 32-byte ones; lane by lane the operations are the same in the same
// order, so the pixels are the same either way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tilora::raster {

// A thin pen's band as seen by one segment, in floats. The pixel square
// seen across the segment is a trapezoid from -spread to spread (rising
// over `ramp`, 1 / top high in between); the part of it below v is, with
// w = v clamped to [-spread, spread],
//   0.5 + w / top + (max(0, rampEnd - w)^2 - max(0, w + rampEnd)^2) / area
// (the straight middle piece, corrected on the two ramps; rampEnd <= 0).
struct ThinSegment {
    float half;  // half the pen
    float spread, invTop, rampEnd, invArea;
    float ux, uy, len;
    float capStart, capEnd;    // 1 where the end is round, 0 where not
    float lowT, highT;         // t outside these does not count (the band runs on)
    float buttStart, buttEnd;  // 0 at a square end, a large shift otherwise
};

// A run of pixels of one row that a segment reaches: `count` pixels from
// (column, row) on, whose coverage lies in the cells [at, at + count); the
// first pixel's centre lies t0 along the segment and q0 across it, each
// next one ux further along and uy less across.
struct ThinRun {
    int at, count, row, column;
    float t0, q0;
};

// Where a segment's rows reach: the segment from (sx, sy) to (ex, ey)
// (with half a pixel more at its square ends and where the band runs on;
// yLo, yHi its rows, xPerY its slope, 0 where level), the pen's reach
// beyond it, the pen's columns [colLo, colHi] and the segment's start
// (ax, ay) and direction (ux, uy). Runs are given rows from y0 on and cells
// `stride` apart per row, from column penLo on.
struct ThinRows {
    double sx, sy, ex, ey, yLo, yHi, xPerY, reach;
    double colLo, colHi, ax, ay, ux, uy;
    int y0, stride, penLo;
};

// One segment of a thin pen's outline to be set up: from a to b, with the
// outline's points before a and after b (where there are such points: a
// band runs on through a point where the outline runs on straight, and
// ends round where it turns), and whether the segment carries the square
// start or end of an open outline.
struct ThinChord {
    double ax, ay, bx, by;
    double beforeX, beforeY, afterX, afterY;
    bool hasBefore, hasAfter, buttStart, buttEnd;
};

// What the chords of one item share as they are set up: half the pen, the
// strip's rows [y0, y1), and the pen's cells (see ThinRows).
struct ThinPen {
    double half, colLo, colHi;
    int y0, y1, stride, penLo;
};

// A chord set up: its band, the rows [j0, j1] of the strip it reaches
// (none, j0 > j1, where the chord has no length or reaches no row of the
// strip) and its runs there (FindThinRuns), runCount from firstRun on.
struct ThinPlan {
    ThinSegment seg;
    int j0, j1;
    std::size_t firstRun, runCount;
};

// Sets up count chords into plans and finds their runs, one chord's after
// the other's, into runs (room for the strip's rows for each chord; pixels
// and width as FindThinRuns takes them); returns how many. Four chords at a
// time in 32-byte registers where the processor has them, with the same
// doubles and floats as one at a time.
std::size_t PlanThinChords(const ThinPen& pen, const ThinChord* chords, std::size_t count, ThinPlan* plans,
                           ThinRun* runs, const std::uint32_t* pixels, std::size_t width);

// The runs of the rows [j0, j1] whose centres lie within reach of the
// segment and strictly between lo - reach and hi + reach, where [lo, hi]
// are the columns of the part of the segment within reach of the row's
// centre line: at most j1 - j0 + 1 of them (some perhaps of no pixels),
// into runs; returns how many.
// Four rows at a time in 32-byte registers where the processor has them,
// with the same doubles as one at a time. The pixels under the runs (rows
// `width` apart from y0 on) are asked into the cache.
std::size_t FindThinRuns(const ThinRows& g, int j0, int j1, ThinRun* runs, const std::uint32_t* pixels,
                         std::size_t width);

// Cells past a run's last one that shading and mixing may touch (leaving
// them as they are): the coverage buffer's rows need this many more.
constexpr int kThinRunSlack = 8;

// For each of count plans, each pixel of its runs takes its share of the
// chord's band into its cell where larger than what the cell holds. open:
// a polyline's chords (square ends where ThinSegment says so).
void ShadeThinPlans(const ThinPlan* plans, std::size_t count, bool open, const ThinRun* runs, float* pen);

// The pen's colour mixed into the pixels of the runs by the coverage in
// their cells, each channel as (under x (256 - a) + colour x a) / 256 with
// a the coverage in 256ths, rounded to nearest; shared: the coverage c of
// one stroke stands for two (1 - (1 - c)^2). Every cell taken is 0 again,
// so a pixel in several runs takes its coverage once. cells: the coverage
// of the pen's first column in the strip's first row (rows `stride` cells
// apart); pixels: the pixel of that column and row (rows `width` apart);
// cols: the pen's columns (the runs lie within them, and the cells and
// pixels of all of them may be read and written).
void MixThinRuns(const ThinRun* runs, std::size_t count, float* cells, std::size_t stride, std::uint32_t* pixels,
                 std::size_t width, int column0, int cols, std::uint32_t colour, bool shared);

// Whether the processor has 32-byte registers for these loops, and whether
// to use them (for tests that compare both ways).
bool WideThinPensAvailable();
void UseWideThinPens(bool on);

}  // namespace tilora::raster
