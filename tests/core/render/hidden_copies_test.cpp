// Copies of the tile that lie wholly outside the area are passed over when
// the canvas shows only the area. What such a canvas gets must be exactly
// what a canvas that keeps everything gets, less those copies: the same
// polygons in the same order, the same colours, the same cut of the tiling
// budget, the same base outline and handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "model/catalogue.hpp"
#include "raster/aa_canvas.hpp"
#include "raster/antialiased_frame.hpp"
#include "render/frame.hpp"
#include "storage/apply_tile.hpp"
#include "storage/examples.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {

// Records like test::RecordingCanvas and says it shows only the area.
class AreaCanvas final : public Canvas {
public:
    void SetPenColor(Color c) override { rec.SetPenColor(c); }
    void SetPenWidth(int w) override { rec.SetPenWidth(w); }
    void SetBrushColor(Color c) override { rec.SetBrushColor(c); }
    void SetBrushClear() override { rec.SetBrushClear(); }
    void Polygon(const IntPoint* p, int n) override { rec.Polygon(p, n); }
    void Ellipse(int l, int t, int r, int b) override { rec.Ellipse(l, t, r, b); }
    void Polyline(const IntPoint* p, int n) override { rec.Polyline(p, n); }
    bool ShowsOnlyTheArea() const override { return true; }
    test::RecordingCanvas rec;
};

bool Same(const test::RecordedPolygon& a, const test::RecordedPolygon& b) {
    return a.points == b.points && a.pen == b.pen && a.penWidth == b.penWidth && a.brush == b.brush;
}

// Whether the polygon lies wholly outside the w x h area, beyond the reach
// of a pen of the given width (a wide pen's mitres reach twice its width).
bool WhollyOutside(const test::RecordedPolygon& p, int w, int h, int penWidth) {
    const std::int64_t reach = 2 * std::int64_t{penWidth} + 1;
    std::int64_t x0 = p.points[0].x, x1 = x0, y0 = p.points[0].y, y1 = y0;
    for (const IntPoint& q : p.points) {
        x0 = std::min<std::int64_t>(x0, q.x); x1 = std::max<std::int64_t>(x1, q.x);
        y0 = std::min<std::int64_t>(y0, q.y); y1 = std::max<std::int64_t>(y1, q.y);
    }
    return x1 + reach < 0 || y1 + reach < 0 || x0 - reach >= w || y0 - reach >= h;
}

struct Case {
    std::string name;
    int type;
    TileDesign design;
    ViewSettings view;
    bool someOutside = true;  // the case has copies wholly outside the area
};

// 250 points spread over +-reach units around the tile: every copy reaches
// far, and the frame's budget cuts the tiling.
TileDesign Spread(int type, double reach, double height) {
    TileDesign st = InitialDesign(type, 9);
    std::mt19937 rng(static_cast<unsigned>(type * 7 + 1));
    std::uniform_real_distribution<double> across(-reach, reach), down(-height, height);
    st.LastPointIndex = 249;
    for (int k = 0; k < 250; ++k) st.Outline[static_cast<std::size_t>(k)] = Point{across(rng), down(rng)};
    return st;
}

// 250 points on an ellipse of the given half axes around the tile: the
// rows of every copy rise and fall once, and the budget cuts the tiling.
TileDesign Ring(int type, double reach, double height) {
    TileDesign st = InitialDesign(type, 9);
    st.LastPointIndex = 249;
    for (int k = 0; k < 250; ++k) {
        const double t = 6.283185307179586 * k / 250;
        st.Outline[static_cast<std::size_t>(k)] = Point{reach * std::cos(t), height * std::sin(t)};
    }
    return st;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (int type = 1; type <= kTypeCount; ++type) {
        const std::string t = "type " + std::to_string(type);
        cases.push_back({t + " centred", type, InitialDesign(type, 9), test::MakeView(3)});
        cases.push_back({t + " small odd area", type, InitialDesign(type, 9), test::MakeView(5, 131, 77)});
        ViewSettings moved = test::MakeView(12, 400, 300);
        moved.OffsetX = -12345;
        moved.OffsetY = 6789;
        cases.push_back({t + " moved", type, InitialDesign(type, 19), moved});
        ViewSettings wide = test::MakeView(3, 300, 500);
        wide.BorderWidth = 5;
        cases.push_back({t + " wide border", type, InitialDesign(type, 9), wide});
        // a tile dragged far to one side: most copies outside
        TileDesign shifted = InitialDesign(type, 9);
        for (int k = 0; k <= shifted.LastPointIndex; ++k) shifted.Outline[static_cast<std::size_t>(k)].x += 700;
        cases.push_back({t + " shifted tile", type, shifted, test::MakeView(3, 500, 400)});
        cases.push_back({t + " far-reaching, cut", type, Spread(type, 3000, 3000), test::MakeView(3, 200, 150), false});
        // reaching far across but flat: the rows above and below lie outside,
        // and the copies passed over there are charged to the same budget
        cases.push_back({t + " wide and flat", type, Spread(type, 3000, 20), test::MakeView(3, 200, 150), false});
        // the same with rows that rise and fall once: the copies passed over
        // beside the area are charged without projecting their points
        cases.push_back({t + " far-reaching ring, cut", type, Ring(type, 3000, 3000), test::MakeView(3, 200, 150), false});
        cases.push_back({t + " wide and flat ring", type, Ring(type, 3000, 20), test::MakeView(3, 200, 150), false});
        cases.push_back({t + " no height", type, InitialDesign(type, 9), test::MakeView(5, 826, 0), false});
    }
    // Smooth edges bulge beyond the box of a copy's points: the curves of
    // the examples, at a large and a small scale.
    for (int k = 1; k <= kExampleCount; ++k) {
        TileDesign st = InitialDesign(1, 9);
        ApplyTileData(st, Example(k));
        for (const int size : {3, 12}) {
            ViewSettings smooth = test::MakeView(size, 331, 217);
            smooth.SmoothEdges = true;
            cases.push_back({"example " + std::to_string(k) + " smooth, size " + std::to_string(size), st.TileType, st,
                             smooth, size == 3});
        }
    }
    return cases;
}

TEST(HiddenCopies, AreLeftOutAndNothingElseChanges) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        test::RecordingCanvas all;
        AreaCanvas area;
        const FrameResult ra = PaintFrame(c.design, c.view, all);
        const FrameResult rb = PaintFrame(c.design, c.view, area);
        EXPECT_EQ(ra.TilingCut, rb.TilingCut);
        EXPECT_EQ(ra.OutlineCrosses, rb.OutlineCrosses);
        const auto& kept = area.rec.polygons;
        const int pen = static_cast<int>(std::lround(std::max(1.0, c.view.BorderWidth)));
        std::size_t n = 0;
        int left = 0;
        for (const test::RecordedPolygon& p : all.polygons) {
            if (n < kept.size() && Same(p, kept[n])) {
                ++n;
                continue;
            }
            ++left;
            ASSERT_TRUE(WhollyOutside(p, c.view.Width, c.view.Height, pen))
                << "a copy reaching into the area was left out (polygon " << n << " of the kept ones)";
        }
        EXPECT_EQ(n, kept.size()) << "the kept polygons are not those of the whole frame in order";
        ASSERT_EQ(all.ellipses.size(), area.rec.ellipses.size());
        if (c.someOutside) {
            EXPECT_GT(left, 0);
        }
    }
}

// The anti-aliased frame passes over the same copies: its pixels are those
// of the frame that hands every copy to the canvas.
class KeepEverything final : public test::ForwardingCanvas {
public:
    using ForwardingCanvas::ForwardingCanvas;
    void SetPenWidthReal(double w) override { target_.SetPenWidthReal(w); }
    void Polyline(const IntPoint* p, int n) override { target_.Polyline(p, n); }
    bool WantsRealPoints() const override { return target_.WantsRealPoints(); }
    double SmoothEdgeTolerance() const override { return target_.SmoothEdgeTolerance(); }
    void RealPolygon(const Point* p, int n, const IntPoint* px, int pn) override { target_.RealPolygon(p, n, px, pn); }
    void RealPolyline(const Point* p, int n) override { target_.RealPolyline(p, n); }
    void SetDrawingDecorations(bool on) override { target_.SetDrawingDecorations(on); }
    bool ShowsOnlyTheArea() const override { return false; }
};

TEST(HiddenCopies, AntialiasedFramesKeepTheirPixels) {
    for (const Case& c : Cases()) {
        if (c.view.Height == 0 || c.name.find("cut") != std::string::npos || c.name.find("flat") != std::string::npos)
            continue;  // nothing to see, or the same cut either way (above)
        SCOPED_TRACE(c.name);
        for (const bool smooth : {false, true}) {
            ViewSettings view = c.view;
            view.SmoothEdges = view.SmoothEdges || smooth;
            AaCanvas skipping, whole;
            skipping.Reset(view.Width, view.Height);
            whole.Reset(view.Width, view.Height);
            PaintAntialiasedFrame(c.design, view, skipping);
            AntialiasedFrameCanvas adapter(whole);
            KeepEverything everything(adapter);
            PaintFrame(c.design, view, everything);
            const std::size_t n = static_cast<std::size_t>(view.Width) * static_cast<std::size_t>(view.Height);
            ASSERT_TRUE(std::equal(skipping.Pixels(), skipping.Pixels() + n, whole.Pixels())) << "smooth " << smooth;
        }
    }
}

// A fin drawn far beyond the outline: a copy that lies wholly outside the
// area but whose fin reaches into it is still drawn, so the fin is.
TEST(HiddenCopies, ACopyWhoseDecorationReachesIntoTheAreaIsKept) {
    for (const int type : {1, 5, 14, 18, 25}) {
        SCOPED_TRACE("type " + std::to_string(type));
        TileDesign design = InitialDesign(type, 9);
        Decoration fin;
        fin.Kind = DecorationKind::Line;
        fin.Points = {Point{0, 0}, Point{160, 110}};
        fin.LineWidth = 2;
        design.Decorations.push_back(fin);
        const ViewSettings view = test::MakeView(3, 640, 420);
        test::RecordingCanvas all;
        AreaCanvas area;
        PaintFrame(design, view, all);
        PaintFrame(design, view, area);
        // a fin with a point inside the area
        const auto reaches = [&](const test::RecordedPolyline& line) {
            for (const IntPoint& q : line.points)
                if (q.x >= 0 && q.y >= 0 && q.x < view.Width && q.y < view.Height) return true;
            return false;
        };
        std::vector<std::vector<IntPoint>> kept;
        for (const auto& line : area.rec.polylines) kept.push_back(line.points);
        int inside = 0;
        for (const auto& line : all.polylines) {
            if (!reaches(line)) continue;
            ++inside;
            EXPECT_NE(std::find(kept.begin(), kept.end(), line.points), kept.end())
                << "a fin reaching into the area is missing";
        }
        EXPECT_GT(inside, 0);
    }
}

}  // namespace
}  // namespace tilora
