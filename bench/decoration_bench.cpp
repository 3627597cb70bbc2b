// Decorated frames beside plain ones: a tile with 10 decorations of 200
// points in all (strokes, filled shapes, eyes) drawn in every copy, at 4K and
// display size 3, on one thread, for the types with the most copies; the
// same frame without decorations is the reference; the decorated frame with
// the figures in blocks of four pixels, as where the processor has no
// AVX-512; the decorated frame drawn copy by copy (each copy's points mapped,
// the borders drawn again) as the frame does on canvases that take no
// figures; and the renderer's own share of both, onto a canvas that draws
// nothing. Compare the pairs of one
// run (--benchmark_repetitions, medians).
#include <benchmark/benchmark.h>

#include <cmath>

#include "model/catalogue.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"

namespace tilora {
namespace {

constexpr int kWidth = 3840, kHeight = 2160;

// Six strokes of 25 points, two filled shapes of 20 and two eyes of a
// centre each (flattened to their size on the screen): 200 points given.
DecorationList TenDecorations() {
    DecorationList list;
    for (int s = 0; s < 6; ++s) {
        Decoration d;
        d.Kind = DecorationKind::Freehand;
        d.LineWidth = 1.5;
        d.LineColour = DecorationColour{true, kBlack};
        for (int k = 0; k < 25; ++k)
            d.Points.push_back(Point{-30.0 + 2.4 * k, -30.0 + 10.0 * s + 3.0 * std::sin(k * 0.7)});
        list.push_back(d);
    }
    for (int s = 0; s < 2; ++s) {
        Decoration d;
        d.Kind = DecorationKind::Shape;
        d.LineWidth = 0.8;
        d.Filled = true;
        d.FillColour = DecorationColour{true, kBlack};
        for (int k = 0; k < 20; ++k) {
            const double a = 2 * 3.141592653589793 * k / 20;
            d.Points.push_back(Point{-15.0 + 30.0 * s + 8 * std::cos(a), 25 + 5 * std::sin(a)});
        }
        list.push_back(d);
    }
    for (int s = 0; s < 2; ++s) {
        Decoration d;
        d.Kind = DecorationKind::Ellipse;
        d.Points = {Point{-8.0 + 16.0 * s, -38}};
        d.RadiusX = d.RadiusY = 4;
        d.LineWidth = 0.6;
        d.Filled = true;
        d.FillColour = DecorationColour{false, kWhite};
        list.push_back(d);
    }
    return list;
}

// The measured design: the type's initial tile, with or without the ten
// decorations, and the 4K view at display size 3.
TileDesign MeasuredDesign(benchmark::State& state, bool decorated) {
    TileDesign st = InitialDesign(static_cast<int>(state.range(0)), 9);
    if (decorated) st.Decorations = TenDecorations();
    return st;
}

ViewSettings FourKView() {
    ViewSettings view;
    view.Width = kWidth;
    view.Height = kHeight;
    view.DisplayScale = DisplayScaleOf(3);
    return view;
}

// Frame after frame of the design through `target` into the raster canvas.
void MeasureFrames(benchmark::State& state, const TileDesign& st, RasterCanvas& canvas, Canvas& target) {
    const ViewSettings view = FourKView();
    for (auto _ : state) {
        canvas.Reset(kWidth, kHeight);
        PaintFrame(st, view, target);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
    }
}

// threads: 1 = one thread, 0 = the canvas's automatic choice (as the
// window draws).
void BM_DecoratedFrame(benchmark::State& state) {
    const TileDesign st = MeasuredDesign(state, state.range(1) != 0);
    RasterCanvas canvas;
    canvas.SetThreads(state.range(2) == 1 ? RasterCanvas::Threads::kOne : RasterCanvas::Threads::kAuto);
    MeasureFrames(state, st, canvas, canvas);
}

// The decorated frame on one thread with the figures copied in blocks of
// four pixels, as on processors without AVX-512 (beside BM_DecoratedFrame,
// which takes blocks of 16 where the processor has them).
void BM_DecoratedFrameBlocksOfFour(benchmark::State& state) {
    const TileDesign st = MeasuredDesign(state, true);
    RasterCanvas canvas;
    canvas.SetThreads(RasterCanvas::Threads::kOne);
    RasterCanvas::AllowWideFigureBlocks(false);
    MeasureFrames(state, st, canvas, canvas);
    RasterCanvas::AllowWideFigureBlocks(true);
}

// The decorated frame as it was drawn before figures: every copy's points
// mapped and drawn as polylines and polygons, the borders drawn again (the
// raster canvas behind a canvas that takes no figures).
class CopyByCopyCanvas final : public Canvas {
public:
    explicit CopyByCopyCanvas(RasterCanvas& target) : target_(target) {}
    void SetPenColor(Color c) override { target_.SetPenColor(c); }
    void SetPenWidth(int w) override { target_.SetPenWidth(w); }
    void SetBrushColor(Color c) override { target_.SetBrushColor(c); }
    void SetBrushClear() override { target_.SetBrushClear(); }
    void Polygon(const IntPoint* p, int n) override { target_.Polygon(p, n); }
    void Ellipse(int l, int t, int r, int b) override { target_.Ellipse(l, t, r, b); }
    void Polyline(const IntPoint* p, int n) override { target_.Polyline(p, n); }
    bool ShowsOnlyTheArea() const override { return true; }

private:
    RasterCanvas& target_;
};

void BM_DecoratedFrameCopyByCopy(benchmark::State& state) {
    const TileDesign st = MeasuredDesign(state, true);
    RasterCanvas canvas;
    canvas.SetThreads(RasterCanvas::Threads::kOne);
    CopyByCopyCanvas copyByCopy(canvas);
    MeasureFrames(state, st, canvas, copyByCopy);
}

// The renderer's own share: the same frames onto a canvas that draws
// nothing (placing the copies, mapping the decorations' points, the calls).
class NothingCanvas final : public Canvas {
public:
    void SetPenColor(Color) override {}
    void SetPenWidth(int) override {}
    void SetBrushColor(Color) override {}
    void SetBrushClear() override {}
    void Polygon(const IntPoint* p, int n) override { benchmark::DoNotOptimize(p + n); }
    void Ellipse(int, int, int, int) override {}
    void Polyline(const IntPoint* p, int n) override { benchmark::DoNotOptimize(p + n); }
};

void BM_DecoratedGeometry(benchmark::State& state) {
    const TileDesign st = MeasuredDesign(state, state.range(1) != 0);
    const ViewSettings view = FourKView();
    NothingCanvas canvas;
    for (auto _ : state) benchmark::DoNotOptimize(PaintFrame(st, view, canvas));
}

BENCHMARK(BM_DecoratedGeometry)
    ->ArgNames({"type", "decorated"})
    ->ArgsProduct({{1, 14, 17, 18, 25}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecoratedFrame)
    ->ArgNames({"type", "decorated", "threads"})
    ->ArgsProduct({{1, 14, 17, 18, 25}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DecoratedFrameBlocksOfFour)
    ->ArgName("type")
    ->Arg(1)->Arg(14)->Arg(17)->Arg(18)->Arg(25)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DecoratedFrameCopyByCopy)
    ->ArgName("type")
    ->Arg(1)->Arg(14)->Arg(17)->Arg(18)->Arg(25)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tilora

BENCHMARK_MAIN();
