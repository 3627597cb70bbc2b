// Frames with smooth edges and frames drawn from real points.
//
// With "Kanten als Kurven" every copy of the tile is the flattened curve of
// the model outline, mapped by the copy's own turn, mirror and shift. The
// tiling must stay free of gaps and overlaps for every type once the edges
// are bent (random drags and the built-in examples), and a canvas that takes
// real points must get the very tiles the classic frame draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"
#include "storage/apply_tile.hpp"
#include "storage/examples.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"
#include "support/split_mix.hpp"

namespace tilora {
namespace {

using SplitMix = ::tilora::test::SplitMix;

// The type's initial tile with its edges bent by random drags of the handles
// across their edge (the partner rules keep it a tile).
TileDesign BentDesign(int type, int N, std::uint64_t seed) {
    SplitMix rng{seed};
    constexpr int kW = 826, kH = 653;
    TileDesign st = InitialDesign(type, N);
    const ViewSettings view = test::MakeView(5, kW, kH);  // one model unit per pixel
    const int segments = TypeInfo(type).Segments;
    std::vector<int> handles;
    ForEachHandleIndex(type, N, [&](std::int32_t k) { handles.push_back(k); });
    if (handles.empty()) return st;
    const OutlineArray initial = st.Outline;
    for (int step = 0; step < 16; ++step) {
        const int d = handles[static_cast<std::size_t>(rng.Below(static_cast<int>(handles.size())))];
        const int S = N + 1, k = d / S, i = d % S;
        const Point a = initial[static_cast<std::size_t>(k * S)];
        const Point b = initial[static_cast<std::size_t>(((k + 1) * S) % (segments * S))];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const double t = static_cast<double>(i) / S;
        const double reach = 14.0 * std::min({1.0, 2 * t, 2 * (1 - t)}) * rng.Signed();
        const Point& p = st.Outline[static_cast<std::size_t>(d)];
        const EditorState editor{d};
        DragStep(editor, st, view, static_cast<int>(std::lround(p.x - (b.y - a.y) / len * reach)) + kW / 2,
                 static_cast<int>(std::lround(p.y + (b.x - a.x) / len * reach)) + kH / 2);
    }
    return st;
}

struct AreaSize {
    int w, h;
};

class SmoothCoverage : public ::testing::TestWithParam<int> {};

TEST_P(SmoothCoverage, BentTilesWithSmoothEdgesCoverEveryPixelOnce) {
    const int type = GetParam();
    for (const int N : {7, 9}) {
        const TileDesign st = BentDesign(type, N, 0x5300Du + static_cast<std::uint64_t>(type * 31 + N));
        for (const int d : {3, 8, 12})
            for (const AreaSize a : {AreaSize{826, 653}, AreaSize{300, 9}, AreaSize{1200, 800}}) {
                const test::CoverageReport r = test::CheckFrameCoverage(st, DisplayScaleOf(d), a.w, a.h, true);
                EXPECT_TRUE(r.Ok()) << "type " << type << ", N = " << N << ", display size " << d << ", area "
                                    << a.w << " x " << a.h << ": " << r.Describe();
            }
    }
}

// Polygons handed to a canvas that takes real points, with the pixel
// polygon the classic frame draws for each.
class RealRecorder final : public test::SilentCanvas {
public:
    void Polygon(const IntPoint*, int) override { ++integerCalls; }
    bool WantsRealPoints() const override { return true; }
    double SmoothEdgeTolerance() const override { return tolerance; }
    void RealPolygon(const Point* points, int count, const IntPoint* pixels, int pixelCount) override {
        real.emplace_back(points, points + count);
        classic.emplace_back(pixels, pixels + pixelCount);
    }
    std::vector<std::vector<Point>> real;
    std::vector<std::vector<IntPoint>> classic;
    int integerCalls = 0;
    double tolerance = Canvas::SmoothEdgeTolerance();
};

TEST_P(SmoothCoverage, RealPointsGiveTheClassicTilesUnrounded) {
    const int type = GetParam();
    const TileDesign st = BentDesign(type, 9, 0xBEEFu + static_cast<std::uint64_t>(type));
    for (const bool smooth : {false, true}) {
        ViewSettings view = test::MakeView(7);
        view.SmoothEdges = smooth;
        test::RecordingCanvas classic;
        ViewSettings classicView = view;
        classicView.SmoothEdges = false;
        PaintFrame(st, classicView, classic);
        RealRecorder rec;
        PaintFrame(st, view, rec);
        EXPECT_EQ(rec.integerCalls, 0);
        ASSERT_EQ(rec.classic.size(), classic.polygons.size()) << "smooth " << smooth;
        const int n = OutlinePointCount(st);
        for (std::size_t t = 0; t < rec.classic.size(); ++t) {
            ASSERT_EQ(rec.classic[t], classic.polygons[t].points) << "polygon " << t;
            const std::vector<Point>& r = rec.real[t];
            if (!smooth) {
                ASSERT_EQ(static_cast<int>(r.size()), n);
                for (int k = 0; k < n; ++k) {
                    EXPECT_LE(std::fabs(r[static_cast<std::size_t>(k)].x - rec.classic[t][static_cast<std::size_t>(k)].x), 0.5 + 1e-9);
                    EXPECT_LE(std::fabs(r[static_cast<std::size_t>(k)].y - rec.classic[t][static_cast<std::size_t>(k)].y), 0.5 + 1e-9);
                }
            } else {
                // the curve passes through the copy's outline points, in
                // order, starting at point 0 (a span may take any number of
                // chords)
                const auto near = [&](std::size_t j, int k) {
                    const IntPoint& c = rec.classic[t][static_cast<std::size_t>(k)];
                    return std::fabs(r[j].x - c.x) <= 0.5 + 1e-6 && std::fabs(r[j].y - c.y) <= 0.5 + 1e-6;
                };
                ASSERT_FALSE(r.empty());
                EXPECT_TRUE(near(0, 0));
                std::size_t j = 0;
                for (int k = 1; k < n; ++k) {
                    ++j;
                    while (j < r.size() && !near(j, k)) ++j;
                    ASSERT_LT(j, r.size()) << "outline point " << k << " not on the curve";
                }
            }
            if (HasFailure()) return;
        }
    }
}

// A canvas that rounds real points to pixels gets its smooth copies as
// pixels straight away: they must be the real points a canvas that takes
// them (with the same chords) gets, rounded (ties to even), with runs on one
// pixel as one corner.
TEST_P(SmoothCoverage, PixelCanvasGetsTheRealCurvePointsRounded) {
    const int type = GetParam();
    const TileDesign st = BentDesign(type, 9, 0xF1A7u + static_cast<std::uint64_t>(type));
    for (const int d : {3, 8, 12}) {
        ViewSettings view = test::MakeView(d);
        view.SmoothEdges = true;
        view.OffsetX = 13 * d + 1;  // copies at other phases of the pixel grid
        view.OffsetY = -7;
        test::RecordingCanvas pixels;
        PaintFrame(st, view, pixels);
        RealRecorder real;
        real.tolerance = pixels.SmoothEdgeTolerance();
        PaintFrame(st, view, real);
        ASSERT_EQ(pixels.polygons.size(), real.real.size()) << "display size " << d;
        for (std::size_t t = 0; t < real.real.size(); ++t) {
            std::vector<IntPoint> rounded;
            for (const Point& p : real.real[t]) {
                const IntPoint q{RoundToPixel(p.x), RoundToPixel(p.y)};
                if (rounded.empty() || !(rounded.back() == q)) rounded.push_back(q);
            }
            while (rounded.size() > 1 && rounded.back() == rounded.front()) rounded.pop_back();
            ASSERT_EQ(pixels.polygons[t].points, rounded) << "display size " << d << ", polygon " << t;
        }
    }
}

// Hands every copy to the canvas: none is passed over as outside the area.
class EveryCopy final : public test::ForwardingCanvas {
public:
    using ForwardingCanvas::ForwardingCanvas;
    void SetPenWidthReal(double w) override { target_.SetPenWidthReal(w); }
    void Polyline(const IntPoint* p, int n) override { target_.Polyline(p, n); }
    bool ShowsOnlyTheArea() const override { return false; }
};

// The copies a smooth frame passes over beside the area (within the margin
// its curves need, none for edges that are straight lines) show nothing:
// its pixels are those of the frame that draws every copy. Straight and bent
// edges, borders of 1 and 5 pixels, views moved to other phases of the grid.
TEST_P(SmoothCoverage, CopiesPassedOverBesideTheAreaShowNothing) {
    const int type = GetParam();
    for (const bool bent : {false, true}) {
        const TileDesign st = bent ? BentDesign(type, 9, 0x51DEu + static_cast<std::uint64_t>(type)) : InitialDesign(type, 9);
        for (const int d : {3, 12})
            for (const double border : {1.0, 5.0}) {
                ViewSettings view = test::MakeView(d, 331, 217);
                view.SmoothEdges = true;
                view.BorderWidth = border;
                view.OffsetX = 17 * d - 5;
                view.OffsetY = 3 - 11 * d;
                RasterCanvas skipping, whole;
                skipping.SetParallel(false);
                whole.SetParallel(false);
                skipping.Reset(view.Width, view.Height);
                whole.Reset(view.Width, view.Height);
                PaintFrame(st, view, skipping);
                EveryCopy every(whole);
                PaintFrame(st, view, every);
                const std::size_t n = static_cast<std::size_t>(view.Width) * static_cast<std::size_t>(view.Height);
                ASSERT_TRUE(std::equal(skipping.Pixels(), skipping.Pixels() + n, whole.Pixels()))
                    << (bent ? "bent" : "straight") << " edges, display size " << d << ", border " << border;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SmoothCoverage, ::testing::Range(1, 33),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

TEST(SmoothCoverage, ExamplesWithSmoothEdgesCoverEveryPixelOnce) {
    for (int k = 1; k <= kExampleCount; ++k) {
        TileDesign st = InitialDesign(1, 9);
        ApplyTileData(st, Example(k));
        for (const int d : {3, 6, 12}) {
            const test::CoverageReport r = test::CheckFrameCoverage(st, DisplayScaleOf(d), 1200, 800, true);
            EXPECT_TRUE(r.Ok()) << "example " << k << ", display size " << d << ": " << r.Describe();
        }
    }
}

}  // namespace
}  // namespace tilora
