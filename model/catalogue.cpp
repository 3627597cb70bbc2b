/*
 * Holds the table of all tile types and builds a new type's starting outline from it. Each row of
 * kRows pairs a type's public TileTypeInfo with the corner layout it starts from; type t is row t
 * - 1. The accessor functions expose the infos and labels either in row order or in list-position
 * order. InitialDesign runs the build in the order it needs: lattice constants, then points per
 * segment, then BuildInitialOutline. BuildInitialOutline takes the corners from InitialCorners,
 * fills each side with FillSegment and, for type 17, derives the lattice steps from the finished
 * corners.
 */
#include "model/catalogue.hpp"

#include <cmath>

#include "model/numerics.hpp"

namespace tilora {

namespace {


// The corner layout InitialCorners builds; several types share one, such as the square of types 1,
// 2, 5, 9 and others.
enum class Corners {
    Square, Parallelogram, Hexagon, Rhombus, LargeTriangle, PointedSquare,
    ObtuseTriangle, EquilateralTriangle, Kite, Pentagon, RightTriangle,
    SquareLeftPoint, FlatRhombus, Trapezoid, Rectangle
};

struct Row {
    TileTypeInfo info;
    Corners corners;
};

// Rows are in type order. The list positions take each value from 0 to 31 exactly once, so
// SortedLabels fills every slot, and each row's third value equals the corner count InitialCorners
// returns for its layout.
constexpr std::array<Row, kTypeCount> kRows = {{
    {{"01: Quadrat TT", 1, 4, 0}, Corners::Square},
    {{"01: Quadrat TTTT", 2, 4, 0}, Corners::Square},
    {{"01: Parallelogramm TTTT", 0, 4, 50}, Corners::Parallelogram},
    {{"02: Sechseck 6xT", 3, 6, 0}, Corners::Hexagon},
    {{"15: Quadrat C4C4", 16, 4, 0}, Corners::Square},
    {{"15: Rhombus C3C3C3C3", 18, 4, 0}, Corners::Rhombus},
    {{"09: Sechseck 6xC3", 10, 6, 0}, Corners::Hexagon},
    {{"03: Dreieck CCC", 4, 6, 0}, Corners::LargeTriangle},
    {{"04: Quadrat CCCC", 5, 4, 0}, Corners::Square},
    {{"05: Parallelogramm TC", 6, 4, 50}, Corners::Parallelogram},
    {{"06: Fünfeck TCTCC", 7, 5, 50}, Corners::PointedSquare},
    {{"07: Sechseck TCCTCC", 8, 6, 0}, Corners::Hexagon},
    {{"08: Rhombus C3C3C3", 9, 4, 0}, Corners::Rhombus},
    {{"10: Dreieck CC3C3", 11, 4, 0}, Corners::ObtuseTriangle},
    {{"11: Dreieck CC6C6", 12, 3, 0}, Corners::EquilateralTriangle},
    {{"12: Viereck C3C3C6C6", 13, 4, 0}, Corners::Kite},
    {{"13: Fünfeck CC3C3C6C6", 14, 5, 0}, Corners::Pentagon},
    {{"14: Dreieck CC4C4", 15, 3, 0}, Corners::RightTriangle},
    {{"15: Quadrat C4C4C4C4", 17, 4, 0}, Corners::Square},
    {{"16: Fünfeck CC4C4C4C4", 19, 5, 0}, Corners::SquareLeftPoint},
    {{"17: Rhombus G1G1G2G2", 20, 4, 0}, Corners::FlatRhombus},
    {{"18: Sechseck TG1G1TG2G2", 21, 6, 0}, Corners::Hexagon},
    {{"19: Quadrat TGTG", 22, 4, 0}, Corners::Square},
    {{"20: Sechseck TG1G2TG1G2", 23, 6, 0}, Corners::Hexagon},
    {{"21: Dreieck CGG", 24, 4, 0}, Corners::ObtuseTriangle},
    {{"22: Rhombus CCGG", 25, 4, 0}, Corners::Rhombus},
    {{"23: Fünfeck TCTGG", 26, 5, 0}, Corners::SquareLeftPoint},
    {{"24: Sechseck TCCTGG", 27, 6, 0}, Corners::Hexagon},
    {{"25: Quadrat CGCG", 28, 4, 0}, Corners::Square},
    {{"26: Quadrat G1G2G1G2", 29, 4, 0}, Corners::Square},
    {{"27: Parellelogramm C2xG1G2", 30, 5, 0}, Corners::Trapezoid},
    {{"28: Rechteck 2xCG1G2", 31, 6, 0}, Corners::Rectangle},
}};

// Rounds the Extended results of the corner formulas to double once per coordinate.
Point P(Extended x, Extended y) { return Point{static_cast<double>(x), static_cast<double>(y)}; }

}  // namespace

const std::array<TileTypeInfo, kTypeCount>& TileTypes() {
    static const std::array<TileTypeInfo, kTypeCount> infos = [] {
        std::array<TileTypeInfo, kTypeCount> a{};
        for (int t = 0; t < kTypeCount; ++t) a[t] = kRows[t].info;
        return a;
    }();
    return infos;
}

// Types are numbered from 1; at throws std::out_of_range for any type outside 1 to kTypeCount.
const TileTypeInfo& TypeInfo(int type) { return TileTypes().at(static_cast<std::size_t>(type - 1)); }

const std::array<std::string_view, kTypeCount>& TypeLabels() {
    static const std::array<std::string_view, kTypeCount> labels = [] {
        std::array<std::string_view, kTypeCount> a{};
        for (int t = 0; t < kTypeCount; ++t) a[t] = kRows[t].info.Label;
        return a;
    }();
    return labels;
}

const std::array<std::string_view, kTypeCount>& SortedLabels() {
    static const std::array<std::string_view, kTypeCount> labels = [] {
        std::array<std::string_view, kTypeCount> a{};
        // Each row writes its label at its list position, so type 3, with position 0, comes first.
        for (const Row& r : kRows) a[r.info.ListPosition] = r.info.Label;
        return a;
    }();
    return labels;
}

// The comparison is exact; the result is the zero-based row, that is type - 1, or -1 when no label
// matches.
int TypeLabelPosition(std::string_view label) {
    for (int t = 0; t < kTypeCount; ++t)
        if (kRows[t].info.Label == label) return t;
    return -1;
}

void InitLatticeConstants(TileDesign& st) {
    // RowHeight is the height of an equilateral triangle with side 100, about 86.6, and Sin60 is
    // about 0.866.
    const Extended s = std::sin(kPi / 3);
    st.RowHeight = static_cast<double>(s * 100);
    st.Sin60 = static_cast<double>(s);
}

// Needs RowHeight set beforehand; unused slots stay at (0, 0) and the return value is the corner
// count. In the hexagon, corner 2 at (100, 50 - H), about (100, -36.6), lies 100 from corner 1 at
// (50, 50), as every side does.
int InitialCorners(const TileDesign& st, int type, std::array<Point, 6>& c) {
    const Extended H = st.RowHeight;
    const Extended cos60 = std::cos(kPi / 3), sin60 = std::sin(kPi / 3);
    const Extended tan30 = std::tan(kPi / 6), cos30 = std::cos(kPi / 6);
    const Extended sin90 = std::sin(kPi / 2);
    const Extended sqrt3 = std::sqrt(static_cast<Extended>(3));
    c = {};
    c[0] = P(-50, 50);
    // at throws for a type outside 1 to kTypeCount before any corner past the first is set.
    switch (kRows.at(static_cast<std::size_t>(type - 1)).corners) {
        case Corners::Square:
            c[1] = P(50, 50); c[2] = P(50, -50); c[3] = P(-50, -50);
            return 4;
        case Corners::Parallelogram:
            c[1] = P(50, 50); c[2] = P(100, -50); c[3] = P(0, -50);
            return 4;
        case Corners::Hexagon:
            c[1] = P(50, 50); c[2] = P(100, 50 - H); c[3] = P(50, 50 - 2 * H);
            c[4] = P(-50, 50 - 2 * H); c[5] = P(-100, 50 - H);
            return 6;
        case Corners::Rhombus:
            c[1] = P(0, 50 - H); c[2] = P(-50, 50 - 2 * H); c[3] = P(-100, 50 - H);
            return 4;
        case Corners::LargeTriangle:
            c[1] = P(50, 50); c[2] = P(150, 50);
            c[3] = P(150 - 100 * cos60, 50 - 100 * sin60);
            c[4] = P(50, 50 - 100 * sqrt3);
            c[5] = P(100 * cos60 - 50, 50 - 100 * sin60);
            return 6;
        case Corners::PointedSquare:
            c[1] = P(50, 50); c[2] = P(150, 0); c[3] = P(50, -50); c[4] = P(-50, -50);
            return 5;
        case Corners::ObtuseTriangle:
            c[1] = P(0, 50 - H); c[2] = P(-50, 50 - 2 * H); c[3] = P(-50, 50 - H);
            return 4;
        case Corners::EquilateralTriangle:
            c[1] = P(-50 + H, 0); c[2] = P(-50, -50);
            return 3;
        case Corners::Kite:
            c[1] = P(-50 + H, 0); c[2] = P(-50, -50); c[3] = P(-50 - 50 * tan30, 0);
            return 4;
        case Corners::Pentagon:
            c[1] = P(50, 50); c[2] = P(0, 50 - 100 * cos30); c[3] = P(-50, -50);
            c[4] = P(-50 - 50 * tan30, 0);
            return 5;
        case Corners::RightTriangle:
            c[1] = P(50 * sin90 - 50, 50 - 50 * sin90); c[2] = P(-50, 50 - 100 * sin90);
            return 3;
        case Corners::SquareLeftPoint:
            c[1] = P(50, 50); c[2] = P(50, -50); c[3] = P(-50, -50);
            c[4] = P(-50 - 50 * sin90, 50 * sin90 - 50);
            return 5;
        case Corners::FlatRhombus:
            c[1] = P(50, 100); c[2] = P(150, 50); c[3] = P(50, 0);
            return 4;
        case Corners::Trapezoid:
            c[1] = P(50, 50); c[2] = P(100, 50 - H); c[3] = P(0, 50 - H); c[4] = P(-100, 50 - H);
            return 5;
        case Corners::Rectangle:
            c[1] = P(50, 50); c[2] = P(150, 50); c[3] = P(150, -50); c[4] = P(50, -50);
            c[5] = P(-50, -50);
            return 6;
    }
    return 0;
}

// Segment k starts at Outline[k * S], which must already hold its start point, and its end goes to
// Outline[k * S + S], where the next segment starts. Inner points are spaced by one S-th of the
// side: from (-50, 50) to (50, 50) with three inner points and stride 4 they land at x = -25, 0
// and 25.
void FillSegment(TileDesign& st, std::int32_t k, double x, double y) {
    const std::int32_t S = st.SegmentStride;
    const std::int32_t a = k * S;
    const Point start = st.Outline[static_cast<std::size_t>(a)];
    st.Outline[static_cast<std::size_t>(a + S)] = Point{x, y};
    const double dx = static_cast<double>((static_cast<Extended>(x) - start.x) / S);
    const double dy = static_cast<double>((static_cast<Extended>(y) - start.y) / S);
    for (std::int32_t i = 1; i <= st.PointsPerSegment; ++i) {
        st.Outline[static_cast<std::size_t>(a + i)] =
            P(static_cast<Extended>(start.x) + static_cast<Extended>(i) * dx,
              static_cast<Extended>(start.y) + static_cast<Extended>(i) * dy);
    }
}

namespace {

void ComputeType17Lattice(TileDesign& st) {
    const Point p0 = st.Outline[0];
    const Point p3 = st.Outline[static_cast<std::size_t>(3 * st.SegmentStride)];
    const Extended s = st.Sin60;
    const Extended A = 0.5L * (p3.x - 50.0L) - s * (p3.y - 50.0L) + 50;
    const Extended B = s * (p3.x - 50.0L) + 0.5L * (p3.y - 50.0L) + 50;
    const Extended C = 0.5L * (p0.x - 50.0L) + s * (p0.y - 50.0L) + 50;
    const Extended D = -s * (p0.x - 50.0L) + 0.5L * (p0.y - 50.0L) + 50;
    st.Type17Lattice.StepJX = static_cast<double>(std::fabs(A - C));
    st.Type17Lattice.StepJY = static_cast<double>(std::fabs(B - D));
    const Extended cos120 = std::cos(2 * kPi / 3), sin120 = std::sin(2 * kPi / 3);
    const Extended C2 = cos120 * (p0.x - 50.0L) + sin120 * (p0.y - 50.0L) + 50;
    const Extended D2 = -sin120 * (p0.x - 50.0L) + cos120 * (p0.y - 50.0L) + 50;
    st.Type17Lattice.StepIX = static_cast<double>(std::fabs(p3.x - C2));
    st.Type17Lattice.StepIY = static_cast<double>(std::fabs(p3.y - D2));
}

}  // namespace

void BuildInitialOutline(TileDesign& st, int p) {
    // p is the zero-based row; a negative p changes nothing.
    if (p + 1 <= 0) return;
    st.Outline[0] = Point{-50, 50};
    st.TileType = p + 1;
    st.SlantOffset = 0;
    // A type past the table keeps only corner 0, its number and a zero slant, and LastPointIndex
    // stays as it was.
    if (st.TileType > kTypeCount) return;
    std::array<Point, 6> c{};
    const int m = InitialCorners(st, st.TileType, c);
    st.SlantOffset = kRows[static_cast<std::size_t>(p)].info.SlantOffset;
    for (int k = 0; k < m; ++k) {
        // (k + 1) % m closes the ring: the last side ends back at corner 0.
        const Point& end = c[static_cast<std::size_t>((k + 1) % m)];
        FillSegment(st, k, end.x, end.y);
    }
    // The closing point written at m * S repeats Outline[0] and lies just past LastPointIndex.
    st.LastPointIndex = m * st.SegmentStride - 1;
    // The lattice steps read corners 0 and 3, so they can only be derived after the outline is
    // complete.
    if (st.TileType == 17) ComputeType17Lattice(st);
}

// The order matters: InitialCorners reads RowHeight, ComputeType17Lattice reads Sin60, and the
// points per segment must be set before the outline is built, since FillSegment spaces the inner
// points by them; type is numbered from 1 and becomes the zero-based row.
TileDesign InitialDesign(int type, std::int32_t pointsPerSegment) {
    TileDesign design;
    InitLatticeConstants(design);
    SetPointsPerSegment(design, pointsPerSegment);
    BuildInitialOutline(design, type - 1);
    return design;
}

}  // namespace tilora
