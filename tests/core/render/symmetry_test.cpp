// The symmetry overlay: every rotation centre it shows turns the drawn
// tiling onto itself, and its kinds of elements are those the type's name
// promises (C3, C4, C6: 3-, 4-, 6-fold centres; C: half-turns; G: glides).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "edit/editing.hpp"
#include "render/frame.hpp"
#include "render/symmetry.hpp"
#include "raster/raster_canvas.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {

struct Centroid {
    double x = 0, y = 0;
};

Centroid CentroidOf(const std::vector<IntPoint>& p) {
    Centroid c;
    for (const IntPoint& q : p) {
        c.x += q.x;
        c.y += q.y;
    }
    c.x /= static_cast<double>(p.size());
    c.y /= static_cast<double>(p.size());
    return c;
}

// Every tile well inside the area, turned about each centre by its angle,
// lands on a drawn tile: same number of points, every point within 2.5
// pixels of one of that tile's points.
void ExpectCentresMapTheTiling(const TileDesign& st, const ViewSettings& view, const std::string& what) {
    ViewSettings plain = view;
    plain.ShowHandles = plain.ShowBaseOutline = plain.ShowSymmetry = false;
    test::RecordingCanvas canvas;
    PaintFrame(st, plain, canvas);
    const std::vector<test::RecordedPolygon>& tiles = canvas.polygons;
    std::vector<Centroid> centroids;
    for (const auto& t : tiles) centroids.push_back(CentroidOf(t.points));
    const SymmetryElements e = SymmetryInView(st, view);
    ASSERT_FALSE(e.centres.empty() && e.axes.empty() && !e.lattice) << what;
    const double s = view.DisplayScale;
    int checked = 0;
    for (const RotationCentre& c : e.centres) {
        const double cx = s * c.at.x + OriginX(view), cy = s * c.at.y + OriginY(view);
        // only centres well inside, so that the turned tiles stay in the area
        if (cx < 200 || cx > view.Width - 200 || cy < 200 || cy > view.Height - 200) continue;
        const double angle = 2 * kPiDouble / c.order;
        const double ca = std::cos(angle), sa = std::sin(angle);
        for (const auto& t : tiles) {
            const Centroid m = CentroidOf(t.points);
            if (std::hypot(m.x - cx, m.y - cy) > 150) continue;
            std::vector<Centroid> turned;
            for (const IntPoint& q : t.points)
                turned.push_back({cx + ca * (q.x - cx) - sa * (q.y - cy), cy + sa * (q.x - cx) + ca * (q.y - cy)});
            Centroid tm{cx + ca * (m.x - cx) - sa * (m.y - cy), cy + sa * (m.x - cx) + ca * (m.y - cy)};
            bool found = false;
            for (std::size_t k = 0; k < tiles.size() && !found; ++k) {
                if (tiles[k].points.size() != t.points.size()) continue;
                if (std::hypot(centroids[k].x - tm.x, centroids[k].y - tm.y) > 2.5) continue;
                bool all = true;
                for (const Centroid& p : turned) {
                    bool near = false;
                    for (const IntPoint& q : tiles[k].points) near = near || std::hypot(q.x - p.x, q.y - p.y) <= 2.5;
                    all = all && near;
                }
                found = all;
            }
            EXPECT_TRUE(found) << what << ": the " << c.order << "-fold centre at (" << c.at.x << ", " << c.at.y
                               << ") turns the tile around (" << m.x << ", " << m.y << ") onto no drawn tile";
            ++checked;
            if (!found) return;
        }
    }
    if (!e.centres.empty()) {
        EXPECT_GT(checked, 0) << what << ": no centre well inside the area";
    }
}

class SymmetryOverlay : public ::testing::TestWithParam<int> {};

TEST_P(SymmetryOverlay, EveryRotationCentreTurnsTheTilingOntoItself) {
    const int type = GetParam();
    ExpectCentresMapTheTiling(InitialDesign(type, 9), test::MakeView(5), "type " + std::to_string(type));
    // also at another scale, moved, and after drags (the lattice of type 17
    // and the outline change; the centres must still hold)
    ViewSettings moved = test::MakeView(8);
    moved.OffsetX = -1234;
    moved.OffsetY = 777;
    TileDesign dragged = InitialDesign(type, 9);
    std::vector<std::int32_t> handles;
    ForEachHandleIndex(type, 9, [&](std::int32_t k) { handles.push_back(k); });
    const ViewSettings at1 = test::MakeView(5);
    for (std::size_t n = 0; n < handles.size(); n += 3) {
        const IntPoint p = HandlePixel(dragged, at1, handles[n]);
        DragStep(EditorState{handles[n]}, dragged, at1, p.x + 3, p.y - 2);
    }
    ExpectCentresMapTheTiling(dragged, moved, "dragged type " + std::to_string(type));
}

// The kinds promised by the name: "C3", "C4", "C6" a centre of that order,
// a "C" followed by anything else a half-turn, "G" glide axes; no "C": no
// centres unless glides cross (two glides give a half-turn, as in pgg); no
// "G": no axes. Never a mirror.
TEST_P(SymmetryOverlay, MarkerKindsMatchTheTypesName) {
    const int type = GetParam();
    const std::string label(TypeLabels()[static_cast<std::size_t>(type - 1)]);
    const std::string code = label.substr(label.rfind(' ') + 1);
    std::set<int> promised;
    bool glides = false, turns = false;
    for (std::size_t k = 0; k < code.size(); ++k) {
        if (code[k] == 'G') glides = true;
        if (code[k] != 'C') continue;
        turns = true;
        const char next = k + 1 < code.size() ? code[k + 1] : ' ';
        promised.insert(next == '3' ? 3 : next == '4' ? 4 : next == '6' ? 6 : 2);
    }
    ViewSettings view = test::MakeView(3);
    const SymmetryElements e = SymmetryInView(InitialDesign(type, 9), view);
    std::set<int> shown;
    for (const RotationCentre& c : e.centres) shown.insert(c.order);
    for (const int order : promised) EXPECT_TRUE(shown.count(order)) << label << ": no " << order << "-fold centre";
    EXPECT_EQ(!e.axes.empty(), glides) << label;
    std::set<long> directions;
    for (const SymmetryAxis& a : e.axes)
        directions.insert(std::lround(std::atan2(a.to.y - a.from.y, a.to.x - a.from.x) * 1000) % 3142);
    if (!turns && directions.size() < 2) {
        EXPECT_TRUE(shown.empty()) << label << ": centres without a C";
    }
    for (const SymmetryAxis& a : e.axes)
        EXPECT_GT(std::hypot(a.glide.x, a.glide.y), 1.0) << label << ": a mirror axis";
    EXPECT_TRUE(e.lattice) << label;
}

// Far from the origin the elements are there as near it.
TEST_P(SymmetryOverlay, FarFromTheOriginTheSameKindsAndAboutAsMany) {
    const int type = GetParam();
    const TileDesign st = InitialDesign(type, 9);
    const ViewSettings near = test::MakeView(3);
    ViewSettings far = near;
    far.OffsetX = -150000;
    far.OffsetY = 108000;
    const SymmetryElements a = SymmetryInView(st, near), b = SymmetryInView(st, far);
    std::set<int> ka, kb;
    for (const RotationCentre& c : a.centres) ka.insert(c.order);
    for (const RotationCentre& c : b.centres) kb.insert(c.order);
    EXPECT_EQ(ka, kb) << "type " << type;
    EXPECT_NEAR(static_cast<double>(b.centres.size()), static_cast<double>(a.centres.size()),
                0.25 * static_cast<double>(a.centres.size()) + 8) << "type " << type;
    EXPECT_NEAR(static_cast<double>(b.axes.size()), static_cast<double>(a.axes.size()),
                0.25 * static_cast<double>(a.axes.size()) + 4) << "type " << type;
}

// Each centre and each axis is listed once, and a panned view lists the
// same elements where the two views overlap (the elements are derived once
// per outline and only listed per view).
TEST_P(SymmetryOverlay, EachElementOnceAndAPanKeepsThem) {
    const int type = GetParam();
    const TileDesign st = InitialDesign(type, 9);
    const ViewSettings a = test::MakeView(3);
    ViewSettings b = a;
    b.OffsetX += 137;
    b.OffsetY -= 59;
    const SymmetryElements ea = SymmetryInView(st, a), eb = SymmetryInView(st, b);
    for (std::size_t i = 0; i < ea.centres.size(); ++i)
        for (std::size_t j = i + 1; j < ea.centres.size(); ++j)
            EXPECT_GT(std::hypot(ea.centres[i].at.x - ea.centres[j].at.x, ea.centres[i].at.y - ea.centres[j].at.y),
                      1.0 / 32)
                << "type " << type << ": a centre listed twice at (" << ea.centres[i].at.x << ", "
                << ea.centres[i].at.y << ")";
    const auto lineOf = [](const SymmetryAxis& x) {  // direction (mod 180 degrees) and distance from the origin
        double angle = std::atan2(x.to.y - x.from.y, x.to.x - x.from.x);
        if (angle < 0) angle += kPiDouble;
        if (angle >= kPiDouble - 1e-9) angle -= kPiDouble;
        return std::pair<double, double>{angle, -std::sin(angle) * x.from.x + std::cos(angle) * x.from.y};
    };
    for (std::size_t i = 0; i < ea.axes.size(); ++i)
        for (std::size_t j = i + 1; j < ea.axes.size(); ++j) {
            const auto p = lineOf(ea.axes[i]), q = lineOf(ea.axes[j]);
            EXPECT_FALSE(std::fabs(p.first - q.first) < 1e-6 && std::fabs(p.second - q.second) < 1e-3)
                << "type " << type << ": an axis listed twice";
        }
    // the part both views show, in model units, well inside both
    const double s = a.DisplayScale;
    const double x0 = std::max(-OriginX(a), -OriginX(b)) / s + 20, x1 = std::min(a.Width - OriginX(a), b.Width - OriginX(b)) / s - 20;
    const double y0 = std::max(-OriginY(a), -OriginY(b)) / s + 20, y1 = std::min(a.Height - OriginY(a), b.Height - OriginY(b)) / s - 20;
    const auto inside = [&](const Point& p) { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; };
    const auto listed = [&](const SymmetryElements& e) {
        std::set<std::tuple<long, long, int>> out;
        for (const RotationCentre& c : e.centres)
            if (inside(c.at)) out.insert({std::lround(c.at.x * 1000), std::lround(c.at.y * 1000), c.order});
        return out;
    };
    EXPECT_EQ(listed(ea), listed(eb)) << "type " << type;
}

INSTANTIATE_TEST_SUITE_P(Types, SymmetryOverlay, ::testing::Range(1, 33),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

// The overlay keeps what it drew for the last design and view and draws it
// again while neither changes. Drawn right after another frame, a frame
// shows what it shows when drawn first on a thread that has drawn nothing
// else (after another type, so that nothing derived for it is left over).
TEST(SymmetryOverlay, AFrameAfterAnotherShowsWhatItShowsAlone) {
    const auto pixels = [](const TileDesign& st, const ViewSettings& view) {
        RasterCanvas canvas;
        canvas.SetThreads(RasterCanvas::Threads::kOne);
        canvas.Reset(view.Width, view.Height);
        PaintFrame(st, view, canvas);
        const std::uint32_t* p = canvas.Pixels();
        return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(view.Width) * view.Height);
    };
    const auto dragged = [](int type, int handleNumber, int dx, int dy) {
        TileDesign st = InitialDesign(type, 9);
        std::vector<std::int32_t> handles;
        ForEachHandleIndex(type, 9, [&](std::int32_t k) { handles.push_back(k); });
        const std::int32_t k = handles[static_cast<std::size_t>(handleNumber) % handles.size()];
        const ViewSettings at = test::MakeView(3);
        const IntPoint p = HandlePixel(st, at, k);
        DragStep(EditorState{k}, st, at, p.x + dx, p.y + dy);
        return st;
    };
    struct Case {
        std::string what;
        TileDesign first, second;
        ViewSettings firstView, secondView;
    };
    std::vector<Case> cases;
    for (const int type : {7, 14, 17, 25, 29, 31}) {
        const TileDesign st = InitialDesign(type, 9);
        ViewSettings view = test::MakeView(3);
        view.ShowSymmetry = true;
        const std::string name = "type " + std::to_string(type) + ": ";
        ViewSettings panned = view;
        panned.OffsetX += 1;
        cases.push_back({name + "panned a pixel across", st, st, view, panned});
        panned = view;
        panned.OffsetY -= 1;
        cases.push_back({name + "panned a pixel down", st, st, view, panned});
        ViewSettings zoomed = view;
        zoomed.DisplayScale *= 1.07;
        cases.push_back({name + "zoomed", st, st, view, zoomed});
        ViewSettings smaller = view;
        smaller.Width -= 10;
        cases.push_back({name + "a narrower area", st, st, view, smaller});
        ViewSettings scaled = view;
        scaled.PixelRatio = 2;
        scaled.DisplayScale *= 2;
        scaled.Width *= 2;
        scaled.Height *= 2;
        cases.push_back({name + "a scaled screen", st, st, view, scaled});
        // drags of several handles: some change the lattice, some only the
        // outline (which the tile's own turns of type 7 depend on)
        for (int n = 0; n < 4; ++n)
            cases.push_back({name + "handle " + std::to_string(n) + " dragged", st, dragged(type, n * 3, 9, -6), view, view});
        TileDesign moved = st;
        moved.Outline[0].x += 3;
        cases.push_back({name + "the base tile's first point moved", st, moved, view, view});
    }
    for (const Case& c : cases) {
        pixels(c.first, c.firstView);
        const std::vector<std::uint32_t> after = pixels(c.second, c.secondView);
        std::vector<std::uint32_t> alone;
        std::thread([&] {
            pixels(InitialDesign(c.second.TileType == 1 ? 2 : 1, 9), c.secondView);
            alone = pixels(c.second, c.secondView);
        }).join();
        EXPECT_TRUE(after == alone) << c.what;
    }
}

// The wallpaper groups the issue names: type 14 shows p6 (2-, 3- and
// 6-fold centres), type 19 p4 (2- and 4-fold), type 25 pgg (half-turns and
// glides in two directions).
TEST(SymmetryOverlay, Types14And19And25ShowP6P4Pgg) {
    const auto orders = [](int type) {
        std::set<int> o;
        for (const RotationCentre& c : SymmetryInView(InitialDesign(type, 9), test::MakeView(3)).centres)
            o.insert(c.order);
        return o;
    };
    EXPECT_EQ(orders(14), (std::set<int>{2, 3, 6}));
    EXPECT_EQ(orders(19), (std::set<int>{2, 4}));
    EXPECT_EQ(orders(25), (std::set<int>{2}));
    std::set<long> directions;
    for (const SymmetryAxis& a : SymmetryInView(InitialDesign(25, 9), test::MakeView(3)).axes)
        directions.insert(std::lround(std::atan2(a.to.y - a.from.y, a.to.x - a.from.x) * 1000) % 3142);
    EXPECT_EQ(directions.size(), 2u);
}

}  // namespace
}  // namespace tilora
