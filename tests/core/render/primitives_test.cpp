/*
 * Checks the frame drawing primitives: colour packing and the gradient shade, rounding model
 * coordinates to 32-bit pixels, rotating and projecting a tile outline, the visibility tests, cell
 * filling in each colouring mode, and painting a whole frame with its base outline and handles.
 * Each test draws onto a recording canvas and then inspects the polygons and ellipses that the
 * canvas captured. FrameFixture builds InitialDesign(1, 9) with an 826 by 653 view, and its SetUp
 * puts the frame centre at (413, 326). A test that changes the view size after SetUp must set the
 * centre itself, as the tie-rounding test does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/catalogue.hpp"
#include "model/numerics.hpp"
#include "model/type_rules.hpp"
#include "render/frame.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {


TEST(GradientColor, ShadesRunFromYellowToBlueAndWrap) {
    // The expectations show the pattern: the low byte b of the two arguments' product becomes
    // blue, and red and green both take 255 - b. Here 0 gives red and green 255 and blue 0.
    EXPECT_EQ(GradientColor(0, 10), 0x0000FFFFu);
    // 3 * 14 = 42 = 0x2A, so blue is 0x2A and red and green are 255 - 42 = 0xD5.
    EXPECT_EQ(GradientColor(3, 14), 0x002AD5D5u);
    // 26 * 10 = 260 keeps only 4 in its low byte, so blue is 4 and the other two channels are 251.
    EXPECT_EQ(GradientColor(26, 10), (4u << 16) | (251u << 8) | 251u);
    EXPECT_EQ(GradientColor(255, 1), 0x00FF0000u);
    // products beyond 32 bits keep their low byte, without overflow
    EXPECT_EQ(GradientColor(std::numeric_limits<std::int32_t>::max(), 15),
              GradientColor(static_cast<std::int32_t>((std::numeric_limits<std::int32_t>::max() * 15LL) & 0xFF), 1));
}

TEST(Colours, ChannelsAndTheRrggbbOrder) {
    // Red sits in the low byte and blue in bits 16 to 23, so the RRGGBB value 0x123456 is swapped
    // into the same packed colour.
    EXPECT_EQ(ColorFromRgb(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(ColorFromRrggbb(0x123456), 0x00563412u);
    const Color c = ColorFromRgb(1, 2, 3);
    EXPECT_EQ(RedOf(c), 1u);
    EXPECT_EQ(GreenOf(c), 2u);
    EXPECT_EQ(BlueOf(c), 3u);
}

TEST(RoundToPixel, TiesToEvenAndLow32Bits) {
    // Halves go to the even neighbour: 12.5 goes down, 13.5 goes up, and -0.5 goes to 0 rather
    // than -1.
    EXPECT_EQ(RoundToPixel(12.5L), 12);
    EXPECT_EQ(RoundToPixel(13.5L), 14);
    EXPECT_EQ(RoundToPixel(-0.5L), 0);
    EXPECT_EQ(RoundToPixel(-1.5L), -2);
    // Past the 32-bit range only the low 32 bits stay: 2^32 + 7 gives 7, and 2^31 wraps to the
    // most negative int32.
    EXPECT_EQ(RoundToPixel(4294967296.0L + 7), 7);
    EXPECT_EQ(RoundToPixel(2147483648.0L), std::numeric_limits<std::int32_t>::min());
    // 1e300, NaN and negative infinity all come out as 0.
    EXPECT_EQ(RoundToPixel(1e300L), 0);
    EXPECT_EQ(RoundToPixel(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToPixel(-std::numeric_limits<long double>::infinity()), 0);
}

struct FrameFixture : ::testing::Test {
    TileDesign st = InitialDesign(1, 9);
    ViewSettings fs{826, 653};
    test::RecordingCanvas canvas;
    FrameContext f{canvas, st, fs};
    void SetUp() override {
        // Integer halving of 826 by 653 puts the centre at (413, 326), dropping the odd half
        // pixel.
        f.CentreX = fs.Width / 2;
        f.CentreY = fs.Height / 2;
    }
};

TEST_F(FrameFixture, HalfTurnAboutTheTileCentreThenProject) {
    st.Outline[0] = Point{0, 0};
    // A half-turn about (25, 0) takes the origin to (50, 0), and projection with the centre at x
    // 413 gives x 463.
    RotateOutline(f, 25, 0, kPiDouble);
    ProjectRotated(f, 0, 0);
    EXPECT_EQ(f.ScreenPolygon[0], (IntPoint{413 + 50, 326}));
}

TEST_F(FrameFixture, ProjectionRoundsTiesToEven) {
    st.Outline[1] = Point{12.5, 0.5};
    fs.Width = 2;  // CentreX 1: 13.5 rounds to 14
    fs.Height = 0;
    // The centre is set by hand because SetUp already ran with the old size. The y value 0.5 with
    // centre 0 is a tie and goes to 0, the even neighbour.
    f.CentreX = 1;
    f.CentreY = 0;
    ProjectOutline(f, 0, 0);
    EXPECT_EQ(f.ScreenPolygon[1], (IntPoint{14, 0}));
}

TEST_F(FrameFixture, HugeAndNonFiniteCoordinatesAreDefined) {
    st.Outline[3] = Point{1e300, -1e300};
    st.Outline[4] = Point{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    st.Outline[5] = Point{3e9, -3e9};
    ProjectOutline(f, 0, 0);
    EXPECT_EQ(f.ScreenPolygon[3], (IntPoint{0, 0}));
    EXPECT_EQ(f.ScreenPolygon[4], (IntPoint{0, 0}));
    // 3e9 + 413 does not fit in int32, so only its low 32 bits, read as signed, are expected.
    const std::int64_t x = 3000000000LL + 413;
    EXPECT_EQ(f.ScreenPolygon[5].x, static_cast<std::int32_t>(static_cast<std::uint32_t>(x)));
}

TEST_F(FrameFixture, VisibilityBoundsAreStrict) {
    fs.Width = 800;
    st.LastPointIndex = 1;
    // Vertices at 0 and at Width both count as outside, so inside means strictly between them. The
    // last case spans the whole width with no vertex inside and still counts as outside, because
    // only vertices are tested.
    for (auto [x0, x1, inside] : {std::tuple{0, 800, false}, {1, 900, true}, {-5, 799, true},
                                  {-1000, 2000, false}}) {
        f.ScreenPolygon[0] = IntPoint{x0, 10};
        f.ScreenPolygon[1] = IntPoint{x1, 10};
        EXPECT_EQ(NoPointWithinWidth(f), !inside) << x0 << " " << x1;
    }
}

TEST_F(FrameFixture, EmptyOutlineDrawsNothingAndCountsAsOutside) {
    // LastPointIndex -1 marks an outline with no points; FillCell still emits one polygon, which
    // is empty.
    st.LastPointIndex = -1;
    EXPECT_TRUE(NoPointWithinWidth(f));
    EXPECT_TRUE(NoPointWithinHeight(f));
    FillCell(f, 1, 10, 0);
    ASSERT_EQ(canvas.polygons.size(), 1u);
    EXPECT_TRUE(canvas.polygons[0].points.empty());
}

TEST_F(FrameFixture, FillCellFollowsTheColouringMode) {
    st.TileColors[3] = 0x00123456;
    // The same cell is filled three times: plain white, then the gradient shade of 5 and 10, then
    // the tile's own colour from TileColors[3].
    fs.Colouring = kNoColouring;
    FillCell(f, 5, 10, 3);
    fs.Colouring = kGradient;
    FillCell(f, 5, 10, 3);
    fs.Colouring = kSingleColours;
    FillCell(f, 5, 10, 3);
    ASSERT_EQ(canvas.polygons.size(), 3u);
    EXPECT_EQ(canvas.polygons[0].brush, kWhite);
    EXPECT_EQ(canvas.polygons[1].brush, GradientColor(5, 10));
    EXPECT_EQ(canvas.polygons[2].brush, 0x00123456u);
    EXPECT_EQ(canvas.polygons[2].points.size(), 40u);
}

TEST(PaintFrame, BaseOutlineAndHandlesOnTopOfTheTiling) {
    TileDesign st = InitialDesign(9, 9);
    st.Outline[1] = Point{0, 0};  // a handle at the model origin
    test::RecordingCanvas canvas;
    ViewSettings fs{826, 653};
    PaintFrame(st, fs, canvas);
    // The outline is drawn after the tiling, so it is the last polygon: a navy pen two pixels
    // wide, with no fill.
    const test::RecordedPolygon& outline = canvas.polygons.back();
    EXPECT_EQ(outline.pen, kNavy);
    EXPECT_EQ(outline.penWidth, 2);
    EXPECT_FALSE(outline.brush.has_value());
    std::vector<int> handles;
    // Type 9 with 9 yields 16 handles, four from each block of ten indices.
    ForEachHandleIndex(9, 9, [&](int k) { handles.push_back(k); });
    EXPECT_EQ(handles, (std::vector<int>{1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34}));
    ASSERT_EQ(canvas.ellipses.size(), handles.size());
    const test::RecordedEllipse& e = canvas.ellipses[0];
    // The handle at the origin projects to (413, 326); its box reaches 4 pixels left and up and 5
    // pixels right and down.
    EXPECT_EQ((std::tuple{e.left, e.top, e.right, e.bottom}), (std::tuple{409, 322, 418, 331}));
    EXPECT_EQ(e.brush, HandleColor);
    EXPECT_EQ(e.pen, kBlack);

    // the base tile is a drawn, untransformed copy of the tile
    bool found = false;
    for (const auto& tile : canvas.Tiles()) found = found || tile.points == outline.points;
    EXPECT_TRUE(found);
}

TEST(PaintFrame, CheckBoxesHideOutlineAndHandles) {
    TileDesign st = InitialDesign(3, 9);
    test::RecordingCanvas canvas;
    ViewSettings fs{826, 653};
    fs.ShowHandles = false;
    fs.ShowBaseOutline = false;
    PaintFrame(st, fs, canvas);
    EXPECT_TRUE(canvas.ellipses.empty());
    // With both options off, every recorded polygon is a tile and no handle ellipse is drawn.
    EXPECT_EQ(canvas.Tiles().size(), canvas.polygons.size());
}

TEST(Handles, IndicesByTypeAndPointsPerSegment) {
    const auto collect = [](int type, int N) {
        std::vector<int> v;
        ForEachHandleIndex(type, N, [&](int k) { v.push_back(k); });
        return v;
    };
    // With S = N + 1 points per segment, as the smooth-edge tests use, type 10 with 9 takes all
    // nine inner points of segment 0 and four points each of segments 1 and 3. Type 9 with 7 takes
    // three points from each of four segments of stride 8.
    EXPECT_EQ(collect(10, 9), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 31, 32, 33, 34}));
    EXPECT_EQ(collect(32, 7), (std::vector<int>{1, 2, 3, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22,
                                                23, 33, 34, 35}));
    EXPECT_EQ(collect(9, 7), (std::vector<int>{1, 2, 3, 9, 10, 11, 17, 18, 19, 25, 26, 27}));
}

}  // namespace
}  // namespace tilora
