// Self-crossing outlines: found wherever two edges meet away from their
// shared vertex; the types' initial outlines never cross.
#include <gtest/gtest.h>

#include <vector>

#include "model/catalogue.hpp"
#include "model/outline_check.hpp"

namespace tilora {
namespace {

// Copies the points into Outline in order and sets LastPointIndex to the last index used, so an
// empty list gives -1 and the two-point case gives 1.
TileDesign WithOutline(const std::vector<Point>& points) {
    TileDesign st;
    for (std::size_t k = 0; k < points.size(); ++k) st.Outline[k] = points[k];
    st.LastPointIndex = static_cast<std::int32_t>(points.size()) - 1;
    return st;
}

// One table row: a label printed on failure, the outline's points in order, and whether
// OutlineCrossesItself should report a crossing.
struct OutlineCase {
    const char* what;
    std::vector<Point> points;
    bool crosses;
};

// Touching counts as crossing: a vertex lying on a non-adjacent edge, or equal non-neighbouring
// vertices, as in the bow tie meeting at (5,5). A repeat of the previous point or of the first
// point does not count.
const OutlineCase kOutlines[] = {
    {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
    {"square with points on its edges", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, false},
    {"repeated point", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
    {"last point repeats the first", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
    {"concave arrow", {{0, 0}, {10, 5}, {0, 10}, {3, 5}}, false},
    {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
    {"a point dragged across the opposite edge", {{0, 0}, {10, 0}, {10, 10}, {5, -3}, {0, 10}}, true},
    {"a vertex on another edge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, true},
    {"an edge folding back onto its neighbour", {{0, 0}, {10, 0}, {4, 0}, {0, 10}}, true},
    {"two vertices at the same place", {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}, true},
    {"fewer than three points", {{0, 0}, {10, 0}}, false},
};

TEST(OutlineCrossesItself, Table) {
    for (const OutlineCase& c : kOutlines) EXPECT_EQ(OutlineCrossesItself(WithOutline(c.points)), c.crosses) << c.what;
}

// Checks types 1 to kTypeCount at each of the three sizes N.
TEST(OutlineCrossesItself, InitialOutlinesOfEveryTypeDoNot) {
    for (int type = 1; type <= kTypeCount; ++type)
        for (const int N : {7, 9, 19})
            EXPECT_FALSE(OutlineCrossesItself(InitialDesign(type, N))) << "type " << type << ", N = " << N;
}

}  // namespace
}  // namespace tilora
