#include "raster/aa_canvas.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/plane_geometry.hpp"
#include "raster/aa_stroke.hpp"
#include "raster/aa_thin_pen.hpp"
#include "raster/aa_tile_layer.hpp"

namespace tilora {

namespace {

// Rows painted together: every item that reaches them is taken up again
// for each strip, so that the tile layer is complete before the overlays.
// A strip's pixels should stay in the cache between the two layers: about
// this many of them.
constexpr int kStripPixels = 96 * 1024;
// And enough strips (about 24) that two threads end at about the same time.
int StripRowsFor(int width, int rows) {
    return std::clamp(std::min(kStripPixels / std::max(width, 1), rows / 24) / 8 * 8, 8, 64);
}
constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
// A point of a path is left out where the path runs on straight through it
// to within this turn (the rounding of the coordinates).
constexpr double kStraightTurn = 1e-9;
// Pens up to this width take the direct path for thin bands.
constexpr double kThinPen = 1.5;

// 0x00BBGGRR -> 0xFFRRGGBB and back
std::uint32_t ToPixelValue(Color c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
Color FromPixelValue(std::uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }

int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFFu); }
int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFFu); }
int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFFu); }

std::uint32_t Channel(double v) {
    // v is a mix of values in 0..255 (give or take rounding): to nearest
    const double r = v + 0.5;
    return r < 1.0 ? 0u : r >= 255.0 ? 255u : static_cast<std::uint32_t>(r);
}

std::uint32_t PackPixel(double r, double g, double b) {
    return 0xFF000000u | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

// Each byte of take taken from the same byte of p, stopping at 0.
std::uint32_t SubtractChannels(std::uint32_t p, std::uint32_t take) {
#if defined(__SSE2__)
    const __m128i v = _mm_cvtsi32_si128(static_cast<int>(p)), t = _mm_cvtsi32_si128(static_cast<int>(take));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_subs_epu8(v, t)));
#else
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t a = (p >> shift) & 0xFFu, b = (take >> shift) & 0xFFu;
        r |= (a > b ? a - b : 0u) << shift;
    }
    return r;
#endif
}

// std::fill for pixels, eight at a time (runs of full coverage are most of
// the picture).
void FillPixels(std::uint32_t* p, std::uint32_t* end, std::uint32_t value) {
    const std::uint32_t eight[8] = {value, value, value, value, value, value, value, value};
    for (; end - p >= 8; p += 8) std::memcpy(p, eight, sizeof eight);
    for (; p < end; ++p) *p = value;
}

}  // namespace

// The second thread, kept from frame to frame (starting a thread per frame
// costs about a tenth of a millisecond): it runs one job at a time.
struct AaCanvas::Helper {
    std::mutex mutex;
    std::condition_variable wake, finished;
    const std::function<void()>* job = nullptr;
    std::uint64_t started = 0, done = 0;
    bool stop = false;
    std::thread thread;

    Helper() : thread([this] { Run(); }) {}
    ~Helper() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_one();
        thread.join();
    }
    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (std::uint64_t seen = 0;;) {
            wake.wait(lock, [&] { return stop || started != seen; });
            if (stop) return;
            seen = started;
            const std::function<void()>* todo = job;
            lock.unlock();
            (*todo)();
            lock.lock();
            done = seen;
            finished.notify_one();
        }
    }
    void Start(const std::function<void()>& todo) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            job = &todo;
            ++started;
        }
        wake.notify_one();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return done == started; });
    }
};

struct AaCanvas::Strip {
    raster::CoverageScanner scanner;
    raster::TileLayerScanner layer;
    // Thin pens: the coverage of the pen's band per pixel of the strip (the
    // largest that any segment gives), and the pixels in use.
    std::vector<float> pen;
    std::vector<raster::ThinRun> penRuns;
};

AaCanvas::AaCanvas() = default;
AaCanvas::~AaCanvas() = default;

void AaCanvas::Reset(int width, int height) { ResetBand(width, height, 0, height); }

void AaCanvas::ResetBand(int width, int pageHeight, int rowLo, int rowHi) {
    width_ = std::max(width, 0);
    pageHeight_ = std::max(pageHeight, 0);
    rowLo_ = std::clamp(rowLo, 0, pageHeight_);
    rowHi_ = std::clamp(rowHi, rowLo_, pageHeight_);
    keepLo_ = rowLo_;
    keepHi_ = rowHi_;
    calls_ = 0;
    lowerHalf_ = false;
    // Painting whitens every strip first: the pixels need not be set here.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(rowHi_ - rowLo_));
    items_.clear();
    points_.clear();
    painted_ = false;
    state_ = DrawingState{};
}

void AaCanvas::Record(Item::Kind kind, const Point* points, int count, const Item* same, PointsBox* box) {
    const std::uint32_t call = calls_++;
    if (count < 2 || width_ == 0 || keepHi_ <= keepLo_) return;
    if (lowerHalf_) TakeLowerHalf();
    PointsBox own;
    if (!box) box = &own;
    if (!box->known) {
        // The bounds, and whether every point is finite (x - x is 0 for a
        // finite x, NaN otherwise), in one pass.
        double top = points[0].y, bottom = points[0].y, left = points[0].x, right = points[0].x, nan = 0.0;
        for (int i = 0; i < count; ++i) {
            const double x = points[i].x, y = points[i].y;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
            nan += (x - x) + (y - y);
        }
        *box = PointsBox{top, bottom, left, right, nan == 0.0, true};
    }
    double top = box->top, bottom = box->bottom, left = box->left, right = box->right;
    const bool stroke = kind == Item::Stroke || kind == Item::OpenStroke;
    if (stroke) {
        if (!(state_.penWidth > 0.0)) return;
        const double pad = 0.5 * state_.penWidth + 1.0;
        top -= pad;
        bottom += pad;
        left -= pad;
        right += pad;
    }
    // The columns the item can reach: its scanner window need not be wider.
    // A NaN keeps the whole width (the scanner drops such a path).
    int colLo = 0, colHi = width_;
    if (left > 0.0) colLo = left < width_ ? static_cast<int>(left) : width_;
    if (right + 1.0 < width_) colHi = right >= 0.0 ? static_cast<int>(right) + 2 : 0;
    if (colHi <= colLo) return;  // entirely left or right of the page
    // NaN bounds are kept (the scanner drops such a path); anything that
    // cannot reach the band's rows is not kept at all.
    if (bottom <= keepLo_ || top >= keepHi_) return;
    const bool finite = same ? same->finite : box->finite;
    // A shared border and a tile fill in one sweep need the outline's
    // sense of rotation (a tile's border takes it from the tile's fill).
    const bool sharing = kind == Item::Stroke && state_.sharedBorders && state_.mode == FillMode::Tiles && state_.brushSolid;
    std::int8_t turn = same ? same->turn : 0;
    if (!same && (sharing || kind == Item::TileFill) && finite && count >= 3) {
        double area2 = 0.0;
        for (int i = 1; i + 1 < count; ++i)
            area2 += (points[i].x - points[0].x) * (points[i + 1].y - points[0].y) -
                     (points[i + 1].x - points[0].x) * (points[i].y - points[0].y);
        turn = area2 < 0.0 ? -1 : area2 > 0.0 ? 1 : 0;
    }
    const bool shared = sharing && turn != 0, simple = kind == Item::TileFill && !state_.tilesMayCross && turn != 0;
    Item item{kind, stroke ? raster::FillRule::NonZero : state_.rule,
              finite, shared, turn < 0, simple, turn,
              ToPixelValue(kind == Item::TileFill || kind == Item::OverlayFill ? state_.brush : state_.pen),
              state_.penWidth, top, bottom, colLo, colHi, points_.size(), count, call};
    if (same) {
        // The same points as the fill just recorded.
        item.first = same->first;
        item.count = same->count;
    } else if (finite && count >= 3) {
        // A path (and a pen's band) is the same without the points that lie
        // on the line through their neighbours, to within the rounding of
        // their coordinates: outlines whose edges run straight through
        // several points take far fewer edges.
        points_.push_back(points[0]);
        for (int i = 1; i + 1 < count; ++i)
            if (!RunsStraightOn(points_.back(), points[i], points[i + 1], kStraightTurn)) points_.push_back(points[i]);
        points_.push_back(points[count - 1]);
        item.count = static_cast<int>(points_.size() - item.first);
    } else {
        points_.insert(points_.end(), points, points + count);
    }
    items_.push_back(item);
    painted_ = false;
}

void AaCanvas::PolygonF(const Point* points, int count) {
    if (count < 1) return;
    const std::size_t before = items_.size();
    PointsBox box;  // the same for the fill and the border
    if (state_.brushSolid && count >= 3) Record(state_.mode == FillMode::Tiles ? Item::TileFill : Item::OverlayFill, points, count, nullptr, &box);
    // The border takes the fill's points (and what is known of them).
    Item fill{};
    const bool filled = items_.size() > before;
    if (filled) fill = items_.back();
    Record(Item::Stroke, points, count, filled ? &fill : nullptr, &box);
}

void AaCanvas::PolylineF(const Point* points, int count) { Record(Item::OpenStroke, points, count); }

void AaCanvas::EllipseF(double left, double top, double right, double bottom) {
    if (!(right > left && bottom > top)) return;
    const double w = state_.penWidth > 0.0 ? state_.penWidth : 0.0;
    const double cx = 0.5 * (left + right), cy = 0.5 * (top + bottom);
    const double rx = std::max(0.5 * (right - left) - 0.5 * w, 0.0), ry = std::max(0.5 * (bottom - top) - 0.5 * w, 0.0);
    scratch_.clear();
    raster::EllipsePolygon(cx, cy, rx, ry, scratch_);
    if (state_.brushSolid) Record(Item::OverlayFill, scratch_.data(), static_cast<int>(scratch_.size()));
    Record(Item::Stroke, scratch_.data(), static_cast<int>(scratch_.size()));
}

void AaCanvas::Polygon(const IntPoint* points, int count) {
    if (count < 1) return;
    std::vector<Point> p(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) p[static_cast<std::size_t>(i)] = Point{points[i].x + 0.5, points[i].y + 0.5};
    PolygonF(p.data(), count);
}

void AaCanvas::RealPolyline(const Point* points, int count) {
    if (count < 1) return;
    scratch_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) scratch_[static_cast<std::size_t>(i)] = Point{points[i].x + 0.5, points[i].y + 0.5};
    PolylineF(scratch_.data(), count);
}

void AaCanvas::Polyline(const IntPoint* points, int count) {
    if (count < 1) return;
    scratch_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) scratch_[static_cast<std::size_t>(i)] = Point{points[i].x + 0.5, points[i].y + 0.5};
    PolylineF(scratch_.data(), count);
}

void AaCanvas::Ellipse(int left, int top, int right, int bottom) {
    EllipseF(left, top, right, bottom);
}

const std::uint32_t* AaCanvas::Pixels() {
    if (!painted_) {
        Paint();
        painted_ = true;
    }
    return pixels_.data();
}

Color AaCanvas::PixelAt(int x, int y) {
    if (x < 0 || x >= width_ || y < rowLo_ || y >= rowHi_) return kWhite;
    return FromPixelValue(Pixels()[static_cast<std::size_t>(y - rowLo_) * static_cast<std::size_t>(width_) +
                                   static_cast<std::size_t>(x)]);
}

namespace {

// Sinks for the coverage scanner. Rows are those of the page; out points at
// the strip's first row y0.
struct OverLayer {
    std::uint32_t* out;
    int width, y0;
    std::uint32_t colour;
    double r, g, b;
    void Span(int y, int x0, int x1) {
        std::uint32_t* row = out + static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width);
        FillPixels(row + x0, row + x1, colour);
    }
    void Cell(int y, int x, double c) {
        std::uint32_t& p = out[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
        const double pr = Red(p), pg = Green(p), pb = Blue(p);
        p = PackPixel(pr + (r - pr) * c, pg + (g - pg) * c, pb + (b - pb) * c);
    }
};

}  // namespace

// A thin pen: the band is the union of one capsule per segment (round joins
// and, on a closed outline, no ends). A pixel's share of a segment's band
// comes from the distance d of its centre from the segment: seen across the
// segment, the pixel square is spread over a trapezoid of width
// |cos| + |sin| of the segment's slope, and the share is the part of that
// trapezoid within the band, which is the exact area for a straight band at
// any slope. A pixel that several segments reach takes the largest of their
// shares, so joins come out no darker than the line. Open polylines end
// square at their first and last point.
void AaCanvas::PaintThinStroke(Strip& strip, const Item& it, int y0, int y1, std::uint32_t* out) const {
    const Point* p = points_.data() + it.first;
    const int n = it.count;
    const bool closed = it.kind == Item::Stroke;
    const double half = 0.5 * it.width;
    const double reachMost = half + 0.7072;  // half the pen and half a pixel's diagonal
    // The pen's coverage in the item's own columns (and a few more for the
    // last lanes), so that it stays in the cache; between items every cell
    // is 0 again.
    const int penLo = std::max(it.colLo, 0), cols = std::min(it.colHi, width_) - penLo;
    if (cols <= 0) return;
    const int stride = cols + raster::kThinRunSlack;
    const std::size_t cells = static_cast<std::size_t>(stride) * static_cast<std::size_t>(y1 - y0);
    if (strip.pen.size() < cells) strip.pen.resize(cells, 0.0f);
    float* pen = strip.pen.data();
    // The runs of all segments: the first `used` of the strip's (kept from
    // item to item, so that they need not be made again).
    std::vector<raster::ThinRun>& runs = strip.penRuns;
    std::size_t used = 0;
    const int segments = closed ? n : n - 1;
    // The first and last segments of some length carry the square ends.
    int firstSeg = 0, lastSeg = segments - 1;
    if (!closed) {
        while (firstSeg < segments && p[firstSeg] == p[firstSeg + 1]) ++firstSeg;
        while (lastSeg >= 0 && p[lastSeg] == p[lastSeg + 1]) --lastSeg;
    }
    const raster::ThinPen thin{half, static_cast<double>(penLo), penLo + cols - 1.0, y0, y1, stride, penLo};
    // (a pixel more than the test below, against rounding)
    const double yFrom = y0 - reachMost - 1.5, yTo = y1 + reachMost + 1.5;
    // The chords that may reach the strip, set up a batch at a time, then
    // each row's pixels within reach (the first one's centre t along the
    // segment from a and q across it) and all of them together.
    constexpr int kBatch = 16;
    raster::ThinChord chords[kBatch];
    raster::ThinPlan plans[kBatch];
    int batched = 0;
    const auto paintBatch = [&] {
        const std::size_t room = used + static_cast<std::size_t>(batched) * static_cast<std::size_t>(y1 - y0);
        if (runs.size() < room) runs.resize(std::max(2 * runs.size(), room));
        raster::ThinRun* const batchRuns = runs.data() + used;
        used += raster::PlanThinChords(thin, chords, static_cast<std::size_t>(batched), plans, batchRuns, out,
                                       static_cast<std::size_t>(width_));
        raster::ShadeThinPlans(plans, static_cast<std::size_t>(batched), !closed, batchRuns, pen);
        batched = 0;
    };
    int looked = 0;  // segments before this are in a group that may reach
    for (int k = 0; k < segments; ++k) {
        // Eight segments at a time where none of them reaches the strip
        // (most of an outline of many short chords lies in other strips).
        while (k >= looked && k + 8 < n) {
            double lo = p[k].y, hi = lo;
            for (int m = 1; m <= 8; ++m) {
                lo = std::min(lo, p[k + m].y);
                hi = std::max(hi, p[k + m].y);
            }
            if (lo < yTo && hi > yFrom) {
                looked = k + 8;
                break;
            }
            k += 8;
        }
        const Point a = p[k], b = p[k + 1 == n ? 0 : k + 1];
        const double top = std::min(a.y, b.y) - reachMost - 0.5, bottom = std::max(a.y, b.y) + reachMost + 0.5;
        if (!(top < y1 && bottom > y0)) continue;
        if (it.shared) {
            // Downwards, or rightwards where level to within rounding (the
            // neighbour's copy of the stretch comes from other arithmetic).
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double level = 1e-9 * (std::fabs(dx) + std::fabs(dy));
            const bool down = dy > level || (dy >= -level && dx > 0.0);
            if (down == it.clockwise) continue;
        }
        // (an outline of one point has no length: any point will do)
        const int next = k + 2 < n ? k + 2 : k + 2 - n < n ? k + 2 - n : 0;
        const Point before = p[k > 0 ? k - 1 : n - 1], after = p[next];
        chords[batched++] = raster::ThinChord{a.x,      a.y,      b.x,          b.y,
                                              before.x, before.y, after.x,      after.y,
                                              closed || k > 0,    closed || k + 1 < segments,
                                              !closed && k == firstSeg,     !closed && k == lastSeg};
        if (batched == kBatch) paintBatch();
    }
    if (batched > 0) paintBatch();
    // Into the pixels, each once: a cell is 0 again once its pixel has
    // taken it, and a pixel whose cell is 0 stays as it is.
    raster::MixThinRuns(runs.data(), used, pen, static_cast<std::size_t>(stride), out + penLo,
                        static_cast<std::size_t>(width_), penLo, cols, it.colour, it.shared);
}

// The scanner's window for an item in the rows [y0, y1): only the columns
// and rows it can reach, so that the buffers stay small.
void AaCanvas::SetItemWindow(raster::CoverageScanner& scanner, const Item& it, int y0, int y1) {
    int lo = y0, hi = y1;
    const double top = std::floor(it.top), bottom = std::ceil(it.bottom);
    if (top > y0) lo = top < y1 ? static_cast<int>(top) : y1;
    if (bottom < y1) hi = bottom > lo ? static_cast<int>(bottom) : lo;
    scanner.SetWindow(it.colLo, it.colHi, lo, hi);
}

void AaCanvas::PaintStrip(Strip& strip, int y0, int y1, std::uint32_t* out) const {
    const std::vector<std::uint32_t>& mine = stripItems_[static_cast<std::size_t>((y0 - rowLo_) / stripRows_)];

    // Tiles that may cross themselves, one by one, straight into the
    // pixels: a full pixel takes the
    // tile's colour, a partly covered one loses coverage x (white - colour)
    // of its white. Along a shared edge the coverages add up to 1, so all
    // the white goes and the pixel is the mix of the tiles' colours, whatever
    // their order. The white taken is rounded up from a quarter step (so a
    // pixel comes out at most a quarter step lighter per tile than exact):
    // rounding cannot let white show through where up to four tiles meet in
    // one pixel. Where tiles overlap (an outline
    // crossing itself) the last full one shows, darkened at its edges.
    struct TileSink {
        std::uint32_t* out;
        int width, y0;
        std::uint32_t colour;
        int dr, dg, db;  // white - colour, per channel
        void Span(int y, int x0, int x1) {
            std::uint32_t* row = out + static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width);
            FillPixels(row + x0, row + x1, colour);
        }
        void Cell(int y, int x, double c) {
            std::uint32_t& p = out[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            const int k = static_cast<int>(c * 65536.0 + 0.5);
            // The white taken per channel (0..255), then taken from each
            // channel, stopping at 0.
            const auto taken = [k](int d) { return static_cast<std::uint32_t>((k * d + 49152) >> 16); };
            const std::uint32_t take = (taken(dr) << 16) | (taken(dg) << 8) | taken(db);
            p = SubtractChannels(p, take);
        }
    };
    // Tiles that do not cross themselves, all in one sweep that writes
    // every pixel of the strip (white where none reaches).
    strip.layer.SetWindow(width_, y0, y1);
    bool others = false;
    for (const std::uint32_t k : mine) {
        const Item& it = items_[k];
        if (it.kind != Item::TileFill) continue;
        if (it.simple) strip.layer.AddPolygon(points_.data() + it.first, it.count, it.colour, it.clockwise);
        else others = true;
    }
    strip.layer.Sweep(out, static_cast<std::size_t>(width_));
    // The others one by one.
    for (const std::uint32_t k : mine) {
        const Item& it = items_[k];
        if (it.kind != Item::TileFill || it.simple || !others) continue;
        TileSink sink{out, width_, y0, it.colour, 255 - Red(it.colour), 255 - Green(it.colour), 255 - Blue(it.colour)};
        SetItemWindow(strip.scanner, it, y0, y1);
        strip.scanner.AddPolygon(points_.data() + it.first, it.count);
        strip.scanner.Sweep(it.rule, sink);
    }

    // Overlays in call order.
    for (const std::uint32_t k : mine) {
        const Item& it = items_[k];
        if (it.kind == Item::TileFill) continue;
        OverLayer sink{out, width_, y0, it.colour, static_cast<double>(Red(it.colour)),
                       static_cast<double>(Green(it.colour)), static_cast<double>(Blue(it.colour))};
        if (it.kind != Item::OverlayFill && it.width <= kThinPen) {
            if (it.finite) PaintThinStroke(strip, it, y0, y1, out);
            continue;
        }
        SetItemWindow(strip.scanner, it, y0, y1);
        if (it.kind == Item::OverlayFill) {
            strip.scanner.AddPolygon(points_.data() + it.first, it.count);
        } else {
            // Only the parts of the band that reach the strip: building them
            // again per strip is cheaper than keeping every band in memory.
            raster::AddStroke(strip.scanner, points_.data() + it.first, it.count, it.kind == Item::Stroke, it.width, y0, y1);
        }
        strip.scanner.Sweep(it.rule, sink);
    }
}

bool AaCanvas::TwoThreads(int strips) const {
    return parallel_ && strips > 1 &&
           static_cast<std::size_t>(width_) * static_cast<std::size_t>(rowHi_ - rowLo_) >= 200000 &&
           std::thread::hardware_concurrency() > 1;
}

void AaCanvas::SortIntoStrips(int strips) {
    // Which items reach which strip, in call order.
    stripItems_.resize(static_cast<std::size_t>(strips));
    for (auto& list : stripItems_) list.clear();
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const Item& it = items_[k];
        const double first = std::floor((it.top - rowLo_) / stripRows_), last = std::floor((it.bottom - rowLo_) / stripRows_);
        if (!(first <= last)) continue;  // NaN: nothing to paint
        const int s0 = static_cast<int>(std::max(first, 0.0));
        const int s1 = static_cast<int>(std::min(last, static_cast<double>(strips - 1)));
        for (int s = s0; s <= s1; ++s) stripItems_[static_cast<std::size_t>(s)].push_back(static_cast<std::uint32_t>(k));
    }
}

void AaCanvas::Paint() {
    const int rows = rowHi_ - rowLo_;
    if (rows <= 0 || width_ <= 0) return;
    stripRows_ = StripRowsFor(width_, rows);
    const int strips = (rows + stripRows_ - 1) / stripRows_;
    const bool two = TwoThreads(strips);
    SortIntoStrips(strips);
    std::atomic<int> next{0};
    const auto work = [&](Strip& s) {
        for (int i = next.fetch_add(1); i < strips; i = next.fetch_add(1)) {
            const int y0 = rowLo_ + i * stripRows_;
            PaintStrip(s, y0, std::min(y0 + stripRows_, rowHi_), RowPixels(y0));
        }
    };
    if (!strips_[0]) strips_[0] = std::make_unique<Strip>();
    if (two) {
        if (!strips_[1]) strips_[1] = std::make_unique<Strip>();
        if (!helper_) helper_ = std::make_unique<Helper>();
        const std::function<void()> job = [&] { work(*strips_[1]); };
        helper_->Start(job);
        work(*strips_[0]);
        helper_->Wait();
    } else {
        work(*strips_[0]);
    }
}

void AaCanvas::RecordAndPaint(const std::function<void(AaCanvas&)>& draw) {
    if (lowerHalf_) TakeLowerHalf();
    const int rows = rowHi_ - rowLo_;
    const int stripRows = StripRowsFor(width_, rows);
    const int strips = rows > 0 ? (rows + stripRows - 1) / stripRows : 0;
    // A band of a taller page goes the usual way: what draw costs hardly
    // depends on the rows kept, and a poster's bands each run it anyway.
    if (width_ <= 0 || !TwoThreads(strips) || !items_.empty() || rowLo_ > 0 || rowHi_ < pageHeight_) {
        draw(*this);
        Pixels();
        return;
    }
    // The upper strips' calls are kept here, the lower ones' in the second
    // canvas, which takes the same state to start with. Each thread paints
    // its own strips as soon as it has recorded them, then helps with the
    // other's.
    stripRows_ = stripRows;
    const int upperStrips = strips / 2;
    const int middle = rowLo_ + upperStrips * stripRows;
    if (!lower_) lower_ = std::make_unique<AaCanvas>();
    AaCanvas& lower = *lower_;
    lower.width_ = width_;
    lower.pageHeight_ = pageHeight_;
    lower.rowLo_ = lower.keepLo_ = middle;
    lower.rowHi_ = lower.keepHi_ = rowHi_;
    lower.stripRows_ = stripRows;
    lower.items_.clear();
    lower.points_.clear();
    lower.calls_ = calls_;
    lower.lowerHalf_ = false;
    lower.state_ = state_;
    keepHi_ = middle;

    struct Half {
        const AaCanvas* from = nullptr;
        int first = 0, end = 0;  // strips
        std::atomic<int> next{0};
        std::atomic<bool> ready{false};
    } upper, below;
    upper.first = 0;
    upper.end = upperStrips;
    below.first = upperStrips;
    below.end = strips;
    upper.from = this;
    below.from = &lower;
    const auto paint = [&](Half& half, Strip& s) {
        for (int i = half.first + half.next.fetch_add(1); i < half.end; i = half.first + half.next.fetch_add(1)) {
            const int y0 = rowLo_ + i * stripRows_;
            half.from->PaintStrip(s, y0, std::min(y0 + stripRows_, rowHi_), RowPixels(y0));
        }
    };
    // A half is recorded by one thread: the lower one by whichever thread
    // comes to it first (the second thread, unless it has not even started
    // when the first has recorded the upper half). A recording that fails
    // still lets the other thread go on; the error comes out at the end.
    std::atomic<bool> lowerTaken{false};
    std::exception_ptr failed[2];
    const auto record = [&](AaCanvas& recorder, Half& half, std::exception_ptr& error) {
        try {
            draw(recorder);
            recorder.SortIntoStrips(half.end - half.first);
        } catch (...) {
            error = std::current_exception();
        }
        half.ready.store(true, std::memory_order_release);
        half.ready.notify_all();
    };
    // Its own half first where it is ready, then the other (sleeping until
    // it is, so that on a busy machine the other thread has the core), then
    // whatever is left.
    const auto paintAll = [&](Half& mine, Half& other, Strip& s) {
        if (mine.ready.load(std::memory_order_acquire)) paint(mine, s);
        other.ready.wait(false, std::memory_order_acquire);
        paint(other, s);
        mine.ready.wait(false, std::memory_order_acquire);
        paint(mine, s);
    };
    if (!strips_[0]) strips_[0] = std::make_unique<Strip>();
    if (!strips_[1]) strips_[1] = std::make_unique<Strip>();
    if (!helper_) helper_ = std::make_unique<Helper>();
    const std::function<void()> job = [&] {
        if (!lowerTaken.exchange(true)) record(lower, below, failed[1]);
        paintAll(below, upper, *strips_[1]);
    };
    helper_->Start(job);
    record(*this, upper, failed[0]);
    if (!lowerTaken.exchange(true)) record(lower, below, failed[1]);
    paintAll(upper, below, *strips_[0]);
    helper_->Wait();
    keepHi_ = rowHi_;
    lowerHalf_ = true;
    painted_ = true;
    for (const std::exception_ptr& error : failed)
        if (error) std::rethrow_exception(error);
}

void AaCanvas::TakeLowerHalf() {
    // Both lists are in call order, and an item that reaches both halves is
    // in both: merged by call, the list is the one recording the whole
    // rows would have made.
    lowerHalf_ = false;
    const AaCanvas& lower = *lower_;
    const std::size_t shift = points_.size();
    points_.insert(points_.end(), lower.points_.begin(), lower.points_.end());
    std::vector<Item> merged;
    merged.reserve(items_.size() + lower.items_.size());
    std::size_t a = 0, b = 0;
    while (a < items_.size() || b < lower.items_.size()) {
        if (b == lower.items_.size() || (a < items_.size() && items_[a].call <= lower.items_[b].call)) {
            if (b < lower.items_.size() && items_[a].call == lower.items_[b].call) ++b;
            merged.push_back(items_[a++]);
        } else {
            Item it = lower.items_[b++];
            it.first += shift;
            merged.push_back(it);
        }
    }
    items_ = std::move(merged);
}

}  // namespace tilora
