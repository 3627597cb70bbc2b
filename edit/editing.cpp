/*
 * Turns mouse presses, moves and releases into outline edits. HandleAt finds the outline index
 * under a press, first by the handle colour and a model-unit tolerance, then by the nearest handle
 * pixel. HandlePress stores that index in EditorState::DragIndex, DragStep puts that point at the
 * cursor, and ApplyPartnerRules rewrites the points the tile type ties to it through ApplyRule and
 * the three point routines. All of them share the TileDesign outline array, and every write is
 * bounded by the array's capacity or by LastUsableIndex. A drag is a press, any number of DragStep
 * calls, then HandleRelease, which clears DragIndex.
 */
#include "edit/editing.hpp"

#include <algorithm>
#include <cmath>

#include "model/numerics.hpp"
#include "model/type_rules.hpp"
#include "render/frame.hpp"

namespace tilora {

namespace {


// Valid array positions are 0 to kOutlineCapacity - 1; the point routines take signed indices, so
// negative ones are refused here too.
bool WithinCapacity(std::int64_t i) { return i >= 0 && i < kOutlineCapacity; }

// The highest index that belongs to the outline and fits the array.
std::int64_t LastUsableIndex(const TileDesign& st) {
    // A negative LastPointIndex gives a negative result, so loops running from 1 up to it do
    // nothing.
    return std::min<std::int64_t>(st.LastPointIndex, kOutlineCapacity - 1);
}

// Pixel to model units, unrounded.
Extended ToModel(int pixel, int centre, double scale) {
    // The centre is subtracted before dividing: pixel 350 with centre 300 at scale 2 gives 25
    // model units.
    return (static_cast<Extended>(pixel) - static_cast<Extended>(centre)) / static_cast<Extended>(scale);
}

// The Minus variants negate in Extended; a value outside the four enumerators gives 0.
Extended Pick(Coord c, const Point& p) {
    switch (c) {
        case Coord::X: return p.x;
        case Coord::Y: return p.y;
        case Coord::MinusX: return -static_cast<Extended>(p.x);
        case Coord::MinusY: return -static_cast<Extended>(p.y);
    }
    return 0;
}

// A coordinate of a direct formula: the source coordinate (copied exactly
// when nothing is added) plus the offset.
double DirectCoordinate(Coord from, const Point& src, const RuleLength& offset, Extended slant,
                        const TileDesign& st) {
    const Extended base = Pick(from, src);
    // Otherwise the offset, evaluated with the current row height and sine, and the slant are
    // added in Extended and rounded to double once.
    if (offset.IsZero() && slant == 0) return static_cast<double>(base);
    return static_cast<double>(base + EvaluateLength(offset, st.RowHeight, st.Sin60) + slant);
}

void ApplyRule(TileDesign& st, const PartnerRule& r, std::size_t dst, std::size_t src) {
    // Both lengths come from the design's current lattice constants; Rotate takes them as the
    // centre, the glides as the mirror line and the shift.
    const double a = static_cast<double>(EvaluateLength(r.A, st.RowHeight, st.Sin60));
    const double b = static_cast<double>(EvaluateLength(r.B, st.RowHeight, st.Sin60));
    const auto d = static_cast<std::int32_t>(dst);
    const auto s = static_cast<std::int32_t>(src);
    switch (r.Kind) {
        case PartnerKind::Direct: {
            // The source is copied first, so a rule whose partner is its own source still reads
            // both coordinates from the old position.
            const Point p = st.Outline[src];
            const Extended slant = r.AddSlant ? static_cast<Extended>(st.SlantOffset) : 0;
            st.Outline[dst] = Point{DirectCoordinate(r.XFrom, p, r.A, slant, st),
                                    DirectCoordinate(r.YFrom, p, r.B, 0, st)};
            break;
        }
        case PartnerKind::Rotate: RotatePoint(st, d, s, a, b, r.Angle); break;
        case PartnerKind::GlideVertical: GlideVertical(st, d, s, a, b); break;
        case PartnerKind::GlideHorizontal: GlideHorizontal(st, d, s, a, b); break;
    }
}

}  // namespace

std::int32_t HandleAt(const TileDesign& design, const ViewSettings& view, int X, int Y, Color pixel,
                      double nearRadius) {
    const std::int64_t n = LastUsableIndex(design);
    if (pixel == HandleColor) {
        const Extended mx = ToModel(X, OriginX(view), view.DisplayScale);
        const Extended my = ToModel(Y, OriginY(view), view.DisplayScale);
        // Index 0 is never picked here, and the first match returns, so the lowest qualifying
        // index wins.
        for (std::int64_t i = 1; i <= n; ++i) {
            const Point& p = design.Outline[static_cast<std::size_t>(i)];
            if (std::fabs(mx - p.x) < PickTolerance && std::fabs(my - p.y) < PickTolerance &&
                IsSelectable(design.TileType, static_cast<std::int32_t>(i), design.PointsPerSegment))
                return static_cast<std::int32_t>(i);
        }
    }
    if (!view.ShowHandles) return 0;
    std::int32_t best = 0;
    // Starting at nearRadius keeps farther handles out; the tie clause lets a handle at exactly
    // nearRadius be taken while nothing is found yet, and a later handle at equal distance never
    // replaces one already found.
    double bestDistance = nearRadius;
    ForEachHandleIndex(design.TileType, design.PointsPerSegment, [&](std::int32_t k) {
        // Indices outside the outline are skipped before HandlePixel reads them.
        if (k < 1 || k > n) return;
        const IntPoint h = HandlePixel(design, view, k);
        const double d = std::hypot(static_cast<double>(h.x) - X, static_cast<double>(h.y) - Y);
        if (d < bestDistance || (d == bestDistance && best == 0)) {
            best = k;
            bestDistance = d;
        }
    });
    return best;
}

void HandlePress(EditorState& editor, const TileDesign& design, const ViewSettings& view, int X, int Y,
                 Color pixel, double nearRadius) {
    const std::int32_t k = HandleAt(design, view, X, Y, pixel, nearRadius);
    if (k != 0 || pixel == HandleColor) editor.DragIndex = k;
}

bool HandleRelease(EditorState& editor) {
    // A DragIndex of zero or below means nothing is held, so there is nothing to repaint.
    if (editor.DragIndex <= 0) return false;
    editor.DragIndex = 0;
    return true;
}

bool DragStep(const EditorState& editor, TileDesign& design, const ViewSettings& view, int X, int Y) {
    if (editor.DragIndex < 1) return false;
    const std::int32_t d = editor.DragIndex;
    // An index beyond the array moves nothing, yet the step still reports true.
    if (WithinCapacity(d)) {
        design.Outline[static_cast<std::size_t>(d)] =
            Point{static_cast<double>(ToModel(X, OriginX(view), view.DisplayScale)),
                  static_cast<double>(ToModel(Y, OriginY(view), view.DisplayScale))};
        // Partners are recomputed after the move because their rules read the new position of d.
        ApplyPartnerRules(design, d);
    }
    return true;
}

void ApplyPartnerRules(TileDesign& st, std::int32_t d) {
    const HandleRange* range = RangeContaining(st.TileType, d, st.PointsPerSegment);
    if (range == nullptr) return;
    // S is the segment stride the rules use to turn d into partner and source indices.
    const std::int64_t S = static_cast<std::int64_t>(st.PointsPerSegment) + 1;
    const std::int64_t last = LastUsableIndex(st);
    // Rules run in list order, so a rule whose source an earlier rule wrote reads the new point.
    for (int k = 0; k < range->RuleCount; ++k) {
        const PartnerRule& r = range->Rules[static_cast<std::size_t>(k)];
        const std::int64_t p = r.Partner.Of(S, d);
        const std::int64_t src = r.Source.Of(S, d);
        if (p < 1 || p > last || src < 1 || src > last) continue;
        ApplyRule(st, r, static_cast<std::size_t>(p), static_cast<std::size_t>(src));
    }
}

// x' = cx + c·dx + s·dy, y' = cy - s·dx + c·dy: turning (10, 0) about (0, 0) by pi/2 gives (0,
// -10), upward on screen since y points down.
void RotatePoint(TileDesign& st, std::int32_t dst, std::int32_t src, double cx, double cy, double angle) {
    if (!WithinCapacity(dst) || !WithinCapacity(src)) return;
    const Point p = st.Outline[static_cast<std::size_t>(src)];
    const Extended dx = static_cast<Extended>(p.x) - cx;
    const Extended dy = static_cast<Extended>(p.y) - cy;
    const Extended c = std::cos(static_cast<Extended>(angle));
    const Extended s = std::sin(static_cast<Extended>(angle));
    st.Outline[static_cast<std::size_t>(dst)] =
        Point{static_cast<double>(cx + c * dx + s * dy), static_cast<double>(cy - s * dx + c * dy)};
}

// With a = 50 and s = 20, the point (30, 10) becomes (70, -10).
void GlideVertical(TileDesign& st, std::int32_t dst, std::int32_t src, double a, double s) {
    if (!WithinCapacity(dst) || !WithinCapacity(src)) return;
    const Point p = st.Outline[static_cast<std::size_t>(src)];
    st.Outline[static_cast<std::size_t>(dst)] =
        Point{static_cast<double>(2 * static_cast<Extended>(a) - p.x), static_cast<double>(static_cast<Extended>(p.y) - s)};
}

// With a = 0 and s = 100, the point (10, 30) becomes (-90, -30).
void GlideHorizontal(TileDesign& st, std::int32_t dst, std::int32_t src, double a, double s) {
    if (!WithinCapacity(dst) || !WithinCapacity(src)) return;
    const Point p = st.Outline[static_cast<std::size_t>(src)];
    st.Outline[static_cast<std::size_t>(dst)] =
        Point{static_cast<double>(static_cast<Extended>(p.x) - s), static_cast<double>(2 * static_cast<Extended>(a) - p.y)};
}

}  // namespace tilora
