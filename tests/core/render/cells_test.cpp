// The cell routines of the lattice types (rotation and glide types) called
// directly, and the order in which the sweep visits their cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "model/catalogue.hpp"
#include "model/numerics.hpp"
#include "render/frame.hpp"
#include "render/sweep.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {

using ext = long double;
// CellFrame fills TileColors with this base plus 0 to 3, so subtracting it from a recorded brush
// gives back the colour index a cell routine chose; for example, brush 0xA2 decodes to index 2.
constexpr Color kColourBase = 0xA0;  // TileColors[c] = 0xA0 + c

// The types that are driven through DrawCell here; each one must have a cell table, which DrawK
// checks on every call, and the tests that loop over this list cover every one of them.
const int kLatticeTypes[] = {5, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                             21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// The step b by which the gradient's blue channel grows per shade order a: 14 for type 12, 12 for
// type 32, 10 for the rest. For example, a type 28 copy of shade order 11 has blue 110, and the
// fill test divides by b to get back 11.
int ShadeStep(int type) { return type == 12 ? 14 : type == 32 ? 12 : 10; }

// One cell routine called on a frame of 826 x 653 pixels at display size 5
// (scale 1), with the default outline of the type.
struct CellFrame {
    // Members are built in declaration order (st, fs, canvas, f), so the frame is made after the
    // design, view and canvas it is handed. The centre is the integer middle of 826 x 653, (413,
    // 326), which the pixel expectations below add to model offsets at scale 1.
    explicit CellFrame(int type, int colouring = kSingleColours)
        : st(InitialDesign(type, 9)), fs{826, 653, DisplayScaleOf(5), colouring}, f(canvas, st, fs) {
        f.CentreX = fs.Width / 2;
        f.CentreY = fs.Height / 2;
        st.TileColors = {kColourBase, kColourBase + 1, kColourBase + 2, kColourBase + 3};
    }
    // Draws cell (i, j) with k = |i| and returns its polygons.
    std::vector<test::RecordedPolygon> Draw(std::int32_t i, std::int32_t j) {
        // For example, Draw(-3, 4) passes k = 3; the type 12 rows of kFillCases rely on k being
        // |i|.
        return DrawK(i, j, std::abs(i));
    }
    // The recorded polygons are cleared first, so the result holds only this cell's copies. Both
    // flags are set true before the call; the contract tests show that a routine clears them when
    // a copy reaches into the area, and leaves them true when no points are drawn.
    std::vector<test::RecordedPolygon> DrawK(std::int32_t i, std::int32_t j, std::int32_t k) {
        canvas.polygons.clear();
        f.CellOutOfWidth = true;
        f.CellOutOfHeight = true;
        // A type without a cell table would make DrawCell meaningless here, so it is reported as a
        // failure on every draw rather than passing silently.
        EXPECT_TRUE(HasCellTable(st.TileType));
        DrawCell(st.TileType, f, i, j, k);
        return canvas.polygons;
    }
    TileDesign st;
    ViewSettings fs;
    test::RecordingCanvas canvas;
    FrameContext f;
};

// The pixel polygon that a projection of the current outline arrays gives,
// computed with the primitives on a separate frame of the same size.
std::vector<IntPoint> Projected(const FrameContext& ref, bool rotated, double dx, double dy) {
    // A separate recording canvas keeps the projection's output out of the cell frame's canvas,
    // whose polygons are being compared.
    test::RecordingCanvas c;
    FrameContext g(c, ref.design, ref.view);
    g.CentreX = ref.view.Width / 2;
    g.CentreY = ref.view.Height / 2;
    // The rotated projection reads RotatedOutline, so this frame takes over whatever outline the
    // reference frame prepared with the rotation primitives.
    g.RotatedOutline = ref.RotatedOutline;
    if (rotated) ProjectRotated(g, dx, dy);
    else ProjectOutline(g, dx, dy);
    // Only the first OutlinePointCount(design) pixels of ScreenPolygon are kept: these are the
    // points compared with one recorded copy.
    return std::vector<IntPoint>(g.ScreenPolygon.begin(), g.ScreenPolygon.begin() + OutlinePointCount(ref.design));
}

// A second frame on a cell frame's design and view, for the expected copies.
struct Reference {
    // Starts with a fresh FrameContext on the same design and view; tests fill its RotatedOutline
    // with RotateOutline, RotateRotated or by hand, then project it with rotated = true.
    explicit Reference(const CellFrame& cf) : f(canvas, cf.st, cf.fs) {}
    test::RecordingCanvas canvas;
    FrameContext f;
};

// Builds a whole default design of type 5 on each call just to read its RowHeight; the type 12, 26
// and 14 tests use it as the row height H in their offsets.
double H() { return InitialDesign(5, 9).RowHeight; }

// --- Shade orders and colour indices -----------------------------------------

struct FillCase {
    // One row per cell: the type and cell indices, and one entry per copy in both vectors, so
    // their lengths equal the number of copies the routine draws.
    int type;
    std::int32_t i, j;
    std::vector<int> colours;  // colour index of each copy, in drawing order
    std::vector<int> shades;   // shade order a of each copy
};

// Names the case in gtest failure output as "type T cell (i, j)".
std::ostream& operator<<(std::ostream& os, const FillCase& c) {
    return os << "type " << c.type << " cell (" << c.i << ", " << c.j << ")";
}

// Shade orders are read from the gradient's blue channel, so a x b must stay below 256 for every
// row; the trailing comments trace how the cell indices give the first shade order.
const FillCase kFillCases[] = {
    // rotation types
    {5, 2, -2, {0, 1, 2, 3}, {4, 5, 5, 5}},
    {19, 2, -2, {0, 1, 2, 3}, {4, 5, 5, 5}},
    {6, 3, 2, {0, 0, 1, 1, 2, 2}, {5, 5, 6, 6, 7, 7}},
    {13, -3, -2, {0, 0, 1, 1, 2, 2}, {5, 5, 6, 6, 7, 7}},
    {11, 3, -1, {0, 0, 1, 1}, {4, 5, 5, 4}},
    {12, 0, 0, {0}, {0}},
    {12, 0, -20, {0}, {0}},           // |j| mod 20 = 0: shade order |i| + 0
    {12, -1, -20, {1}, {1}},          // f = (20 + 1) mod 4
    {12, 3, 22, {1}, {5}},            // e = 3 + 2, f = (22 + 3) mod 4
    {12, -3, 4, {3}, {7}},            // k = 3
    {14, 0, 0, {0, 0, 1, 1, 2, 2, 2, 2, 1, 1, 0, 0}, {0, 0, 1, 1, 2, 2, 2, 2, 1, 1, 0, 0}},
    {14, -3, 2, {0, 0, 1, 1, 2, 2, 2, 2, 1, 1, 0, 0}, {5, 5, 6, 6, 7, 7, 7, 7, 6, 6, 5, 5}},
    // type 15 at j = -6: j div 4 = -1, g = |i| + 1; turns 1, 2, 3, 0, 1
    {15, 2, -6, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1}, {3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    {15, -2, 6, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1}, {3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    {15, 0, -2 * 6 + 0, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1}, {3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    // types 16 and 17: turns 1, 2, 0, 1, 2
    {16, 3, -2, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2}, {5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}},
    {17, 1, -2, {0, 1, 2, 0, 1, 2}, {3, 4, 4, 4, 4, 4}},
    {18, -1, 1, {0, 1, 2, 3}, {2, 3, 3, 3}},
    // type 20 at (2, -3): j div 3 = -1, g = 3
    {20, 2, -3, {0, 1, 2, 3}, {3, 4, 4, 4}},
    {20, -2, 6, {0, 1, 2, 3}, {4, 5, 5, 5}},
    // glide types
    {21, 2, -1, {0, 1}, {3, 4}},
    {22, 3, 2, {1, 2}, {5, 6}},       // u = 5
    {22, -3, 2, {1, 2}, {5, 6}},      // u = |-1| = 1
    {23, 0, 1, {1, 0}, {1, 2}},
    {23, 0, -1, {1, 0}, {1, 2}},
    {23, 2, 0, {0, 1}, {2, 3}},
    {24, 3, 2, {0, 1}, {5, 6}},
    {25, 3, 2, {0, 0, 1, 1}, {3, 3, 4, 4}},    // g = |3 div 2| + 2
    {25, -1, 0, {0, 0, 1, 1}, {0, 0, 1, 1}},   // -1 div 2 = 0
    {26, 2, 2, {0, 1, 1, 0}, {3, 4, 4, 3}},
    {27, 5, 1, {0, 1, 0, 1}, {3, 4, 3, 4}},    // g = 2 + 1
    {27, -5, 0, {0, 1, 0, 1}, {2, 3, 2, 3}},
    {28, 0, 0, {0, 1, 2, 3}, {0, 1, 2, 3}},
    {28, 6, -2, {0, 1, 2, 3}, {8, 9, 10, 11}},  // u = 4
    {28, 6, 0, {2, 3, 0, 1}, {6, 7, 8, 9}},     // u = 6
    {29, 2, 2, {0, 1, 1, 0}, {4, 5, 5, 4}},
    {30, 2, 2, {0, 1, 0, 1}, {4, 5, 4, 5}},
    {31, 3, 0, {0, 1, 0, 1}, {3, 4, 1, 4}},
    {31, 0, 2, {0, 1, 0, 1}, {2, 3, 2, 3}},
    {32, -4, -2, {0, 1, 2, 3}, {2, 1, 0, 1}},   // q = -2
    {32, 4, 2, {0, 1, 2, 3}, {2, 3, 4, 5}},     // q = 2
    {32, 0, 0, {0, 1, 2, 3}, {0, 1, 2, 3}},
};

class FillArguments : public ::testing::TestWithParam<FillCase> {};

// The same cell is drawn twice: once with single colours, where each brush minus kColourBase is
// the colour index, and once with the gradient, where bits 16 to 23 of the brush divided by
// ShadeStep give the shade order.
TEST_P(FillArguments, ColourIndicesAndShadeOrdersInDrawingOrder) {
    const FillCase& c = GetParam();
    CellFrame single(c.type, kSingleColours);
    std::vector<int> colours;
    for (const auto& p : single.Draw(c.i, c.j)) colours.push_back(static_cast<int>(p.brush.value() - kColourBase));
    EXPECT_EQ(colours, c.colours);

    CellFrame gradient(c.type, kGradient);
    std::vector<int> shades;
    const int b = ShadeStep(c.type);
    for (const auto& p : gradient.Draw(c.i, c.j)) {
        // The blue channel sits in bits 16 to 23 of the brush value; for example, 0x6E0000 gives
        // 110, which is shade 11 with b = 10.
        const int blue = static_cast<int>((p.brush.value() >> 16) & 0xFF);
        EXPECT_EQ(blue % b, 0) << "the products a x b of these cases stay below 256";
        shades.push_back(blue / b);
    }
    EXPECT_EQ(shades, c.shades);
}

INSTANTIATE_TEST_SUITE_P(Cases, FillArguments, ::testing::ValuesIn(kFillCases));

// Cell (3, -7) is an arbitrary cell away from the origin. The assertion that polygons were drawn
// keeps the loop from passing with nothing checked.
TEST(CellRoutines, WithoutColouringEveryCopyIsWhite) {
    for (const int type : kLatticeTypes) {
        CellFrame cf(type, kNoColouring);
        const auto polys = cf.Draw(3, -7);
        ASSERT_FALSE(polys.empty());
        for (const auto& p : polys) EXPECT_EQ(p.brush.value(), kWhite) << "type " << type;
    }
}

// --- Offsets and prepared outlines ---------------------------------------------

TEST(CellRoutines, Type20FirstCopyOfCell2Minus3IsTheOutlineAt300Minus400) {
    CellFrame cf(20);
    const auto polys = cf.Draw(2, -3);
    ASSERT_EQ(polys.size(), 4u);
    EXPECT_EQ(polys[0].points, Projected(cf.f, false, 300, -400));
}

// The offsets are formed in long double and rounded to double, so the expected pixels come from
// the same doubles whether or not the product h x 2 rounds differently in double.
TEST(CellRoutines, Type12PlainInEvenColumnsHalfTurnedInOddOnes) {
    const double h = H();
    CellFrame cf(12);
    auto polys = cf.Draw(0, 2);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].points, Projected(cf.f, false, 0, static_cast<double>(static_cast<ext>(h) * 2)));

    polys = cf.Draw(-1, 2);  // k = 1
    ASSERT_EQ(polys.size(), 1u);
    // Odd k: the outline is half-turned about (0, 50) and the cell moves up by a row, H x 2 - H,
    // with column offset -150.
    Reference ref(cf);
    RotateOutline(ref.f, 0, 50, kPiDouble);
    EXPECT_EQ(polys[0].points,
              Projected(ref.f, true, -150, static_cast<double>(static_cast<ext>(h) * 2 - h)));
    // the parity of k decides, not that of i
    polys = cf.DrawK(-1, 2, 2);
    EXPECT_EQ(polys[0].points, Projected(cf.f, false, -150, static_cast<double>(static_cast<ext>(h) * 2)));
}

// Cell (2, 2) of type 26 sits at (200, 2H); copy 3 is the half-turn about (0, 50 - H) moved to
// (250, 2H + H), so it lands half a row lower and 50 further right.
TEST(CellRoutines, Type26Copy3IsDrawnHalfARowAcross) {
    const double h = H();
    CellFrame cf(26);
    const auto polys = cf.Draw(2, 2);
    ASSERT_EQ(polys.size(), 4u);
    const double hj = static_cast<double>(static_cast<ext>(h) * 2);
    EXPECT_EQ(polys[0].points, Projected(cf.f, false, 200, hj));
    Reference ref(cf);
    RotateOutline(ref.f, 0, static_cast<double>(50 - static_cast<ext>(h)), kPiDouble);
    EXPECT_EQ(polys[2].points, Projected(ref.f, true, 250, static_cast<double>(static_cast<ext>(h) * 2 + h)));
    // copies 2 and 4 share copy 1's offset (200, 2H): copy 2 (x' = -50 - x)
    // spans x = -50..50 and copy 4 (the half-turn about x = 0, then
    // x' = 100 - x) spans 0..100 around it
    const auto minX = [](const test::RecordedPolygon& p) {
        int m = std::numeric_limits<int>::max();
        for (const IntPoint& v : p.points) m = std::min(m, v.x);
        return m;
    };
    // At scale 1 model units are pixels, and 413 is CentreX: copy 2 spans x = -50..50 around
    // offset 200, so its left edge is pixel 563.
    EXPECT_EQ(minX(polys[1]), 413 + 200 - 50);
    EXPECT_EQ(minX(polys[3]), 413 + 200);
    EXPECT_EQ(minX(polys[2]), 413 + 250);
}

// Cell (0, 0) needs no offset, so the expected copy 3 is the outline mapped point by point to (x +
// 250, -y - 50) and projected at (0, 0).
TEST(CellRoutines, Type27Copy3Lies250ToTheRightMirroredAboutMinus25) {
    CellFrame cf(27);
    const auto polys = cf.Draw(0, 0);
    ASSERT_EQ(polys.size(), 4u);
    Reference ref(cf);
    for (int k = 0; k <= cf.st.LastPointIndex; ++k) {
        const Point p = cf.st.Outline[static_cast<std::size_t>(k)];
        ref.f.RotatedOutline[static_cast<std::size_t>(k)] = Point{p.x + 250, -p.y - 50};
    }
    EXPECT_EQ(polys[2].points, Projected(ref.f, true, 0, 0));
    // the corner (-50, 50) goes to (200, -100)
    EXPECT_EQ(polys[2].points[0], (IntPoint{413 + 200, 326 - 100}));
}

TEST(CellRoutines, Type18TurnsAboutExactlyTheOrigin) {
    CellFrame cf(18);
    // At this scale an error of a thousandth of a unit in the turn centre would move a pixel, so
    // an exact centre of (0, 0) is required.
    cf.fs.DisplayScale = 1000;  // a pixel is a thousandth of a model unit
    const auto polys = cf.Draw(0, 0);
    ASSERT_EQ(polys.size(), 4u);
    // (-50, 50) turned by -π/2 about (0, 0) is (-50, -50)
    EXPECT_EQ(polys[1].points[0], (IntPoint{413 - 50000, 326 - 50000}));
    // the last turn, -3π/2 formed as -3 × π / 2, about (0, 0) exactly
    Reference ref(cf);
    // -3π/2 is formed in long double as -3 x π / 2 and rounded once, and the whole RotatedOutline
    // must then match bit for bit, not just the pixels.
    RotateOutline(ref.f, 0.0, 0.0, static_cast<double>(-3 * static_cast<ext>(kPiDouble) / 2));
    for (int k = 0; k <= cf.st.LastPointIndex; ++k)
        EXPECT_EQ(cf.f.RotatedOutline[static_cast<std::size_t>(k)], ref.f.RotatedOutline[static_cast<std::size_t>(k)]) << k;
}

// The outline that the last copy of a cell leaves in RotatedOutline, computed
// here from the mirror and turn expressions of each type's last copy.
struct LastCopyCase {
    // expected rebuilds, on a reference frame, the outline that the last copy of cell (0, 0)
    // leaves in RotatedOutline.
    int type;
    const char* what;
    void (*expected)(FrameContext& f);
};

// Each coordinate goes through its map in long double with the row height H and is rounded to
// double once, so chained calls round between steps just as separate statements would.
Point MapEach(const Point& p, ext (*fx)(ext x, ext H), ext (*fy)(ext y, ext H), ext H) {
    return Point{static_cast<double>(fx(p.x, H)), static_cast<double>(fy(p.y, H))};
}

// Maps points 0..LastPointIndex of RotatedOutline in place, reading the row height from the
// frame's design.
void ForEachRotated(FrameContext& f, ext (*fx)(ext, ext), ext (*fy)(ext, ext)) {
    for (int k = 0; k <= f.design.LastPointIndex; ++k) {
        Point& p = f.RotatedOutline[static_cast<std::size_t>(k)];
        p = MapEach(p, fx, fy, f.design.RowHeight);
    }
}

// Starts the expected outline from the unturned outline, for copies that are only mirrored or
// shifted.
void CopyOutline(FrameContext& f) {
    for (int k = 0; k <= f.design.LastPointIndex; ++k)
        f.RotatedOutline[static_cast<std::size_t>(k)] = f.design.Outline[static_cast<std::size_t>(k)];
}

// The identity map, for the coordinate a step leaves alone.
ext Same(ext v, ext) { return v; }

// Each expected function repeats the last copy's steps in the same order and at the same
// precision, because the test below compares with ==; changing the order of the steps or the point
// at which a value is rounded to double can change the last bit and fail the case.
const LastCopyCase kLastCopies[] = {
    {21, "x' = 100 - x",
     [](FrameContext& st) { CopyOutline(st); ForEachRotated(st, [](ext x, ext) { return 100 - x; }, Same); }},
    {22, "x' = 0 - x",
     [](FrameContext& st) { CopyOutline(st); ForEachRotated(st, [](ext x, ext) { return 0 - x; }, Same); }},
    {23, "y' = -y", [](FrameContext& st) { CopyOutline(st); ForEachRotated(st, Same, [](ext y, ext) { return -y; }); }},
    {24, "y' = (50 - H) + ((50 - H) - y)",
     [](FrameContext& st) {
         CopyOutline(st);
         ForEachRotated(st, Same, [](ext y, ext H) { return (50 - H) + ((50 - H) - y); });
     }},
    {25, "Rot(-50, 50 - H, π), then x' = x + 50, y' = ((50 - H) + ((50 - H) - y)) + H",
     [](FrameContext& st) {
         RotateOutline(st, -50, static_cast<double>(50 - static_cast<ext>(st.design.RowHeight)), kPiDouble);
         ForEachRotated(st, [](ext x, ext) { return x + 50; },
                        [](ext y, ext H) { return ((50 - H) + ((50 - H) - y)) + H; });
     }},
    {26, "Rot(0, 50 - H, π), then x' = (50 - x) + 50",
     [](FrameContext& st) {
         RotateOutline(st, 0, static_cast<double>(50 - static_cast<ext>(st.design.RowHeight)), kPiDouble);
         ForEachRotated(st, [](ext x, ext) { return (50 - x) + 50; }, Same);
     }},
    {27, "x' = x + 250, y' = -y - 50, then RotateRotated(50, -50, π)",
     [](FrameContext& st) {
         CopyOutline(st);
         ForEachRotated(st, [](ext x, ext) { return x + 250; }, [](ext y, ext) { return -y - 50; });
         RotateRotated(st, 50, -50, kPiDouble);
     }},
    {28, "y' = (50 - H) + ((50 - H) - y), then x' = -x",
     [](FrameContext& st) {
         CopyOutline(st);
         ForEachRotated(st, Same, [](ext y, ext H) { return (50 - H) + ((50 - H) - y); });
         ForEachRotated(st, [](ext x, ext) { return -x; }, Same);
     }},
    {29, "x' = -x", [](FrameContext& st) { CopyOutline(st); ForEachRotated(st, [](ext x, ext) { return -x; }, Same); }},
    {30, "x' = -x", [](FrameContext& st) { CopyOutline(st); ForEachRotated(st, [](ext x, ext) { return -x; }, Same); }},
    {31, "Rot(100, 50 - H, π), then y' = (50 - 3H/2) + ((50 - 3H/2) - y)",
     [](FrameContext& st) {
         RotateOutline(st, 100, static_cast<double>(50 - static_cast<ext>(st.design.RowHeight)), kPiDouble);
         ForEachRotated(st, Same, [](ext y, ext H) { return (50 - 3 * H / 2) + ((50 - 3 * H / 2) - y); });
     }},
    {32, "x' = (50 - x) + 50, then y' = -y",
     [](FrameContext& st) {
         CopyOutline(st);
         ForEachRotated(st, [](ext x, ext) { return (50 - x) + 50; }, Same);
         ForEachRotated(st, Same, [](ext y, ext) { return -y; });
     }},
    {14, "Rot(-50, 50 - H, π), then RotateRotated(-50 + 50, 50 - H, 2π/3)",
     [](FrameContext& st) {
         const double c = static_cast<double>(50 - static_cast<ext>(st.design.RowHeight));
         RotateOutline(st, -50, c, kPiDouble);
         // The turn centre's x is written as -50.0 + 50.0, following the case label, and the angle
         // is passed as the double 2.0943951023931957.
         RotateRotated(st, -50.0 + 50.0, c, 2.0943951023931957);
     }},
    {15, "Rot(-50 + H, 50 - 50, 5 × π / 3)",
     [](FrameContext& st) {
         // The angle 5π/3 is formed in long double from kPiDouble and rounded once.
         RotateOutline(st, static_cast<double>(-50 + static_cast<ext>(st.design.RowHeight)), 0,
                       static_cast<double>(5 * static_cast<ext>(kPiDouble) / 3));
     }},
    {6, "Rot(0, 50 - H, -2π/3), 2π/3 the double 2.0943951023931957",
     [](FrameContext& st) {
         RotateOutline(st, 0, static_cast<double>(50 - static_cast<ext>(st.design.RowHeight)), -2.0943951023931957);
     }},
};

std::ostream& operator<<(std::ostream& os, const LastCopyCase& c) { return os << "type " << c.type << ": " << c.what; }

class LastCopy : public ::testing::TestWithParam<LastCopyCase> {};

// Two outline densities, 7 and 19 points per segment, rebuilt with BuildInitialOutline, check that
// the expression holds for every point count and not just the default 9.
TEST_P(LastCopy, RotatedOutlineHoldsExactlyTheExpressionOfTheTable) {
    const LastCopyCase& c = GetParam();
    for (const int N : {7, 19}) {
        CellFrame cf(c.type);
        SetPointsPerSegment(cf.st, N);
        BuildInitialOutline(cf.st, c.type - 1);
        cf.Draw(0, 0);
        Reference ref(cf);
        c.expected(ref.f);
        for (int k = 0; k <= cf.st.LastPointIndex; ++k) {
            const Point got = cf.f.RotatedOutline[static_cast<std::size_t>(k)];
            const Point want = ref.f.RotatedOutline[static_cast<std::size_t>(k)];
            // Compares x and y with == so that a difference in the last bit fails, and prints both
            // points.
            EXPECT_TRUE(got.x == want.x && got.y == want.y)
                << "type " << c.type << " (" << c.what << "), N = " << N << ", point " << k << ": got ("
                << got.x << ", " << got.y << "), want (" << want.x << ", " << want.y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, LastCopy, ::testing::ValuesIn(kLastCopies),
                         [](const ::testing::TestParamInfo<LastCopyCase>& info) {
                             return "Type" + std::to_string(info.param.type);
                         });

// --- The contract shared by all cell routines ------------------------------------

struct LatticeRow {
    // di and dj are the column and row strides of the sweep; cells whose indices are multiples of
    // them carry whole copies of the lattice.
    int type;
    int di, dj;       // the sweep's steps
    size_t copies;    // copies per cell
    double nix, niy;  // next cell in i, in model units
    double njx, njy;  // next cell in j
};

// Used as the j step of the rows that advance by 2 x kH, and kW as the i step of type 16 (3 x kW).
const double kH = 86.60254037844386;
const double kW = 200 / std::sqrt(3.0);
// For each lattice type: sweep strides, copies per cell and the model-unit move of every copy per
// stride in i and j; types 17 and 20 have sheared steps.
const LatticeRow kLattice[] = {
    {5, 2, 2, 4, 200, 0, 0, 200},      {19, 2, 2, 4, 200, 0, 0, 200},
    {6, 3, 2, 6, 300, 0, 0, 2 * kH},   {11, 3, 1, 4, 600, 0, 0, 100},
    {13, 3, 2, 6, 300, 0, 0, 2 * kH},  {14, 3, 2, 12, 300, 0, 0, 2 * kH},
    {15, 2, 6, 12, 2 * kH, 0, 0, 300}, {16, 3, 2, 12, 3 * kW, 0, 0, 200},
    {17, 1, 1, 6, 150, 186.6025403784, -86.6025403784, 223.2050807569},
    {18, 1, 1, 4, 100, 0, 0, 100},     {20, 2, 3, 4, 200, -100, -100, 300},
    {21, 2, 1, 2, 200, 0, 0, 100},     {22, 3, 2, 2, 300, 0, 0, 2 * kH},
    {23, 2, 1, 2, 200, 0, 0, 100},     {24, 3, 2, 2, 300, 0, 0, 2 * kH},
    {25, 1, 2, 4, 100, 0, 0, 2 * kH},  {26, 2, 2, 4, 200, 0, 0, 2 * kH},
    {27, 5, 1, 4, 500, 0, 0, 100},     {28, 6, 2, 4, 600, 0, 0, 2 * kH},
    {29, 2, 2, 4, 200, 0, 0, 200},     {30, 2, 2, 4, 200, 0, 0, 200},
    {31, 3, 2, 4, 300, 0, 0, 2 * kH},  {32, 4, 2, 4, 400, 0, 0, 200},
};

std::ostream& operator<<(std::ostream& os, const LatticeRow& r) { return os << "type " << r.type; }

class Contract : public ::testing::TestWithParam<LatticeRow> {};

// Cells (3di, dj) and (di, 2dj) are two strides in i and one in j from (di, dj). Differences of
// point 0 are divided by 10 to get model units; 0.2 allows for rounding both pixels. Example type
// 11: nextI moves each copy by 1200 units, 12000 pixels.
TEST_P(Contract, CopiesPerCellAndTheStepsFromCellToCell) {
    const LatticeRow& r = GetParam();
    CellFrame cf(r.type);
    cf.fs.DisplayScale = 10;  // 0.1 model units per pixel
    const auto base = cf.Draw(r.di, r.dj);  // type 12 needs even columns in both
    ASSERT_EQ(base.size(), r.copies) << "type " << r.type;
    const auto nextI = cf.Draw(3 * r.di, r.dj);
    const auto nextJ = cf.Draw(r.di, 2 * r.dj);
    ASSERT_EQ(nextI.size(), r.copies);
    ASSERT_EQ(nextJ.size(), r.copies);
    // every copy moves by the table's step: (2 steps in i, 1 step in j)
    for (size_t c = 0; c < r.copies; ++c) {
        const IntPoint a = base[c].points[0], bi = nextI[c].points[0], bj = nextJ[c].points[0];
        EXPECT_NEAR((bi.x - a.x) / 10.0, 2 * r.nix, 0.2) << "type " << r.type << " copy " << c + 1;
        EXPECT_NEAR((bi.y - a.y) / 10.0, 2 * r.niy, 0.2) << "type " << r.type << " copy " << c + 1;
        EXPECT_NEAR((bj.x - a.x) / 10.0, r.njx, 0.2) << "type " << r.type << " copy " << c + 1;
        EXPECT_NEAR((bj.y - a.y) / 10.0, r.njy, 0.2) << "type " << r.type << " copy " << c + 1;
    }
    // the sweep's stop rules rely on this: a step in +i moves the cell's
    // tiles right, one in +j moves them down
    EXPECT_GT(nextI[0].points[0].x, base[0].points[0].x) << "type " << r.type;
    EXPECT_GT(nextJ[0].points[0].y, base[0].points[0].y) << "type " << r.type;
}

// Cell (0, 0) reaches into the 826 x 653 area, so both flags must be cleared; cell (40di, 40dj)
// lies far outside, so both stay true.
TEST_P(Contract, FlagsRecordWhetherAnyCopyReachedIntoWidthAndHeight) {
    const LatticeRow& r = GetParam();
    CellFrame cf(r.type);
    cf.Draw(0, 0);
    EXPECT_FALSE(cf.f.CellOutOfWidth);
    EXPECT_FALSE(cf.f.CellOutOfHeight);
    // far beyond the area in both directions
    cf.Draw(40 * r.di, 40 * r.dj);
    EXPECT_TRUE(cf.f.CellOutOfWidth);
    EXPECT_TRUE(cf.f.CellOutOfHeight);
    // a cell whose copies all lie left or right but within the height: find
    // one along row 0 (types 17 and 20 rise along their rows)
    bool found = false;
    // Walks outward along row 0 on both sides, up to 59 strides, for a cell outside the width but
    // inside the height, and then checks that every vertex of every copy lies at x <= 0 or x >=
    // 826.
    for (std::int32_t m = 1; m < 60 && !found; ++m)
        for (const std::int32_t i : {m * r.di, -m * r.di}) {
            const auto polys = cf.Draw(i, 0);
            if (cf.f.CellOutOfWidth && !cf.f.CellOutOfHeight) {
                found = true;
                for (const auto& p : polys)
                    for (const IntPoint& v : p.points) EXPECT_TRUE(v.x <= 0 || v.x >= 826);
                break;
            }
        }
    // For types 17 and 20 finding such a cell is not required, though a cell that is found is
    // still checked.
    if (r.type != 17 && r.type != 20) {
        EXPECT_TRUE(found) << "type " << r.type;
    }
}

TEST_P(Contract, WithoutPointsNothingIsDrawnAndTheFlagsStayTrue) {
    const LatticeRow& r = GetParam();
    CellFrame cf(r.type);
    // With LastPointIndex -1 there are no points, so any recorded polygon must be empty and no
    // copy can clear the flags.
    cf.st.LastPointIndex = -1;
    const auto polys = cf.Draw(0, 0);
    for (const auto& p : polys) EXPECT_TRUE(p.points.empty());
    EXPECT_TRUE(cf.f.CellOutOfWidth);
    EXPECT_TRUE(cf.f.CellOutOfHeight);
}

INSTANTIATE_TEST_SUITE_P(Types, Contract, ::testing::ValuesIn(kLattice),
                         [](const ::testing::TestParamInfo<LatticeRow>& info) {
                             return "Type" + std::to_string(info.param.type);
                         });

TEST(CellRoutines, Type14CellFillsTwoHexagonsAroundItsC3Corners) {
    // the twelve copies of cell (0, 0) fill the regular hexagons of side 100
    // around (0, 50 - H) and (-150, 50): no overlaps, every vertex in one of
    // them, and together as large as both
    CellFrame cf(14);
    // A 4000 x 3000 frame at scale 10, centred at (2000, 2000), holds both hexagons with room to
    // spare, at ten pixels per unit.
    cf.fs.DisplayScale = 10;
    cf.fs.Width = 4000;
    cf.fs.Height = 3000;
    cf.f.CentreX = 2000;
    cf.f.CentreY = 2000;
    std::vector<std::vector<IntPoint>> polys;
    for (const auto& p : cf.Draw(0, 0)) polys.push_back(p.points);
    ASSERT_EQ(polys.size(), 12u);
    EXPECT_EQ(test::CheckCoverage(polys, 4000, 3000).overlaps, 0);
    const double h = H();
    double area = 0;
    for (const auto& poly : polys) {
        // The shoelace formula: the sum of cross products of consecutive vertices is twice the
        // signed area, so its absolute value halved is the area in square pixels.
        double twice = 0;
        for (size_t n = 0; n < poly.size(); ++n) {
            const IntPoint a = poly[n], b = poly[(n + 1) % poly.size()];
            twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        area += std::fabs(twice) / 2;
        for (const IntPoint& v : poly) {
            // Turns each vertex back into model units about the frame centre at ten pixels per
            // unit.
            const double x = (v.x - 2000) / 10.0, y = (v.y - 2000) / 10.0;
            bool inside = false;
            for (const auto& [cx, cy] : {std::pair{0.0, 50 - h}, {-150.0, 50.0}}) {
                // within the inradius H along the six edge normals
                bool in = true;
                // The six edge normals of a hexagon with a vertex at the top lie at (2m + 1)π/6; a
                // vertex is inside if its projection on each normal is at most H, plus 0.1 for
                // pixel rounding.
                for (int m = 0; m < 6; ++m) {
                    const double a = (2 * m + 1) * kPiDouble / 6;
                    in = in && (x - cx) * std::cos(a) + (y - cy) * std::sin(a) <= h + 0.1;
                }
                inside = inside || in;
            }
            EXPECT_TRUE(inside) << "vertex (" << x << ", " << y << ")";
        }
    }
    // A regular hexagon of side 100 has area 3√3/2 x 100²; two of them, times 100 square pixels
    // per square unit at scale 10.
    const double hexagons = 2 * (3 * std::sqrt(3.0) / 2 * 100 * 100) * 100;  // in pixels
    EXPECT_NEAR(area, hexagons, 0.001 * hexagons);
}

// --- The sweep ---------------------------------------------------------------------

// The cells that a frame of the sweep visited, in order, decoded from the
// first copy of each cell (Outline at the cell's first offset).
struct Visit {
    std::int32_t i, j;
    // The defaulted == lets the sweep tests compare decoded visits and whole vectors with
    // EXPECT_EQ.
    bool operator==(const Visit&) const = default;
};

// Handles and base outline are turned off so that only tile copies are recorded, and the polygons
// come in the order in which the sweep draws cells.
std::vector<test::RecordedPolygon> SweepPolygons(TileDesign& st, int w, int h, int colouring = kGradient) {
    test::RecordingCanvas canvas;
    ViewSettings fs;
    fs.Width = w;
    fs.Height = h;
    fs.Colouring = colouring;
    fs.ShowHandles = false;
    fs.ShowBaseOutline = false;
    PaintFrame(st, fs, canvas);
    return canvas.polygons;
}

// The first offset of a cell, as a function of (i, j), solved back from the
// pixel of the outline's point 0; the lattice is given by its two steps.
std::vector<Visit> DecodeVisits(TileDesign& st, int w, int h, size_t copies, double ax, double ay, double bx,
                                double by) {
    // Pixel offsets are divided by DisplayScaleOf(5), which must match the scale of the frames
    // that SweepPolygons paints.
    const auto polys = SweepPolygons(st, w, h);
    std::vector<Visit> v;
    const double s = DisplayScaleOf(5);
    const double det = ax * by - bx * ay;
    // Polygons come in groups of copies per cell, and the first of each group is copy 1, drawn at
    // the cell's offset.
    for (size_t n = 0; n < polys.size(); n += copies) {
        const double dx = (polys[n].points[0].x - w / 2) / s - st.Outline[0].x;
        const double dy = (polys[n].points[0].y - h / 2) / s - st.Outline[0].y;
        // Solves d = i a + j b by Cramer's rule. For example, with a = (200, 0) and b = (0, 100),
        // an offset of (600, -100) gives (3, -1).
        v.push_back(Visit{static_cast<std::int32_t>(std::lround((dx * by - dy * bx) / det)),
                          static_cast<std::int32_t>(std::lround((ax * dy - ay * dx) / det))});
    }
    return v;
}

// Quadrants are numbered 1 for i >= 0, j >= 0; 2 for i >= 0, j < 0; 3 for i < 0, j >= 0; 4 for i <
// 0, j < 0. They must appear in that order, each starting at its first cell; columns step 3
// outward, rows step 1 away from zero.
TEST(Sweep, Type11VisitsColumnsOutwardInFourQuadrants) {
    TileDesign st = InitialDesign(11, 9);
    // offset (200 i, 100 j): per unit of i 200, per unit of j 100
    const auto v = DecodeVisits(st, 826, 653, 4, 200, 0, 0, 100);
    ASSERT_GE(v.size(), 8u);
    EXPECT_EQ(v[0], (Visit{0, 0}));
    EXPECT_EQ(v[1], (Visit{0, 1}));
    EXPECT_EQ(v[2], (Visit{0, 2}));
    // every cell once; quadrants in order, each column running outward
    std::set<std::pair<int, int>> seen;
    int quadrant = 1;
    for (size_t n = 0; n < v.size(); ++n) {
        // A cell drawn twice would make the cell count grow with overlap and hide gaps, so every
        // (i, j) may appear only once.
        EXPECT_TRUE(seen.insert({v[n].i, v[n].j}).second) << "cell visited twice";
        EXPECT_EQ(v[n].i % 3, 0);
        const int q = v[n].i >= 0 ? (v[n].j >= 0 ? 1 : 2) : (v[n].j >= 0 ? 3 : 4);
        EXPECT_GE(q, quadrant);
        if (q != quadrant) {
            // a quadrant starts at its first column and row
            const Visit start[] = {{0, 0}, {0, -1}, {-3, 0}, {-3, -1}};
            EXPECT_EQ(v[n], start[q - 1]);
            quadrant = q;
        } else if (n > 0 && v[n].i == v[n - 1].i) {
            EXPECT_EQ(v[n].j, v[n - 1].j + (q % 2 == 1 ? 1 : -1));
        } else if (n > 0) {
            EXPECT_EQ(v[n].i, v[n - 1].i + (q <= 2 ? 3 : -3));
            EXPECT_EQ(v[n].j, q % 2 == 1 ? 0 : -1);
        }
    }
    // Reaching quadrant 4 shows that all four quadrants were swept.
    EXPECT_EQ(quadrant, 4);
}

TEST(Sweep, Type12PassesKEqualToTheAbsoluteColumn) {
    TileDesign st = InitialDesign(12, 9);
    const int w = 826, h = 653;
    const auto polys = SweepPolygons(st, w, h, kSingleColours);
    const double H = st.RowHeight;
    ASSERT_GT(polys.size(), 20u);
    bool sawMinus3Plus4 = false, saw2Minus6 = false;
    // Each type 12 cell is one hexagon, so the cell is found from the centre of its bounding box:
    // i from x over 150, and j from y after shifting plain columns by H, which for an even j must
    // come out whole.
    for (const auto& p : polys) {
        // centre of the hexagon's box: (150 i, H j + 50 - H) plain, (150 i, H j + 50) turned
        int x0 = p.points[0].x, x1 = x0, y0 = p.points[0].y, y1 = y0;
        for (const IntPoint& q : p.points) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        const double cx = (x0 + x1) / 2.0 - w / 2, cy = (y0 + y1) / 2.0 - h / 2;
        const int i = static_cast<int>(std::lround(cx / 150));
        const bool odd = i % 2 != 0;
        const int j = static_cast<int>(std::lround((cy - 50 + (odd ? 0 : H)) / H));
        ASSERT_EQ(j % 2, 0) << "cell (" << i << ", ?) at " << cy;
        const int k = std::abs(i);
        // The brush must be colour (|j| + k) mod 4 with k = |i|; for example, cell (-3, 4) uses
        // colour 7 mod 4 = 3.
        EXPECT_EQ(p.brush.value(), st.TileColors[static_cast<size_t>((std::abs(j) + k) % 4)])
            << "cell (" << i << ", " << j << ")";
        sawMinus3Plus4 |= i == -3 && j == 4;
        saw2Minus6 |= i == 2 && j == -6;
    }
    // Both cells lie in quadrants away from the origin, one with a negative column and one with a
    // negative row, so the k = |i| rule is seen on both sides.
    EXPECT_TRUE(sawMinus3Plus4);
    EXPECT_TRUE(saw2Minus6);
}

// With an area of 0 x 0 nothing reaches into it, yet the sweep still visits a fixed block: columns
// 0..5 and -1..-5 crossed with rows 0..5 and -1..-5, quadrant by quadrant, each column's rows in
// order, 121 cells in all.
TEST(Sweep, Type17DrawsItsMinimumEvenWithoutAnyArea) {
    TileDesign st = InitialDesign(17, 9);
    const Lattice17& L = st.Type17Lattice;
    const auto v = DecodeVisits(st, 0, 0, 6, L.StepIX, L.StepIY, -L.StepJX, L.StepJY);
    // exactly rows 0..5 or -1..-5 of columns 0..5 or -1..-5
    std::vector<Visit> expected;
    for (const auto& [iq, jq] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
        for (int a = 0; a < (iq > 0 ? 6 : 5); ++a)
            for (int b = 0; b < (jq > 0 ? 6 : 5); ++b)
                expected.push_back(Visit{iq > 0 ? a : -1 - a, jq > 0 ? b : -1 - b});
    EXPECT_EQ(v, expected);
}

TEST(Sweep, Type17DrawsItsMinimumWhenTheTileLiesOutsideTheArea) {
    TileDesign st = InitialDesign(17, 9);
    // Moving every point 5000 units right puts the tile outside the 826 x 653 area, so only the
    // sweep's minimum block is drawn.
    for (int k = 0; k <= st.LastPointIndex + 1; ++k) st.Outline[static_cast<size_t>(k)].x += 5000;
    const Lattice17& L = st.Type17Lattice;
    const auto v = DecodeVisits(st, 826, 653, 6, L.StepIX, L.StepIY, -L.StepJX, L.StepJY);
    std::set<std::pair<int, int>> seen;
    // Each cell at most once, and the square of cells with i and j from -5 to 5 all present.
    for (const Visit& c : v) EXPECT_TRUE(seen.insert({c.i, c.j}).second);
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) EXPECT_TRUE(seen.count({i, j})) << "cell (" << i << ", " << j << ")";
}

// With height 0, each quadrant goes outward one cell per column in row 0 or -1, until a column has
// no vertex strictly inside 0..w; that column is still drawn, then the next quadrant starts.
TEST(Sweep, AnAreaOfHeightZeroDrawsOneCellPerColumnWhileTheCellsReachIntoTheWidth) {
    TileDesign st = InitialDesign(18, 9);
    const int w = 826;
    const auto polys = SweepPolygons(st, w, 0);
    ASSERT_EQ(polys.size() % 4, 0u);
    std::vector<Visit> v = DecodeVisits(st, w, 0, 4, 100, 0, 0, 100);
    // quadrant by quadrant: one cell per column, in rows 0 or -1
    size_t n = 0;
    for (const auto& [right, row] : {std::pair{true, 0}, {true, -1}, {false, 0}, {false, -1}}) {
        std::int32_t i = right ? 0 : -1;
        for (;; i += right ? 1 : -1, ++n) {
            ASSERT_LT(n, v.size());
            EXPECT_EQ(v[n], (Visit{i, row}));
            bool inWidth = false;
            for (size_t c = 0; c < 4; ++c)
                for (const IntPoint& p : polys[4 * n + c].points) inWidth |= p.x > 0 && p.x < w;
            if (!inWidth) break;
        }
        // Counts the last cell of the quadrant, the one that left the width, which the break
        // skipped.
        ++n;
    }
    // No visits beyond the four quadrants' runs.
    EXPECT_EQ(n, v.size());
}

TEST(Sweep, ShearedLatticesReachTheCornersOfLargeAreas) {
    // the sizes at which the classic stop rules left white holes
    struct Case {
        int type, w, h;
    };
    for (const Case c : {Case{17, 1200, 800}, {17, 1920, 1080}, {20, 1920, 1080}, {20, 600, 1000}, {20, 2000, 600}}) {
        const TileDesign st = InitialDesign(c.type, 9);
        // CheckFrameCoverage paints the whole frame at display size 3 and reports overlaps or
        // gaps; Describe prints what failed.
        const test::CoverageReport r = test::CheckFrameCoverage(st, DisplayScaleOf(3), c.w, c.h);
        EXPECT_TRUE(r.Ok()) << "type " << c.type << " " << c.w << " x " << c.h << ": " << r.Describe();
    }
}

class CountingCanvas final : public test::SilentCanvas {
public:
    // Counts polygon calls only; the other canvas calls go to SilentCanvas.
    void Polygon(const IntPoint*, int) override { ++polygons; }
    long polygons = 0;
};

// Every third point's x, and optionally point 1's y, is set to NaN, huge or infinite values.
// Across 24 types x 5 values x 2 this gives 240 frames; each must end with fewer than 100000
// polygons, so the sweep's stop rules cannot run away on such outlines.
TEST(Sweep, EndsWithDegenerateOutlines) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const int type : kLatticeTypes) {
        for (const double v : {nan, 1.0e9, -3.0e12, 1.0e300, -inf}) {
            for (const bool yToo : {false, true}) {
                TileDesign st = InitialDesign(type, 9);
                for (int k = 0; k <= st.LastPointIndex; k += 3) st.Outline[static_cast<size_t>(k)].x = v;
                if (yToo) st.Outline[1].y = v;
                CountingCanvas canvas;
                ViewSettings fs{826, 653, DisplayScaleOf(12)};
                fs.ShowHandles = false;
                PaintFrame(st, fs, canvas);
                EXPECT_LT(canvas.polygons, 100000) << "type " << type << " value " << v;
            }
        }
    }
}

}  // namespace
}  // namespace tilora
