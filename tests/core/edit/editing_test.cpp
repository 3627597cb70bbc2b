// Picking a handle and the drag step: where the cursor lands in model units,
// which partners follow, and what stays put.
#include <gtest/gtest.h>

#include <cmath>

#include "edit/editing.hpp"
#include "model/numerics.hpp"
#include "model/type_rules.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {

constexpr int kW = 826, kH = 653;  // centre (413, 326)
const ViewSettings kView = test::MakeView(5, kW, kH);  // scale 1

// Moves the held point d to the pixel that shows model (x, y) at scale 1.
void DragTo(TileDesign& st, int d, int x, int y) {
    ASSERT_TRUE(DragStep(EditorState{d}, st, kView, 413 + x, 326 + y));
}

// ---------------------------------------------------------------- picking

TEST(HandlePress, APressAwayFromEveryHandleKeepsTheDragUnlessItIsOnTheHandleColour) {
    const TileDesign st = InitialDesign(1, 9);
    // point 5 is (0, 50), pixel (413, 376); the centre (413, 326) is 50
    // pixels from every handle
    EditorState editor{7};
    HandlePress(editor, st, kView, 413, 326, kBlack);
    EXPECT_EQ(editor.DragIndex, 7) << "a press on a black rim keeps the drag";
    HandlePress(editor, st, kView, 413, 326, HandleColor + 1);
    EXPECT_EQ(editor.DragIndex, 7);
    HandlePress(editor, st, kView, 413, 376, kBlack);
    EXPECT_EQ(editor.DragIndex, 5) << "beside the disc's colour, the nearest handle";
    HandlePress(editor, st, kView, 413, 326, HandleColor);  // aqua, but no point near
    EXPECT_EQ(editor.DragIndex, 0);
}

TEST(HandlePress, NothingNearWhileTheHandlesAreHidden) {
    const TileDesign st = InitialDesign(1, 9);
    ViewSettings hidden = kView;
    hidden.ShowHandles = false;
    EXPECT_EQ(HandleAt(st, hidden, 413, 382, kBlack), 0);
    EXPECT_EQ(HandleAt(st, kView, 413, 382, kBlack), 5);
}

struct PickCase {
    const char* what;
    int type, N, displaySize;
    int X, Y;      // pixel pressed in 826 x 653
    int expected;  // DragIndex afterwards
};

// Type 1 with N = 9: segment 0 points at x = -40, -30, .. 40, y = 50.
// With N = 19 they are 5 units apart, starting at x = -45.
const PickCase kPicks[] = {
    {"on the point", 1, 9, 5, 413, 376, 5},
    {"4 units off in x", 1, 9, 5, 417, 376, 5},
    // 5 units are 5 pixels: outside the open square, but the nearest handle
    {"exactly 5 units off in x: open square, nearest handle", 1, 9, 5, 418, 376, 5},
    {"exactly 5 units off in y: nearest handle", 1, 9, 5, 413, 381, 5},
    {"4.9 in both axes still counts", 1, 9, 5, 417, 380, 5},
    {"lowest index wins over the nearer one", 1, 19, 5, 413 - 42, 376, 1},
    {"between two points of N = 19 at a shared distance", 1, 19, 5, 413 - 37, 376, 2},
    {"middle point of a half-turn segment is never picked", 9, 9, 5, 413, 376, 0},
    {"first-half point of type 9", 9, 9, 5, 413 - 20, 376, 3},
    {"second-half point of type 9 is a partner only", 9, 9, 5, 413 + 20, 376, 0},
    {"partner segment of type 1 has no handles", 1, 9, 5, 413, 276, 0},
    {"corner is never picked", 1, 9, 5, 463, 376, 0},
    // display size 3: scale 0.6, point 5 at pixel (413, 356); the square
    // reaches 3 pixels, less than the 9-pixel disc
    {"display size 3, 2 pixels off", 1, 9, 3, 413, 358, 5},
    {"display size 3, 4 pixels off, still on the disc: nearest", 1, 9, 3, 413, 360, 5},
    // display size 12: scale 2.4, point 5 at pixel (413, 446); 12 pixels
    {"display size 12, 11 pixels off, beyond the disc", 1, 9, 12, 413, 457, 5},
    {"display size 12, 13 pixels off", 1, 9, 12, 413, 459, 0},
};

TEST(HandlePress, PickTable) {
    for (const PickCase& c : kPicks) {
        const TileDesign st = InitialDesign(c.type, c.N);
        EditorState editor;
        HandlePress(editor, st, test::MakeView(c.displaySize, kW, kH), c.X, c.Y, HandleColor);
        EXPECT_EQ(editor.DragIndex, c.expected) << c.what;
    }
}

// A press where the frame shows no handle colour: the nearest handle
// within 8 pixels. Segment 0 of type 1 has its points 10 units apart: 24
// pixels at display size 12, 10 pixels at display size 5. The pixel pressed
// is the one the frame shows there.
struct NearCase {
    const char* what;
    int displaySize;
    int dx, dy;  // from point 5's pixel
    int expected;
};

const NearCase kNearPicks[] = {
    {"on the disc", 12, 0, 0, 5},
    {"6 pixels beside", 12, 6, 0, 5},
    {"6 pixels beside, below", 12, 0, 6, 5},
    {"8 pixels beside", 12, 0, -8, 5},
    {"9 pixels beside", 12, 0, -9, 0},
    {"9 pixels beside, to the right", 12, 9, 0, 0},
    {"between two handles 24 pixels apart, 12 from each", 12, -12, 0, 0},
    {"nearer to point 4", 5, -6, 6, 4},
    {"nearer to point 5", 5, -4, 6, 5},
    {"as near to 4 as to 5: the lower index", 5, -5, 6, 4},
    {"nearer to point 6", 5, 6, -6, 6},
};

TEST(HandlePress, NearestHandleWithinEightPixels) {
    const TileDesign st = InitialDesign(1, 9);
    for (const NearCase& c : kNearPicks) {
        const ViewSettings view = test::MakeView(c.displaySize, kW, kH);
        RasterCanvas frame;
        frame.SetParallel(false);
        frame.Reset(kW, kH);
        PaintFrame(st, view, frame);
        const IntPoint p = HandlePixel(st, view, 5);
        const int x = p.x + c.dx, y = p.y + c.dy;
        EditorState editor;
        HandlePress(editor, st, view, x, y, frame.PixelAt(x, y));
        EXPECT_EQ(editor.DragIndex, c.expected) << c.what;
    }
    // A larger radius (a scaled screen) reaches further.
    EXPECT_EQ(HandleAt(st, test::MakeView(12, kW, kH), 413, 446 - 9, kWhite, 16.0), 5);
}

TEST(HandlePress, PicksInAMovedAndZoomedView) {
    const TileDesign st = InitialDesign(5, 9);
    ViewSettings view = test::MakeView(5, kW, kH);
    ZoomAbout(view, 3.7, 100, 500);
    PanBy(view, -3000, 1234);
    ForEachHandleIndex(5, 9, [&](std::int32_t k) {
        const IntPoint p = HandlePixel(st, view, k);
        EXPECT_EQ(HandleAt(st, view, p.x + 3, p.y - 2, kWhite), k);
        // and a drag to that pixel puts the point where it is
        TileDesign moved = st;
        ASSERT_TRUE(DragStep(EditorState{k}, moved, view, p.x, p.y));
        EXPECT_NEAR(moved.Outline[static_cast<std::size_t>(k)].x, st.Outline[static_cast<std::size_t>(k)].x,
                    0.5 / view.DisplayScale);
        EXPECT_NEAR(moved.Outline[static_cast<std::size_t>(k)].y, st.Outline[static_cast<std::size_t>(k)].y,
                    0.5 / view.DisplayScale);
    });
}

TEST(HandlePress, NeverMovesAPoint) {
    TileDesign st = InitialDesign(19, 9);
    const OutlineArray before = st.Outline;
    EditorState editor;
    HandlePress(editor, st, kView, 417, 376, HandleColor);
    EXPECT_EQ(editor.DragIndex, 5);
    EXPECT_EQ(st.Outline, before);
}

TEST(HandleRelease, EndsADragOnlyWhenOneIsHeld) {
    EditorState editor;
    EXPECT_FALSE(HandleRelease(editor));
    EXPECT_EQ(editor.DragIndex, 0);
    editor.DragIndex = 3;
    EXPECT_TRUE(HandleRelease(editor));
    EXPECT_EQ(editor.DragIndex, 0);
    EXPECT_FALSE(HandleRelease(editor));
}

// ------------------------------------------------------------- drag step

TEST(DragStep, CursorToModelUnitsWithoutRounding) {
    const EditorState holding3{3};
    TileDesign st = InitialDesign(1, 9);
    EXPECT_TRUE(DragStep(holding3, st, kView, 500, 300));
    EXPECT_EQ(st.Outline[3], (Point{87, -26}));

    TileDesign small = InitialDesign(1, 9);
    EXPECT_TRUE(DragStep(holding3, small, test::MakeView(3, kW, kH), 500, 300));  // scale 0.6
    EXPECT_NEAR(small.Outline[3].x, 145.0, 1e-12);
    EXPECT_NEAR(small.Outline[3].y, -43.0 - 1.0 / 3, 1e-12);

    // outside the drawing area: no clamping
    EXPECT_TRUE(DragStep(holding3, st, kView, -20, -7));
    EXPECT_EQ(st.Outline[3], (Point{-433, -333}));
    EXPECT_EQ(st.Outline[27], (Point{-433, -433}));
}

TEST(DragStep, NothingHeldNothingChanges) {
    TileDesign st = InitialDesign(4, 9);
    const OutlineArray before = st.Outline;
    EXPECT_FALSE(DragStep(EditorState{0}, st, kView, 100, 100));
    EXPECT_FALSE(DragStep(EditorState{-3}, st, kView, 100, 100));
    EXPECT_EQ(st.Outline, before);
}

struct Moved {
    int index;
    double x, y;
};

struct DragCase {
    const char* what;
    int type;
    int dragged, x, y;  // model position the point is moved to (scale 1)
    Moved partners[5];  // expected partners; index 0 ends the list
    double tolerance;   // 0: exact
};

// N = 9 (S = 10) throughout.
const double LH = 100 * std::sin(kPiDouble / 3);
const DragCase kDrags[] = {
    {"type 1: translate by (0, -100)", 1, 3, -20, 60, {{27, -20, -40}}, 0},
    {"type 2: segment 0, no slant", 2, 3, -20, 60, {{27, -20, -40}}, 0},
    {"type 3: segment 0, slant 50", 3, 3, -20, 60, {{27, 30, -40}}, 0},
    {"type 3: segment 1", 3, 12, 60, 30, {{38, -40, 30}}, 0},
    {"type 9: half-turn about the midpoint of segment 0", 9, 2, -30, 40, {{8, 30, 60}}, 1e-12},
    {"type 19: quarter-turn about corner 1", 19, 3, -20, 60, {{17, 40, -20}}, 1e-12},
    {"type 6: C3, C6 and the chained turn of segment 2", 6, 3, -20, 60,
     {{17, -73.66025403784, -102.22431864335}, {37, -26.33974596216, 29.01923788647},
      {23, -80, 40 - 2 * LH}}, 1e-9},
    {"type 5: half-turn and two quarter-turns", 5, 3, -20, 60,
     {{23, 20, -60}, {17, 40, -20}, {37, -40, 20}}, 0},
    {"type 24: segment 1 glides to segment 5 only", 24, 19, 60, 0, {{59, -90, 100 - LH}}, 1e-12},
    {"type 24: segment 2 glides to segment 4", 24, 21, 90, -60, {{41, -60, 160 - 3 * LH}}, 1e-12},
    {"type 4: segment 1 to segment 4", 4, 19, 30, 40, {{41, -120, 40 - LH}}, 1e-12},
    {"type 7: five partners", 7, 5, 0, 60, {{15, 66.33974596216, 1.69872981078}, {25, 83.66025403784, -84.90381056767},
                                            {55, -66.33974596216, 1.69872981078}, {45, -83.66025403784, -84.90381056767},
                                            {35, 0, 60 - 2 * LH}}, 1e-9},
    {"type 21: glide about x = 0", 21, 4, 0, 80, {{34, 0, 30}}, 0},
    {"type 30: horizontal glide", 30, 15, 60, 10, {{35, -40, -10}}, 0},
};

TEST(DragStep, PartnerTable) {
    for (const DragCase& c : kDrags) {
        SCOPED_TRACE(c.what);
        TileDesign st = InitialDesign(c.type, 9);
        const OutlineArray before = st.Outline;
        DragTo(st, c.dragged, c.x, c.y);
        EXPECT_EQ(st.Outline[static_cast<std::size_t>(c.dragged)], (Point{double(c.x), double(c.y)}));
        bool changed[kOutlineCapacity] = {};
        changed[c.dragged] = true;
        for (const Moved& m : c.partners) {
            if (m.index == 0) break;
            changed[m.index] = true;
            const Point p = st.Outline[static_cast<std::size_t>(m.index)];
            if (c.tolerance == 0) {
                EXPECT_EQ(p, (Point{m.x, m.y})) << "point " << m.index;
            } else {
                EXPECT_NEAR(p.x, m.x, c.tolerance) << "point " << m.index;
                EXPECT_NEAR(p.y, m.y, c.tolerance) << "point " << m.index;
            }
        }
        for (int i = 0; i < kOutlineCapacity; ++i) {
            if (!changed[i]) {
                EXPECT_EQ(st.Outline[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << "point " << i;
            }
        }
    }
}

TEST(DragStep, HalfTurnKeepsTheMiddlePoint) {
    TileDesign st = InitialDesign(9, 9);
    DragTo(st, 2, -30, 40);
    EXPECT_EQ(st.Outline[5], (Point{0, 50}));
}

TEST(DragStep, OutcomeDependsOnTheLastPositionOnly) {
    for (int type = 1; type <= 32; ++type) {
        TileDesign st = InitialDesign(type, 9);
        int d = 0;
        ForEachHandleIndex(type, 9, [&](int k) { if (d == 0) d = k; });
        DragTo(st, d, 7, 33);
        const OutlineArray first = st.Outline;
        DragTo(st, d, -12, 5);
        DragTo(st, d, 7, 33);
        EXPECT_EQ(st.Outline, first) << "type " << type;
        DragTo(st, d, 7, 33);
        EXPECT_EQ(st.Outline, first) << "type " << type;
    }
}

// An outline loaded with a LastPointIndex that does not fit its type: the
// drag writes nothing beyond the outline and nothing beyond the array.
TEST(DragStep, ForeignLayoutWritesOnlyWithinTheOutline) {
    TileDesign st = InitialDesign(4, 9);  // hexagon, partners up to 8S - d
    st.LastPointIndex = 39;                   // as if it were a square
    const OutlineArray before = st.Outline;
    DragTo(st, 21, 10, 10);  // segment 2, partner 59
    EXPECT_EQ(st.Outline[21], (Point{10, 10}));
    for (int i = 0; i < kOutlineCapacity; ++i) {
        if (i != 21) {
            EXPECT_EQ(st.Outline[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
        }
    }

    // a stride far beyond the array
    TileDesign wide = InitialDesign(1, 9);
    SetPointsPerSegment(wide, 120);
    wide.LastPointIndex = 100000;
    const OutlineArray wideBefore = wide.Outline;
    DragTo(wide, 3, 1, 1);  // partner 3S - 3 = 360
    EXPECT_EQ(wide.Outline[3], (Point{1, 1}));
    for (int i = 0; i < kOutlineCapacity; ++i) {
        if (i != 3) {
            EXPECT_EQ(wide.Outline[static_cast<std::size_t>(i)], wideBefore[static_cast<std::size_t>(i)]) << i;
        }
    }
    // the press searches only the array
    EditorState editor;
    HandlePress(editor, wide, kView, 0, 0, HandleColor);
    EXPECT_EQ(editor.DragIndex, 0);
}

// Every handle the frame draws can be picked by a press on its centre: for
// the types' own layouts and for loaded outlines whose LastPointIndex does not
// fit the type's layout (a hexagon cut short to a square's 40 points, a
// square stretched over unused indices).
TEST(HandlePress, EveryDrawnHandleIsPickable) {
    struct Case {
        const char* what;
        int type;
        std::int32_t lastPointIndex;  // 0: the type's own
    };
    const Case cases[] = {{"square", 1, 0},           {"hexagon", 4, 0},
                          {"hexagon cut to 40 points", 4, 39}, {"pentagon cut to 25 points", 20, 24},
                          {"square over 60 points", 1, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TileDesign design = InitialDesign(c.type, 9);
        if (c.lastPointIndex > 0) design.LastPointIndex = c.lastPointIndex;
        test::RecordingCanvas canvas;
        PaintFrame(design, kView, canvas);
        int handles = 0;
        for (const test::RecordedEllipse& e : canvas.ellipses) {
            if (e.brush != HandleColor) continue;
            ++handles;
            EditorState editor;
            HandlePress(editor, design, kView, e.left + 4, e.top + 4, HandleColor);
            EXPECT_GT(editor.DragIndex, 0) << "handle at pixel (" << e.left + 4 << ", " << e.top + 4 << ")";
        }
        EXPECT_GT(handles, 0);
    }
}

TEST(RotatePoint, TurnsAboutTheCentre) {
    TileDesign st;
    st.Outline[1] = Point{10, 20};
    RotatePoint(st, 2, 1, 0, 0, kPiDouble);
    EXPECT_NEAR(st.Outline[2].x, -10, 1e-14);
    EXPECT_NEAR(st.Outline[2].y, -20, 1e-14);
    // a positive angle turns counter-clockwise on the screen (y down)
    RotatePoint(st, 3, 1, 0, 0, kPiDouble / 2);
    EXPECT_NEAR(st.Outline[3].x, 20, 1e-14);
    EXPECT_NEAR(st.Outline[3].y, -10, 1e-14);
}

TEST(Glides, MirrorThenShift) {
    TileDesign st;
    st.Outline[1] = Point{10, 20};
    GlideVertical(st, 2, 1, 75, 30);
    EXPECT_EQ(st.Outline[2], (Point{140, -10}));
    GlideHorizontal(st, 3, 1, -5, 30);
    EXPECT_EQ(st.Outline[3], (Point{-20, -30}));
}

}  // namespace
}  // namespace tilora
