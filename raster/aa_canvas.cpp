#include "raster/aa_canvas.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "raster/aa_stroke.hpp"

namespace tilora {

namespace {

// Rows painted together, so that their pixels stay in the cache; the tile
// layer goes through them in smaller steps (it also needs its sums there).
constexpr int kStripRows = 32;
constexpr int kTileRows = 8;
constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;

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

// std::fill for pixels, eight at a time (runs of full coverage are most of
// the picture).
void FillPixels(std::uint32_t* p, std::uint32_t* end, std::uint32_t value) {
    const std::uint32_t eight[8] = {value, value, value, value, value, value, value, value};
    for (; end - p >= 8; p += 8) std::memcpy(p, eight, sizeof eight);
    for (; p < end; ++p) *p = value;
}

}  // namespace

struct AaCanvas::Strip {
    raster::CoverageScanner tileScanner;  // kTileRows rows
    raster::CoverageScanner scanner;      // kStripRows rows
    // Tile layer: colour times coverage, and coverage, summed per pixel of
    // the strip; all zero between strips. partial lists the pixels in use.
    struct Sum {
        float r, g, b, cov;
    };
    std::vector<Sum> sums;
    std::vector<std::uint32_t> partial;
    std::vector<std::uint32_t> tiles;  // the strip's tile fills, left to right
};

AaCanvas::AaCanvas() = default;
AaCanvas::~AaCanvas() = default;

void AaCanvas::Reset(int width, int height) { ResetBand(width, height, 0, height); }

void AaCanvas::ResetBand(int width, int pageHeight, int rowLo, int rowHi) {
    width_ = std::max(width, 0);
    pageHeight_ = std::max(pageHeight, 0);
    rowLo_ = std::clamp(rowLo, 0, pageHeight_);
    rowHi_ = std::clamp(rowHi, rowLo_, pageHeight_);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(rowHi_ - rowLo_), kWhitePixel);
    items_.clear();
    points_.clear();
    painted_ = true;  // all white
    pen_ = kBlack;
    penWidth_ = 1.0;
    brush_ = kWhite;
    brushSolid_ = true;
    mode_ = FillMode::Overlay;
    rule_ = raster::FillRule::EvenOdd;
}

void AaCanvas::Record(Item::Kind kind, const Point* points, int count) {
    if (count < 2 || width_ == 0 || rowHi_ <= rowLo_) return;
    double top = points[0].y, bottom = points[0].y, left = points[0].x, right = points[0].x;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
    }
    const bool stroke = kind == Item::Stroke || kind == Item::OpenStroke;
    if (stroke) {
        if (!(penWidth_ > 0.0)) return;
        const double pad = 0.5 * penWidth_ + 1.0;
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
    if (bottom <= rowLo_ || top >= rowHi_) return;
    Item item{kind, stroke ? raster::FillRule::NonZero : rule_,
              ToPixelValue(kind == Item::TileFill || kind == Item::OverlayFill ? brush_ : pen_),
              penWidth_, top, bottom, colLo, colHi, points_.size(), count};
    points_.insert(points_.end(), points, points + count);
    items_.push_back(item);
    painted_ = false;
}

void AaCanvas::PolygonF(const Point* points, int count) {
    if (count < 1) return;
    if (brushSolid_ && count >= 3) Record(mode_ == FillMode::Tiles ? Item::TileFill : Item::OverlayFill, points, count);
    Record(Item::Stroke, points, count);
}

void AaCanvas::PolylineF(const Point* points, int count) { Record(Item::OpenStroke, points, count); }

void AaCanvas::EllipseF(double left, double top, double right, double bottom) {
    if (!(right > left && bottom > top)) return;
    const double w = penWidth_ > 0.0 ? penWidth_ : 0.0;
    const double cx = 0.5 * (left + right), cy = 0.5 * (top + bottom);
    const double rx = std::max(0.5 * (right - left) - 0.5 * w, 0.0), ry = std::max(0.5 * (bottom - top) - 0.5 * w, 0.0);
    scratch_.clear();
    raster::EllipsePolygon(cx, cy, rx, ry, scratch_);
    if (brushSolid_) Record(Item::OverlayFill, scratch_.data(), static_cast<int>(scratch_.size()));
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

// The scanner's window for an item in the rows [y0, y1): only the columns
// and rows it can reach, so that the buffers stay small.
void AaCanvas::SetItemWindow(raster::CoverageScanner& scanner, const Item& it, int y0, int y1) {
    int lo = y0, hi = y1;
    const double top = std::floor(it.top), bottom = std::ceil(it.bottom);
    if (top > y0) lo = top < y1 ? static_cast<int>(top) : y1;
    if (bottom < y1) hi = bottom > lo ? static_cast<int>(bottom) : lo;
    scanner.SetWindow(it.colLo, it.colHi, lo, hi);
}

void AaCanvas::PaintStrip(Strip& strip, int y0, int y1) {
    std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(y0 - rowLo_) * static_cast<std::size_t>(width_);
    std::fill(out, out + static_cast<std::size_t>(y1 - y0) * static_cast<std::size_t>(width_), kWhitePixel);
    const std::size_t cells = static_cast<std::size_t>(width_) * kTileRows;
    if (strip.sums.size() != cells) strip.sums.assign(cells, Strip::Sum{0, 0, 0, 0});
    const std::vector<std::uint32_t>& mine = stripItems_[static_cast<std::size_t>((y0 - rowLo_) / kStripRows)];
    // The tile layer does not depend on the order of the tiles: taken from
    // left to right, their partly covered pixels stay in the cache.
    std::vector<std::uint32_t>& tiles = strip.tiles;
    tiles.clear();
    for (const std::uint32_t k : mine)
        if (items_[k].kind == Item::TileFill) tiles.push_back(k);
    std::sort(tiles.begin(), tiles.end(), [this](std::uint32_t a, std::uint32_t b) {
        const int ca = items_[a].colLo, cb = items_[b].colLo;
        return ca != cb ? ca < cb : a < b;
    });

    // The tile layer: full pixels take the tile's colour at once, partly
    // covered ones sum colour x coverage until all tiles are in.
    struct TileSink {
        std::uint32_t* out;
        int width, y0;
        std::uint32_t colour;
        float r, g, b;
        Strip* strip;
        void Span(int y, int x0, int x1) {
            std::uint32_t* row = out + static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width);
            FillPixels(row + x0, row + x1, colour);
        }
        void Cell(int y, int x, double c) {
            const std::size_t i = static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            Strip::Sum& s = strip->sums[i];
            if (s.cov == 0.0f) strip->partial.push_back(static_cast<std::uint32_t>(i));
            const float cf = static_cast<float>(c);
            s.r += cf * r;
            s.g += cf * g;
            s.b += cf * b;
            s.cov += cf;
        }
    };
    for (int t0 = y0; t0 < y1; t0 += kTileRows) {
        const int t1 = std::min(t0 + kTileRows, y1);
        std::uint32_t* tileOut = out + static_cast<std::size_t>(t0 - y0) * static_cast<std::size_t>(width_);
        for (const std::uint32_t k : tiles) {
            const Item& it = items_[k];
            if (it.bottom <= t0 || it.top >= t1) continue;
            TileSink sink{tileOut, width_, t0, it.colour, static_cast<float>(Red(it.colour)),
                          static_cast<float>(Green(it.colour)), static_cast<float>(Blue(it.colour)), &strip};
            SetItemWindow(strip.tileScanner, it, t0, t1);
            strip.tileScanner.AddPolygon(points_.data() + it.first, it.count);
            strip.tileScanner.Sweep(it.rule, sink);
        }
        // What the tiles leave uncovered shows what lies beneath (the white
        // background; a full tile pixel where tiles overlap). More than full
        // coverage (overlapping tiles) gives the mean of their colours.
        for (const std::uint32_t i : strip.partial) {
            Strip::Sum& s = strip.sums[i];
            const std::uint32_t under = tileOut[i];
            const double cov = s.cov;
            if (cov >= 1.0) {
                tileOut[i] = PackPixel(s.r / cov, s.g / cov, s.b / cov);
            } else {
                const double rest = 1.0 - cov;
                tileOut[i] = PackPixel(s.r + rest * Red(under), s.g + rest * Green(under), s.b + rest * Blue(under));
            }
            s = Strip::Sum{0, 0, 0, 0};
        }
        strip.partial.clear();
    }

    // Overlays in call order.
    for (const std::uint32_t k : mine) {
        const Item& it = items_[k];
        if (it.kind == Item::TileFill) continue;
        OverLayer sink{out, width_, y0, it.colour, static_cast<double>(Red(it.colour)),
                       static_cast<double>(Green(it.colour)), static_cast<double>(Blue(it.colour))};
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

void AaCanvas::Paint() {
    const int rows = rowHi_ - rowLo_;
    if (rows <= 0 || width_ <= 0) return;
    const int strips = (rows + kStripRows - 1) / kStripRows;
    const bool two = parallel_ && strips > 1 &&
                     static_cast<std::size_t>(width_) * static_cast<std::size_t>(rows) >= 200000 &&
                     std::thread::hardware_concurrency() > 1;
    // Which items reach which strip, in call order.
    stripItems_.resize(static_cast<std::size_t>(strips));
    for (auto& list : stripItems_) list.clear();
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const Item& it = items_[k];
        const double first = std::floor((it.top - rowLo_) / kStripRows), last = std::floor((it.bottom - rowLo_) / kStripRows);
        if (!(first <= last)) continue;  // NaN: nothing to paint
        const int s0 = static_cast<int>(std::max(first, 0.0));
        const int s1 = static_cast<int>(std::min(last, static_cast<double>(strips - 1)));
        for (int s = s0; s <= s1; ++s) stripItems_[static_cast<std::size_t>(s)].push_back(static_cast<std::uint32_t>(k));
    }
    std::atomic<int> next{0};
    const auto work = [&](Strip& s) {
        for (int i = next.fetch_add(1); i < strips; i = next.fetch_add(1)) {
            const int y0 = rowLo_ + i * kStripRows;
            PaintStrip(s, y0, std::min(y0 + kStripRows, rowHi_));
        }
    };
    if (!strips_[0]) strips_[0] = std::make_unique<Strip>();
    if (two) {
        if (!strips_[1]) strips_[1] = std::make_unique<Strip>();
        std::thread helper(work, std::ref(*strips_[1]));
        work(*strips_[0]);
        helper.join();
    } else {
        work(*strips_[0]);
    }
}

}  // namespace tilora
