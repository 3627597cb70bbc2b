#include "render/frame.hpp"

#include <algorithm>
#include <cmath>

#include "model/outline_check.hpp"
#include "model/type_rules.hpp"
#include "render/sweep.hpp"
#include "render/symmetry.hpp"

namespace tilora {


int OutlinePointCount(const TileDesign& st) {
    if (st.LastPointIndex < 0) return 0;
    return std::min<std::int32_t>(st.LastPointIndex, kOutlineCapacity - 1) + 1;
}

Color GradientColor(std::int32_t a, std::int32_t b) {
    const auto product = static_cast<std::uint64_t>(static_cast<std::int64_t>(a) * b);
    const std::uint32_t c = static_cast<std::uint32_t>(product & 0xFFu);
    return ColorFromRgb(255u - c, 255u - c, c);
}

namespace {

void Rotate(const OutlineArray& src, OutlineArray& dst, int count, double cx, double cy,
            double angle) {
    // A frame turns its tiles by a few angles only: keep the last ones' sine
    // and cosine instead of recomputing them for every tile.
    struct Turn {
        bool used;
        double angle;
        Extended c, s;
    };
    constexpr unsigned kKept = 16;
    thread_local Turn recent[kKept] = {};
    thread_local unsigned next = 0;
    Extended ca, sa;
    Turn* hit = nullptr;
    for (Turn& t : recent)
        if (t.used && t.angle == angle) hit = &t;
    if (hit != nullptr) {
        ca = hit->c;
        sa = hit->s;
    } else {
        ca = std::cos(static_cast<Extended>(angle));
        sa = std::sin(static_cast<Extended>(angle));
        recent[next++ % kKept] = Turn{true, angle, ca, sa};
    }
    for (int k = 0; k < count; ++k) {
        const double dx = static_cast<double>(static_cast<Extended>(src[k].x) - cx);
        const double dy = static_cast<double>(static_cast<Extended>(src[k].y) - cy);
        const double rx = static_cast<double>(ca * dx + sa * dy);
        const double ry = static_cast<double>(-sa * dx + ca * dy);
        dst[k] = Point{static_cast<double>(static_cast<Extended>(rx) + cx),
                       static_cast<double>(static_cast<Extended>(ry) + cy)};
    }
}

void Project(FrameContext& f, const OutlineArray& src, double ox, double oy) {
    const int count = OutlinePointCount(f.design);
    const Extended s = f.view.DisplayScale;
    for (int k = 0; k < count; ++k) {
        f.ScreenPolygon[k].x = RoundToPixel(s * (static_cast<Extended>(src[k].x) + ox) + f.CentreX);
        f.ScreenPolygon[k].y = RoundToPixel(s * (static_cast<Extended>(src[k].y) + oy) + f.CentreY);
    }
}

}  // namespace

void RotateOutline(FrameContext& f, double cx, double cy, double angle) {
    Rotate(f.design.Outline, f.RotatedOutline, OutlinePointCount(f.design), cx, cy, angle);
}

void RotateRotated(FrameContext& f, double cx, double cy, double angle) {
    Rotate(f.RotatedOutline, f.RotatedOutline, OutlinePointCount(f.design), cx, cy, angle);
}

void ProjectOutline(FrameContext& f, double ox, double oy) { Project(f, f.design.Outline, ox, oy); }

void ProjectRotated(FrameContext& f, double ox, double oy) { Project(f, f.RotatedOutline, ox, oy); }

bool NoPointWithinWidth(const FrameContext& f) {
    const int count = OutlinePointCount(f.design);
    for (int k = 0; k < count; ++k)
        if (f.ScreenPolygon[k].x > 0 && f.ScreenPolygon[k].x < f.view.Width) return false;
    return true;
}

bool NoPointWithinHeight(const FrameContext& f) {
    const int count = OutlinePointCount(f.design);
    for (int k = 0; k < count; ++k)
        if (f.ScreenPolygon[k].y > 0 && f.ScreenPolygon[k].y < f.view.Height) return false;
    return true;
}

void UpdateVisibility(FrameContext& f) {
    if (f.CellOutOfWidth) f.CellOutOfWidth = NoPointWithinWidth(f);
    if (f.CellOutOfHeight) f.CellOutOfHeight = NoPointWithinHeight(f);
}

void DrawScreenPolygon(FrameContext& f) {
    f.canvas.Polygon(f.ScreenPolygon.data(), OutlinePointCount(f.design));
}

void FillCell(FrameContext& f, std::int32_t a, std::int32_t b, std::int32_t colourIndex) {
    switch (f.view.Colouring) {
        case kNoColouring: f.canvas.SetBrushColor(kWhite); break;
        case kGradient: f.canvas.SetBrushColor(GradientColor(a, b)); break;
        case kSingleColours:
            f.canvas.SetBrushColor(f.design.TileColors[static_cast<std::size_t>(colourIndex & 3)]);
            break;
        default: break;
    }
    DrawScreenPolygon(f);
}

IntPoint HandlePixel(const TileDesign& design, const ViewSettings& view, int k) {
    const Point& p = design.Outline[static_cast<std::size_t>(k)];
    const Extended s = view.DisplayScale;
    return IntPoint{RoundToPixel(s * p.x + OriginX(view)), RoundToPixel(s * p.y + OriginY(view))};
}

namespace {

// The pixel distance between neighbouring points of a segment of the
// initial layout: 100 model units over PointsPerSegment + 1 steps.
double HandleSpacing(const TileDesign& design, const ViewSettings& view) {
    return view.DisplayScale * 100.0 / (static_cast<double>(std::max(design.PointsPerSegment, 0)) + 1.0);
}

}  // namespace

namespace {

double RatioOf(const ViewSettings& view) {
    return view.PixelRatio > 1 && view.PixelRatio <= 8 ? view.PixelRatio : 1.0;
}

}  // namespace

int HandleRadius(const TileDesign& design, const ViewSettings& view) {
    const double ratio = RatioOf(view);
    const int full = static_cast<int>(std::lround(4 * ratio));
    if (!view.ThinCrowdedHandles) return full;
    const double spacing = HandleSpacing(design, view) / ratio;
    if (spacing >= 10) return full;
    // Every other point is drawn, so the discs have twice the spacing.
    return static_cast<int>(std::lround((spacing * 2 >= 8 ? 3 : 2) * ratio));
}

bool HandleDrawn(const TileDesign& design, const ViewSettings& view, int k) {
    if (k < 0 || k > OutlinePointCount(design) - 1) return false;
    if (!view.ThinCrowdedHandles || HandleSpacing(design, view) / RatioOf(view) >= 10) return true;
    // Crowded: the points next to a segment's ends and every other point
    // between them.
    const std::int32_t stride = design.PointsPerSegment + 1;
    if (stride <= 1) return true;
    const std::int32_t along = k % stride;
    return along == 0 || along % 2 == 1 || along == stride - 1;
}

void DrawHandle(FrameContext& f, int k) {
    if (k < 0 || k >= kOutlineCapacity) return;
    const IntPoint c = HandlePixel(f.design, f.view, k);
    const int r = HandleRadius(f.design, f.view);
    // 64-bit sums: a handle far outside may sit near the int32 limits.
    const auto at = [](std::int32_t v, int d) { return static_cast<int>(static_cast<std::int64_t>(v) + d); };
    f.canvas.Ellipse(at(c.x, -r), at(c.y, -r), at(c.x, r + 1), at(c.y, r + 1));
}

void PaintFrame(const TileDesign& design, const ViewSettings& settings, Canvas& canvas) {
    FrameContext f(canvas, design, settings);
    f.CentreX = OriginX(settings);
    f.CentreY = OriginY(settings);
    f.ClassicRanges = settings.OffsetX == 0 && settings.OffsetY == 0;
    f.RowShift = 0;
    canvas.SetBrushColor(kWhite);
    canvas.SetPenColor(kBlack);
    TilingSweep(f);
    if (settings.ShowSymmetry) PaintSymmetryOverlay(design, settings, canvas);
    if (settings.ShowBaseOutline) {
        // A tile whose outline crosses itself is drawn, but its outline is
        // red: its copies overlap.
        canvas.SetPenColor(OutlineCrossesItself(design) ? kCrossingRed : kNavy);
        canvas.SetPenWidth(2);
        canvas.SetBrushClear();
        ProjectOutline(f, 0, 0);
        DrawScreenPolygon(f);
        canvas.SetPenWidth(1);
    }
    canvas.SetPenColor(kBlack);
    if (settings.ShowHandles) {
        canvas.SetBrushColor(HandleColor);
        // Only handles within the outline: the press picks nothing beyond
        // LastPointIndex, so a loaded outline whose layout does not fit its
        // type shows no handle that cannot be picked.
        const std::int32_t last = OutlinePointCount(design) - 1;
        ForEachHandleIndex(design.TileType, design.PointsPerSegment, [&](std::int32_t k) {
            if (k <= last && HandleDrawn(design, settings, k)) DrawHandle(f, k);
        });
    }
}

}  // namespace tilora
