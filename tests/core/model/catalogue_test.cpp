/*
 * Checks the tile catalogue against the outlines built from it. For each type, the label, its
 * sorted list position and the segment count must agree. InitialDesign must place corners at
 * stride S = N + 1 and repeat corner 0 as the closing point. The later tests call
 * BuildInitialOutline on an existing design, so they also fix what survives a reselection: the
 * type 17 lattice, points past the new closing index, and the whole design when the selection is
 * unknown. The selection numbers used here are 0-based: selection 2 gives type 3's slant, and
 * selection 0 gives a 40-point square.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "model/catalogue.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

// Every label leads back to its type, and every type's initial outline is
// closed: corner 0 at (-50, 50), repeated just past the last point, with one
// segment per corner.
TEST(Catalogue, LabelsLeadBackToTheirTypeAndOutlinesClose) {
    for (int type = 1; type <= kTypeCount; ++type) {
        const std::string_view label = TypeLabels()[static_cast<std::size_t>(type - 1)];
        SCOPED_TRACE(std::string(label));
        EXPECT_EQ(TypeInfo(type).Label, label);
        EXPECT_EQ(TypeLabelPosition(label), type - 1) << "labels are unique";
        EXPECT_EQ(SortedLabels()[static_cast<std::size_t>(TypeInfo(type).ListPosition)], label);
        for (int N : {7, 9, 19}) {
            const TileDesign st = InitialDesign(type, N);
            std::array<Point, 6> corners{};
            const int segments = InitialCorners(st, type, corners);
            EXPECT_EQ(segments, TypeInfo(type).Segments);
            const int S = N + 1;
            EXPECT_EQ(st.TileType, type);
            EXPECT_EQ(st.SlantOffset, TypeInfo(type).SlantOffset);
            // LastPointIndex is the index just before the closing point. For 4 segments and N = 9
            // that is 4 * 10 - 1 = 39, so the closing point sits at index 40.
            EXPECT_EQ(st.LastPointIndex, segments * S - 1);
            for (int k = 0; k < segments; ++k)
                EXPECT_EQ(st.Outline[static_cast<std::size_t>(k * S)], corners[static_cast<std::size_t>(k)]) << k;
            EXPECT_EQ(st.Outline[0], (Point{-50, 50}));
            EXPECT_EQ(st.Outline[static_cast<std::size_t>(segments * S)], (Point{-50, 50}));
        }
    }
    // A label absent from the catalogue gives -1 rather than a position.
    EXPECT_EQ(TypeLabelPosition("nicht da"), -1);
}

TEST(Catalogue, VisibleListIsSortedByText) {
    const auto& sorted = SortedLabels();
    // std::is_sorted compares string_views lexicographically, so the list is ordered by raw text
    // and not by type number.
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(sorted[0], "01: Parallelogramm TTTT");
}

TEST(InitialOutline, InteriorPointsAreEquallySpaced) {
    TileDesign st = InitialDesign(1, 7);
    // For N = 7, S = 8, so segment 0 runs from x = -50 to 50 in steps of 100 / 8 = 12.5, all at y
    // = 50.
    const double xs[] = {-37.5, -25, -12.5, 0, 12.5, 25, 37.5};
    for (int i = 1; i <= 7; ++i) {
        EXPECT_DOUBLE_EQ(st.Outline[i].x, xs[i - 1]);
        EXPECT_DOUBLE_EQ(st.Outline[i].y, 50);
    }
    EXPECT_EQ(st.Outline[8], (Point{50, 50}));
}

TEST(InitialOutline, CornersOfTheComputedShapes) {
    TileDesign st = InitialDesign(8, 9);
    EXPECT_NEAR(st.Outline[30].x, 100, 1e-12);
    EXPECT_NEAR(st.Outline[30].y, -36.6025403784, 1e-9);
    EXPECT_NEAR(st.Outline[40].y, -123.2050807569, 1e-9);
    EXPECT_NEAR(st.Outline[50].x, 0, 1e-13);
    st = InitialDesign(16, 9);
    EXPECT_NEAR(st.Outline[30].x, -78.8675134595, 1e-9);
    st = InitialDesign(18, 9);
    EXPECT_EQ(st.Outline[10], (Point{0, 0}));
    EXPECT_EQ(st.Outline[20], (Point{-50, -50}));
    st = InitialDesign(20, 9);
    EXPECT_EQ(st.Outline[40], (Point{-100, 0}));
}

TEST(InitialOutline, Type17LatticeIsKeptAcrossOtherSelections) {
    TileDesign st = InitialDesign(17, 9);
    EXPECT_NEAR(st.Type17Lattice.StepJX, 86.6025403784, 1e-9);
    EXPECT_NEAR(st.Type17Lattice.StepJY, 223.2050807569, 1e-9);
    EXPECT_NEAR(st.Type17Lattice.StepIX, 150, 1e-9);
    EXPECT_NEAR(st.Type17Lattice.StepIY, 186.6025403784, 1e-9);
    const Lattice17 before = st.Type17Lattice;
    // Reselecting rebuilds the outline but must leave the stored lattice as it was.
    BuildInitialOutline(st, 3);
    EXPECT_EQ(st.Type17Lattice.StepIY, before.StepIY);
}

TEST(InitialOutline, SlantOffsetFollowsEverySelection) {
    TileDesign st = InitialDesign(3, 9);
    EXPECT_EQ(st.SlantOffset, 50);
    BuildInitialOutline(st, 3);
    EXPECT_EQ(st.SlantOffset, 0);
    BuildInitialOutline(st, 2);
    EXPECT_EQ(st.SlantOffset, 50);
}

TEST(InitialOutline, PointsBeyondTheClosingPointKeepOldValues) {
    TileDesign st = InitialDesign(4, 9);  // hexagon: closing point at 60
    const Point at45 = st.Outline[45];
    const Point at60 = st.Outline[60];
    // Going from hexagon to square rewrites indices only up to the new closing point at 40;
    // indices 45 and 60 keep their hexagon values.
    BuildInitialOutline(st, 0);  // square: closing point at 40
    EXPECT_EQ(st.LastPointIndex, 39);
    EXPECT_EQ(st.Outline[45], at45);
    EXPECT_EQ(st.Outline[60], at60);
    EXPECT_EQ(st.Outline[40], (Point{-50, 50}));
}

TEST(InitialOutline, LargestOutlineFitsTheCapacity) {
    for (int type : {4, 8, 32}) {
        TileDesign st = InitialDesign(type, 19);
        // Six segments with N = 19 give 6 * 20 = 120 points, so the last index is 119 and the
        // closing point is 120.
        EXPECT_EQ(st.LastPointIndex, 119);
        EXPECT_EQ(st.Outline[120], (Point{-50, 50}));
    }
}

TEST(InitialOutline, UnknownSelectionChangesNothing) {
    TileDesign st = InitialDesign(5, 9);
    const OutlineArray before = st.Outline;
    // Selection -1 leaves TileType and every outline point unchanged.
    BuildInitialOutline(st, -1);
    EXPECT_EQ(st.TileType, 5);
    EXPECT_EQ(st.Outline, before);
}

}  // namespace
}  // namespace tilora
