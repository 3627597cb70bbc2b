#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/catalogue.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

struct CatalogueCase {
    int type;
    const char* label;
    int listPosition;
    int segments;
    int slant;
};

const CatalogueCase kCatalogue[] = {
    {1, "01: Quadrat TT", 1, 4, 0}, {2, "01: Quadrat TTTT", 2, 4, 0},
    {3, "01: Parallelogramm TTTT", 0, 4, 50}, {4, "02: Sechseck 6xT", 3, 6, 0},
    {5, "15: Quadrat C4C4", 16, 4, 0}, {6, "15: Rhombus C3C3C3C3", 18, 4, 0},
    {7, "09: Sechseck 6xC3", 10, 6, 0}, {8, "03: Dreieck CCC", 4, 6, 0},
    {9, "04: Quadrat CCCC", 5, 4, 0}, {10, "05: Parallelogramm TC", 6, 4, 50},
    {11, "06: Fünfeck TCTCC", 7, 5, 50}, {12, "07: Sechseck TCCTCC", 8, 6, 0},
    {13, "08: Rhombus C3C3C3", 9, 4, 0}, {14, "10: Dreieck CC3C3", 11, 4, 0},
    {15, "11: Dreieck CC6C6", 12, 3, 0}, {16, "12: Viereck C3C3C6C6", 13, 4, 0},
    {17, "13: Fünfeck CC3C3C6C6", 14, 5, 0}, {18, "14: Dreieck CC4C4", 15, 3, 0},
    {19, "15: Quadrat C4C4C4C4", 17, 4, 0}, {20, "16: Fünfeck CC4C4C4C4", 19, 5, 0},
    {21, "17: Rhombus G1G1G2G2", 20, 4, 0}, {22, "18: Sechseck TG1G1TG2G2", 21, 6, 0},
    {23, "19: Quadrat TGTG", 22, 4, 0}, {24, "20: Sechseck TG1G2TG1G2", 23, 6, 0},
    {25, "21: Dreieck CGG", 24, 4, 0}, {26, "22: Rhombus CCGG", 25, 4, 0},
    {27, "23: Fünfeck TCTGG", 26, 5, 0}, {28, "24: Sechseck TCCTGG", 27, 6, 0},
    {29, "25: Quadrat CGCG", 28, 4, 0}, {30, "26: Quadrat G1G2G1G2", 29, 4, 0},
    {31, "27: Parellelogramm C2xG1G2", 30, 5, 0}, {32, "28: Rechteck 2xCG1G2", 31, 6, 0},
};

TEST(Catalogue, LabelsPositionsAndLayoutOfEveryType) {
    for (const CatalogueCase& c : kCatalogue) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TypeInfo(c.type).Label, c.label);
        EXPECT_EQ(TypeLabels()[c.type - 1], c.label);
        EXPECT_EQ(SortedLabels()[c.listPosition], c.label);
        EXPECT_EQ(TypeLabelPosition(c.label), c.type - 1);
        for (int N : {7, 9, 19}) {
            TileDesign st = InitialDesign(c.type, N);
            const int S = N + 1;
            EXPECT_EQ(st.TileType, c.type);
            EXPECT_EQ(st.SlantOffset, c.slant);
            EXPECT_EQ(st.LastPointIndex, c.segments * S - 1);
            EXPECT_EQ(st.Outline[0], (Point{-50, 50}));
            // the closing point repeats corner 0 just past the outline
            EXPECT_EQ(st.Outline[c.segments * S], (Point{-50, 50}));
        }
    }
    EXPECT_EQ(TypeLabelPosition("nicht da"), -1);
}

TEST(Catalogue, VisibleListIsSortedByText) {
    const auto& sorted = SortedLabels();
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(sorted[0], "01: Parallelogramm TTTT");
}

TEST(InitialOutline, InteriorPointsAreEquallySpaced) {
    TileDesign st = InitialDesign(1, 7);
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
    BuildInitialOutline(st, 0);  // square: closing point at 40
    EXPECT_EQ(st.LastPointIndex, 39);
    EXPECT_EQ(st.Outline[45], at45);
    EXPECT_EQ(st.Outline[60], at60);
    EXPECT_EQ(st.Outline[40], (Point{-50, 50}));
}

TEST(InitialOutline, LargestOutlineFitsTheCapacity) {
    for (int type : {4, 8, 32}) {
        TileDesign st = InitialDesign(type, 19);
        EXPECT_EQ(st.LastPointIndex, 119);
        EXPECT_EQ(st.Outline[120], (Point{-50, 50}));
    }
}

TEST(InitialOutline, UnknownSelectionChangesNothing) {
    TileDesign st = InitialDesign(5, 9);
    const OutlineArray before = st.Outline;
    BuildInitialOutline(st, -1);
    EXPECT_EQ(st.TileType, 5);
    EXPECT_EQ(st.Outline, before);
}

}  // namespace
}  // namespace tilora
