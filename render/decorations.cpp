#include "render/decorations.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "model/plane_geometry.hpp"
#include "render/frame.hpp"

namespace tilora {

bool FindReferencePoints(const Point* m, int n, int reference[3]) {
    if (n < 3) return false;
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(m[k].x) || !std::isfinite(m[k].y)) return false;
    int far = 0;
    double best = 0;
    for (int k = 1; k < n; ++k) {
        const double dx = m[k].x - m[0].x, dy = m[k].y - m[0].y;
        if (dx * dx + dy * dy > best) { best = dx * dx + dy * dy; far = k; }
    }
    int third = 0;
    double area = 0;
    for (int k = 1; k < n; ++k) {
        const double c = std::fabs((m[far].x - m[0].x) * (m[k].y - m[0].y) - (m[far].y - m[0].y) * (m[k].x - m[0].x));
        if (c > area) { area = c; third = k; }
    }
    if (!(area > 1e-9 * best) || best == 0) return false;
    reference[0] = 0;
    reference[1] = far;
    reference[2] = third;
    return true;
}

namespace {

CopyDirections DirectionsOf(const Point* src, const int ref[3]) {
    return CopyDirections{static_cast<Extended>(src[ref[1]].x) - src[ref[0]].x,
                          static_cast<Extended>(src[ref[1]].y) - src[ref[0]].y,
                          static_cast<Extended>(src[ref[2]].x) - src[ref[0]].x,
                          static_cast<Extended>(src[ref[2]].y) - src[ref[0]].y};
}

// The linear part A = Q P^-1 (the shift left at 0).
AffineMap LinearPartOnto(const Point* m, const CopyDirections& q, const int ref[3]) {
    const Extended px1 = static_cast<Extended>(m[ref[1]].x) - m[ref[0]].x;
    const Extended py1 = static_cast<Extended>(m[ref[1]].y) - m[ref[0]].y;
    const Extended px2 = static_cast<Extended>(m[ref[2]].x) - m[ref[0]].x;
    const Extended py2 = static_cast<Extended>(m[ref[2]].y) - m[ref[0]].y;
    const Extended det = px1 * py2 - px2 * py1;
    AffineMap a;
    a.a11 = (q.qx1 * py2 - q.qx2 * py1) / det;
    a.a12 = (q.qx2 * px1 - q.qx1 * px2) / det;
    a.a21 = (q.qy1 * py2 - q.qy2 * py1) / det;
    a.a22 = (q.qy2 * px1 - q.qy1 * px2) / det;
    a.tx = 0;
    a.ty = 0;
    return a;
}

// The shift that puts reference point 0 where the copy has it.
void ShiftOnto(AffineMap& a, const Point* m, const Point* src, const int ref[3]) {
    a.tx = src[ref[0]].x - (a.a11 * m[ref[0]].x + a.a12 * m[ref[0]].y);
    a.ty = src[ref[0]].y - (a.a21 * m[ref[0]].x + a.a22 * m[ref[0]].y);
}

}  // namespace

AffineMap MapOntoCopy(const Point* m, const Point* src, const int ref[3]) {
    AffineMap a = LinearPartOnto(m, DirectionsOf(src, ref), ref);
    ShiftOnto(a, m, src, ref);
    return a;
}

int EllipseSegments(double radiusPixels) {
    // A chord over the angle 2 pi / n strays r (1 - cos(pi / n)) ~ r pi^2 / (2 n^2).
    constexpr double kTolerance = 0.2;
    if (!(radiusPixels > 0)) return 8;
    const double n = std::numbers::pi * std::sqrt(std::min(radiusPixels, 1.0e8) / (2 * kTolerance));
    return std::clamp(static_cast<int>(std::ceil(n)), 8, 256);
}

void FlattenDecorations(const DecorationList& decorations, double displayScale, FlatDecorations& out) {
    out.Items.clear();
    out.Points.clear();
    const auto finite = [](double v) { return std::isfinite(v); };
    for (const Decoration& d : decorations) {
        FlatDecoration item;
        item.Line = d.LineColour;
        item.Fill = d.FillColour;
        item.WidthPixels = finite(d.LineWidth) && d.LineWidth > 0 ? d.LineWidth * displayScale : 0.0;
        item.First = static_cast<int>(out.Points.size());
        bool ok = true;
        for (const Point& p : d.Points) ok = ok && finite(p.x) && finite(p.y);
        if (!ok) continue;
        switch (d.Kind) {
            case DecorationKind::Freehand:
            case DecorationKind::Line:
                if (d.Points.size() < 2 || item.WidthPixels == 0) continue;
                out.Points.insert(out.Points.end(), d.Points.begin(), d.Points.end());
                break;
            case DecorationKind::Shape:
                if (d.Points.size() < 3) continue;
                item.Closed = true;
                item.Filled = d.Filled;
                out.Points.insert(out.Points.end(), d.Points.begin(), d.Points.end());
                break;
            case DecorationKind::Ellipse: {
                if (d.Points.empty() || !finite(d.RadiusX) || !finite(d.RadiusY) || !(d.RadiusX > 0) ||
                    !(d.RadiusY > 0))
                    continue;
                item.Closed = true;
                item.Filled = d.Filled;
                const int n = EllipseSegments(std::max(d.RadiusX, d.RadiusY) * displayScale);
                const Point c = d.Points.front();
                for (int k = 0; k < n; ++k) {
                    const double a = 2 * std::numbers::pi * k / n;
                    out.Points.push_back(Point{c.x + d.RadiusX * std::cos(a), c.y + d.RadiusY * std::sin(a)});
                }
                break;
            }
            default: continue;
        }
        item.Count = static_cast<int>(out.Points.size()) - item.First;
        if (item.Count > 0) {
            const auto first = out.Points.begin() + item.First;
            const auto [left, right] = std::minmax_element(first, out.Points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
            const auto [top, bottom] = std::minmax_element(first, out.Points.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
            item.MinX = left->x;
            item.MaxX = right->x;
            item.MinY = top->y;
            item.MaxY = bottom->y;
        }
        if (item.Closed && !item.Filled && item.WidthPixels == 0) {
            out.Points.resize(static_cast<std::size_t>(item.First));
            continue;
        }
        out.Items.push_back(item);
    }
}

bool DecorationPass::Begin(const TileDesign& design, const ViewSettings& view, double edgeBulge) {
    copies_.clear();
    linearParts_.clear();
    pixelCount_ = 0;
    cornerCount_ = 0;
    reals_.clear();
    if (design.Decorations.empty() || !view.ShowDecorations) return false;
    outlineCount_ = OutlinePointCount(design);
    if (!FindReferencePoints(design.Outline.data(), outlineCount_, reference_)) return false;
    FlattenDecorations(design.Decorations, view.DisplayScale, flat_);
    if (flat_.Items.empty()) return false;
    MeasureAgainstOutline(design, view, edgeBulge);
    return true;
}

namespace {

double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether the segments pq and ab come within the given distance of each
// other (crossing included).
bool SegmentsWithin(const Point& p, const Point& q, const Point& a, const Point& b, double distance) {
    const double d1 = Cross(a, b, p), d2 = Cross(a, b, q), d3 = Cross(p, q, a), d4 = Cross(p, q, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return DistanceToSegment(p, a, b) <= distance || DistanceToSegment(q, a, b) <= distance ||
           DistanceToSegment(a, p, q) <= distance || DistanceToSegment(b, p, q) <= distance;
}

}  // namespace

void DecorationPass::MeasureAgainstOutline(const TileDesign& design, const ViewSettings& view, double edgeBulge) {
    const Point* outline = design.Outline.data();
    const int n = outlineCount_;
    const double scale = view.DisplayScale;
    double widest = 0;
    for (const FlatDecoration& d : flat_.Items) widest = std::max(widest, d.WidthPixels);
    // Within this many pixels of a border a decoration may share pixels with
    // it: half the widest line, the border's width, and the rounding of both
    // to pixels (or an anti-aliased edge).
    const double border = std::isfinite(view.BorderWidth) ? std::max(view.BorderWidth, 1.0) : 1.0e9;
    const double nearPixels = widest / 2 + border + 2;
    // Smooth edges stray from the straight ones by at most their bulge: a
    // decoration farther than that beyond the distance above from the
    // straight outline, and inside it, is as far from the smooth outline
    // and inside it too (the curve lies within the bulge of its stretch).
    const double near = nearPixels / scale + edgeBulge;
    const std::span<const Point> tile(outline, static_cast<std::size_t>(std::max(n, 0)));
    nearBorder_ = !(std::isfinite(near) && near > 0) || n < 3;
    double farthest = 0, longest = 0;
    for (const FlatDecoration& d : flat_.Items) {
        const Point* pts = flat_.Points.data() + d.First;
        const int segments = d.Count < 2 ? d.Count : (d.Closed ? d.Count : d.Count - 1);
        for (int k = 0; k < d.Count; ++k) {
            const Point& p = pts[k];
            if (n >= 3 && InsideEvenOdd(p, tile)) continue;  // inside the outline, so inside every copy's
            nearBorder_ = true;
            double nearest = std::numeric_limits<double>::infinity();
            for (int j = 0; j < n; ++j) {
                const double dx = p.x - outline[j].x, dy = p.y - outline[j].y;
                nearest = std::min(nearest, dx * dx + dy * dy);
            }
            farthest = std::max(farthest, nearest);
        }
        for (int k = 0; k < segments; ++k) {
            const Point& p = pts[k];
            const Point& q = pts[(k + 1) % d.Count];
            longest = std::max(longest, std::hypot(q.x - p.x, q.y - p.y));
            if (nearBorder_) continue;
            const double x0 = std::min(p.x, q.x) - near, x1 = std::max(p.x, q.x) + near;
            const double y0 = std::min(p.y, q.y) - near, y1 = std::max(p.y, q.y) + near;
            for (int j = 0; j < n && !nearBorder_; ++j) {
                const Point& a = outline[j];
                const Point& b = outline[(j + 1) % n];
                if (std::max(a.x, b.x) < x0 || std::min(a.x, b.x) > x1 || std::max(a.y, b.y) < y0 ||
                    std::min(a.y, b.y) > y1)
                    continue;
                nearBorder_ = SegmentsWithin(p, q, a, b, near);
            }
        }
    }
    // A point of a decoration outside a copy's outline lies within the
    // distance of the farthest outside vertex from the outline's points plus
    // half a segment (a segment whose ends lie inside may still cross a notch
    // of the outline): its copy's box grown by that much holds it.
    reachPixels_ = nearBorder_ ? (std::sqrt(farthest) + longest / 2) * scale + widest / 2 + 1 : widest / 2 + 1;
}

void DecorationPass::NoteCopy(const FrameContext& f, Color fill, const std::vector<Point>* realPoints,
                              const IntPoint* corners, int cornerCount) {
    const Point* base = f.design.Outline.data();
    const Point* src = f.LastSource != nullptr ? f.LastSource : base;
    const Extended s = f.view.DisplayScale;
    // made in place: a copy put together on the stack and then moved costs
    // more than its numbers here
    Copy& c = copies_.emplace_back();
    AffineMap a;
    if (src != base) {
        // A frame turns and mirrors its copies a few ways only: the linear
        // part of a way met before is taken again (the same numbers give the
        // same part, and the same part in pixels), only the shift is new.
        const CopyDirections q = DirectionsOf(src, reference_);
        auto known = std::find_if(linearParts_.begin(), linearParts_.end(), [&](const KnownPart& k) { return k.q == q; });
        if (known == linearParts_.end()) {
            if (linearParts_.size() >= 64) linearParts_.clear();
            KnownPart part{q, LinearPartOnto(base, q, reference_), 0, 0, 0, 0};
            part.m11 = static_cast<double>(s * part.a.a11);
            part.m12 = static_cast<double>(s * part.a.a12);
            part.m21 = static_cast<double>(s * part.a.a21);
            part.m22 = static_cast<double>(s * part.a.a22);
            linearParts_.push_back(part);
            known = linearParts_.end() - 1;
        }
        a = known->a;
        ShiftOnto(a, base, src, reference_);
        c.m11 = known->m11;
        c.m12 = known->m12;
        c.m21 = known->m21;
        c.m22 = known->m22;
    } else {
        c.m11 = static_cast<double>(s * a.a11);
        c.m12 = static_cast<double>(s * a.a12);
        c.m21 = static_cast<double>(s * a.a21);
        c.m22 = static_cast<double>(s * a.a22);
    }
    c.tx = static_cast<double>(s * (a.tx + f.LastOffsetX) + f.CentreX);
    c.ty = static_cast<double>(s * (a.ty + f.LastOffsetY) + f.CentreY);
    c.fill = fill;
    c.realFirst = static_cast<std::uint32_t>(reals_.size());
    c.realCount = 0;
    c.cornerCount = 0;
    c.cornerFirst = 0;
    if (corners != nullptr && nearBorder_) {
        const std::size_t at = cornerCount_, n = static_cast<std::size_t>(std::max(cornerCount, 0));
        if (corners_.size() < at + n) corners_.resize(std::max(2 * corners_.size(), at + n));
        std::memcpy(static_cast<void*>(corners_.data() + at), corners, n * sizeof(IntPoint));
        cornerCount_ = at + n;
        c.cornerFirst = at;
        c.cornerCount = static_cast<std::uint32_t>(n);
    } else if (realPoints != nullptr && nearBorder_) {
        reals_.insert(reals_.end(), realPoints->begin(), realPoints->end());
        c.realCount = static_cast<std::uint32_t>(realPoints->size());
    }
    if (nearBorder_) {
        // one block copy into the buffer kept from frame to frame
        // (IntPoint is not trivial: insert and resize go point by point)
        const std::size_t at = pixelCount_, n = static_cast<std::size_t>(outlineCount_);
        if (pixels_.size() < at + n) pixels_.resize(std::max(2 * pixels_.size(), at + n));
        std::memcpy(pixels_.data() + at, f.ScreenPolygon.data(), n * sizeof(IntPoint));
        pixelCount_ = at + n;
    }
}

namespace {

// RoundToPixel of a double without the detour through extended precision
// (the conversion is exact, so the result is the same): to nearest, ties to
// even, low 32 bits; 0 for values beyond 64 bits and NaN.
inline std::int32_t DoubleToPixel(double v) {
    constexpr double kLimit = 9223372036854775808.0;
    if (!(v > -kLimit && v < kLimit)) return 0;
#if defined(__x86_64__)
    return Low32Bits(_mm_cvtsd_si64(_mm_set_sd(v)));
#else
    return Low32Bits(std::llrint(v));
#endif
}

// The pixels of the box [x0, x1] x [y0, y1] within the area.
std::int64_t BoxPixelsWithin(double x0, double y0, double x1, double y1, std::int32_t w, std::int32_t h) {
    const double cw = std::min<double>(x1, w) - std::max(x0, 0.0);
    const double ch = std::min<double>(y1, h) - std::max(y0, 0.0);
    if (!(cw > 0) || !(ch > 0)) return 0;
    return static_cast<std::int64_t>((cw + 1) * (ch + 1));
}

}  // namespace

void DecorationPass::DrawDecorationsOf(FrameContext& f, const Copy& c) {
    Canvas& canvas = f.canvas;
    const bool real = canvas.WantsRealPoints();
    if (!ChargeTiling(f, kWorkPerCopy + kWorkPerPoint * static_cast<std::int64_t>(flat_.Points.size()))) return;
    // Every point mapped once: real points, or straight to pixels.
    const std::size_t count = flat_.Points.size();
    if (real) {
        screen_.resize(count);
        rounded_.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const Point& p = flat_.Points[k];
            screen_[k] = Point{c.m11 * p.x + c.m12 * p.y + c.tx, c.m21 * p.x + c.m22 * p.y + c.ty};
            rounded_[k] = IntPoint{DoubleToPixel(screen_[k].x), DoubleToPixel(screen_[k].y)};
        }
    } else {
        rounded_.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const Point& p = flat_.Points[k];
            rounded_[k] = IntPoint{DoubleToPixel(c.m11 * p.x + c.m12 * p.y + c.tx),
                                   DoubleToPixel(c.m21 * p.x + c.m22 * p.y + c.ty)};
        }
    }
    // The work of the pixels: those of each decoration's box within the
    // area (a fill covers part of it, a line's band less), the box from the
    // corners of its box in the model.
    std::int64_t work = 0;
    for (const FlatDecoration& d : flat_.Items) {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (int corner = 0; corner < 4; ++corner) {
            const double mx = corner & 1 ? d.MaxX : d.MinX, my = corner & 2 ? d.MaxY : d.MinY;
            const double x = c.m11 * mx + c.m12 * my + c.tx, y = c.m21 * mx + c.m22 * my + c.ty;
            x0 = corner == 0 ? x : std::min(x0, x); x1 = corner == 0 ? x : std::max(x1, x);
            y0 = corner == 0 ? y : std::min(y0, y); y1 = corner == 0 ? y : std::max(y1, y);
        }
        const double r = d.WidthPixels / 2 + 1;
        work += BoxPixelsWithin(x0 - r, y0 - r, x1 + r, y1 + r, f.view.Width, f.view.Height) / 2;
    }
    if (!ChargeTiling(f, work)) return;
    for (const FlatDecoration& d : flat_.Items) {
        if (d.Filled) canvas.SetBrushColor(ColourOn(d.Fill, c.fill));
        else canvas.SetBrushClear();
        // Without a line, canvases that outline every polygon with at least
        // a pixel outline it in its fill.
        canvas.SetPenColor(d.WidthPixels > 0 ? ColourOn(d.Line, c.fill) : ColourOn(d.Fill, c.fill));
        canvas.SetPenWidthReal(d.WidthPixels);
        const IntPoint* pixels = rounded_.data() + d.First;
        if (real) {
            const Point* pts = screen_.data() + d.First;
            if (d.Closed) canvas.RealPolygon(pts, d.Count, pixels, d.Count);
            else canvas.RealPolyline(pts, d.Count);
        } else if (d.Closed) {
            canvas.Polygon(pixels, d.Count);
        } else {
            canvas.Polyline(pixels, d.Count);
        }
    }
}

bool DecorationPass::DrawAsFigures(FrameContext& f) {
    Canvas& canvas = f.canvas;
    const std::size_t pointCount = flat_.Points.size(), itemCount = flat_.Items.size();
    // The copies by their linear part: within one, copies differ by a shift.
    parts_.clear();
    partOf_.resize(copies_.size());
    for (std::size_t k = 0; k < copies_.size(); ++k) {
        const Copy& c = copies_[k];
        std::size_t p = 0;
        while (p < parts_.size() && !(parts_[p].m11 == c.m11 && parts_[p].m12 == c.m12 && parts_[p].m21 == c.m21 &&
                                      parts_[p].m22 == c.m22))
            ++p;
        if (p == parts_.size()) parts_.push_back(LinearPart{c.m11, c.m12, c.m21, c.m22, 0, 0, -1, -1});
        partOf_[k] = static_cast<std::int32_t>(p);
    }
    const std::int64_t budget = f.TilingBudget;
    const bool cut = f.TilingCut;
    if (!ChargeTiling(f, static_cast<std::int64_t>(parts_.size()) * (kWorkPerCopy + kWorkPerPoint * static_cast<std::int64_t>(pointCount))))
        return true;
    // Each linear part's figure: the points mapped without the shift and
    // rounded to pixels once.
    figurePoints_.resize(parts_.size() * pointCount);
    figureShapes_.resize(parts_.size() * itemCount);
    figures_.resize(parts_.size());
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        LinearPart& part = parts_[p];
        IntPoint* out = figurePoints_.data() + p * pointCount;
        for (std::size_t k = 0; k < pointCount; ++k) {
            const Point& m = flat_.Points[k];
            out[k] = IntPoint{DoubleToPixel(part.m11 * m.x + part.m12 * m.y), DoubleToPixel(part.m21 * m.x + part.m22 * m.y)};
        }
        FigureShape* shapes = figureShapes_.data() + p * itemCount;
        bool any = false;
        for (std::size_t i = 0; i < itemCount; ++i) {
            const FlatDecoration& d = flat_.Items[i];
            FigureShape& shape = shapes[i];
            shape.points = out + d.First;
            shape.count = d.Count;
            shape.closed = d.Closed;
            shape.filled = d.Filled;
            shape.penWidth = d.WidthPixels;
            // Without a line, the pen outlines the shape in its fill.
            shape.pen = d.WidthPixels > 0 ? d.Line : d.Fill;
            shape.brush = d.Fill;
            // the reach of the pen beyond the points: half the width and mitres
            const std::int32_t reach = static_cast<std::int32_t>(std::min(2 * std::ceil(d.WidthPixels) + 2, 1.0e6));
            for (int k = 0; k < d.Count; ++k) {
                const IntPoint q = shape.points[k];
                if (!any) part.x0 = part.x1 = q.x, part.y0 = part.y1 = q.y, any = true;
                part.x0 = std::min(part.x0, q.x - reach);
                part.x1 = std::max(part.x1, q.x + reach);
                part.y0 = std::min(part.y0, q.y - reach);
                part.y1 = std::max(part.y1, q.y + reach);
            }
        }
        figures_[p] = Figure{shapes, static_cast<int>(itemCount)};
    }
    // Each copy's place: its shift rounded to pixels; copies whose figure
    // stays outside the area are left out.
    places_.clear();
    const std::int64_t w = f.view.Width, h = f.view.Height;
    for (std::size_t k = 0; k < copies_.size(); ++k) {
        const Copy& c = copies_[k];
        const LinearPart& part = parts_[static_cast<std::size_t>(partOf_[k])];
        const IntPoint at{DoubleToPixel(c.tx), DoubleToPixel(c.ty)};
        const std::int64_t x0 = std::int64_t{at.x} + part.x0, x1 = std::int64_t{at.x} + part.x1;
        const std::int64_t y0 = std::int64_t{at.y} + part.y0, y1 = std::int64_t{at.y} + part.y1;
        if (x1 < 0 || y1 < 0 || x0 >= w || y0 >= h || part.x0 > part.x1) continue;
        const std::int64_t pixels = (std::min(x1, w - 1) - std::max<std::int64_t>(x0, 0) + 1) *
                                    (std::min(y1, h - 1) - std::max<std::int64_t>(y0, 0) + 1);
        if (!ChargeTiling(f, kWorkPerCopy + pixels / 4)) break;
        places_.push_back(FigurePlace{at, partOf_[k], c.fill});
    }
    // The borders drawn again over the decorations are the sweep's borders
    // kept where the canvas can keep them: the frame draws from pixels (a
    // smooth outline too: drawing it again would give the same pixels), and
    // no tile is filled in the border colour.
    bool keep = nearBorder_ && f.view.BorderWidth > 0;
    for (std::size_t k = 0; k < copies_.size() && keep; ++k) keep = copies_[k].fill != f.view.BorderColour;
    if (keep && canvas.FiguresAt(figures_.data(), static_cast<int>(figures_.size()), places_.data(),
                                 static_cast<int>(places_.size()), &f.view.BorderColour)) {
        bordersKept_ = true;
    } else if (!canvas.FiguresAt(figures_.data(), static_cast<int>(figures_.size()), places_.data(),
                                 static_cast<int>(places_.size()), nullptr)) {
        f.TilingBudget = budget;
        f.TilingCut = cut;
        return false;
    }
    // The pen and brush as drawing the copies one by one leaves them.
    if (!places_.empty()) {
        const FlatDecoration& d = flat_.Items.back();
        const Color fill = places_.back().tileFill;
        if (d.Filled) canvas.SetBrushColor(ColourOn(d.Fill, fill));
        else canvas.SetBrushClear();
        canvas.SetPenColor(d.WidthPixels > 0 ? ColourOn(d.Line, fill) : ColourOn(d.Fill, fill));
        canvas.SetPenWidthReal(d.WidthPixels);
    }
    return true;
}

void DecorationPass::Finish(FrameContext& f) {
    Canvas& canvas = f.canvas;
    canvas.SetDrawingDecorations(true);
    // Canvases of pixels may take every copy's decorations as figures;
    // the others get every copy's points mapped exactly.
    bordersKept_ = false;
    if (canvas.WantsRealPoints() || static_cast<std::int64_t>(copies_.size()) * static_cast<std::int64_t>(flat_.Points.size()) < kFigureWork ||
        !DrawAsFigures(f)) {
        for (const Copy& c : copies_) {
            if (f.TilingCut) break;
            DrawDecorationsOf(f, c);
        }
    }
    canvas.SetDrawingDecorations(false);
    // The borders again, over the decorations, where some decoration comes
    // near a border (the borders drawn by the sweep are whole otherwise).
    if (!nearBorder_ || bordersKept_) return;
    canvas.SetBrushClear();
    canvas.SetPenColor(f.view.BorderColour);
    if (f.view.BorderWidth != 1.0) canvas.SetPenWidthReal(f.view.BorderWidth);
    else canvas.SetPenWidth(1);
    if (f.view.BorderWidth > 0) {
        for (std::size_t k = 0; k < copies_.size(); ++k) {
            const Copy& c = copies_[k];
            const IntPoint* pixels = pixels_.data() + k * static_cast<std::size_t>(outlineCount_);
            if (c.cornerCount > 0)
                canvas.Polygon(corners_.data() + c.cornerFirst, static_cast<int>(c.cornerCount));
            else if (f.Real != nullptr)
                canvas.RealPolygon(reals_.data() + c.realFirst, static_cast<int>(c.realCount), pixels, outlineCount_);
            else
                canvas.Polygon(pixels, outlineCount_);
        }
    }
}

}  // namespace tilora
