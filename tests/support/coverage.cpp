/*
 * Checks that a set of polygons tiles a w-by-h pixel grid exactly once. CheckCoverage fills each
 * polygon row by row and counts, per pixel, how many polygons cover its centre; it also marks a
 * band of about 1.5 pixels around every edge, which is left unchecked, so rounding at shared edges
 * is not reported. The remaining pixels with a count of 0 are gaps and those above 1 are overlaps,
 * with the first such pixel in row-major order. CheckFrameCoverage paints a design into a
 * RecordingCanvas with handles, outlines, symmetry and decorations off and feeds the recorded
 * polygons to CheckCoverage.
 */
#include "support/coverage.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "model/catalogue.hpp"
#include "support/recording_canvas.hpp"

namespace tilora::test {

// Example: "2 gap pixel(s), 0 overlap pixel(s) of 479000 checked; first at (5, 7)".
std::string CoverageReport::Describe() const {
    std::ostringstream os;
    os << gaps << " gap pixel(s), " << overlaps << " overlap pixel(s) of " << checked
       << " checked; first at (" << firstX << ", " << firstY << ")";
    return os.str();
}

namespace {

// Marks the pixels within about 1.5 pixels of the segment p-q.
void MarkEdge(std::vector<std::uint8_t>& border, int w, int h, double px, double py, double qx, double qy) {
    // Clip the segment to the area grown by 3 pixels (Liang-Barsky).
    double t0 = 0, t1 = 1;
    // For each axis the segment parameter range inside [lo, hi] is intersected with [0, 1]; an
    // empty range, or a segment parallel to an axis and outside it, marks nothing. Example with w
    // = 800: x from -10 to 10 gives ta = 0.35, so the clipped segment starts at x = -3.
    const double dx = qx - px, dy = qy - py;
    const double lo[2] = {-3.0, -3.0}, hi[2] = {w + 3.0, h + 3.0};
    const double p0[2] = {px, py}, d[2] = {dx, dy};
    for (int a = 0; a < 2; ++a) {
        if (d[a] == 0) {
            if (p0[a] < lo[a] || p0[a] > hi[a]) return;
            continue;
        }
        double ta = (lo[a] - p0[a]) / d[a], tb = (hi[a] - p0[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return;
    }
    const double ax = px + t0 * dx, ay = py + t0 * dy;
    const double bx = px + t1 * dx, by = py + t1 * dy;
    // Taking ceil(2·len)+1 steps keeps samples less than half a pixel apart along the longer axis;
    // a zero-length segment still marks its point.
    const double len = std::max(std::fabs(bx - ax), std::fabs(by - ay));
    const int steps = static_cast<int>(std::ceil(len * 2)) + 1;
    for (int s = 0; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        const double x = ax + t * (bx - ax), y = ay + t * (by - ay);
        // Pixel centres at (c + 0.5): mark those within 1.5 in both axes.
        const int cx0 = static_cast<int>(std::floor(x - 2.0)), cx1 = static_cast<int>(std::ceil(x + 1.0));
        const int cy0 = static_cast<int>(std::floor(y - 2.0)), cy1 = static_cast<int>(std::ceil(y + 1.0));
        for (int cy = std::max(cy0, 0); cy <= std::min(cy1, h - 1); ++cy)
            for (int cx = std::max(cx0, 0); cx <= std::min(cx1, w - 1); ++cx)
                if (std::fabs(cx + 0.5 - x) <= 1.5 && std::fabs(cy + 0.5 - y) <= 1.5)
                    border[static_cast<std::size_t>(cy) * w + cx] = 1;
    }
}

}  // namespace

// Polygons with fewer than three points are neither counted nor marked. Rows are clamped to the
// image using 64-bit bounds.
CoverageReport CheckCoverage(const std::vector<std::vector<IntPoint>>& polygons, int w, int h) {
    std::vector<std::uint16_t> count(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::uint8_t> border(static_cast<std::size_t>(w) * h, 0);
    std::vector<double> xs;
    for (const auto& poly : polygons) {
        const std::size_t n = poly.size();
        if (n < 3) continue;
        std::int64_t ymin = poly[0].y, ymax = poly[0].y;
        for (const IntPoint& p : poly) {
            ymin = std::min<std::int64_t>(ymin, p.y);
            ymax = std::max<std::int64_t>(ymax, p.y);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const IntPoint& a = poly[k];
            const IntPoint& b = poly[(k + 1) % n];
            MarkEdge(border, w, h, a.x, a.y, b.x, b.y);
        }
        const std::int64_t r0 = std::max<std::int64_t>(ymin, 0), r1 = std::min<std::int64_t>(ymax, h - 1);
        for (std::int64_t row = r0; row <= r1; ++row) {
            const double yc = static_cast<double>(row) + 0.5;
            xs.clear();
            for (std::size_t k = 0; k < n; ++k) {
                const IntPoint& a = poly[k];
                const IntPoint& b = poly[(k + 1) % n];
                // An edge crosses the scanline when exactly one end lies at or above yc, so
                // horizontal edges never count and a shared vertex counts once. The two ends then
                // differ in y, so the division below never divides by zero.
                if ((a.y <= yc) != (b.y <= yc)) {
                    const double t = (yc - a.y) / (static_cast<double>(b.y) - a.y);
                    xs.push_back(a.x + t * (static_cast<double>(b.x) - a.x));
                }
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings pair up into inside spans (even-odd rule); an unpaired last
            // crossing is ignored.
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                // pixels whose centre c + 0.5 lies in (xs[k], xs[k+1])
                const double first = std::max(std::ceil(xs[k] - 0.5), 0.0);
                const double last = std::min(std::ceil(xs[k + 1] - 0.5) - 1, static_cast<double>(w - 1));
                for (int x = static_cast<int>(first); x <= static_cast<int>(last); ++x) {
                    std::uint16_t& c = count[static_cast<std::size_t>(row) * w + x];
                    // Saturating at 60000 keeps the 16-bit count from wrapping back to 0 or 1,
                    // which would hide an overlap.
                    if (c < 60000) ++c;
                }
            }
        }
    }
    // Border pixels are skipped before checked is counted, so checked holds only interior pixels.
    CoverageReport r;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (border[i]) continue;
            ++r.checked;
            if (count[i] == 1) continue;
            if (count[i] == 0) ++r.gaps; else ++r.overlaps;
            if (r.firstX < 0) { r.firstX = x; r.firstY = y; }
        }
    return r;
}

// Copies the arguments into a ViewSettings and uses the other overload.
CoverageReport CheckFrameCoverage(const TileDesign& design, double displayScale, int width, int height,
                                  bool smoothEdges) {
    RecordingCanvas canvas;
    ViewSettings view;
    view.SmoothEdges = smoothEdges;
    view.Width = width;
    view.Height = height;
    view.DisplayScale = displayScale;
    return CheckFrameCoverage(design, view);
}

// The view is taken by value, so switching the overlays off does not change the caller's settings.
CoverageReport CheckFrameCoverage(const TileDesign& design, ViewSettings view) {
    RecordingCanvas canvas;
    view.ShowHandles = false;
    view.ShowBaseOutline = false;
    view.ShowSymmetry = false;
    view.ShowDecorations = false;  // the tiles alone
    PaintFrame(design, view, canvas);
    std::vector<std::vector<IntPoint>> polys;
    for (const RecordedPolygon& p : canvas.polygons) polys.push_back(p.points);
    return CheckCoverage(polys, view.Width, view.Height);
}

// Fields other than the size and display scale keep their ViewSettings defaults.
ViewSettings MakeView(int displaySize, int width, int height) {
    ViewSettings view;
    view.Width = width;
    view.Height = height;
    view.DisplayScale = DisplayScaleOf(displaySize);
    return view;
}

}  // namespace tilora::test
