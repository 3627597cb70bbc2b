// The twelve built-in examples: the layout of their items, the exact texts of
// example 1, and that every example is a proper tile of its type: it keeps
// the corners, obeys the partner rules, does not cross itself and tiles the
// drawing area without gaps or overlaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/plane_geometry.hpp"
#include "model/type_rules.hpp"
#include "storage/examples.hpp"
#include "render/decorations.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

struct ExampleRow {
    int k;
    int type;
    int N;
    int n;
    int decorations = 0;
};

// Type, points per segment, last point index and number of decorations of
// every example (the creatures have eyes and lines drawn in).
constexpr std::array<ExampleRow, kExampleCount> kTable = {{
    {1, 2, 15, 63},
    {2, 19, 15, 63, 16},  // turtle
    {3, 15, 15, 47, 10},  // dove
    {4, 7, 9, 59},
    {5, 6, 9, 39},
    {6, 3, 9, 39, 9},     // swallow
    {7, 8, 9, 59, 11},    // fox head
    {8, 14, 9, 39, 10},   // seahorse
    {9, 15, 9, 29},
    {10, 17, 9, 49, 11},  // fish
    {11, 5, 9, 39},
    {12, 5, 9, 39},
}};

// The state that loading example k leaves: the type's initial outline,
// then the example's points written over it.
TileDesign Loaded(const ExampleRow& row) {
    TileDesign st = InitialDesign(row.type, row.N);
    const TileData tile = Example(row.k);
    st.LastPointIndex = tile.LastPointIndex;
    for (std::size_t i = 0; i < tile.Points.size(); ++i) st.Outline[i] = tile.Points[i];
    return st;
}

std::string Name(const ExampleRow& row) { return "example " + std::to_string(row.k); }

TEST(Examples, ListHoldsTwelveExamplesInOrderAndEndsWithTheEndMarker) {
    const std::vector<std::string>& items = ExampleItems();
    ASSERT_EQ(items.size(), 1268u);
    const std::regex integer("-?[0-9]+");
    const std::regex real("-?[0-9]+(\\.[0-9]+)?([Ee]-?[0-9]+)?");
    std::size_t at = 0;
    for (const ExampleRow& row : kTable) {
        SCOPED_TRACE(Name(row));
        ASSERT_LT(at + 4, items.size());
        EXPECT_EQ(items[at], "[" + std::to_string(row.k));
        EXPECT_EQ(items[at + 1], std::to_string(row.type));
        EXPECT_EQ(items[at + 2], std::to_string(row.N));
        EXPECT_EQ(items[at + 3], std::to_string(row.n));
        for (std::size_t i = at + 1; i < at + 4; ++i) EXPECT_TRUE(std::regex_match(items[i], integer));
        // The points follow without gaps, and the reader takes every text as
        // the number it spells.
        const TileData tile = Example(row.k);
        ASSERT_EQ(tile.Points.size(), static_cast<std::size_t>(row.n) + 1);
        for (int i = 0; i <= row.n; ++i) {
            const std::string& x = items[at + 4 + 2 * static_cast<std::size_t>(i)];
            const std::string& y = items[at + 5 + 2 * static_cast<std::size_t>(i)];
            EXPECT_TRUE(std::regex_match(x, real)) << x;
            EXPECT_TRUE(std::regex_match(y, real)) << y;
            EXPECT_EQ(tile.Points[static_cast<std::size_t>(i)].x, std::strtod(x.c_str(), nullptr)) << i;
            EXPECT_EQ(tile.Points[static_cast<std::size_t>(i)].y, std::strtod(y.c_str(), nullptr)) << i;
        }
        at += 4 + 2 * (static_cast<std::size_t>(row.n) + 1);
        // Then the decorations, each read as the item spells it.
        ASSERT_EQ(tile.Decorations.size(), static_cast<std::size_t>(row.decorations));
        for (const Decoration& d : tile.Decorations) {
            EXPECT_EQ(items[at], "Verzierung=" + FormatDecoration(d));
            ++at;
        }
    }
    ASSERT_EQ(at + 1, items.size());
    EXPECT_EQ(items[at], "[#");
}

TEST(Examples, ReadingFindsTheMarkerAndTakesTypeSizeAndPoints) {
    for (const ExampleRow& row : kTable) {
        SCOPED_TRACE(Name(row));
        const TileData tile = Example(row.k);
        EXPECT_EQ(tile.TileType, row.type);
        EXPECT_EQ(tile.PointsPerSegment, row.N);
        EXPECT_EQ(tile.LastPointIndex, row.n);
        // The layout of the type: m segments of N + 1 points each.
        EXPECT_EQ(row.n, TypeInfo(row.type).Segments * (row.N + 1) - 1);
    }
    // A number without a marker is no example.
    EXPECT_EQ(Example(0).TileType, 0);
    EXPECT_EQ(Example(13).TileType, 0);
    EXPECT_TRUE(Example(13).Points.empty());
}

// Example 1 is kept as texts: its header, and every coordinate with at most
// four decimals, read back as the value the text shows.
TEST(Examples, FirstExampleIsReadFromItsTexts) {
    const std::vector<std::string>& items = ExampleItems();
    ASSERT_GE(items.size(), 4u + 128u);
    EXPECT_EQ(items[0], "[1");
    EXPECT_EQ(items[1], "2");
    EXPECT_EQ(items[2], "15");
    EXPECT_EQ(items[3], "63");
    for (std::size_t i = 4; i < 4 + 128; ++i) {
        const std::size_t dot = items[i].find('.');
        EXPECT_TRUE(dot == std::string::npos || items[i].size() - dot - 1 <= 4) << "item " << i << ": " << items[i];
    }

    const TileData tile = Example(1);
    ASSERT_EQ(tile.Points.size(), 64u);
    EXPECT_EQ(tile.Points[1], (Point{-47.5, 47.9167}));
    EXPECT_EQ(tile.Points[16], (Point{50, 50}));
    EXPECT_EQ(tile.Points[32], (Point{50, -50}));
    EXPECT_EQ(tile.Points[48], (Point{-50, -50}));
}

TEST(Examples, CornersStayWhereTheTypePutsThem) {
    for (const ExampleRow& row : kTable) {
        SCOPED_TRACE(Name(row));
        const TileDesign initial = InitialDesign(row.type, row.N);
        const TileData tile = Example(row.k);
        ASSERT_EQ(tile.Points.size(), static_cast<std::size_t>(row.n) + 1);
        EXPECT_EQ(tile.Points[0], (Point{-50, 50}));
        // Corners are stored with 15 significant digits.
        for (int c = 0; c <= row.n; c += row.N + 1) {
            EXPECT_NEAR(tile.Points[static_cast<std::size_t>(c)].x, initial.Outline[static_cast<std::size_t>(c)].x, 1e-12) << c;
            EXPECT_NEAR(tile.Points[static_cast<std::size_t>(c)].y, initial.Outline[static_cast<std::size_t>(c)].y, 1e-12) << c;
        }
    }
}

TEST(Examples, EveryPartnerIsWhereTheTypesRulesPutIt) {
    // Recomputing the partners of any handle changes nothing: every example
    // is a tile that the drag rules could have made. Example 1's four-decimal
    // texts are translations of each other digit for digit, so it too holds
    // to rounding of the last bits.
    for (const ExampleRow& row : kTable) {
        SCOPED_TRACE(Name(row));
        const TileDesign st = Loaded(row);
        int handles = 0;
        ForEachHandleIndex(row.type, row.N, [&](std::int32_t d) {
            ++handles;
            TileDesign copy = st;
            ApplyPartnerRules(copy, d);
            for (int i = 0; i <= row.n; ++i) {
                EXPECT_NEAR(copy.Outline[static_cast<std::size_t>(i)].x, st.Outline[static_cast<std::size_t>(i)].x, 1e-9)
                    << "point " << i << " after recomputing the partners of " << d;
                EXPECT_NEAR(copy.Outline[static_cast<std::size_t>(i)].y, st.Outline[static_cast<std::size_t>(i)].y, 1e-9)
                    << "point " << i << " after recomputing the partners of " << d;
            }
        });
        EXPECT_GT(handles, 0);
    }
}

TEST(Examples, EveryHandleRangeIsShaped) {
    // Each example is a designed tile, not the type's straight start: in
    // every handle range some point has left the initial outline.
    for (const ExampleRow& row : kTable) {
        SCOPED_TRACE(Name(row));
        const TileDesign initial = InitialDesign(row.type, row.N);
        const TileData tile = Example(row.k);
        const TypeHandles& h = HandlesOf(row.type);
        for (int r = 0; r < h.Count; ++r) {
            const HandleRange& range = h.Ranges[static_cast<std::size_t>(r)];
            double moved = 0;
            for (std::int32_t i = static_cast<std::int32_t>(range.First(row.N)); i <= range.Last(row.N); ++i) {
                const Point& p = tile.Points[static_cast<std::size_t>(i)];
                const Point& q = initial.Outline[static_cast<std::size_t>(i)];
                moved = std::max(moved, std::hypot(p.x - q.x, p.y - q.y));
            }
            EXPECT_GT(moved, 1.0) << "range of segment " << int{range.Segment};
        }
    }
}

// Whether the closed segments a-b and c-d share a point.
bool SegmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d) {
    auto cross = [](const Point& o, const Point& p, const Point& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    auto within = [](const Point& o, const Point& p, const Point& q) {  // q on the line o-p
        return std::min(o.x, p.x) <= q.x && q.x <= std::max(o.x, p.x) && std::min(o.y, p.y) <= q.y &&
               q.y <= std::max(o.y, p.y);
    };
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
           (d4 == 0 && within(a, b, d));
}

TEST(Examples, NoOutlineCrossesOrTouchesItself) {
    for (const ExampleRow& row : kTable) {
        SCOPED_TRACE(Name(row));
        const TileData tile = Example(row.k);
        const auto& p = tile.Points;
        const std::size_t n = p.size();
        ASSERT_GE(n, 3u);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
                EXPECT_FALSE(SegmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
                    << "edge " << i << "-" << (i + 1) % n << " meets edge " << j << "-" << (j + 1) % n;
            }
    }
}

TEST(Examples, EveryExampleTilesTheDrawingAreaWithoutGapsOrOverlaps) {
    for (const ExampleRow& row : kTable) {
        SCOPED_TRACE(Name(row));
        TileDesign st = Loaded(row);
        const test::CoverageReport report = test::CheckFrameCoverage(st, DisplayScaleOf(5), 826, 653);
        EXPECT_TRUE(report.Ok()) << report.Describe();
        EXPECT_GT(report.checked, 826 * 653 / 2);
    }
}

TEST(Examples, TheTwoSquaresOfTypeFiveAreDifferentTiles) {
    const TileData a = Example(11);
    const TileData b = Example(12);
    ASSERT_EQ(a.Points.size(), b.Points.size());
    double apart = 0;
    for (std::size_t i = 0; i < a.Points.size(); ++i)
        apart = std::max(apart, std::hypot(a.Points[i].x - b.Points[i].x, a.Points[i].y - b.Points[i].y));
    EXPECT_GT(apart, 10.0);
}

}  // namespace
}  // namespace tilora

namespace tilora {
namespace {

// Every decoration of the creatures lies inside its tile, its lines'
// half width included: every point of it (ellipses flattened finely,
// strokes sampled along their segments) is inside the outline and farther
// from it than half the line width.
TEST(Examples, DecorationsLieInsideTheirTiles) {
    for (const ExampleRow& row : kTable) {
        SCOPED_TRACE(Name(row));
        const TileData tile = Example(row.k);
        const std::vector<Point>& outline = tile.Points;
        FlatDecorations flat;
        FlattenDecorations(tile.Decorations, 20.0, flat);
        ASSERT_EQ(flat.Items.size(), tile.Decorations.size());
        for (std::size_t k = 0; k < flat.Items.size(); ++k) {
            const FlatDecoration& d = flat.Items[k];
            const double margin = tile.Decorations[k].LineWidth / 2;
            const int segments = d.Closed ? d.Count : d.Count - 1;
            for (int s = 0; s < segments; ++s) {
                const Point a = flat.Points[static_cast<std::size_t>(d.First + s)];
                const Point b = flat.Points[static_cast<std::size_t>(d.First + (s + 1) % d.Count)];
                for (int step = 0; step <= 8; ++step) {
                    const Point p{a.x + (b.x - a.x) * step / 8, a.y + (b.y - a.y) * step / 8};
                    ASSERT_TRUE(InsideEvenOdd(p, outline)) << "decoration " << k << " at " << p.x << ", " << p.y;
                    double nearest = 1e300;
                    for (std::size_t e = 0; e < outline.size(); ++e)
                        nearest = std::min(nearest, DistanceToSegment(p, outline[e], outline[(e + 1) % outline.size()]));
                    EXPECT_GT(nearest, margin) << "decoration " << k << " at " << p.x << ", " << p.y;
                }
            }
        }
    }
}

// The creatures look at you: each has an eye, a white disc with a dark
// pupil inside it, and lines drawn in.
TEST(Examples, CreaturesHaveEyesAndLines) {
    for (const ExampleRow& row : kTable) {
        if (row.decorations == 0) continue;
        SCOPED_TRACE(Name(row));
        const TileData tile = Example(row.k);
        bool eye = false, line = false;
        for (const Decoration& white : tile.Decorations) {
            if (white.Kind == DecorationKind::Freehand || white.Kind == DecorationKind::Line) line = true;
            if (white.Kind != DecorationKind::Ellipse || !white.Filled || white.FillColour.Fixed != kWhite) continue;
            for (const Decoration& pupil : tile.Decorations)
                if (pupil.Kind == DecorationKind::Ellipse && pupil.Filled && pupil.FillColour.Fixed == kBlack &&
                    std::hypot(pupil.Points[0].x - white.Points[0].x, pupil.Points[0].y - white.Points[0].y) +
                            std::max(pupil.RadiusX, pupil.RadiusY) <=
                        std::min(white.RadiusX, white.RadiusY))
                    eye = true;
        }
        EXPECT_TRUE(eye);
        EXPECT_TRUE(line);
    }
}

}  // namespace
}  // namespace tilora
