// Random drags keep every relation that ties a partner edge to a free edge,
// and the dragged tile still covers the plane exactly once.
//
// The relations are written down here independently of the editor's rule
// table, in geometric terms: which segment maps onto which (same direction
// or backwards) and by what kind of motion. The motion itself is derived
// from the corners of the initial outline, so a wrong centre, angle, axis or
// vector in the rule table shows up as a broken relation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "render/frame.hpp"
#include "support/coverage.hpp"
#include "support/split_mix.hpp"

namespace tilora {
namespace {

using ext = long double;

// Kinds of motion: T translation, C half-turn, 3/4/6 turn by 120°, 90°,
// 60°, G glide reflection (any motion that reverses orientation).
struct Relation {
    int segment;    // the free edge (handles)
    bool half;      // first half only; the partner is the second half
    int partner;    // segment the partner points lie on
    bool backwards; // partner segment runs the other way
    char kind;
};

using R = Relation;
constexpr bool W = false, H = true;  // whole segment, first half
constexpr bool Fw = false, Bw = true;

const std::vector<Relation> kRelations[33] = {
    {},
    /* 1 */ {R{0, W, 2, Bw, 'T'}},
    /* 2 */ {R{0, W, 2, Bw, 'T'}, R{1, W, 3, Bw, 'T'}},
    /* 3 */ {R{0, W, 2, Bw, 'T'}, R{1, W, 3, Bw, 'T'}},
    /* 4 */ {R{0, W, 3, Bw, 'T'}, R{1, W, 4, Bw, 'T'}, R{2, W, 5, Bw, 'T'}},
    /* 5 */ {R{0, W, 2, Fw, 'C'}, R{0, W, 1, Bw, '4'}, R{0, W, 3, Bw, '4'}},
    /* 6 */ {R{0, W, 1, Bw, '3'}, R{0, W, 3, Bw, '6'}, R{0, W, 2, Fw, 'C'}},
    /* 7 */ {R{0, W, 1, Bw, '3'}, R{0, W, 2, Fw, '3'}, R{0, W, 5, Bw, '3'}, R{0, W, 4, Fw, '3'}, R{0, W, 3, Bw, 'T'}},
    /* 8 */ {R{0, W, 1, Bw, 'C'}, R{2, W, 3, Bw, 'C'}, R{4, W, 5, Bw, 'C'}},
    /* 9 */ {R{0, H, 0, Bw, 'C'}, R{1, H, 1, Bw, 'C'}, R{2, H, 2, Bw, 'C'}, R{3, H, 3, Bw, 'C'}},
    /* 10 */ {R{0, W, 2, Bw, 'T'}, R{1, H, 1, Bw, 'C'}, R{3, H, 3, Bw, 'C'}},
    /* 11 */ {R{0, W, 3, Bw, 'T'}, R{1, H, 1, Bw, 'C'}, R{2, H, 2, Bw, 'C'}, R{4, H, 4, Bw, 'C'}},
    /* 12 */ {R{0, W, 3, Bw, 'T'}, R{1, H, 1, Bw, 'C'}, R{2, H, 2, Bw, 'C'}, R{4, H, 4, Bw, 'C'}, R{5, H, 5, Bw, 'C'}},
    /* 13 */ {R{0, W, 1, Bw, '3'}, R{2, W, 3, Bw, '3'}},
    /* 14 */ {R{0, W, 1, Bw, '3'}, R{2, W, 3, Bw, 'C'}},
    /* 15 */ {R{0, W, 1, Bw, '6'}, R{2, H, 2, Bw, 'C'}},
    /* 16 */ {R{0, W, 1, Bw, '6'}, R{2, W, 3, Bw, '3'}},
    /* 17 */ {R{0, W, 1, Bw, '6'}, R{2, H, 2, Bw, 'C'}, R{3, W, 4, Bw, '3'}},
    /* 18 */ {R{0, W, 1, Bw, '4'}, R{2, H, 2, Bw, 'C'}},
    /* 19 */ {R{0, W, 1, Bw, '4'}, R{2, W, 3, Bw, '4'}},
    /* 20 */ {R{0, W, 1, Bw, '4'}, R{2, H, 2, Bw, 'C'}, R{3, W, 4, Bw, '4'}},
    /* 21 */ {R{0, W, 3, Fw, 'G'}, R{1, W, 2, Fw, 'G'}},
    /* 22 */ {R{0, W, 3, Bw, 'T'}, R{1, W, 2, Fw, 'G'}, R{4, W, 5, Fw, 'G'}},
    /* 23 */ {R{0, W, 2, Bw, 'T'}, R{1, W, 3, Fw, 'G'}},
    /* 24 */ {R{0, W, 3, Bw, 'T'}, R{1, W, 5, Fw, 'G'}, R{2, W, 4, Fw, 'G'}},
    /* 25 */ {R{0, W, 1, Fw, 'G'}, R{2, W, 3, Bw, 'C'}},
    /* 26 */ {R{0, W, 1, Fw, 'G'}, R{2, H, 2, Bw, 'C'}, R{3, H, 3, Bw, 'C'}},
    /* 27 */ {R{0, W, 2, Bw, 'T'}, R{1, H, 1, Bw, 'C'}, R{3, W, 4, Fw, 'G'}},
    /* 28 */ {R{0, W, 3, Bw, 'T'}, R{1, W, 2, Fw, 'G'}, R{4, H, 4, Bw, 'C'}, R{5, H, 5, Bw, 'C'}},
    /* 29 */ {R{0, H, 0, Bw, 'C'}, R{1, W, 3, Fw, 'G'}, R{2, H, 2, Bw, 'C'}},
    /* 30 */ {R{0, W, 2, Fw, 'G'}, R{1, W, 3, Fw, 'G'}},
    /* 31 */ {R{0, W, 2, Fw, 'G'}, R{1, W, 4, Fw, 'G'}, R{3, H, 3, Bw, 'C'}},
    /* 32 */ {R{0, H, 0, Bw, 'C'}, R{1, W, 3, Fw, 'G'}, R{2, W, 5, Fw, 'G'}, R{4, H, 4, Bw, 'C'}},
};

// The point i steps along segment k (0 < i < S) and its partner.
int FreeIndex(const Relation& r, int S, int i) { return r.segment * S + i; }
int PartnerIndex(const Relation& r, int S, int i) {
    return r.backwards ? (r.partner + 1) * S - i : r.partner * S + i;
}

// P' = M P + t.
struct Motion {
    ext m00, m01, m10, m11, tx, ty;
    Point operator()(Point p) const {
        return Point{static_cast<double>(m00 * p.x + m01 * p.y + tx), static_cast<double>(m10 * p.x + m11 * p.y + ty)};
    }
};

// The motion that takes a to a2 and b to b2, orientation-preserving or not.
Motion MotionFrom(Point a, Point b, Point a2, Point b2, bool reflect) {
    const ext ux = b.x - a.x, uy = b.y - a.y, vx = b2.x - a2.x, vy = b2.y - a2.y;
    const ext len = std::sqrt(ux * ux + uy * uy), len2 = std::sqrt(vx * vx + vy * vy);
    EXPECT_NEAR(static_cast<double>(len), static_cast<double>(len2), 1e-9) << "edges of different length";
    const ext cx = ux / len, cy = uy / len, dx = vx / len2, dy = vy / len2;
    Motion m{};
    if (!reflect) {  // rotation taking u to v
        const ext c = cx * dx + cy * dy, s = cx * dy - cy * dx;
        m = Motion{c, -s, s, c, 0, 0};
    } else {  // reflection taking u to v
        const ext p = cx * dx - cy * dy, q = cy * dx + cx * dy;
        m = Motion{p, q, q, -p, 0, 0};
    }
    m.tx = a2.x - (m.m00 * a.x + m.m01 * a.y);
    m.ty = a2.y - (m.m10 * a.x + m.m11 * a.y);
    return m;
}

// Checks that the motion is of the named kind.
void ExpectKind(const Motion& m, char kind, const std::string& where) {
    const double cosine = static_cast<double>(m.m00);
    const bool proper = m.m00 * m.m11 - m.m01 * m.m10 > 0;
    constexpr double e = 1e-9;
    switch (kind) {
        case 'T': EXPECT_TRUE(proper && std::fabs(cosine - 1) < e) << where << ": not a translation"; break;
        case 'C': EXPECT_TRUE(proper && std::fabs(cosine + 1) < e) << where << ": not a half-turn"; break;
        case '3': EXPECT_TRUE(proper && std::fabs(cosine + 0.5) < e) << where << ": not a turn by 120°"; break;
        case '4': EXPECT_TRUE(proper && std::fabs(cosine) < e) << where << ": not a turn by 90°"; break;
        case '6': EXPECT_TRUE(proper && std::fabs(cosine - 0.5) < e) << where << ": not a turn by 60°"; break;
        case 'G': EXPECT_FALSE(proper) << where << ": not a glide reflection"; break;
        default: ADD_FAILURE() << "unknown kind " << kind;
    }
}

struct Bound {
    Relation rel;
    Motion motion;
};

// The relations of the type with their motions, from the initial outline.
std::vector<Bound> BindRelations(int type, const OutlineArray& initial, int S) {
    std::vector<Bound> out;
    for (const Relation& r : kRelations[type]) {
        const Point a = initial[static_cast<std::size_t>(r.segment * S)];
        const Point b = initial[static_cast<std::size_t>((r.segment + 1) * S)];
        Point a2 = initial[static_cast<std::size_t>(r.partner * S)];
        Point b2 = initial[static_cast<std::size_t>((r.partner + 1) * S)];
        if (r.backwards) std::swap(a2, b2);
        const Motion m = MotionFrom(a, b, a2, b2, r.kind == 'G');
        std::ostringstream where;
        where << "type " << type << ", segment " << r.segment << " to " << r.partner;
        ExpectKind(m, r.kind, where.str());
        out.push_back(Bound{r, m});
    }
    return out;
}

using SplitMix = ::tilora::test::SplitMix;

constexpr int kW = 826, kH = 653;

class DragRelations : public ::testing::TestWithParam<int> {};

TEST_P(DragRelations, HandlesAreExactlyTheFreeEdges) {
    const int type = GetParam();
    for (int N : {7, 8, 9, 19}) {
        const int S = N + 1;
        std::vector<bool> free(kOutlineCapacity, false);
        for (const Relation& r : kRelations[type])
            for (int i = 1; i <= (r.half ? N / 2 : N); ++i) free[static_cast<std::size_t>(FreeIndex(r, S, i))] = true;
        for (int i = 0; i < kOutlineCapacity; ++i)
            EXPECT_EQ(IsSelectable(type, i, N), free[static_cast<std::size_t>(i)]) << "type " << type << " N " << N << " index " << i;
    }
}

TEST_P(DragRelations, RandomDragsKeepEveryRelationAndTheTiling) {
    const int type = GetParam();
    SplitMix rng{0x7111A5EEDull + static_cast<std::uint64_t>(type)};
    for (int N : {7, 9, 19}) {
        SCOPED_TRACE("N = " + std::to_string(N));
        const int S = N + 1;
        TileDesign st = InitialDesign(type, N);
        const ViewSettings view = test::MakeView(5, kW, kH);
        const OutlineArray initial = st.Outline;
        const std::vector<Bound> relations = BindRelations(type, initial, S);

        // The free points, and every point a drag may change.
        std::vector<bool> isFree(kOutlineCapacity, false), touched(kOutlineCapacity, false);
        for (const Relation& r : kRelations[type])
            for (int i = 1; i <= (r.half ? N / 2 : N); ++i) {
                isFree[static_cast<std::size_t>(FreeIndex(r, S, i))] = true;
                touched[static_cast<std::size_t>(FreeIndex(r, S, i))] = true;
                touched[static_cast<std::size_t>(PartnerIndex(r, S, i))] = true;
            }
        std::vector<int> handles;
        for (int i = 0; i < kOutlineCapacity; ++i)
            if (isFree[static_cast<std::size_t>(i)]) handles.push_back(i);

        for (int step = 0; step < 40; ++step) {
            // Push a handle off its segment, at right angles to it, by at
            // most 8 units and less near the corners, so the outline stays
            // simple; the cursor lands on whole pixels.
            const int d = handles[static_cast<std::size_t>(rng.Below(static_cast<int>(handles.size())))];
            const int k = d / S, i = d % S;
            const Point a = initial[static_cast<std::size_t>(k * S)];
            const Point b = initial[static_cast<std::size_t>((k + 1) * S)];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double t = static_cast<double>(i) / S;
            const double reach = 8.0 * std::min({1.0, 2 * t, 2 * (1 - t)}) * rng.Signed();
            const Point& p = initial[static_cast<std::size_t>(d)];
            const double x = p.x - (b.y - a.y) / len * reach, y = p.y + (b.x - a.x) / len * reach;
            const EditorState editor{d};
            ASSERT_TRUE(DragStep(editor, st, view, static_cast<int>(std::lround(x)) + kW / 2,
                                 static_cast<int>(std::lround(y)) + kH / 2));

            for (const Bound& rel : relations)
                for (int j = 1; j <= (rel.rel.half ? N / 2 : N); ++j) {
                    const Point want = rel.motion(st.Outline[static_cast<std::size_t>(FreeIndex(rel.rel, S, j))]);
                    const Point got = st.Outline[static_cast<std::size_t>(PartnerIndex(rel.rel, S, j))];
                    ASSERT_NEAR(got.x, want.x, 1e-9) << "segment " << rel.rel.segment << " point " << j << " to segment "
                                                     << rel.rel.partner << ", after dragging " << d;
                    ASSERT_NEAR(got.y, want.y, 1e-9) << "segment " << rel.rel.segment << " point " << j << " to segment "
                                                     << rel.rel.partner << ", after dragging " << d;
                }
        }
        // Corners, middle points, edges that are neither free nor partner,
        // the closing point and everything beyond stay as they were.
        for (int i = 0; i < kOutlineCapacity; ++i) {
            if (!touched[static_cast<std::size_t>(i)]) {
                EXPECT_EQ(st.Outline[static_cast<std::size_t>(i)], initial[static_cast<std::size_t>(i)]) << "index " << i;
            }
        }

        for (int displaySize : {3, 5, 12}) {
            for (const auto& [w, h] : {std::pair{826, 653}, std::pair{400, 300}}) {
                const test::CoverageReport r = test::CheckFrameCoverage(st, DisplayScaleOf(displaySize), w, h);
                EXPECT_TRUE(r.Ok()) << "display size " << displaySize << ", " << w << " x " << h << ": " << r.Describe();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, DragRelations, ::testing::Range(1, 33),
                         [](const ::testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

}  // namespace
}  // namespace tilora
