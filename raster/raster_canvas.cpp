#include "raster/raster_canvas.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Figures are copied in blocks of 16 pixels with the lanes they write
// masked where the processor has AVX-512 (checked when the program runs).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TILORA_WIDE_FIGURE_BLOCKS 1
#define TILORA_TARGET_AVX512 __attribute__((target("avx512f")))
#endif

namespace tilora {

namespace {

using raster::Band;
using raster::BandPainter;
using raster::Box;
using raster::DrawState;
using Clock = std::chrono::steady_clock;

// Pixels of one strip: a strip stays in the cache while all calls that
// reach it are applied. Twice a core's L2 cache measured faster than once
// (136 rows at 3840 pixels): a tile that crosses a strip's edge is set up
// in both strips, and at 4K about half the tiles of 45 rows did so in
// strips of 68 rows; the shared cache holds a strip of 2 MiB as well.
constexpr std::int64_t kStripBytes = std::int64_t{1} << 21;
// Frames up to this size are painted directly (the design size is 2.1 MiB).
constexpr std::int64_t kDirectBytes = std::int64_t{5} << 19;
// Frames below this many pixels are painted on one thread in the automatic
// mode: waking the second thread costs more than it saves.
constexpr std::int64_t kTwoThreadPixels = 256 * 1024;
// On two threads a frame has at least this many strips, so that the
// threads can share them out evenly.
constexpr int kMinStripsForTwo = 8;
// In the automatic mode the way that was slower is tried again after this
// many frames; each time it loses again, after twice as many (up to
// kLongestRetry), so that a way that does not pay (two threads while the
// other core is busy) costs ever less.
constexpr int kRetryEvery = 16;
constexpr int kLongestRetry = 512;
// Two threads are chosen only when their frames take at most this share of
// the time of one thread's: with the other core busy, two threads may win a
// frame or a few by chance and lose more on the next ones (a strip the
// second thread took waits for its core), and where they gain less than
// that, one thread is the safer way.
constexpr double kTwoThreadMargin = 0.9;

void CpuRelax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// The claim word: job number (32 bits), number of strips (16), next strip (16).
constexpr std::uint64_t ClaimWord(std::uint32_t job, int strips, int next) {
    return (std::uint64_t{job} << 32) | (static_cast<std::uint64_t>(strips) << 16) | static_cast<std::uint64_t>(next);
}
constexpr std::uint32_t JobOf(std::uint64_t w) { return static_cast<std::uint32_t>(w >> 32); }
constexpr int StripsOf(std::uint64_t w) { return static_cast<int>((w >> 16) & 0xFFFFu); }
constexpr int NextOf(std::uint64_t w) { return static_cast<int>(w & 0xFFFFu); }
constexpr int kMaxStrips = 0xFFFF;
// How many recorded calls ahead a strip's painting fetches the points.
constexpr std::size_t kPrefetchAhead = 2;

}  // namespace

// ---- polylines and copies of one figure (stamps) ----
namespace {

// One run of a stamp: pixels [x0, x1] of row dy, relative to the place,
// coloured as the stamp's colours from index first on (a row of a marker,
// rim and inside, is one run).
struct StampRun {
    std::int32_t dy, x0, x1;
    std::uint32_t first;
};

// Each segment as the two-point polygon draws it: a 1-pixel pen walks the
// line once (the walk gives the same pixels either way), a wider pen draws
// the segment's band with flat ends and no joins.
void PaintPolyline(BandPainter& painter, const Band& band, const DrawState& ds, const IntPoint* points, int count) {
    if (ds.penWidth >= 2) {
        DrawState pen = ds;
        pen.brushSolid = false;
        for (int k = 0; k + 1 < count; ++k) painter.Polygon(band, pen, points + k, 2, raster::BoxOf(points + k, 2));
        return;
    }
    const raster::PixelClip clip{0, band.rowLo, band.width - 1, band.rowHi - 1};
    std::uint32_t* pixels = band.pixels;
    const std::size_t stride = static_cast<std::size_t>(band.width);
    const std::uint32_t colour = ds.pen;
    for (int k = 0; k + 1 < count; ++k)
        raster::ForEachLinePixel(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y, clip,
                                 [&](std::int64_t x, std::int64_t y) {
                                     pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = colour;
                                 });
}

// The run a pen of ds.penWidth pixels makes of one pixel of a dashed line:
// from the pixel `before` pixels back to `after` pixels on, across the
// line's longer axis (rows for a flat line, columns for an upright one).
struct PenRun {
    std::int64_t before, after;
    static PenRun Of(const DrawState& ds) {
        const std::int64_t pen = std::max(ds.penWidth, 1);
        return PenRun{(pen - 1) / 2, pen / 2};
    }
    bool Thin() const { return before == 0 && after == 0; }
    // The run across a line of rows at column x, clipped to [0, colLast].
    void PutInRow(std::uint32_t* row, std::int64_t x, std::int64_t colLast, std::uint32_t colour) const {
        const std::int64_t c1 = std::min(x + after, colLast);
        for (std::int64_t c = std::max<std::int64_t>(x - before, 0); c <= c1; ++c) row[c] = colour;
    }
};

// Where a walk along a line's longer axis stands in the dash pattern: the
// step from the line's start modulo the period, counted up or down.
struct DashPhase {
    std::int64_t dash, period, phase;
    bool stepUp;
    bool InDash() const { return phase < dash; }
    // The steps from here on (at most limit) that share the state of this one.
    std::int64_t StepsAlike(std::int64_t limit) const {
        std::int64_t same;
        if (stepUp) same = InDash() ? dash - phase : period - phase;
        else same = InDash() ? phase + 1 : phase - dash + 1;
        return std::min(same, limit);
    }
    // On by n steps, n at most one period.
    void Advance(std::int64_t n) {
        phase += stepUp ? n : -n;
        if (phase >= period) phase -= period;
        if (phase < 0) phase += period;
    }
};

// n >= 1 pixels of one colour: a dash of a row is a dozen pixels, a few
// wide stores (overlapping where n is not a multiple of their width)
// instead of one per pixel.
inline void FillRun(std::uint32_t* to, std::int64_t n, std::uint32_t colour) {
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
        std::int64_t k = 0;
        for (; k + 4 < n; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 4), c);
        return;
    }
#endif
    for (std::int64_t k = 0; k < n; ++k) to[k] = colour;
}

// The pixels of the line a-b whose step from a along the longer axis falls
// on a dash, each widened to the pen's run. The walk gives the same pixels
// whichever way it runs, and the step is taken from the pixel's own
// coordinate, so a band sees the same dashes as the whole picture.
void PaintDashedLine(const Band& band, const DrawState& ds, IntPoint a, IntPoint b, int dash, int gap) {
    const std::int64_t adx = std::abs(std::int64_t{b.x} - a.x), ady = std::abs(std::int64_t{b.y} - a.y);
    const bool alongX = adx >= ady;
    const std::int64_t period = std::int64_t{dash} + gap;
    const PenRun run = PenRun::Of(ds);
    const std::int64_t rowFirst = band.rowLo, rowLast = band.rowHi - 1, colLast = band.width - 1;
    // the pixels of the line whose run reaches the band
    const raster::PixelClip clip = alongX ? raster::PixelClip{0, rowFirst - run.after, colLast, rowLast + run.before}
                                          : raster::PixelClip{-run.after, rowFirst, colLast + run.before, rowLast};
    std::uint32_t* pixels = band.pixels;
    const std::size_t stride = static_cast<std::size_t>(band.width);
    const std::uint32_t colour = ds.pen;
    const bool thin = run.Thin();
    // The walk runs up the longer axis, one step per pixel: the step from a
    // goes up by one each pixel if a is the lower end, else down.
    const bool up = alongX ? a.x <= b.x : a.y <= b.y;
    if (a.y == b.y) {
        // flat: the dashes are runs of a row
        const std::int64_t y = a.y;
        const std::int64_t y0 = std::max(y - run.before, rowFirst), y1 = std::min(y + run.after, rowLast);
        const std::int64_t xs = std::max<std::int64_t>(std::min(a.x, b.x), 0);
        const std::int64_t xe = std::min<std::int64_t>(std::max(a.x, b.x), colLast);
        if (y0 > y1 || xs > xe) return;
        DashPhase at{dash, period, (up ? xs - a.x : a.x - xs) % period, up};  // the step of x
        for (std::int64_t x = xs; x <= xe;) {
            // the pixels from x on that share the state of x (dash or gap)
            const std::int64_t same = at.StepsAlike(xe - x + 1);
            const std::int64_t last = x + same - 1;
            if (at.InDash())
                for (std::int64_t r = y0; r <= y1; ++r)
                    FillRun(pixels + static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(x), last - x + 1,
                            colour);
            at.Advance(same);
            x = last + 1;
        }
        return;
    }
    bool first = true;
    std::int64_t phase = 0;  // the step from a modulo the period
    const auto next = [&](std::int64_t x, std::int64_t y) {
        if (__builtin_expect(first, 0)) {
            phase = (alongX ? std::abs(x - a.x) : std::abs(y - a.y)) % period;
            first = false;
        } else if (up) {
            phase = phase + 1 == period ? 0 : phase + 1;
        } else {
            phase = phase == 0 ? period - 1 : phase - 1;
        }
        return phase < dash;
    };
    if (thin) {
        raster::ForEachLinePixel(a.x, a.y, b.x, b.y, clip, [&](std::int64_t x, std::int64_t y) {
            if (next(x, y)) pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = colour;
        });
        return;
    }
    raster::ForEachLinePixel(a.x, a.y, b.x, b.y, clip, [&](std::int64_t x, std::int64_t y) {
        if (!next(x, y)) return;
        if (alongX) {
            const std::int64_t y0 = std::max(y - run.before, rowFirst), y1 = std::min(y + run.after, rowLast);
            for (std::int64_t r = y0; r <= y1; ++r)
                pixels[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(x)] = colour;
        } else {
            run.PutInRow(pixels + static_cast<std::size_t>(y) * stride, x, colLast, colour);
        }
    });
}

// The dashes of an upright line (its longer axis is y) within the band,
// as the line walk gives its pixels: from the upper end (x0, y0), row
// y0 + k has the pixel x0 + floor(k dx / len). Dash by dash: the rows of a
// dash one after another, a gap passed over in one step.
void PaintUprightDashes(const Band& band, const DrawState& ds, IntPoint a, IntPoint b, int dash, int gap) {
    const std::int64_t period = std::int64_t{dash} + gap;
    const PenRun run = PenRun::Of(ds);
    const std::int64_t rowFirst = band.rowLo, rowLast = band.rowHi - 1, colLast = band.width - 1;
    const std::int64_t colLo = -run.after, colHi = colLast + run.before;  // columns whose run reaches the band
    std::int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const std::int64_t len = y1 - y0, dx = x1 - x0;  // |dx| < len
    std::int64_t kFirst = std::max<std::int64_t>(0, rowFirst - y0);
    std::int64_t kLast = std::min<std::int64_t>(len, rowLast - y0);
    if (kFirst > kLast) return;
    if (std::min(x0, x1) < colLo || std::max(x0, x1) > colHi) {
        raster::detail::ClipMinor(x0, dx, len, colLo, colHi, kFirst, kLast);
        if (kFirst > kLast) return;
    }
    // x and the remainder t = k dx - (x - x0) len in [0, len) at row y0 + k
    std::int64_t x = x0, t = 0;
    const auto moveTo = [&](std::int64_t k) {
        const raster::i128 tk = static_cast<raster::i128>(k) * dx;
        const std::int64_t q = raster::FloorDiv128(tk, len);
        x = x0 + q;
        t = static_cast<std::int64_t>(tk - static_cast<raster::i128>(q) * len);
    };
    if (kFirst != 0) moveTo(kFirst);
    // the step from a grows down the rows if a is the upper end
    DashPhase at{dash, period, std::abs(y0 + kFirst - a.y) % period, a.y <= b.y};
    const std::ptrdiff_t stride = band.width;
    const std::uint32_t colour = ds.pen;
    const bool thin = run.Thin();
    for (std::int64_t k = kFirst; k <= kLast;) {
        // the rows from k on that share the state of row k (dash or gap)
        const std::int64_t same = at.StepsAlike(kLast - k + 1);
        if (at.InDash()) {
            std::uint32_t* row = band.pixels + static_cast<std::ptrdiff_t>(y0 + k) * stride;
            for (std::int64_t n = 0; n < same; ++n, row += stride) {
                if (thin) row[x] = colour;
                else run.PutInRow(row, x, colLast, colour);
                t += dx;
                if (t >= len) {
                    t -= len;
                    ++x;
                } else if (t < 0) {
                    t += len;
                    --x;
                }
            }
        } else if (dx != 0) {
            moveTo(k + same);
        }
        k += same;
        at.Advance(same);
    }
}

// Upright lines from row y0 to row y1 (the steps counted from y0) at the
// columns xs, as PaintUprightDashes paints each: row by row, a dash's row
// at every column before the next row, so that the writes run through the
// memory in order.
void PaintUprightDashFamily(const Band& band, const DrawState& ds, std::int64_t y0, std::int64_t y1,
                            const std::vector<std::int32_t>& xs, int dash, int gap) {
    const std::int64_t period = std::int64_t{dash} + gap;
    const PenRun run = PenRun::Of(ds);
    const std::int64_t top = std::max<std::int64_t>(std::min(y0, y1), band.rowLo);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(y0, y1), band.rowHi - 1);
    if (top > bottom || xs.empty()) return;
    const std::int64_t colLast = band.width - 1;
    DashPhase at{dash, period, std::abs(top - y0) % period, y0 <= y1};
    const std::ptrdiff_t stride = band.width;
    const std::uint32_t colour = ds.pen;
    const bool thin = run.Thin();
    for (std::int64_t y = top; y <= bottom;) {
        const std::int64_t same = at.StepsAlike(bottom - y + 1);
        if (at.InDash())
            for (std::int64_t r = y; r < y + same; ++r) {
                std::uint32_t* row = band.pixels + static_cast<std::ptrdiff_t>(r) * stride;
                if (thin) {
                    for (const std::int32_t x : xs) row[x] = colour;
                } else {
                    for (const std::int32_t x : xs) run.PutInRow(row, x, colLast, colour);
                }
            }
        y += same;
        at.Advance(same);
    }
}

// Dashed lines with the pen, each as PaintDashedLine paints it: the
// upright ones dash by dash, and exactly upright ones that follow each
// other with the same ends' rows (the parallel axes of the overlay) row by
// row together.
void PaintDashedLines(const Band& band, const DrawState& ds, const IntPoint* ends, int lineCount, int dash, int gap) {
    const PenRun run = PenRun::Of(ds);
    const std::int64_t colLo = -run.after, colHi = std::int64_t{band.width} - 1 + run.before;
    thread_local std::vector<std::int32_t> columns;
    columns.clear();
    std::int32_t familyY0 = 0, familyY1 = 0;
    const auto flush = [&] {
        PaintUprightDashFamily(band, ds, familyY0, familyY1, columns, dash, gap);
        columns.clear();
    };
    for (int k = 0; k < lineCount; ++k) {
        const IntPoint a = ends[2 * k], b = ends[2 * k + 1];
        if (a.x == b.x && a.y != b.y) {
            if (!columns.empty() && (a.y != familyY0 || b.y != familyY1)) flush();
            familyY0 = a.y;
            familyY1 = b.y;
            if (a.x >= colLo && a.x <= colHi) columns.push_back(a.x);
            continue;
        }
        if (std::abs(std::int64_t{b.y} - a.y) > std::abs(std::int64_t{b.x} - a.x))
            PaintUprightDashes(band, ds, a, b, dash, gap);
        else
            PaintDashedLine(band, ds, a, b, dash, gap);
    }
    flush();
}

// The stores that copy a stamp's runs to a place wholly inside the band,
// made once per stamp and band width. The rows of a mark are a few pixels:
// a few wide stores each (overlapping where a run is not a multiple of
// their width; they copy the same pixels again) instead of one per pixel,
// sorted by width (16, 8 or 4 bytes), so that a place is three loops of
// stores without a branch per run. A stamp's runs do not overlap
// (the overlapping stores of one run write the same pixels again), so the
// order of the stores within a place does not matter.
struct StampStores {
    struct Store {
        std::ptrdiff_t to;                // pixels from the place
        const std::uint32_t* from;
    };
    std::vector<Store> wide, pair, single;

    void Make(const StampRun* runs, int runCount, const std::uint32_t* colours, std::ptrdiff_t stride) {
        std::size_t wides = 0, pairs = 0, singles = 0;
        for (int k = 0; k < runCount; ++k) {
            const std::int32_t n = runs[k].x1 - runs[k].x0 + 1;
            if (n >= 4) wides += static_cast<std::size_t>((n + 3) / 4);
            else if (n >= 2) pairs += 2;
            else ++singles;
        }
        wide.resize(wides);
        pair.resize(pairs);
        single.resize(singles);
        Store* w = wide.data();
        Store* p = pair.data();
        Store* s = single.data();
        for (int k = 0; k < runCount; ++k) {
            const StampRun& r = runs[k];
            const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(r.dy) * stride + r.x0;
            const std::uint32_t* from = colours + r.first;
            const std::int32_t n = r.x1 - r.x0 + 1;
            if (n >= 4) {
                std::int32_t j = 0;
                for (; j + 4 < n; j += 4) *w++ = Store{to + j, from + j};
                *w++ = Store{to + n - 4, from + n - 4};
            } else if (n >= 2) {
                *p++ = Store{to, from};
                *p++ = Store{to + n - 2, from + n - 2};
            } else {
                *s++ = Store{to, from};
            }
        }
    }

    void PutAt(std::uint32_t* at) const {
        for (const Store& s : wide) std::memcpy(at + s.to, s.from, 16);
        for (const Store& s : pair) std::memcpy(at + s.to, s.from, 8);
        for (const Store& s : single) at[s.to] = *s.from;
    }
};

// The runs at every place, clipped to the band, places in order; extent is
// the box of the runs (relative to a place).
void PaintStamp(const Band& band, const StampRun* runs, int runCount, const std::uint32_t* colours, const Box& extent,
                const IntPoint* places, int placeCount) {
    if (runCount <= 0) return;
    const std::size_t stride = static_cast<std::size_t>(band.width);
    thread_local StampStores stores;
    bool made = false;
    for (int p = 0; p < placeCount; ++p) {
        const std::int64_t px = places[p].x, py = places[p].y;
        if (py + extent.y1 < band.rowLo || py + extent.y0 >= band.rowHi) continue;
        if (px + extent.x0 >= 0 && px + extent.x1 < band.width && py + extent.y0 >= band.rowLo &&
            py + extent.y1 < band.rowHi) {
            // wholly inside: no clipping
            if (!made) stores.Make(runs, runCount, colours, static_cast<std::ptrdiff_t>(stride));
            made = true;
            stores.PutAt(band.pixels + static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px));
            continue;
        }
        for (int k = 0; k < runCount; ++k) {
            const StampRun& r = runs[k];
            const std::int64_t y = py + r.dy;
            if (y < band.rowLo || y >= band.rowHi) continue;
            const std::int64_t x0 = std::max<std::int64_t>(px + r.x0, 0);
            const std::int64_t x1 = std::min<std::int64_t>(px + r.x1, band.width - 1);
            if (x0 > x1) continue;
            std::memcpy(band.pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0),
                        colours + r.first + (x0 - px - r.x0), static_cast<std::size_t>(x1 - x0 + 1) * sizeof(std::uint32_t));
        }
    }
}

}  // namespace

// What a stamp was made from: a polygon's corners or an ellipse's box (as
// two points), and the drawing state.
struct RasterCanvas::StampKey {
    static constexpr int kMostPoints = 8;  // larger figures are not kept
    bool ellipse = false;
    int count = 0;
    std::array<IntPoint, kMostPoints> points{};
    DrawState ds;

    bool operator==(const StampKey& o) const {
        return ellipse == o.ellipse && count == o.count && ds.pen == o.ds.pen && ds.brush == o.ds.brush &&
               ds.penWidth == o.ds.penWidth && ds.brushSolid == o.ds.brushSolid &&
               std::equal(points.begin(), points.begin() + count, o.points.begin());
    }
};

// A figure of PolygonAt / EllipseAt as runs. The runs of a figure do not
// change (the painters are exact), so the stamps of the last few figures
// are kept, across frames too: the marks and arrows of the symmetry overlay
// are the same figures frame after frame.
struct RasterCanvas::Stamp {
    std::vector<StampRun> runs;  // sorted by row
    std::vector<std::uint32_t> colours;
    std::int64_t reachLeft = 0, reachTop = 0, reachRight = 0, reachBottom = 0;  // the figure's box
    Box extent;  // of the runs
    StampKey key;
    bool kept = false;  // key holds what it was made from
};

struct RasterCanvas::Stamps {
    static constexpr std::size_t kKept = 8;
    std::array<Stamp, kKept> kept;
    std::size_t next = 0;  // the one to make next (the oldest)
    std::vector<std::uint32_t> scratch;
    Stamp* current = nullptr;  // the stamp of the last call
};

// ---- figures at many places: their stamps ----
namespace {

// One run of a figure's stamp: pixels [x0, x1] of row dy relative to the
// place, in the figure's colour slot `slot`.
struct SlotRun {
    std::int32_t dy, x0, x1, slot;
};

// Four pixels of a row of a figure's stamp, from column dx of row dy
// relative to the place: the lanes it writes (bit k: column dx + k) and
// their colours (0 in the lanes not written; the kept colour's stand-in
// where the stamp's blocks are made for keeping a colour). A stamp's
// pixels in the "darker than the tile" slot are blocks of their own, whose
// colour is the place's.
struct alignas(16) PixelBlock {
    std::uint32_t fixed[4];
    std::int32_t dy, dx;
    std::int32_t offset;  // dy * width + dx for the width of the offsets
    std::uint32_t written;
};

// Sixteen pixels of a row of a figure's stamp, from column dx of row dy
// relative to the place, the fixed colours and "darker than the tile"
// together: the lanes written (bit k: column dx + k), those of the darker
// colour, those of the kept colour (as KeptBlocksFor finds them), and the
// fixed colours (the kept colour's stand-in where the stamp's blocks are
// made for keeping a colour; 0 in the other lanes).
struct WideBlock {
    std::uint32_t fixed[16];
    std::int32_t dy, dx;
    std::int32_t offset;  // dy * width + dx for the width of the offsets
    std::uint16_t written, darker, kept;
};

// Sixteen pixels of a row of a figure's stamp as WideBlock has them, with
// colour slots instead of colours: a third of the size, and a place's
// colours (its darker colour, the stand-ins) are set once in a palette of
// 16 instead of blended into every block. For figures of up to 16 colours.
struct SlotBlock {
    std::uint8_t slot[16];  // per lane its colour slot (0 in the lanes not written)
    std::int32_t dy, dx;
    std::int32_t offset;    // dy * width + dx for the width of the offsets
    std::uint16_t written;
    std::uint16_t slots;    // bit s: some lane written has slot s
};

// Blocks sorted by row: those of row dy from rows[dy - top] on, top the
// first row of the stamp's runs.
struct BlockList {
    std::vector<PixelBlock> blocks;
    std::vector<std::uint32_t> rows;
    void clear() {
        blocks.clear();
        rows.clear();
    }
};

// All bits of lane k set where bit k of the index is.
alignas(16) constexpr std::uint32_t kLaneMasks[16][4] = {
    {0, 0, 0, 0},          {~0u, 0, 0, 0},       {0, ~0u, 0, 0},       {~0u, ~0u, 0, 0},
    {0, 0, ~0u, 0},        {~0u, 0, ~0u, 0},     {0, ~0u, ~0u, 0},     {~0u, ~0u, ~0u, 0},
    {0, 0, 0, ~0u},        {~0u, 0, 0, ~0u},     {0, ~0u, 0, ~0u},     {~0u, ~0u, 0, ~0u},
    {0, 0, ~0u, ~0u},      {~0u, 0, ~0u, ~0u},   {0, ~0u, ~0u, ~0u},   {~0u, ~0u, ~0u, ~0u}};

// How the pixels of a place are written: the figure's colours over all;
// only where the pixel is not the kept colour; the same, with the figure's
// own pixels of the kept colour written as a stand-in; the stand-ins turned
// back into the kept colour.
enum class PlaceWrite { kOver, kKeep, kKeepStandIn, kRestore };

// A place of a figure as recorded: its offset, the stamp, and the pixel of
// "darker than the tile" there.
struct PlacedStamp {
    std::int32_t x, y, stamp;
    std::uint32_t darker;
};

}  // namespace

struct RasterCanvas::FigureStamps {
    // A shape as the stamp was made from it (colours not used by it cleared).
    struct ShapeKey {
        int count = 0;
        bool closed = false, filled = false;
        int penWidth = 0;  // whole pixels, as the pen is set
        DecorationColour pen{}, brush{};
        friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
    };
    struct Entry {
        std::vector<ShapeKey> shapes;
        std::vector<IntPoint> points;  // of all shapes, one after another
        std::vector<SlotRun> runs;     // sorted by row
        std::vector<std::uint32_t> slotPixels;  // fixed colours; the darker slot's is taken per place
        int darkerSlot = -1;
        Box extent;  // of the runs
        // the runs as offsets from the place in a buffer offsetWidth wide
        struct PlacedRun {
            std::int64_t offset;
            std::int32_t length, slot;
        };
        std::vector<PlacedRun> offsets;
        int offsetWidth = -1;
        // The same pixels as runs down the columns ({dx, y0, y1, slot}),
        // taken where they are markedly fewer (a figure turned upright) for
        // places whose rows all lie in the band.
        std::vector<SlotRun> columnRuns;
        std::vector<PlacedRun> columnOffsets;
        // The same pixels once more as blocks of four pixels of a row,
        // sorted by row: a place that needs no column clipped writes each
        // block as one read, blend and write, whatever its runs' lengths.
        BlockList blocks, darkerBlocks;
        std::int32_t blockRight = 0;  // the last column the blocks cover (relative)
        bool blockOffsets = false;    // the blocks' offsets fit offsetWidth
        // The blocks with pixels of the kept colour keptFor (0: none yet):
        // with the darker blocks, where a place may have left stand-ins.
        BlockList keptBlocks;
        std::uint32_t keptFor = 0;
        std::uint32_t standInsFor = 0;  // the kept colour whose pixels the blocks hold as stand-ins (0: none)
        // The same pixels as blocks of 16 (sorted by row as in a BlockList),
        // for processors that write masked lanes.
        std::vector<WideBlock> wideBlocks;
        std::vector<std::uint32_t> wideRows;
        // those with pixels of the kept colour keptFor
        std::vector<WideBlock> wideKeptBlocks;
        std::vector<std::uint32_t> wideKeptRows;
        bool wideOffsets = false;  // their offsets fit offsetWidth
        // The blocks of 16 with colour slots (sorted by row likewise), for
        // figures of up to 16 colours on processors that write masked lanes.
        std::vector<SlotBlock> slotBlocks;
        std::vector<std::uint32_t> slotRows;
        // those with a fixed colour slot of the kept colour keptFor
        std::vector<SlotBlock> slotKeptBlocks;
        std::vector<std::uint32_t> slotKeptRows;
        bool slotOffsets = false;  // made, and their offsets fit offsetWidth
        std::uint64_t lastUse = 0;
        std::uint64_t serial = 0;  // which stamp this is, while it is kept
        // A group's stamp (places one after another at one offset, their
        // figures painted in turn): per part the serial of its figure's
        // stamp, and its darker slot (-1: none), whose colour is the part's
        // place's: a place of the group has them from groupDarkers[darker]
        // on. Empty for a figure's own stamp.
        std::vector<std::uint64_t> parts;
        std::vector<int> darkerSlots;
        // Whether slot k is a darker one (of the figure or of a part).
        bool IsDarkerSlot(std::size_t k) const {
            return static_cast<int>(k) == darkerSlot ||
                   std::find(darkerSlots.begin(), darkerSlots.end(), static_cast<int>(k)) != darkerSlots.end();
        }
    };
    // Figures with more colours than this are drawn shape by shape.
    static constexpr std::size_t kMaxSlots = 64;
    std::vector<Entry> entries;
    bool wide = false;  // the blocks of 16 are written (set before painting)
    std::uint64_t calls = 0;
    // scratch, kept between calls
    std::vector<ShapeKey> shapes;
    std::vector<std::uint32_t> pixels;
    std::vector<IntPoint> moved;
    std::vector<int> stampOf;  // per figure of a call
    std::uint64_t serials = 0;
    // Groups: at most this many places, and this many groups' stamps made
    // or taken by one call.
    static constexpr int kMostParts = 8;
    static constexpr int kMostGroups = 8;
    std::vector<std::uint64_t> partsOf;                  // scratch
    std::vector<std::uint32_t> colours;                  // scratch
    std::vector<std::int32_t> groupStamp, groupLength;  // per place of a call (-1: no group)
    // The darker colours of the groups' places recorded (or painted) now.
    std::vector<std::uint32_t> groupDarkers;

    // The stamp of the places[0..count) at one offset painted in turn, each
    // part's darker colour a slot of its own; -1 where there is none: more
    // than 16 colours, too large, nothing to paint, or too many groups
    // already.
    int GroupStampOf(const FigurePlace* places, int count, int width) {
        partsOf.clear();
        for (int k = 0; k < count; ++k)
            partsOf.push_back(entries[static_cast<std::size_t>(stampOf[static_cast<std::size_t>(places[k].figure)])].serial);
        int groups = 0;  // used by this call
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].parts.empty()) continue;
            if (entries[i].parts == partsOf) {
                entries[i].lastUse = calls;
                return static_cast<int>(i);
            }
            if (entries[i].lastUse == calls) ++groups;
        }
        if (groups >= kMostGroups) return -1;
        std::int64_t left = 0, top = 0, right = -1, bottom = -1;
        bool any = false;
        for (int k = 0; k < count; ++k) {
            const Entry& e = entries[static_cast<std::size_t>(stampOf[static_cast<std::size_t>(places[k].figure)])];
            if (e.runs.empty()) continue;
            if (!any) left = e.extent.x0, top = e.extent.y0, right = e.extent.x1, bottom = e.extent.y1, any = true;
            left = std::min<std::int64_t>(left, e.extent.x0);
            top = std::min<std::int64_t>(top, e.extent.y0);
            right = std::max<std::int64_t>(right, e.extent.x1);
            bottom = std::max<std::int64_t>(bottom, e.extent.y1);
        }
        const std::int64_t w = right - left + 1, h = bottom - top + 1;
        // (the offsets of its blocks fit 32 bits, so they are always taken)
        if (!any || w * h > (std::int64_t{1} << 22) ||
            (std::max(std::abs(top), std::abs(bottom)) + 1) * (std::int64_t{width} + 1) + std::max(std::abs(left), std::abs(right)) >
                std::numeric_limits<std::int32_t>::max())
            return -1;
        // the parts' pixels in turn, as codes of the group's colours: the
        // fixed ones shared, a darker slot per part that has one
        pixels.assign(static_cast<std::size_t>(w * h), 0u);
        colours.clear();
        std::vector<int> darkerSlots(static_cast<std::size_t>(count), -1);
        std::vector<bool> isDarker;
        for (int k = 0; k < count; ++k) {
            const Entry& e = entries[static_cast<std::size_t>(stampOf[static_cast<std::size_t>(places[k].figure)])];
            std::uint32_t code[kMaxSlots];
            for (std::size_t slot = 0; slot < e.slotPixels.size(); ++slot) {
                if (static_cast<int>(slot) == e.darkerSlot) {
                    darkerSlots[static_cast<std::size_t>(k)] = static_cast<int>(colours.size());
                    colours.push_back(0);
                    isDarker.push_back(true);
                    code[slot] = static_cast<std::uint32_t>(colours.size());
                    continue;
                }
                const std::uint32_t c = e.slotPixels[slot] | 0xFF000000u;
                std::size_t at = 0;
                while (at < colours.size() && (isDarker[at] || colours[at] != c)) ++at;
                if (at == colours.size()) {
                    colours.push_back(c);
                    isDarker.push_back(false);
                }
                code[slot] = static_cast<std::uint32_t>(at) + 1;
            }
            if (colours.size() > 16) return -1;
            for (const SlotRun& r : e.runs) {
                std::uint32_t* first = pixels.data() + ((r.dy - top) * w + (r.x0 - left));
                std::fill(first, first + (r.x1 - r.x0 + 1), code[r.slot]);
            }
        }
        Entry g;
        g.slotPixels = colours;
        g.darkerSlots = std::move(darkerSlots);
        MakeRunsAndBlocks(g, pixels.data(), w, h, left, top);
        g.parts = partsOf;
        g.serial = ++serials;
        g.lastUse = calls;
        entries.push_back(std::move(g));
        return static_cast<int>(entries.size() - 1);
    }
    std::vector<std::vector<PlacedStamp>> perStrip;

    // The runs and blocks of a stamp from its pixels as colour codes (0:
    // untouched, else the slot plus one) in a grid w x h whose first pixel
    // is (left, top) relative to the place; e's slot colours are set.
    static void MakeRunsAndBlocks(Entry& e, const std::uint32_t* codes, std::int64_t w, std::int64_t h, std::int64_t left,
                                  std::int64_t top) {
        for (std::int64_t y = 0; y < h; ++y) {
            const std::uint32_t* row = codes + y * w;
            for (std::int64_t x = 0; x < w;) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                std::int64_t end = x;
                while (end + 1 < w && row[end + 1] == row[x]) ++end;
                e.runs.push_back(SlotRun{static_cast<std::int32_t>(y + top), static_cast<std::int32_t>(x + left),
                                         static_cast<std::int32_t>(end + left), static_cast<std::int32_t>(row[x] - 1)});
                x = end + 1;
            }
        }
        // down the columns, kept where they are a good deal fewer
        for (std::int64_t x = 0; x < w; ++x)
            for (std::int64_t y = 0; y < h;) {
                const std::uint32_t code = codes[static_cast<std::size_t>(y * w + x)];
                if (code == 0) {
                    ++y;
                    continue;
                }
                std::int64_t end = y;
                while (end + 1 < h && codes[static_cast<std::size_t>((end + 1) * w + x)] == code) ++end;
                e.columnRuns.push_back(SlotRun{static_cast<std::int32_t>(x + left), static_cast<std::int32_t>(y + top),
                                               static_cast<std::int32_t>(end + top), static_cast<std::int32_t>(code - 1)});
                y = end + 1;
            }
        if (e.columnRuns.size() * 4 > e.runs.size() * 3) e.columnRuns.clear();
        if (!e.runs.empty()) {
            e.extent = Box{e.runs.front().x0, e.runs.front().dy, e.runs.front().x1, e.runs.back().dy};
            for (const SlotRun& r : e.runs) e.extent.x0 = std::min(e.extent.x0, r.x0), e.extent.x1 = std::max(e.extent.x1, r.x1);
            // the blocks: each starts at the first pixel of its row not yet taken
            const std::int64_t rows = std::int64_t{e.extent.y1} - e.extent.y0 + 1;
            e.blocks.rows.assign(static_cast<std::size_t>(rows + 1), 0u);
            e.darkerBlocks.rows.assign(static_cast<std::size_t>(rows + 1), 0u);
            e.blockRight = e.extent.x0;
            for (std::int64_t r = 0; r < rows; ++r) {
                e.blocks.rows[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(e.blocks.blocks.size());
                e.darkerBlocks.rows[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(e.darkerBlocks.blocks.size());
                const std::int64_t y = r + e.extent.y0 - top;
                const std::uint32_t* row = codes + y * w;
                for (std::int64_t x = 0; x < w;) {
                    if (row[x] == 0) {
                        ++x;
                        continue;
                    }
                    PixelBlock b{}, darker{};
                    b.dy = darker.dy = static_cast<std::int32_t>(y + top);
                    b.dx = darker.dx = static_cast<std::int32_t>(x + left);
                    for (int lane = 0; lane < 4 && x + lane < w; ++lane) {
                        const std::uint32_t code = row[x + lane];
                        if (code == 0) continue;
                        if (static_cast<int>(code - 1) == e.darkerSlot) {
                            darker.written |= 1u << lane;
                        } else {
                            b.written |= 1u << lane;
                            b.fixed[lane] = e.slotPixels[code - 1];
                        }
                    }
                    e.blockRight = std::max(e.blockRight, b.dx + 3);
                    if (b.written != 0) e.blocks.blocks.push_back(b);
                    if (darker.written != 0) e.darkerBlocks.blocks.push_back(darker);
                    x += 4;
                }
            }
            e.blocks.rows[static_cast<std::size_t>(rows)] = static_cast<std::uint32_t>(e.blocks.blocks.size());
            // the blocks of 16 likewise, fixed and darker pixels in the same block
            e.wideRows.assign(static_cast<std::size_t>(rows + 1), 0u);
            for (std::int64_t r = 0; r < rows; ++r) {
                e.wideRows[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(e.wideBlocks.size());
                const std::int64_t y = r + e.extent.y0 - top;
                const std::uint32_t* row = codes + y * w;
                for (std::int64_t x = 0; x < w;) {
                    if (row[x] == 0) {
                        ++x;
                        continue;
                    }
                    WideBlock& b = e.wideBlocks.emplace_back();
                    b = WideBlock{};
                    b.dy = static_cast<std::int32_t>(y + top);
                    b.dx = static_cast<std::int32_t>(x + left);
                    for (int lane = 0; lane < 16 && x + lane < w; ++lane) {
                        const std::uint32_t code = row[x + lane];
                        if (code == 0) continue;
                        b.written = static_cast<std::uint16_t>(b.written | 1u << lane);
                        if (static_cast<int>(code - 1) == e.darkerSlot) b.darker = static_cast<std::uint16_t>(b.darker | 1u << lane);
                        else b.fixed[lane] = e.slotPixels[code - 1];
                    }
                    x += 16;
                }
            }
            e.wideRows[static_cast<std::size_t>(rows)] = static_cast<std::uint32_t>(e.wideBlocks.size());
            // and once more with colour slots, where there are at most 16
            if (e.slotPixels.size() <= 16) {
                e.slotBlocks.reserve(e.wideBlocks.size());
                e.slotRows = e.wideRows;
                for (const WideBlock& wb : e.wideBlocks) {
                    SlotBlock& b = e.slotBlocks.emplace_back();
                    b = SlotBlock{};
                    b.dy = wb.dy;
                    b.dx = wb.dx;
                    b.written = wb.written;
                    const std::uint32_t* row = codes + (std::int64_t{wb.dy} - top) * w;
                    for (int lane = 0; lane < 16; ++lane) {
                        if ((wb.written >> lane & 1u) == 0) continue;
                        const std::uint32_t slot = row[std::int64_t{wb.dx} - left + lane] - 1;
                        b.slot[lane] = static_cast<std::uint8_t>(slot);
                        b.slots = static_cast<std::uint16_t>(b.slots | 1u << slot);
                    }
                }
            }
            e.darkerBlocks.rows[static_cast<std::size_t>(rows)] = static_cast<std::uint32_t>(e.darkerBlocks.blocks.size());
        }
    }

    // The runs' places in a buffer of this width: row times width plus
    // column, relative to the place (made before painting, one thread).
    void OffsetsFor(int width) {
        for (Entry& e : entries) {
            if (e.offsetWidth == width) continue;
            e.offsets.resize(e.runs.size());
            for (std::size_t k = 0; k < e.runs.size(); ++k) {
                const SlotRun& r = e.runs[k];
                e.offsets[k] = Entry::PlacedRun{std::int64_t{r.dy} * width + r.x0, r.x1 - r.x0 + 1, r.slot};
            }
            e.columnOffsets.resize(e.columnRuns.size());
            for (std::size_t k = 0; k < e.columnRuns.size(); ++k) {
                const SlotRun& r = e.columnRuns[k];  // dx, y0, y1
                e.columnOffsets[k] = Entry::PlacedRun{std::int64_t{r.x0} * width + r.dy, r.x1 - r.x0 + 1, r.slot};
            }
            // places of blocks that do not fit are written run by run
            e.blockOffsets = SetOffsets(e.blocks, width) && SetOffsets(e.darkerBlocks, width) &&
                             SetOffsets(e.keptBlocks, width);
            e.wideOffsets = SetOffsets(e.wideBlocks, width) && SetOffsets(e.wideKeptBlocks, width);
            e.slotOffsets = !e.slotRows.empty() && SetOffsets(e.slotBlocks, width) && SetOffsets(e.slotKeptBlocks, width);
            e.offsetWidth = width;
        }
    }

    static bool SetOffsets(BlockList& list, int width) { return SetOffsets(list.blocks, width); }
    template <typename Block>
    static bool SetOffsets(std::vector<Block>& blocks, int width) {
        for (Block& b : blocks) {
            const std::int64_t offset = std::int64_t{b.dy} * width + b.dx;
            if (offset < std::numeric_limits<std::int32_t>::min() || offset > std::numeric_limits<std::int32_t>::max())
                return false;
            b.offset = static_cast<std::int32_t>(offset);
        }
        return true;
    }

    // The kept blocks of every stamp for the kept colour (made before
    // painting, one thread, after OffsetsFor).
    void KeptBlocksFor(std::uint32_t kept) {
        for (Entry& e : entries) {
            if (e.keptFor == kept) continue;
            e.keptFor = kept;
            e.wideKeptBlocks.clear();
            e.wideKeptRows.clear();
            for (std::size_t r = 0; r + 1 < e.wideRows.size(); ++r) {
                e.wideKeptRows.push_back(static_cast<std::uint32_t>(e.wideKeptBlocks.size()));
                for (std::uint32_t k = e.wideRows[r]; k < e.wideRows[r + 1]; ++k) {
                    WideBlock& b = e.wideBlocks[k];
                    b.kept = 0;
                    for (int lane = 0; lane < 16; ++lane)
                        if ((b.written >> lane & 1u) != 0 && (b.darker >> lane & 1u) == 0 &&
                            (b.fixed[lane] | 0xFF000000u) == kept)
                            b.kept = static_cast<std::uint16_t>(b.kept | 1u << lane);
                    if (b.kept != 0) e.wideKeptBlocks.push_back(b);
                }
            }
            if (!e.wideRows.empty()) e.wideKeptRows.push_back(static_cast<std::uint32_t>(e.wideKeptBlocks.size()));
            std::uint32_t keptSlots = 0;
            for (std::size_t k = 0; k < e.slotPixels.size() && k < 16; ++k)
                if (!e.IsDarkerSlot(k) && (e.slotPixels[k] | 0xFF000000u) == kept) keptSlots |= 1u << k;
            e.slotKeptBlocks.clear();
            e.slotKeptRows.clear();
            for (std::size_t r = 0; r + 1 < e.slotRows.size(); ++r) {
                e.slotKeptRows.push_back(static_cast<std::uint32_t>(e.slotKeptBlocks.size()));
                for (std::uint32_t k = e.slotRows[r]; k < e.slotRows[r + 1]; ++k)
                    if ((e.slotBlocks[k].slots & keptSlots) != 0) e.slotKeptBlocks.push_back(e.slotBlocks[k]);
            }
            if (!e.slotRows.empty()) e.slotKeptRows.push_back(static_cast<std::uint32_t>(e.slotKeptBlocks.size()));
            e.keptBlocks.clear();
            const std::size_t rows = e.blocks.rows.size();
            for (std::size_t r = 0; r < rows; ++r) {
                e.keptBlocks.rows.push_back(static_cast<std::uint32_t>(e.keptBlocks.blocks.size()));
                if (r + 1 == rows) break;
                for (std::uint32_t k = e.blocks.rows[r]; k < e.blocks.rows[r + 1]; ++k) {
                    const PixelBlock& b = e.blocks.blocks[k];
                    bool hasKept = false;
                    for (int lane = 0; lane < 4; ++lane)
                        hasKept = hasKept || ((b.written >> lane & 1u) != 0 && (b.fixed[lane] | 0xFF000000u) == kept);
                    if (hasKept) e.keptBlocks.blocks.push_back(b);
                }
            }
        }
    }

    // Calls put(q, n, colour) (or putColumn(q, n, stride, colour) down a
    // column) for the runs of the place, clipped to the band.
    template <typename Put, typename PutColumn>
    void ForEachRun(const Band& band, const PlacedStamp& at, Put&& put, PutColumn&& putColumn) const {
        const std::size_t stride = static_cast<std::size_t>(band.width);
        std::uint32_t palette[kMaxSlots];
        using PlacedRun = Entry::PlacedRun;
        const Entry& e = entries[static_cast<std::size_t>(at.stamp)];
        const std::int64_t px = at.x, py = at.y;
        if (py + e.extent.y1 < band.rowLo || py + e.extent.y0 >= band.rowHi) return;
        const std::size_t slots = e.slotPixels.size();
        for (std::size_t k = 0; k < slots; ++k) palette[k] = e.slotPixels[k];
        if (e.darkerSlot >= 0) palette[e.darkerSlot] = at.darker;
        // the runs whose rows lie within the band
        std::size_t first = 0, last = e.runs.size();
        const auto rowStart = [&](std::int64_t dy) {
            return static_cast<std::size_t>(
                std::lower_bound(e.runs.begin(), e.runs.end(), dy, [](const SlotRun& r, std::int64_t v) { return r.dy < v; }) -
                e.runs.begin());
        };
        if (py + e.extent.y0 < band.rowLo) first = rowStart(band.rowLo - py);
        if (py + e.extent.y1 >= band.rowHi) last = rowStart(band.rowHi - py);
        if (px + e.extent.x0 >= 0 && px + e.extent.x1 < band.width) {
            // no column to clip: each run is its offset from the place
            std::uint32_t* base = band.pixels + (py * static_cast<std::int64_t>(stride) + px);
            if (!e.columnRuns.empty() && first == 0 && last == e.runs.size()) {
                const PlacedRun* runs = e.columnOffsets.data();
                for (std::size_t k = 0; k < e.columnOffsets.size(); ++k)
                    putColumn(base + runs[k].offset, static_cast<std::size_t>(runs[k].length), stride,
                              palette[runs[k].slot]);
                return;
            }
            const PlacedRun* runs = e.offsets.data();
            for (std::size_t k = first; k < last; ++k)
                put(base + runs[k].offset, static_cast<std::size_t>(runs[k].length), palette[runs[k].slot]);
            return;
        }
        for (std::size_t k = first; k < last; ++k) {
            const SlotRun& r = e.runs[k];
            const std::int64_t y = py + r.dy;
            const std::int64_t x0 = std::max<std::int64_t>(px + r.x0, 0);
            const std::int64_t x1 = std::min<std::int64_t>(px + r.x1, band.width - 1);
            if (x0 > x1) continue;
            put(band.pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0),
                static_cast<std::size_t>(x1 - x0 + 1), palette[r.slot]);
        }
    }

    // Whether the blocks hold their pixels of the colour kept (0: none) as
    // stand-ins, the others as they are.
    bool StandInsFor(std::uint32_t kept) const {
        for (const Entry& e : entries)
            if (e.standInsFor != kept) return false;
        return true;
    }

    // Makes it so (before painting, one thread).
    void MakeStandInsFor(std::uint32_t kept) {
        for (Entry& e : entries) {
            if (e.standInsFor == kept) continue;
            for (PixelBlock& b : e.blocks.blocks)
                for (int lane = 0; lane < 4; ++lane) {
                    if ((b.written >> lane & 1u) == 0) continue;
                    std::uint32_t& c = b.fixed[lane];
                    c |= 0xFF000000u;  // the colour itself
                    if (c == kept) c &= 0x00FFFFFFu;
                }
            for (WideBlock& b : e.wideBlocks)
                for (int lane = 0; lane < 16; ++lane) {
                    if ((b.written >> lane & 1u) == 0 || (b.darker >> lane & 1u) != 0) continue;
                    std::uint32_t& c = b.fixed[lane];
                    c |= 0xFF000000u;
                    if (c == kept) c &= 0x00FFFFFFu;
                }
            e.standInsFor = kept;
        }
    }

    // Writes the blocks of the place whose rows lie in the band (with
    // darker, blocks of the place's darker colour); the place needs no
    // column clipped.
    template <PlaceWrite way, bool darkerBlocks>
    static void WriteBlocks(const Band& band, const PlacedStamp& at, const Entry& e, const BlockList& list,
                            std::uint32_t under, std::uint32_t standIn) {
        const std::int64_t py = at.y;
        const std::int64_t r0 = std::max<std::int64_t>(band.rowLo - py, e.extent.y0) - e.extent.y0;
        const std::int64_t r1 = std::min<std::int64_t>(band.rowHi - 1 - py, e.extent.y1) - e.extent.y0;
        const PixelBlock* block = list.blocks.data() + list.rows[static_cast<std::size_t>(r0)];
        const PixelBlock* end = list.blocks.data() + list.rows[static_cast<std::size_t>(r1 + 1)];
        std::uint32_t* base = band.pixels + (py * std::int64_t{band.width} + at.x);
#if defined(__SSE2__)
        const __m128i kept = _mm_set1_epi32(static_cast<int>(under));
        const std::uint32_t darkerPixel = way == PlaceWrite::kKeepStandIn && at.darker == under ? standIn : at.darker;
        const __m128i darker = _mm_set1_epi32(static_cast<int>(darkerPixel));
        const __m128i standIns = _mm_set1_epi32(static_cast<int>(standIn));
        for (; block != end; ++block) {
            auto* q = reinterpret_cast<__m128i*>(base + block->offset);
            const __m128i d = _mm_loadu_si128(q);
            __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneMasks[block->written]));
            if constexpr (way == PlaceWrite::kRestore) {
                // only the lanes the place wrote: a stand-in beside them may
                // be another place's, still to be painted over
                const __m128i back = _mm_and_si128(_mm_cmpeq_epi32(d, standIns), w);
                _mm_storeu_si128(q, _mm_or_si128(_mm_andnot_si128(back, d), _mm_and_si128(back, kept)));
                continue;
            }
            const __m128i c = darkerBlocks ? darker : _mm_load_si128(reinterpret_cast<const __m128i*>(block->fixed));
            if constexpr (way != PlaceWrite::kOver) w = _mm_andnot_si128(_mm_cmpeq_epi32(d, kept), w);
            _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(w, c), _mm_andnot_si128(w, d)));
        }
#else
        const std::uint32_t darkerPixel = way == PlaceWrite::kKeepStandIn && at.darker == under ? standIn : at.darker;
        for (; block != end; ++block) {
            std::uint32_t* q = base + block->offset;
            for (int lane = 0; lane < 4; ++lane) {
                if ((block->written >> lane & 1u) == 0) continue;
                if constexpr (way == PlaceWrite::kRestore) {
                    if (q[lane] == standIn) q[lane] = under;
                    continue;
                }
                const std::uint32_t c = darkerBlocks ? darkerPixel : block->fixed[lane];
                if (way == PlaceWrite::kOver || q[lane] != under) q[lane] = c;
            }
        }
#endif
    }

#if defined(TILORA_WIDE_FIGURE_BLOCKS)
    // WriteBlocks with the blocks of 16 (fixed and darker pixels together):
    // only the lanes a block writes are read and written, so no lane beyond
    // the stamp's pixels is touched.
    template <PlaceWrite way>
    TILORA_TARGET_AVX512 static void WriteWideBlocks(const Band& band, const PlacedStamp& at, const Entry& e,
                                                     std::uint32_t under, std::uint32_t standIn) {
        const std::int64_t py = at.y;
        const std::int64_t r0 = std::max<std::int64_t>(band.rowLo - py, e.extent.y0) - e.extent.y0;
        const std::int64_t r1 = std::min<std::int64_t>(band.rowHi - 1 - py, e.extent.y1) - e.extent.y0;
        // turning back the stand-ins: the blocks with pixels of the kept
        // colour, or all where the place's darker colour is that colour
        const bool keptOnly = way == PlaceWrite::kRestore && at.darker != under;
        const std::vector<WideBlock>& blocks = keptOnly ? e.wideKeptBlocks : e.wideBlocks;
        const std::vector<std::uint32_t>& rows = keptOnly ? e.wideKeptRows : e.wideRows;
        const WideBlock* block = blocks.data() + rows[static_cast<std::size_t>(r0)];
        const WideBlock* end = blocks.data() + rows[static_cast<std::size_t>(r1 + 1)];
        std::uint32_t* base = band.pixels + (py * std::int64_t{band.width} + at.x);
        const __m512i kept = _mm512_set1_epi32(static_cast<int>(under));
        const std::uint32_t darkerPixel = way == PlaceWrite::kKeepStandIn && at.darker == under ? standIn : at.darker;
        const __m512i darker = _mm512_set1_epi32(static_cast<int>(darkerPixel));
        const __m512i standIns = _mm512_set1_epi32(static_cast<int>(standIn));
        const __mmask16 darkerStandIns = at.darker == under ? 0xFFFFu : 0u;
        for (; block != end; ++block) {
            std::uint32_t* q = base + block->offset;
            if constexpr (way == PlaceWrite::kRestore) {
                __mmask16 back = static_cast<__mmask16>(block->kept | (block->darker & darkerStandIns));
                if (back == 0) continue;
                back = _mm512_mask_cmpeq_epi32_mask(back, _mm512_maskz_loadu_epi32(back, q), standIns);
                _mm512_mask_storeu_epi32(q, back, kept);
                continue;
            }
            __mmask16 w = block->written;
            const __m512i c = _mm512_mask_blend_epi32(block->darker, _mm512_loadu_si512(block->fixed), darker);
            if constexpr (way != PlaceWrite::kOver) w = _mm512_mask_cmpneq_epi32_mask(w, _mm512_maskz_loadu_epi32(w, q), kept);
            _mm512_mask_storeu_epi32(q, w, c);
        }
    }

    // WriteWideBlocks with the blocks of colour slots: the place's palette
    // (its darker colour; with kKeepStandIn the kept colour's stand-in for
    // that colour) is made once, and each block's colours are looked up in
    // it. Turning back the stand-ins reads only the blocks with a slot of
    // the kept colour. With clipColumns, a place that reaches beyond the
    // band's left or right edge: the lanes outside the band are left out
    // (masked lanes are neither read nor written).
    template <PlaceWrite way, bool clipColumns>
    TILORA_TARGET_AVX512 void WriteSlotBlocks(const Band& band, const PlacedStamp& at, const Entry& e,
                                              std::uint32_t under, std::uint32_t standIn) const {
        const std::int64_t py = at.y;
        const std::int64_t r0 = std::max<std::int64_t>(band.rowLo - py, e.extent.y0) - e.extent.y0;
        const std::int64_t r1 = std::min<std::int64_t>(band.rowHi - 1 - py, e.extent.y1) - e.extent.y0;
        alignas(64) std::uint32_t colours[16] = {};
        for (std::size_t k = 0; k < e.slotPixels.size(); ++k) colours[k] = e.slotPixels[k] | 0xFF000000u;
        bool darkerKept = false;  // a darker colour of the place is the kept one
        const auto setDarker = [&](int slot, std::uint32_t c) {
            colours[slot] = c;
            darkerKept = darkerKept || c == under;
        };
        if (e.darkerSlot >= 0) setDarker(e.darkerSlot, at.darker);
        for (std::size_t part = 0; part < e.darkerSlots.size(); ++part)
            if (e.darkerSlots[part] >= 0) setDarker(e.darkerSlots[part], groupDarkers[at.darker + part]);
        std::uint32_t keptSlots = 0;  // the slots of the kept colour
        for (std::size_t k = 0; k < e.slotPixels.size(); ++k) {
            if (way == PlaceWrite::kOver || colours[k] != under) continue;
            keptSlots |= 1u << k;
            if (way != PlaceWrite::kKeep) colours[k] = standIn;
        }
        if (way == PlaceWrite::kRestore && keptSlots == 0) return;
        const __m512i palette = _mm512_load_si512(colours);
        // turning back the stand-ins: the blocks with a fixed slot of the
        // kept colour, or all where a darker colour of the place is that colour
        const bool keptOnly = way == PlaceWrite::kRestore && !darkerKept;
        const std::vector<SlotBlock>& blocks = keptOnly ? e.slotKeptBlocks : e.slotBlocks;
        const std::vector<std::uint32_t>& rows = keptOnly ? e.slotKeptRows : e.slotRows;
        const SlotBlock* block = blocks.data() + rows[static_cast<std::size_t>(r0)];
        const SlotBlock* end = blocks.data() + rows[static_cast<std::size_t>(r1 + 1)];
        const std::int64_t first = py * std::int64_t{band.width} + at.x;  // the place's pixel
        const __m512i kept = _mm512_set1_epi32(static_cast<int>(under));
        const __m512i standIns = _mm512_set1_epi32(static_cast<int>(standIn));
        for (; block != end; ++block) {
            if constexpr (way == PlaceWrite::kRestore) {
                if ((block->slots & keptSlots) == 0) continue;
            }
            __mmask16 w = block->written;
            std::uint32_t* q = nullptr;
            if constexpr (clipColumns) {
                // the block's first column; lanes from -x on and below
                // width - x lie in the band
                const std::int64_t x = std::int64_t{at.x} + block->dx;
                if (x < 0) w = static_cast<__mmask16>(x <= -16 ? 0u : w & (0xFFFFu << -x));
                if (x > band.width - 16)
                    w = static_cast<__mmask16>(x >= band.width ? 0u : w & ((1u << (band.width - x)) - 1u));
                if (w == 0) continue;
                // an address only for the lanes within the band: made from
                // the number, as the block's first lane may lie before the
                // buffer
                q = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uintptr_t>(band.pixels) +
                                                     static_cast<std::uintptr_t>(first + block->offset) * sizeof(std::uint32_t));
            } else {
                q = band.pixels + (first + block->offset);
            }
            const __m512i c = _mm512_maskz_permutexvar_epi32(
                w, _mm512_maskz_cvtepu8_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(block->slot))), palette);
            if constexpr (way == PlaceWrite::kRestore) {
                w = _mm512_mask_cmpeq_epi32_mask(w, c, standIns);
                w = _mm512_mask_cmpeq_epi32_mask(w, _mm512_maskz_loadu_epi32(w, q), standIns);
                _mm512_mask_storeu_epi32(q, w, kept);
                continue;
            }
            if constexpr (way != PlaceWrite::kOver) w = _mm512_mask_cmpneq_epi32_mask(w, _mm512_maskz_loadu_epi32(w, q), kept);
            _mm512_mask_storeu_epi32(q, w, c);
        }
    }
#endif

    // Writes the place, clipped to the band.
    template <PlaceWrite way>
    void WritePlace(const Band& band, const PlacedStamp& at, std::uint32_t under, std::uint32_t standIn) const {
        const Entry& e = entries[static_cast<std::size_t>(at.stamp)];
        const std::int64_t px = at.x, py = at.y;
        if (py + e.extent.y1 < band.rowLo || py + e.extent.y0 >= band.rowHi) return;
#if defined(TILORA_WIDE_FIGURE_BLOCKS)
        // (a group's stamp has its darker colours in these blocks only, so it
        // takes them even if the blocks of 16 were turned off after it was
        // recorded)
        if ((wide || !e.parts.empty()) && e.slotOffsets) {
            if (px + e.extent.x0 >= 0 && px + e.extent.x1 < band.width) WriteSlotBlocks<way, false>(band, at, e, under, standIn);
            else WriteSlotBlocks<way, true>(band, at, e, under, standIn);
            return;
        }
        if (wide && e.wideOffsets && px + e.extent.x0 >= 0 && px + e.extent.x1 < band.width) {
            WriteWideBlocks<way>(band, at, e, under, standIn);
            return;
        }
#endif
        // Over all: the runs, which only store. Keeping a colour reads the
        // pixels anyway: the blocks, whatever the runs' lengths.
        if (way != PlaceWrite::kOver && e.blockOffsets && px + e.extent.x0 >= 0 && px + e.blockRight < band.width) {
            if (way != PlaceWrite::kRestore) {
                WriteBlocks<way, false>(band, at, e, e.blocks, under, standIn);
                WriteBlocks<way, true>(band, at, e, e.darkerBlocks, under, standIn);
                return;
            }
            WriteBlocks<way, false>(band, at, e, e.keptBlocks, under, standIn);
            if (at.darker == under) WriteBlocks<way, false>(band, at, e, e.darkerBlocks, under, standIn);
            return;
        }
        const auto colourOf = [&](std::uint32_t colour) {
            return way == PlaceWrite::kKeepStandIn && colour == under ? standIn : colour;
        };
        const auto put = [&](std::uint32_t* q, std::size_t n, std::uint32_t colour) {
            const std::uint32_t c = colourOf(colour);
            do {
                if constexpr (way == PlaceWrite::kOver) *q = c;
                else if constexpr (way == PlaceWrite::kRestore) *q = *q == standIn ? under : *q;
                else if (*q != under) *q = c;
                ++q;
            } while (--n != 0);
        };
        const auto putColumn = [&](std::uint32_t* q, std::size_t n, std::size_t stride, std::uint32_t colour) {
            const std::uint32_t c = colourOf(colour);
            do {
                if constexpr (way == PlaceWrite::kOver) *q = c;
                else if constexpr (way == PlaceWrite::kRestore) *q = *q == standIn ? under : *q;
                else if (*q != under) *q = c;
                q += stride;
            } while (--n != 0);
        };
        ForEachRun(band, at, put, putColumn);
    }

    // The places, clipped to the band, in order. With keep, pixels that
    // had the colour under before stay: a pixel is written only where it is
    // not that colour, and a figure's own pixels of that colour are written
    // as a stand-in (the colour with an alpha byte of 0, which no pixel of a
    // frame has) and turned back later, so that a pixel a place made that
    // colour is still painted over by the places after it. A place's
    // stand-ins are turned back as soon as the last place that reaches its
    // columns is written (no later place can meet them then), while its
    // pixels are still in the cache.
    void Paint(const Band& band, const PlacedStamp* places, int count, bool keep, std::uint32_t under) const {
        if (!keep) {
            for (int p = 0; p < count; ++p) WritePlace<PlaceWrite::kOver>(band, places[p], 0, 0);
            return;
        }
        const std::uint32_t standIn = under & 0x00FFFFFFu;
        // the band in cells of 32 x 32 pixels; per cell the last place that
        // reaches it; per place its cells, whether it has pixels of the
        // colour under (its stand-ins), and the places whose stand-ins go
        // after it (the last place that shares a cell with it, usually a
        // row of copies later, not the last one of the band in its columns)
        constexpr int kCellShift = 5;
        struct PlaceCells {
            std::uint32_t c0, c1;  // columns of cells; c0 > c1: none in the band
            std::uint32_t r0, r1;  // rows of cells
            bool standIns;
        };
        thread_local std::vector<int> lastIn, firstBack, nextBack;
        thread_local std::vector<PlaceCells> placeCells;
        thread_local std::vector<std::uint8_t> fixedUnder;  // per stamp: a fixed colour of it is the colour under
        const std::size_t cellColumns = (static_cast<std::size_t>(band.width) >> kCellShift) + 1;
        const std::size_t cellRows = (static_cast<std::size_t>(std::max(band.rowHi - band.rowLo, 0)) >> kCellShift) + 1;
        const std::size_t cells = cellColumns * cellRows;
        const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
        lastIn.assign(cells, -1);
        firstBack.assign(n, -1);
        nextBack.resize(n);
        placeCells.resize(n);
        fixedUnder.resize(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            fixedUnder[k] = 0;
            for (std::size_t slot = 0; slot < e.slotPixels.size(); ++slot)
                if (!e.IsDarkerSlot(slot) && e.slotPixels[slot] == under) fixedUnder[k] = 1;
        }
        for (std::size_t p = 0; p < n; ++p) {
            const PlacedStamp& at = places[p];
            const Entry& e = entries[static_cast<std::size_t>(at.stamp)];
            const std::int64_t x0 = std::max<std::int64_t>(std::int64_t{at.x} + e.extent.x0, 0);
            const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{at.x} + e.extent.x1, band.width - 1);
            PlaceCells& pc = placeCells[p];
            pc.standIns = fixedUnder[static_cast<std::size_t>(at.stamp)] != 0 || (e.darkerSlot >= 0 && at.darker == under);
            for (std::size_t part = 0; part < e.darkerSlots.size(); ++part)
                pc.standIns = pc.standIns || (e.darkerSlots[part] >= 0 && groupDarkers[at.darker + part] == under);
            pc.c0 = 1;
            pc.c1 = 0;
            const std::int64_t y0 = std::max<std::int64_t>(std::int64_t{at.y} + e.extent.y0, band.rowLo);
            const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{at.y} + e.extent.y1, band.rowHi - 1);
            if (x0 > x1 || y0 > y1) continue;
            pc.c0 = static_cast<std::uint32_t>(x0 >> kCellShift);
            pc.c1 = static_cast<std::uint32_t>(x1 >> kCellShift);
            pc.r0 = static_cast<std::uint32_t>((y0 - band.rowLo) >> kCellShift);
            pc.r1 = static_cast<std::uint32_t>((y1 - band.rowLo) >> kCellShift);
            for (std::uint32_t r = pc.r0; r <= pc.r1; ++r)
                for (std::uint32_t c = pc.c0; c <= pc.c1; ++c) lastIn[r * cellColumns + c] = static_cast<int>(p);
        }
        for (std::size_t p = 0; p < n; ++p) {
            const PlaceCells& pc = placeCells[p];
            if (!pc.standIns || pc.c0 > pc.c1) continue;
            int last = static_cast<int>(p);
            for (std::uint32_t r = pc.r0; r <= pc.r1; ++r)
                for (std::uint32_t c = pc.c0; c <= pc.c1; ++c) last = std::max(last, lastIn[r * cellColumns + c]);
            nextBack[p] = firstBack[static_cast<std::size_t>(last)];
            firstBack[static_cast<std::size_t>(last)] = static_cast<int>(p);
        }
        for (std::size_t p = 0; p < n; ++p) {
            if (placeCells[p].standIns) WritePlace<PlaceWrite::kKeepStandIn>(band, places[p], under, standIn);
            else WritePlace<PlaceWrite::kKeep>(band, places[p], under, standIn);
            for (int b = firstBack[p]; b >= 0; b = nextBack[static_cast<std::size_t>(b)])
                WritePlace<PlaceWrite::kRestore>(band, places[b], under, standIn);
        }
    }
};

struct RasterCanvas::Strips {
    enum class Way { kDirect, kOneThread, kTwoThreads };

    // ---- the recording (written by the calling thread only) ----
    struct Command {
        enum Kind : std::uint8_t { kClear, kPolygon, kEllipse, kPolyline, kStamp, kDashedLine, kFigures };
        Kind kind = kClear;
        DrawState ds;
        int count = 0;
        std::size_t first = 0;  // of the points
        Box box;                // polygon: its bounding box; ellipse: left, top, right, bottom
        std::size_t runFirst = 0;  // stamp: its runs in stampRuns
        int runCount = 0;
        int dash = 0, gap = 0;     // dashed line
    };
    std::vector<Command> commands;
    std::vector<IntPoint> points;
    std::vector<StampRun> stampRuns;
    std::vector<std::uint32_t> stampColours;
    std::vector<std::vector<IntPoint>> stampPlaces;  // per strip, while a stamp is recorded
    std::vector<std::vector<std::uint32_t>> reaching;  // per strip: the commands that reach it
    std::vector<PlacedStamp> figurePlaces;  // of the figures' commands: the places reaching their strip
    const FigureStamps* figureStamps = nullptr;
    int stripRows = 1;
    int stripCount = 0;
    Way way = Way::kDirect;
    bool pending = false;  // something recorded and not painted yet
    // Where the finished rows go as well (CopyFinishedRowsTo), and whether
    // the strips painted since it was set have put them there.
    std::uint32_t* copyTarget = nullptr;
    std::ptrdiff_t copyStride = 0;
    bool copied = false;

    // ---- the job the threads paint (written before the claim word) ----
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::atomic<std::uint64_t> claim{0};
    std::atomic<int> finished{0};
    std::uint32_t jobNumber = 0;

    // ---- the second thread ----
    std::thread helper;
    std::mutex mutex;
    std::condition_variable wake;
    std::uint64_t wakeCount = 0;  // guarded by mutex
    bool stop = false;            // guarded by mutex
    BandPainter helperPainter;

    // ---- the choice between one and two threads ----
    RasterCanvas::Threads threads = RasterCanvas::Threads::kAuto;
    int statsWidth = -1, statsHeight = -1;
    double seconds[2] = {0, 0};  // running mean frame time: one thread, two threads
    int samples[2] = {0, 0};
    int frameNumber = 0;
    int retryEvery = kRetryEvery;  // frames until the slower way is tried again
    int sinceRetry = 0;
    bool retrying = false;  // this frame tries the slower way
    bool timing = false;    // this frame's time is still to be taken
    Clock::time_point frameStart;

    ~Strips() {
        if (!helper.joinable()) return;
        {
            std::lock_guard<std::mutex> guard(mutex);
            stop = true;
        }
        wake.notify_all();
        helper.join();
    }

    void Record(const Command& c, const IntPoint* pts, std::int64_t rowLo, std::int64_t rowHi) {
        rowLo = std::max<std::int64_t>(rowLo, 0);
        rowHi = std::min<std::int64_t>(rowHi, height - 1);
        if (rowLo > rowHi) return;
        const auto index = static_cast<std::uint32_t>(commands.size());
        commands.push_back(c);
        if (c.count > 0) {
            commands.back().first = points.size();
            points.insert(points.end(), pts, pts + c.count);
        }
        const int s1 = static_cast<int>(rowHi / stripRows);
        for (int s = static_cast<int>(rowLo / stripRows); s <= s1; ++s) reaching[static_cast<std::size_t>(s)].push_back(index);
        pending = true;
    }

    // Rows [rowLo, rowHi) to the copy target, if there is one. The target
    // is not read here again: stores that pass the cache, so its lines are
    // not first fetched from memory (and the strip's own stay).
    void CopyRows(int rowLo, int rowHi) const {
        if (copyTarget == nullptr) return;
        const std::size_t w = static_cast<std::size_t>(width);
        for (int y = rowLo; y < rowHi; ++y) {
            std::uint32_t* to = copyTarget + static_cast<std::ptrdiff_t>(y) * copyStride;
            const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * w;
#if defined(__SSE2__)
            std::size_t k = 0;
            for (; k < w && (reinterpret_cast<std::uintptr_t>(to + k) & 15u) != 0; ++k) to[k] = from[k];
            for (; k + 4 <= w; k += 4)
                _mm_stream_si128(reinterpret_cast<__m128i*>(to + k),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
            for (; k < w; ++k) to[k] = from[k];
#else
            std::memcpy(to, from, w * sizeof(std::uint32_t));
#endif
        }
#if defined(__SSE2__)
        _mm_sfence();  // before the strip is counted as finished
#endif
    }

    void PaintStrip(BandPainter& painter, int s) const {
        PaintStripPixels(painter, s);
        CopyRows(s * stripRows, std::min(height, (s + 1) * stripRows));
    }

    void PaintStripPixels(BandPainter& painter, int s) const {
        const Band band{pixels, width, height, s * stripRows, std::min(height, (s + 1) * stripRows)};
        const std::vector<std::uint32_t>& list = reaching[static_cast<std::size_t>(s)];
        const std::size_t listSize = list.size();
        for (std::size_t at = 0; at < listSize; ++at) {
            const Command& c = commands[list[at]];
            // The points of the calls a little ahead are fetched while this
            // one is painted (the recording is far larger than the cache).
            if (at + kPrefetchAhead < listSize) {
                const Command& ahead = commands[list[at + kPrefetchAhead]];
                const char* p = reinterpret_cast<const char*>(points.data() + ahead.first);
                const std::size_t bytes = static_cast<std::size_t>(ahead.count) * sizeof(IntPoint);
                for (std::size_t b = 0; b < bytes && b < 512; b += 64) __builtin_prefetch(p + b);
            }
            if (at + 2 * kPrefetchAhead < listSize) __builtin_prefetch(&commands[list[at + 2 * kPrefetchAhead]]);
            switch (c.kind) {
                case Command::kClear: painter.Clear(band, raster::ToPixel(kWhite)); break;
                case Command::kPolygon: painter.Polygon(band, c.ds, points.data() + c.first, c.count, c.box); break;
                case Command::kEllipse: painter.Ellipse(band, c.ds, c.box.x0, c.box.y0, c.box.x1, c.box.y1); break;
                case Command::kPolyline: PaintPolyline(painter, band, c.ds, points.data() + c.first, c.count); break;
                case Command::kDashedLine:
                    PaintDashedLines(band, c.ds, points.data() + c.first, c.count / 2, c.dash, c.gap);
                    break;
                case Command::kStamp:
                    PaintStamp(band, stampRuns.data() + c.runFirst, c.runCount, stampColours.data(), c.box,
                               points.data() + c.first, c.count);
                    break;
                case Command::kFigures:  // the colour kept: ds.pen, when ds.brushSolid
                    figureStamps->Paint(band, figurePlaces.data() + c.first, c.count, c.ds.brushSolid, c.ds.pen);
                    break;
            }
        }
    }

    // Takes and paints strips of the job numbered job until none is left.
    void TakeStrips(BandPainter& painter, std::uint32_t job) {
        std::uint64_t w = claim.load(std::memory_order_acquire);
        for (;;) {
            if (JobOf(w) != job || NextOf(w) >= StripsOf(w)) return;
            if (!claim.compare_exchange_weak(w, w + 1, std::memory_order_acquire, std::memory_order_acquire)) continue;
            PaintStrip(painter, NextOf(w));
            const int done = finished.fetch_add(1, std::memory_order_release) + 1;
            if (done == StripsOf(w)) finished.notify_all();
            w = claim.load(std::memory_order_acquire);
        }
    }

    void RunHelper() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || wakeCount != seen; });
            if (stop) return;
            seen = wakeCount;
            lock.unlock();
            TakeStrips(helperPainter, JobOf(claim.load(std::memory_order_acquire)));
            lock.lock();
        }
    }

    // Starts recording a frame of the given size painted the given way.
    void Begin(Way w, std::uint32_t* px, int wd, int ht) {
        way = w;
        pixels = px;
        width = wd;
        height = ht;
        if (way == Way::kDirect) {
            stripCount = 0;
            return;
        }
        const std::int64_t rowBytes = std::int64_t{wd} * 4;
        std::int64_t rows = std::max<std::int64_t>(1, kStripBytes / std::max<std::int64_t>(rowBytes, 1));
        if (way == Way::kTwoThreads) rows = std::min<std::int64_t>(rows, (ht + kMinStripsForTwo - 1) / kMinStripsForTwo);
        rows = std::max<std::int64_t>({rows, 1, (ht + kMaxStrips - 1) / kMaxStrips});
        stripRows = static_cast<int>(rows);
        stripCount = static_cast<int>((ht + rows - 1) / rows);
        if (reaching.size() < static_cast<std::size_t>(stripCount)) reaching.resize(static_cast<std::size_t>(stripCount));
        Restart();
        Command clear;  // the white of a new bitmap
        Record(clear, nullptr, 0, ht - 1);
    }

    void Restart() {
        commands.clear();
        points.clear();
        stampRuns.clear();
        stampColours.clear();
        figurePlaces.clear();
        for (int s = 0; s < stripCount; ++s) reaching[static_cast<std::size_t>(s)].clear();
        pending = false;
    }

    // Paints what was recorded, on one thread or two.
    void Paint(BandPainter& painter) {
        if (!pending) return;
        copied = copyTarget != nullptr;
        if (way == Way::kOneThread) {
            for (int s = 0; s < stripCount; ++s) PaintStrip(painter, s);
        } else {
            if (!helper.joinable()) helper = std::thread([this] { RunHelper(); });
            ++jobNumber;
            finished.store(0, std::memory_order_relaxed);
            claim.store(ClaimWord(jobNumber, stripCount, 0), std::memory_order_release);
            {
                std::lock_guard<std::mutex> guard(mutex);
                ++wakeCount;
            }
            wake.notify_one();
            TakeStrips(painter, jobNumber);
            // Wait for the strip the second thread may still be painting.
            for (int k = 0; k < 4000; ++k) {
                if (finished.load(std::memory_order_acquire) == stripCount) break;
                CpuRelax();
            }
            for (int f = finished.load(std::memory_order_acquire); f != stripCount;
                 f = finished.load(std::memory_order_acquire))
                finished.wait(f, std::memory_order_acquire);
        }
        Restart();
    }

    // Which way to paint the next frame of this size.
    Way Choose(int wd, int ht) {
        const std::int64_t pixelCount = std::int64_t{wd} * ht;
        const Way one = pixelCount * 4 <= kDirectBytes ? Way::kDirect : Way::kOneThread;
        if (threads == Threads::kOne || ht < 2) return one;
        if (threads == Threads::kTwo) return Way::kTwoThreads;
        static const bool severalCores = std::thread::hardware_concurrency() != 1;
        if (!severalCores || pixelCount < kTwoThreadPixels) return one;
        if (wd != statsWidth || ht != statsHeight) {
            statsWidth = wd;
            statsHeight = ht;
            samples[0] = samples[1] = 0;
            frameNumber = 0;
            retryEvery = kRetryEvery;
            sinceRetry = 0;
        }
        ++frameNumber;
        timing = true;
        retrying = false;
        if (samples[1] == 0) return Way::kTwoThreads;
        if (samples[0] == 0) return one;
        const bool twoFaster = seconds[1] < kTwoThreadMargin * seconds[0];
        retrying = ++sinceRetry >= retryEvery;
        if (retrying) sinceRetry = 0;
        return twoFaster != retrying ? Way::kTwoThreads : one;
    }

    // The time of the frame just painted, for Choose().
    void Timed() {
        if (!timing) return;
        timing = false;
        const double t = std::chrono::duration<double>(Clock::now() - frameStart).count();
        const int k = way == Way::kTwoThreads ? 1 : 0;
        if (retrying) {
            // The slower way, tried again: it takes over as soon as it is
            // faster now; else it waits twice as long for the next try.
            retrying = false;
            const bool wins = k == 1 ? t < kTwoThreadMargin * seconds[0] : t < seconds[1];
            seconds[k] = wins ? t : 0.75 * seconds[k] + 0.25 * t;
            retryEvery = wins ? kRetryEvery : std::min(2 * retryEvery, kLongestRetry);
            ++samples[k];
            return;
        }
        // a running mean that follows changes within a few frames
        seconds[k] = samples[k] == 0 ? t : 0.75 * seconds[k] + 0.25 * t;
        ++samples[k];
    }
};

RasterCanvas::RasterCanvas() : strips_(std::make_unique<Strips>()), figureStamps_(std::make_unique<FigureStamps>()) {
    strips_->figureStamps = figureStamps_.get();
}

RasterCanvas::~RasterCanvas() = default;

raster::Band RasterCanvas::Whole() { return Band{pixels_.Data(), width_, height_, 0, height_}; }

void RasterCanvas::Finish() {
    Strips& s = *strips_;
    s.Paint(painter_);
    if (s.copyTarget != nullptr) {
        // painted directly, or before the target was given: all rows at once
        if (!s.copied) s.CopyRows(0, height_);
        s.copyTarget = nullptr;
        s.copied = false;
    }
    s.Timed();
}

void RasterCanvas::CopyFinishedRowsTo(std::uint32_t* target, std::ptrdiff_t stride) {
    Strips& s = *strips_;
    s.copyTarget = target;
    s.copyStride = stride;
    s.copied = false;
}

void RasterCanvas::SetThreads(Threads threads) {
    Finish();
    strips_->threads = threads;
}

void RasterCanvas::Reset(int width, int height) {
    strips_->copyTarget = nullptr;
    Finish();
    width = std::max(width, 0);
    height = std::max(height, 0);
    width_ = width;
    height_ = height;
    pixels_.Resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    state_ = DrawState{};
    Strips& s = *strips_;
    s.frameStart = Clock::now();
    s.timing = false;
    const Strips::Way way = width > 0 && height > 0 ? s.Choose(width, height) : Strips::Way::kDirect;
    s.Begin(way, pixels_.Data(), width, height);
    if (way == Strips::Way::kDirect) painter_.Clear(Whole(), raster::ToPixel(kWhite));
}

std::uint32_t* RasterCanvas::Pixels() {
    Finish();
    return pixels_.Data();
}

Color RasterCanvas::PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
    Finish();
    return raster::FromPixel(pixels_.Data()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                            static_cast<std::size_t>(x)]);
}

bool RasterCanvas::PaintsOnTwoThreads() const { return strips_->way == Strips::Way::kTwoThreads; }

void RasterCanvas::SetPenColor(Color c) { state_.pen = raster::ToPixel(c); }
void RasterCanvas::SetPenWidth(int width) { state_.penWidth = width; }

void RasterCanvas::SetBrushColor(Color c) {
    state_.brush = raster::ToPixel(c);
    state_.brushSolid = true;
}

void RasterCanvas::SetBrushClear() { state_.brushSolid = false; }

void RasterCanvas::Polygon(const IntPoint* points, int count) {
    if (count <= 0 || width_ <= 0 || height_ <= 0) return;
    const Box box = raster::BoxOf(points, count);
    // wholly outside, even with the widest pen offsets: nothing to draw
    const std::int64_t reach = raster::PenReach(state_.penWidth);
    if (box.x1 + reach < 0 || box.y1 + reach < 0 || box.x0 - reach >= width_ || box.y0 - reach >= height_) return;
    Strips& s = *strips_;
    if (s.way == Strips::Way::kDirect) {
        painter_.Polygon(Whole(), state_, points, count, box);
        return;
    }
    Strips::Command c;
    c.kind = Strips::Command::kPolygon;
    c.ds = state_;
    c.count = count;
    c.box = box;
    s.Record(c, points, box.y0 - reach, box.y1 + reach);
}

void RasterCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (width_ <= 0 || height_ <= 0) return;
    if (right <= 0 || left >= width_ || bottom <= 0 || top >= height_ || right <= left || bottom <= top) return;
    Strips& s = *strips_;
    if (s.way == Strips::Way::kDirect) {
        painter_.Ellipse(Whole(), state_, left, top, right, bottom);
        return;
    }
    Strips::Command c;
    c.kind = Strips::Command::kEllipse;
    c.ds = state_;
    c.box = Box{left, top, right, bottom};
    s.Record(c, nullptr, top, std::int64_t{bottom} - 1);
}

}  // namespace tilora

// ---- polylines and copies of one figure ----
namespace tilora {

void RasterCanvas::Polyline(const IntPoint* points, int count) {
    if (count < 2 || width_ <= 0 || height_ <= 0) return;
    const Box box = raster::BoxOf(points, count);
    const std::int64_t reach = raster::PenReach(state_.penWidth);
    if (box.x1 + reach < 0 || box.y1 + reach < 0 || box.x0 - reach >= width_ || box.y0 - reach >= height_) return;
    Strips& s = *strips_;
    if (s.way == Strips::Way::kDirect) {
        PaintPolyline(painter_, Whole(), state_, points, count);
        return;
    }
    Strips::Command c;
    c.kind = Strips::Command::kPolyline;
    c.ds = state_;
    c.count = count;
    c.box = box;
    s.Record(c, points, box.y0 - reach, box.y1 + reach);
}

// Paints the figure that covers at most [left, right] x [top, bottom] into
// the scratch buffer and keeps its pixels as runs. The painters' pixels do
// not change when a figure is moved by whole pixels, so the runs moved to a
// place are what painting the moved figure gives (exact integer scan
// conversion, line walks and ellipse rows). false: too large a figure
// for a stamp (then it is drawn place by place).
// A figure made before with the same key is taken as it is (its runs are
// what painting it again would give); key nullptr: a figure not kept.
template <typename PaintFigure>
bool RasterCanvas::MakeStamp(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                             const StampKey* key, PaintFigure&& paint) {
    constexpr std::int64_t kLargestStamp = 1 << 16;  // pixels
    const std::int64_t w = right - left + 1, h = bottom - top + 1;
    constexpr std::int64_t kFarthest = std::int64_t{1} << 30;  // relative coordinates stay 32-bit
    if (w <= 0 || h <= 0 || w * h > kLargestStamp || left < -kFarthest || right > kFarthest || top < -kFarthest ||
        bottom > kFarthest)
        return false;
    if (!stamps_) stamps_ = std::make_unique<Stamps>();
    Stamps& kept = *stamps_;
    if (key != nullptr)
        for (Stamp& k : kept.kept)
            if (k.kept && k.key == *key) {
                kept.current = &k;
                return true;
            }
    Stamp& st = kept.kept[kept.next];
    kept.next = (kept.next + 1) % Stamps::kKept;
    kept.current = &st;
    st.kept = key != nullptr;
    if (key != nullptr) st.key = *key;
    std::vector<std::uint32_t>& scratch = kept.scratch;
    scratch.assign(static_cast<std::size_t>(w * h), 0u);  // 0: untouched (painted pixels are opaque)
    const Band band{scratch.data(), static_cast<int>(w), static_cast<int>(h), 0, static_cast<int>(h)};
    paint(band, static_cast<std::int32_t>(-left), static_cast<std::int32_t>(-top));
    st.runs.clear();
    st.colours.clear();
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint32_t* row = scratch.data() + y * w;
        for (std::int64_t x = 0; x < w;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            std::int64_t e = x;
            while (e + 1 < w && row[e + 1] != 0) ++e;
            st.runs.push_back(StampRun{static_cast<std::int32_t>(y + top), static_cast<std::int32_t>(x + left),
                                       static_cast<std::int32_t>(e + left), static_cast<std::uint32_t>(st.colours.size())});
            st.colours.insert(st.colours.end(), row + x, row + e + 1);
            x = e + 1;
        }
    }
    st.extent = Box{};
    if (!st.runs.empty()) {
        st.extent = Box{st.runs[0].x0, st.runs.front().dy, st.runs[0].x1, st.runs.back().dy};
        for (const StampRun& r : st.runs) st.extent.x0 = std::min(st.extent.x0, r.x0), st.extent.x1 = std::max(st.extent.x1, r.x1);
    }
    st.reachLeft = left;
    st.reachRight = right;
    st.reachTop = top;
    st.reachBottom = bottom;
    return true;
}

// The stamp just made at every place: painted at once, or recorded once for
// every strip that some place reaches (with the places reaching it, in order).
void RasterCanvas::PlaceStamp(const IntPoint* places, int placeCount) {
    const Stamp& st = *stamps_->current;
    if (st.runs.empty() || placeCount <= 0) return;
    Strips& s = *strips_;
    const int runCount = static_cast<int>(st.runs.size());
    if (s.way == Strips::Way::kDirect) {
        PaintStamp(Whole(), st.runs.data(), runCount, st.colours.data(), st.extent, places, placeCount);
        return;
    }
    if (s.stampPlaces.size() < static_cast<std::size_t>(s.stripCount)) s.stampPlaces.resize(static_cast<std::size_t>(s.stripCount));
    for (int p = 0; p < placeCount; ++p) {
        const IntPoint q = places[p];
        if (q.x + st.reachRight < 0 || q.x + st.reachLeft >= width_) continue;
        const std::int64_t rowLo = std::max<std::int64_t>(q.y + st.reachTop, 0);
        const std::int64_t rowHi = std::min<std::int64_t>(q.y + st.reachBottom, height_ - 1);
        if (rowLo > rowHi) continue;
        for (std::int64_t k = rowLo / s.stripRows; k <= rowHi / s.stripRows; ++k)
            s.stampPlaces[static_cast<std::size_t>(k)].push_back(q);
    }
    const std::size_t runFirst = s.stampRuns.size();
    const auto colourFirst = static_cast<std::uint32_t>(s.stampColours.size());
    bool any = false;
    for (int k = 0; k < s.stripCount; ++k) {
        std::vector<IntPoint>& here = s.stampPlaces[static_cast<std::size_t>(k)];
        if (here.empty()) continue;
        if (!any) {
            for (StampRun r : st.runs) {
                r.first += colourFirst;
                s.stampRuns.push_back(r);
            }
            s.stampColours.insert(s.stampColours.end(), st.colours.begin(), st.colours.end());
        }
        any = true;
        Strips::Command c;
        c.kind = Strips::Command::kStamp;
        c.ds = state_;
        c.count = static_cast<int>(here.size());
        c.runFirst = runFirst;
        c.runCount = runCount;
        c.box = st.extent;
        c.first = s.points.size();
        s.points.insert(s.points.end(), here.begin(), here.end());
        s.reaching[static_cast<std::size_t>(k)].push_back(static_cast<std::uint32_t>(s.commands.size()));
        s.commands.push_back(c);
        s.pending = true;
        here.clear();
    }
}

void RasterCanvas::PolygonAt(const IntPoint* shape, int count, const IntPoint* places, int placeCount) {
    if (count <= 0 || placeCount <= 0 || width_ <= 0 || height_ <= 0) return;
    // A wider pen's bands and mitres are cut by rows and columns in floating
    // point, where a moved figure may round the other way at a pixel centre:
    // those figures are drawn place by place.
    if (state_.penWidth >= 2) {
        Canvas::PolygonAt(shape, count, places, placeCount);
        return;
    }
    const Box box = raster::BoxOf(shape, count);
    const std::int64_t reach = raster::PenReach(state_.penWidth);
    StampKey key;
    key.count = count;
    key.ds = state_;
    if (count <= StampKey::kMostPoints) std::copy(shape, shape + count, key.points.begin());
    const bool made = MakeStamp(std::int64_t{box.x0} - reach, std::int64_t{box.y0} - reach, std::int64_t{box.x1} + reach,
                                std::int64_t{box.y1} + reach, count <= StampKey::kMostPoints ? &key : nullptr,
                                [&](const Band& band, std::int32_t dx, std::int32_t dy) {
                                    thread_local std::vector<IntPoint> moved;
                                    moved.assign(shape, shape + count);
                                    for (IntPoint& m : moved) m = IntPoint{m.x + dx, m.y + dy};
                                    painter_.Polygon(band, state_, moved.data(), count, raster::BoxOf(moved.data(), count));
                                });
    if (!made) {
        Canvas::PolygonAt(shape, count, places, placeCount);
        return;
    }
    PlaceStamp(places, placeCount);
}

void RasterCanvas::EllipseAt(int left, int top, int right, int bottom, const IntPoint* places, int placeCount) {
    if (placeCount <= 0 || width_ <= 0 || height_ <= 0 || right <= left || bottom <= top) return;
    StampKey key;
    key.ellipse = true;
    key.count = 2;
    key.points[0] = IntPoint{left, top};
    key.points[1] = IntPoint{right, bottom};
    key.ds = state_;
    const bool made = MakeStamp(left, top, std::int64_t{right} - 1, std::int64_t{bottom} - 1, &key,
                                [&](const Band& band, std::int32_t dx, std::int32_t dy) {
                                    painter_.Ellipse(band, state_, left + dx, top + dy, right + dx, bottom + dy);
                                });
    if (!made) {
        Canvas::EllipseAt(left, top, right, bottom, places, placeCount);
        return;
    }
    PlaceStamp(places, placeCount);
}

}  // namespace tilora

namespace tilora {

void RasterCanvas::DashedLine(IntPoint a, IntPoint b, int dash, int gap) {
    const IntPoint ends[2] = {a, b};
    DashedLines(ends, 1, dash, gap);
}

void RasterCanvas::DashedLines(const IntPoint* ends, int lineCount, int dash, int gap) {
    if (lineCount <= 0 || dash <= 0 || gap < 0 || width_ <= 0 || height_ <= 0) return;
    const int count = 2 * lineCount;
    const Box box = raster::BoxOf(ends, count);
    const PenRun run = PenRun::Of(state_);
    const std::int64_t reach = std::max(run.before, run.after);
    if (box.x1 + reach < 0 || box.y1 + reach < 0 || box.x0 - reach >= width_ || box.y0 - reach >= height_) return;
    Strips& s = *strips_;
    if (s.way == Strips::Way::kDirect) {
        PaintDashedLines(Whole(), state_, ends, lineCount, dash, gap);
        return;
    }
    Strips::Command c;
    c.kind = Strips::Command::kDashedLine;
    c.ds = state_;
    c.count = count;
    c.box = box;
    c.dash = dash;
    c.gap = gap;
    s.Record(c, ends, box.y0 - reach, box.y1 + reach);
}

}  // namespace tilora

// ---- figures at many places ----
namespace tilora {

// The stamp of the figure: one made before from the same shapes, or a new
// one painted into the scratch buffer with colour slots for pixels. -1: too
// large (or too far out) for a stamp.
int RasterCanvas::FigureStampOf(const Figure& figure) {
    FigureStamps& fs = *figureStamps_;
    // The figure as the pen would be set for it: whole pen widths, and only
    // the colours a shape uses.
    fs.shapes.clear();
    std::size_t pointCount = 0;
    const DrawState saved = state_;
    for (int k = 0; k < figure.count; ++k) {
        const FigureShape& shape = figure.shapes[k];
        FigureStamps::ShapeKey key;
        key.count = std::max(shape.count, 0);
        key.closed = shape.closed;
        key.filled = shape.closed && shape.filled;
        Canvas::SetPenWidthReal(shape.penWidth);
        key.penWidth = state_.penWidth;
        key.pen = shape.pen.DarkerThanTile ? DecorationColour{true, 0} : shape.pen;
        if (key.filled) key.brush = shape.brush.DarkerThanTile ? DecorationColour{true, 0} : shape.brush;
        fs.shapes.push_back(key);
        pointCount += static_cast<std::size_t>(key.count);
    }
    state_ = saved;
    const auto same = [&](const FigureStamps::Entry& e) {
        if (e.shapes != fs.shapes || e.points.size() != pointCount) return false;
        std::size_t at = 0;
        for (int k = 0; k < figure.count; ++k) {
            const std::size_t n = static_cast<std::size_t>(fs.shapes[static_cast<std::size_t>(k)].count);
            if (n > 0 && std::memcmp(e.points.data() + at, figure.shapes[k].points, n * sizeof(IntPoint)) != 0) return false;
            at += n;
        }
        return true;
    };
    for (std::size_t i = 0; i < fs.entries.size(); ++i)
        if (same(fs.entries[i])) {
            fs.entries[i].lastUse = fs.calls;
            return static_cast<int>(i);
        }

    // The box the shapes may paint, their pens included.
    std::int64_t left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
    for (int k = 0; k < figure.count; ++k) {
        const FigureShape& shape = figure.shapes[k];
        const std::int64_t reach = raster::PenReach(fs.shapes[static_cast<std::size_t>(k)].penWidth);
        for (int j = 0; j < shape.count; ++j) {
            const IntPoint& p = shape.points[j];
            if (!any) left = right = p.x, top = bottom = p.y, any = true;
            left = std::min<std::int64_t>(left, p.x - reach);
            right = std::max<std::int64_t>(right, p.x + reach);
            top = std::min<std::int64_t>(top, p.y - reach);
            bottom = std::max<std::int64_t>(bottom, p.y + reach);
        }
    }
    constexpr std::int64_t kLargest = std::int64_t{1} << 22;   // pixels
    constexpr std::int64_t kFarthest = std::int64_t{1} << 29;  // relative coordinates stay 32-bit
    const std::int64_t w = right - left + 1, h = bottom - top + 1;
    if (any && (w * h > kLargest || left < -kFarthest || right > kFarthest || top < -kFarthest || bottom > kFarthest))
        return -1;

    FigureStamps::Entry e;
    e.shapes = fs.shapes;
    e.points.reserve(pointCount);
    for (int k = 0; k < figure.count; ++k)
        e.points.insert(e.points.end(), figure.shapes[k].points, figure.shapes[k].points + fs.shapes[static_cast<std::size_t>(k)].count);
    // The colour slots, in the order the shapes first use them.
    std::vector<DecorationColour> slots;
    const auto slotOf = [&](const DecorationColour& c) {
        const auto it = std::find(slots.begin(), slots.end(), c);
        if (it != slots.end()) return static_cast<std::uint32_t>(it - slots.begin());
        slots.push_back(c);
        return static_cast<std::uint32_t>(slots.size() - 1);
    };
    if (any) {
        // Painted with slot numbers (plus one: 0 is untouched) for colours;
        // the painters' pixels do not change when the figure moves by whole
        // pixels, up to the floating-point cut of wide pens at pixel centres.
        fs.pixels.assign(static_cast<std::size_t>(w * h), 0u);
        const Band band{fs.pixels.data(), static_cast<int>(w), static_cast<int>(h), 0, static_cast<int>(h)};
        for (int k = 0; k < figure.count; ++k) {
            const FigureShape& shape = figure.shapes[k];
            const FigureStamps::ShapeKey& key = fs.shapes[static_cast<std::size_t>(k)];
            DrawState ds;
            ds.penWidth = key.penWidth;
            ds.pen = slotOf(key.pen) + 1;
            ds.brushSolid = key.filled;
            if (key.filled) ds.brush = slotOf(key.brush) + 1;
            fs.moved.resize(static_cast<std::size_t>(key.count));
            for (int j = 0; j < key.count; ++j)
                fs.moved[static_cast<std::size_t>(j)] =
                    IntPoint{static_cast<std::int32_t>(shape.points[j].x - left), static_cast<std::int32_t>(shape.points[j].y - top)};
            if (key.closed) {
                if (key.count > 0) painter_.Polygon(band, ds, fs.moved.data(), key.count, raster::BoxOf(fs.moved.data(), key.count));
            } else if (key.count >= 2) {
                PaintPolyline(painter_, band, ds, fs.moved.data(), key.count);
            }
        }
    }
    if (slots.size() > FigureStamps::kMaxSlots) return -1;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        e.slotPixels.push_back(raster::ToPixel(slots[k].Fixed));
        if (slots[k].DarkerThanTile) e.darkerSlot = static_cast<int>(k);
    }
    if (any) FigureStamps::MakeRunsAndBlocks(e, fs.pixels.data(), w, h, left, top);
    e.lastUse = fs.calls;
    e.serial = ++fs.serials;
    fs.entries.push_back(std::move(e));
    return static_cast<int>(fs.entries.size() - 1);
}

namespace {

std::atomic<bool> wideFigureBlocksAllowed{true};

bool ProcessorWritesMaskedLanes() {
#if defined(TILORA_WIDE_FIGURE_BLOCKS)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return has;
#else
    return false;
#endif
}

}  // namespace

void RasterCanvas::AllowWideFigureBlocks(bool allow) { wideFigureBlocksAllowed.store(allow, std::memory_order_relaxed); }

bool RasterCanvas::WritesWideFigureBlocks() {
    return ProcessorWritesMaskedLanes() && wideFigureBlocksAllowed.load(std::memory_order_relaxed);
}

bool RasterCanvas::FiguresAt(const Figure* figures, int figureCount, const FigurePlace* places, int placeCount,
                             const Color* under) {
    FigureStamps& fs = *figureStamps_;
    // Stamps not used by the last call go once there are many; the recorded
    // places refer to stamps by number, so what was recorded is painted first.
    constexpr std::size_t kKept = 32;
    if (fs.entries.size() + static_cast<std::size_t>(std::max(figureCount, 0)) > kKept) {
        Finish();
        std::erase_if(fs.entries, [&](const FigureStamps::Entry& e) { return e.lastUse != fs.calls; });
    }
    ++fs.calls;
    fs.stampOf.resize(static_cast<std::size_t>(std::max(figureCount, 0)));
    for (int k = 0; k < figureCount; ++k) {
        const int stamp = FigureStampOf(figures[k]);
        if (stamp < 0) return false;
        fs.stampOf[static_cast<std::size_t>(k)] = stamp;
    }
    if (width_ <= 0 || height_ <= 0) return true;
    fs.wide = WritesWideFigureBlocks();
    // Places one after another at one offset (copies turned about one
    // point) as one place of their figures painted in turn: where the
    // figures overlap, their pixels are copied once. For the blocks of
    // colour slots only.
    fs.groupStamp.assign(static_cast<std::size_t>(std::max(placeCount, 0)), -1);
    fs.groupLength.assign(static_cast<std::size_t>(std::max(placeCount, 0)), 0);
    const auto valid = [&](const FigurePlace& place) { return place.figure >= 0 && place.figure < figureCount; };
    if (strips_->figurePlaces.empty()) fs.groupDarkers.clear();
    for (int p = 0; fs.wide && p < placeCount;) {
        int q = p + 1;
        while (q < placeCount && q - p < FigureStamps::kMostParts && places[q].offset == places[p].offset) ++q;
        bool all = q - p >= 2;
        for (int k = p; k < q && all; ++k) all = valid(places[k]);
        const int group = all ? fs.GroupStampOf(places + p, q - p, width_) : -1;
        if (group >= 0) {
            fs.groupStamp[static_cast<std::size_t>(p)] = group;
            fs.groupLength[static_cast<std::size_t>(p)] = q - p;
        }
        p = q;
    }
    fs.OffsetsFor(width_);
    // (a group's stamp is only copied in blocks of colour slots)
    for (int p = 0; p < placeCount; ++p)
        if (fs.groupStamp[static_cast<std::size_t>(p)] >= 0 &&
            !fs.entries[static_cast<std::size_t>(fs.groupStamp[static_cast<std::size_t>(p)])].slotOffsets)
            fs.groupStamp[static_cast<std::size_t>(p)] = -1;
    const std::uint32_t kept = under != nullptr ? raster::ToPixel(*under) : 0u;
    if (!fs.StandInsFor(kept)) {
        // figures recorded before are painted with the blocks as they are
        if (!strips_->figurePlaces.empty()) Finish();
        fs.MakeStandInsFor(kept);
    }
    if (under != nullptr) fs.KeptBlocksFor(kept);
    Strips& s = *strips_;
    const bool direct = s.way == Strips::Way::kDirect;
    const std::size_t lists = direct ? 1 : static_cast<std::size_t>(s.stripCount);
    if (fs.perStrip.size() < lists) fs.perStrip.resize(lists);
    for (int p = 0; p < placeCount; ++p) {
        const FigurePlace& place = places[p];
        const int group = fs.groupStamp[static_cast<std::size_t>(p)];
        if (group < 0 && !valid(place)) continue;
        const int stamp = group >= 0 ? group : fs.stampOf[static_cast<std::size_t>(place.figure)];
        const int first = p;
        if (group >= 0) p += fs.groupLength[static_cast<std::size_t>(p)] - 1;
        const FigureStamps::Entry& e = fs.entries[static_cast<std::size_t>(stamp)];
        if (e.runs.empty()) continue;
        const std::int64_t x = place.offset.x, y = place.offset.y;
        if (x + e.extent.x1 < 0 || x + e.extent.x0 >= width_) continue;
        const std::int64_t rowLo = std::max<std::int64_t>(y + e.extent.y0, 0);
        const std::int64_t rowHi = std::min<std::int64_t>(y + e.extent.y1, height_ - 1);
        if (rowLo > rowHi) continue;
        // a group's darker colours: those of its places, from groupDarkers[darker] on
        std::uint32_t darker = raster::ToPixel(DarkerThan(place.tileFill));
        if (group >= 0) {
            darker = static_cast<std::uint32_t>(fs.groupDarkers.size());
            for (int k = first; k <= p; ++k) fs.groupDarkers.push_back(raster::ToPixel(DarkerThan(places[k].tileFill)));
        }
        const PlacedStamp at{place.offset.x, place.offset.y, stamp, darker};
        if (direct) {
            fs.perStrip[0].push_back(at);
            continue;
        }
        for (std::int64_t k = rowLo / s.stripRows; k <= rowHi / s.stripRows; ++k) fs.perStrip[static_cast<std::size_t>(k)].push_back(at);
    }
    const bool keep = under != nullptr;
    const std::uint32_t underPixel = keep ? raster::ToPixel(*under) : 0u;
    if (direct) {
        fs.Paint(Whole(), fs.perStrip[0].data(), static_cast<int>(fs.perStrip[0].size()), keep, underPixel);
        fs.perStrip[0].clear();
        return true;
    }
    for (int k = 0; k < s.stripCount; ++k) {
        std::vector<PlacedStamp>& here = fs.perStrip[static_cast<std::size_t>(k)];
        if (here.empty()) continue;
        Strips::Command c;
        c.kind = Strips::Command::kFigures;
        c.ds.brushSolid = keep;
        c.ds.pen = underPixel;
        c.count = static_cast<int>(here.size());
        c.first = s.figurePlaces.size();
        s.figurePlaces.insert(s.figurePlaces.end(), here.begin(), here.end());
        s.reaching[static_cast<std::size_t>(k)].push_back(static_cast<std::uint32_t>(s.commands.size()));
        s.commands.push_back(c);
        s.pending = true;
        here.clear();
    }
    return true;
}

}  // namespace tilora
