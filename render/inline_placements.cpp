// The placements of types 1-4 and 7-10, which compute their index ranges from
// the drawing area's size and the display scale instead of testing visibility.
//
// Each range starts at the first index of the classic formula and runs while
// the classic condition holds; where the classic range stops short of the
// area's edge (small areas, odd sizes, large display sizes, dragged outlines
// reaching over the edge), it is widened to every cell whose tiles can reach
// into the area. The widening only adds cells; every cell of the classic range
// is still drawn at the same place.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/sweep.hpp"

namespace tilora {

namespace {


// Outline extents beyond this many model units are not followed: a point
// dragged far out should not make a frame draw thousands of cells.
constexpr double kReachLimit = 4096.0;

struct Extent {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

Extent OutlineExtent(const TileDesign& st) {
    Extent e{};
    const int count = OutlinePointCount(st);
    bool any = false;
    for (int k = 0; k < count; ++k) {
        const Point& p = st.Outline[static_cast<std::size_t>(k)];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        const double x = std::clamp(p.x, -kReachLimit, kReachLimit);
        const double y = std::clamp(p.y, -kReachLimit, kReachLimit);
        if (!any) {
            e = Extent{x, x, y, y};
            any = true;
        } else {
            e.x0 = std::min(e.x0, x); e.x1 = std::max(e.x1, x);
            e.y0 = std::min(e.y0, y); e.y1 = std::max(e.y1, y);
        }
    }
    return e;
}

// The extent of the outline together with its half-turn about (cx, cy).
Extent WithHalfTurn(Extent e, double cx, double cy) {
    return Extent{std::min(e.x0, 2 * cx - e.x1), std::max(e.x1, 2 * cx - e.x0),
                  std::min(e.y0, 2 * cy - e.y1), std::max(e.y1, 2 * cy - e.y0)};
}

// Index range [lo, hi] of a lattice whose cell v puts its tiles at offsets
// step * v + [off0, off1] with shapes spanning [e0, e1] around the offset, so
// that every cell reaching into pixels 0..size of one axis is inside.
struct Range {
    std::int32_t lo;
    std::int32_t hi;
};

Range CellsReaching(double step, double off0, double off1, double e0, double e1,
                    std::int32_t centre, std::int32_t size, double scale) {
    const double margin = 2.0 / scale;  // a pixel or two of pen and rounding
    const double first = -centre / scale - margin;
    const double last = (size - centre) / scale + margin;
    const double lo = std::floor((first - off1 - e1) / step);
    const double hi = std::ceil((last - off0 - e0) / step);
    const auto clampIndex = [](double v) {
        return static_cast<std::int32_t>(std::clamp(v, -1.0e6, 1.0e6));
    };
    return Range{clampIndex(lo), clampIndex(hi)};
}

// Moves start down by whole steps until it is at or below lo.
std::int32_t StartAtOrBelow(std::int32_t start, std::int32_t lo, std::int32_t step) {
    if (lo >= start) return start;
    const std::int32_t steps = (start - lo + step - 1) / step;
    return start - steps * step;
}

std::int32_t Nearest(Extended v) { return RoundToPixel(v); }

// The first index of a range: in a centred view the lower of the classic
// start and the first reaching cell; in a moved view the first reaching
// cell, at the classic start's parity when the range steps by 2 (the
// classic test of "still inside" only holds for the centred view, where the
// origin lies in the area).
std::int32_t FirstIndex(const FrameContext& f, std::int32_t classic, std::int32_t lo) {
    return f.ClassicRanges ? std::min(classic, lo) : lo;
}
std::int32_t FirstEvenStep(const FrameContext& f, std::int32_t classic, std::int32_t lo) {
    if (f.ClassicRanges) return StartAtOrBelow(classic, lo, 2);
    // the classic start's parity: odd for types 9 and 10, any for 4 and 7
    const std::int32_t parity = classic % 2 != 0 ? 1 : 0;
    return (lo % 2 != 0) == (parity != 0) ? lo : lo - 1;
}

// One copy of a placement: shape (the outline, or the half-turned outline in
// RotatedOutline) at (ox, oy), filled with shade order a, step b and colour
// index c, unless it lies wholly outside the area.
void PlaceCopy(FrameContext& f, bool turned, const ShapeBox& box, double ox, double oy, std::int32_t a,
               std::int32_t b, std::int32_t c) {
    const Point* shape = turned ? f.RotatedOutline.data() : f.design.Outline.data();
    PixelBox outside;
    if (PassCopyOutside(f, shape, box, ox, oy, false, outside)) return;
    if (turned) ProjectRotated(f, ox, oy);
    else ProjectOutline(f, ox, oy);
    FillCell(f, a, b, c);
}

std::int32_t FloorMod(std::int32_t a, std::int32_t b) {
    const std::int32_t r = a % b;
    return r < 0 ? r + b : r;
}

}  // namespace

void PlaceSquareLattice(FrameContext& f) {
    const TileDesign& st = f.design;
    const int type = st.TileType;
    const std::int32_t CX = f.CentreX, CY = f.CentreY;
    const Extended s = f.view.DisplayScale;
    const Extent e = OutlineExtent(st);
    const double maxShift = type == 3 ? 50.0 : 0.0;
    const Range ri = CellsReaching(100, 0, maxShift, e.x0, e.x1, CX, f.view.Width, f.view.DisplayScale);
    const Range rj = CellsReaching(100, 0, 0, e.y0, e.y1, CY, f.view.Height, f.view.DisplayScale);
    const bool c = f.ClassicRanges;
    const ShapeBox box = ShapeBoxOf(f, st.Outline.data());
    const std::int32_t i0 = FirstIndex(f, Nearest(-static_cast<Extended>((2 * CX) / 100) / s) - 1, ri.lo);
    const std::int32_t j0 = FirstIndex(f, Nearest(-static_cast<Extended>((2 * CY) / 100) / s) - 1, rj.lo);
    for (std::int32_t i = i0; (c && CX > static_cast<Extended>(50 * i) * s) || i <= ri.hi; ++i) {
        for (std::int32_t j = j0; (c && CY > static_cast<Extended>(50 * j) * s) || j <= rj.hi; ++j) {
            if (type == 3) f.RowShift = (j % 2 != 0) ? 50 : 0;
            const double ox = static_cast<double>(100 * i + f.RowShift), oy = static_cast<double>(100 * j);
            PixelBox outside;
            if (PassCopyOutside(f, st.Outline.data(), box, ox, oy, false, outside)) {
                if (f.TilingCut) return;
                continue;
            }
            ProjectOutline(f, ox, oy);
            switch (f.view.Colouring) {
                case kNoColouring: f.canvas.SetBrushColor(kWhite); break;
                case kGradient:
                    f.canvas.SetBrushColor(GradientColor((std::abs(i) + std::abs(j)) % 20, 14));
                    break;
                case kSingleColours: {
                    const bool odd = (i + j) % 2 != 0;
                    bool first = !odd;
                    if (type == 3) {
                        const std::int32_t m = (j + 100) % 4;
                        if (m == 1 || m == 2) first = odd;
                    }
                    f.canvas.SetBrushColor(st.TileColors[first ? 0 : 1]);
                    break;
                }
                default: break;
            }
            DrawScreenPolygon(f);
            if (f.TilingCut) return;
        }
    }
}

void PlaceHexagonColumns(FrameContext& f) {
    const TileDesign& st = f.design;
    const std::int32_t CX = f.CentreX, CY = f.CentreY;
    const Extended s = f.view.DisplayScale;
    const Extended LH = st.RowHeight;
    const std::int32_t L = Nearest(LH);
    const Extent e = OutlineExtent(st);
    const Range ri = CellsReaching(150, 0, 0, e.x0, e.x1, CX, f.view.Width, f.view.DisplayScale);
    const Range rj = CellsReaching(st.RowHeight, -st.RowHeight, 0, e.y0, e.y1, CY,
                                   f.view.Height, f.view.DisplayScale);
    const bool classic = f.ClassicRanges;
    const std::int32_t i0 = FirstIndex(f, Nearest(-static_cast<Extended>((2 * CX) / 150) / s - 1), ri.lo);
    const std::int32_t j0Classic =
        Nearest(-static_cast<Extended>(L == 0 ? 0 : (2 * static_cast<std::int64_t>(CY)) / L) / s) - 1;
    // A moved view starts at an even row, and counts the columns from
    // column 0, so that the colours stay with their tiles while it moves.
    const std::int32_t j0 = classic ? StartAtOrBelow(j0Classic, rj.lo, 2) : rj.lo - FloorMod(rj.lo, 2);
    std::int32_t c = classic ? (((std::abs(i0) + std::abs(j0)) % 2 != 0) ? 1 : 0) : FloorMod(i0, 4);
    const int count = OutlinePointCount(st);
    const ShapeBox box = ShapeBoxOf(f, st.Outline.data());
    // within this range the rounding keeps the order of the coordinates
    constexpr Extended kSafe = 1 << 30;
    for (std::int32_t i = i0; (classic && 2 * CX > static_cast<Extended>(150 * i) * s) || i <= ri.hi; ++i) {
        for (std::int32_t j = j0; (classic && 2 * CY + 2 * LH > j * LH * s) || j <= rj.hi; j += 2) {
            const auto column = [&](double x) { return (static_cast<Extended>(150 * i) + x) * s + CX; };
            const auto row = [&](double y) {
                return ((c % 2 != 0) ? (j * LH + y - LH) : (j * LH + y)) * s + CY;
            };
            if (box.usable) {
                const Extended ex0 = column(box.x0), ex1 = column(box.x1), ey0 = row(box.y0), ey1 = row(box.y1);
                if (ex0 > -kSafe && ex1 < kSafe && ey0 > -kSafe && ey1 < kSafe &&
                    PassPixelsOutside(
                        f, PixelBox{Nearest(ex0), Nearest(ex1), Nearest(ey0), Nearest(ey1)}, false,
                        [&](int k) { return Nearest(column(st.Outline[static_cast<std::size_t>(k)].x)); },
                        [&](int k) { return Nearest(row(st.Outline[static_cast<std::size_t>(k)].y)); },
                        box.monotoneRows && s > 0)) {
                    if (f.TilingCut) return;
                    continue;
                }
            }
            for (int k = 0; k < count; ++k) {
                const Point& p = st.Outline[static_cast<std::size_t>(k)];
                f.ScreenPolygon[k].x = Nearest(column(p.x));
                f.ScreenPolygon[k].y = Nearest(row(p.y));
            }
            if (f.Real != nullptr)
                NoteProjection(f, st.Outline.data(), static_cast<double>(150 * i),
                               static_cast<double>((c % 2 != 0) ? j * LH - LH : j * LH));
            FillCell(f, std::abs(i) + (std::abs(j) % 20), 14, (std::abs(j) + c) % 4);
            if (f.TilingCut) return;
        }
        ++c;
    }
}

void PlaceTriangleRows(FrameContext& f) {
    const TileDesign& st = f.design;
    const std::int32_t CX = f.CentreX, CY = f.CentreY;
    const Extended s = f.view.DisplayScale;
    const Extended R = std::sqrt(static_cast<Extended>(3)) * 100;
    const std::int32_t L = Nearest(R);
    const double cy = static_cast<double>(50 - 50 * std::sqrt(static_cast<Extended>(3)));
    const Extent e = WithHalfTurn(OutlineExtent(st), 50, cy);
    const Range ri = CellsReaching(200, 0, 200, e.x0, e.x1, CX, f.view.Width, f.view.DisplayScale);
    const Range rj = CellsReaching(static_cast<double>(R), 0, 0, e.y0, e.y1, CY, f.view.Height,
                                   f.view.DisplayScale);
    const bool c = f.ClassicRanges;
    const std::int32_t i0 = FirstIndex(f, Nearest(-static_cast<Extended>((2 * CX) / 200) / s) - 1, ri.lo);
    const std::int32_t j0 =
        FirstIndex(f, Nearest(-static_cast<Extended>(static_cast<std::int64_t>(CY) / L) / s) - 1, rj.lo);
    // the half turn is the same in every cell: made once
    RotateOutline(f, 50, cy, kPiDouble);
    const ShapeBox box = ShapeBoxOf(f, st.Outline.data()), turnedBox = ShapeBoxOf(f, f.RotatedOutline.data());
    for (std::int32_t i = i0; (c && CX > static_cast<Extended>(100 * i) * s) || i <= ri.hi; ++i) {
        for (std::int32_t j = j0; (c && 2 * CY > j * R * s) || j <= rj.hi; ++j) {
            f.RowShift = (j % 2 == 0) ? 0 : 100;
            const double y = static_cast<double>(j * R);
            const std::int32_t g = std::abs(i) + std::abs(j);
            PlaceCopy(f, false, box, static_cast<double>(200 * i + f.RowShift), y, g, 15, 0);
            PlaceCopy(f, true, turnedBox, static_cast<double>(200 * i + 100 + f.RowShift), y, g + 1, 15, 1);
            if (f.TilingCut) return;
        }
    }
}

void PlaceHalfTurnedSquares(FrameContext& f) {
    const TileDesign& st = f.design;
    const std::int32_t CX = f.CentreX, CY = f.CentreY;
    const Extended s = f.view.DisplayScale;
    const Extent e = WithHalfTurn(OutlineExtent(st), 0, 0);
    const Range ri = CellsReaching(100, -100, 0, e.x0, e.x1, CX, f.view.Width, f.view.DisplayScale);
    const Range rj = CellsReaching(100, 0, 100, e.y0, e.y1, CY, f.view.Height, f.view.DisplayScale);
    const bool c = f.ClassicRanges;
    const std::int32_t i0 = FirstEvenStep(f, -2 * ((2 * CX) / 100) - 1, ri.lo);
    const std::int32_t j0 = FirstEvenStep(f, -2 * (CY / 100) - 1, rj.lo);
    RotateOutline(f, 0, 0, kPiDouble);  // the same half turn in every cell
    const ShapeBox box = ShapeBoxOf(f, st.Outline.data()), turnedBox = ShapeBoxOf(f, f.RotatedOutline.data());
    for (std::int32_t i = i0; (c && 2 * CX > static_cast<Extended>(100 * i) * s) || i <= ri.hi; i += 2) {
        for (std::int32_t j = j0; (c && 2 * CY > static_cast<Extended>(100 * j) * s) || j <= rj.hi; j += 2) {
            const std::int32_t g = std::abs(i) + std::abs(j);
            PlaceCopy(f, false, box, 100.0 * i, 100.0 * j, g, 10, 1);
            PlaceCopy(f, false, box, 100.0 * i - 100, 100.0 * j + 100, g, 10, 1);
            PlaceCopy(f, true, turnedBox, 100.0 * i, 100.0 * j + 100, g + 1, 10, 0);
            PlaceCopy(f, true, turnedBox, 100.0 * i - 100, 100.0 * j, g, 10, 0);
            if (f.TilingCut) return;
        }
    }
}

void PlaceHalfTurnedParallelograms(FrameContext& f) {
    const TileDesign& st = f.design;
    const std::int32_t CX = f.CentreX, CY = f.CentreY;
    const Extended s = f.view.DisplayScale;
    const Extent e = WithHalfTurn(OutlineExtent(st), 25, 0);
    const Range ri = CellsReaching(100, -100, 200, e.x0, e.x1, CX, f.view.Width, f.view.DisplayScale);
    const Range rj = CellsReaching(100, -100, 100, e.y0, e.y1, CY, f.view.Height, f.view.DisplayScale);
    const bool c = f.ClassicRanges;
    const std::int32_t i0 = FirstEvenStep(f, -2 * ((2 * CX) / 100) - 1, ri.lo);
    const std::int32_t j0 = FirstEvenStep(f, -2 * (CY / 100) - 1, rj.lo);
    RotateOutline(f, 25, 0, kPiDouble);  // the same half turn in every cell
    const ShapeBox box = ShapeBoxOf(f, st.Outline.data()), turnedBox = ShapeBoxOf(f, f.RotatedOutline.data());
    for (std::int32_t i = i0; (c && 2 * CX > static_cast<Extended>(100 * i) * s) || i <= ri.hi; i += 2) {
        for (std::int32_t j = j0; (c && 2 * CY > static_cast<Extended>(100 * j) * s) || j <= rj.hi; j += 2) {
            f.RowShift = FloorMod(j, 4) == 3 ? -100 : 0;
            const std::int32_t g = std::abs(i) + std::abs(j);
            const std::int32_t x = 100 * i + f.RowShift;
            PlaceCopy(f, false, box, x + 50.0, 100.0 * j, g, 10, 0);
            PlaceCopy(f, false, box, x, 100.0 * j + 100, g + 1, 10, 1);
            PlaceCopy(f, true, turnedBox, x + 150.0, 100.0 * j, g + 1, 10, 1);
            PlaceCopy(f, true, turnedBox, x + 200.0, 100.0 * j - 100, g, 10, 0);
            if (f.TilingCut) return;
        }
    }
}

}  // namespace tilora
