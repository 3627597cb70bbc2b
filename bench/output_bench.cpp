// The window's anti-aliased and smooth frames, and a poster page.
//
//   tilora_output_bench --benchmark_filter=Frame     frames of every type at
//       display size 3, 826 x 653 and 3840 x 2160: aliased and anti-aliased
//       (through the renderer's real points), each with straight and smooth
//       edges, run back to back so that they see the same load; for types
//       1, 14, 15 (bent) and 25 all four also on one thread (threads:1), to
//       show what the second thread gives and to compare work on a busy
//       machine (CPU time)
//   tilora_output_bench --benchmark_filter=Poster    an A1 page at 600 dpi
//       (14031 x 19866 pixels), anti-aliased with smooth edges, painted in
//       bands and written as PNG; the counter peak_rss_mb is the process's
//       peak resident size (run this benchmark alone for a true figure)
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "model/catalogue.hpp"
#include "raster/aa_canvas.hpp"
#include "raster/antialiased_frame.hpp"
#include "raster/png_poster.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"
#include "storage/apply_tile.hpp"
#include "storage/examples.hpp"

namespace tilora {
namespace {

ViewSettings Settings(int w, int h, bool smooth) {
    ViewSettings v;
    v.Width = w;
    v.Height = h;
    v.DisplayScale = DisplayScaleOf(3);
    v.SmoothEdges = smooth;
    return v;  // "Farbabstufung", handles and base outline shown
}

// A bent tile, so that smoothing has curves to draw: example 3 for type 15,
// the initial outline otherwise.
TileDesign Design(int type) {
    TileDesign st = InitialDesign(type, 9);
    if (type == 15) ApplyTileData(st, Example(3));
    return st;
}

// canvas 0: aliased, 1: anti-aliased; smooth 0/1; threads 1 or 2 (as many
// as the canvas likes).
void BM_Frame(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    const bool aa = state.range(3) != 0, smooth = state.range(4) != 0, oneThread = state.range(5) == 1;
    const TileDesign st = Design(type);
    const ViewSettings v = Settings(w, h, smooth);
    if (!aa) {
        RasterCanvas canvas;
        canvas.SetParallel(!oneThread);
        for (auto _ : state) {
            canvas.Reset(w, h);
            PaintFrame(st, v, canvas);
            benchmark::DoNotOptimize(canvas.Pixels());
        }
        return;
    }
    AaCanvas canvas;
    canvas.SetParallel(!oneThread);
    for (auto _ : state) {
        canvas.Reset(w, h);
        PaintAntialiasedFrame(st, v, canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}

void FrameArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"type", "w", "h", "aa", "smooth", "threads"});
    for (auto [w, h] : {std::pair{826, 653}, std::pair{3840, 2160}})
        for (int t = 1; t <= kTypeCount; ++t) {
            for (int aa : {0, 1})
                for (int smooth : {0, 1}) b->Args({t, w, h, aa, smooth, 2});
            if (t == 1 || t == 14 || t == 15 || t == 25)
                for (int aa : {0, 1})
                    for (int smooth : {0, 1}) b->Args({t, w, h, aa, smooth, 1});
        }
}
BENCHMARK(BM_Frame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PosterA1(benchmark::State& state) {
    TileDesign st = Design(15);
    ViewSettings v = Settings(0, 0, true);
    v.ShowHandles = v.ShowBaseOutline = false;
    v.BorderWidth = 3;
    // A1 upright at 600 dpi, 10 mm margins, 40 mm per tile edge.
    const double dpi = 600;
    const int pageW = 14031, pageH = 19866, margin = 236;
    v.Width = pageW - 2 * margin;
    v.Height = pageH - 2 * margin;
    v.DisplayScale = 40 / 25.4 * dpi / 100;
    const std::string path = "/tmp/tilora-poster-bench.png";
    for (auto _ : state) {
        const std::string error = WritePagePng(path, st, v, PngPage{pageW, pageH, margin, margin, dpi}, true);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    std::remove(path.c_str());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PosterA1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();


// ---- smooth edges: what the frame's recording costs ----
//
//   tilora_output_bench --benchmark_filter=SmoothRecording   the aliased
//       frame at display size 3 without pixels: sweep, placements and each
//       copy's pixels handed to a canvas that keeps nothing but, like the
//       raster canvas, shows only the area. This part runs on the calling
//       thread before the strips are painted on two; the counter corners is
//       the polygon corners handed over per frame.

// Takes the polygons and counts their corners; draws nothing.
class CornerCountingCanvas final : public Canvas {
public:
    bool ShowsOnlyTheArea() const override { return true; }
    void SetPenColor(Color) override {}
    void SetPenWidth(int) override {}
    void SetBrushColor(Color) override {}
    void SetBrushClear() override {}
    void Polygon(const IntPoint* points, int count) override {
        corners += count;
        benchmark::DoNotOptimize(points);
    }
    void Ellipse(int, int, int, int) override {}
    std::int64_t corners = 0;
};

void BM_SmoothRecording(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    const TileDesign st = Design(type);
    const ViewSettings v = Settings(w, h, state.range(3) != 0);
    CornerCountingCanvas canvas;
    for (auto _ : state) {
        canvas.corners = 0;
        PaintFrame(st, v, canvas);
    }
    state.counters["corners"] = static_cast<double>(canvas.corners);
}

void SmoothRecordingArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"type", "w", "h", "smooth"});
    for (auto [w, h] : {std::pair{826, 653}, std::pair{3840, 2160}})
        for (int t : {1, 14, 15, 18, 25})
            for (int smooth : {0, 1}) b->Args({t, w, h, smooth});
}
BENCHMARK(BM_SmoothRecording)->Apply(SmoothRecordingArgs)->Unit(benchmark::kMillisecond);

// What the calling thread does before the strips are painted: an
// anti-aliased frame recorded, not painted (the canvas paints when its
// pixels are asked for). corners: 1 hands over only the points the canvas
// keeps, as frames do; 0 every outline point of every copy. half: 1 keeps
// the calls for the lower half of the rows only, as each thread does for
// its half of a large frame.
void BM_AaRecording(benchmark::State& state) {
    const TileDesign st = Design(static_cast<int>(state.range(0)));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    const bool half = state.range(4) != 0;
    ViewSettings v = Settings(w, h, false);
    AaCanvas canvas;
    for (auto _ : state) {
        canvas.ResetBand(w, h, half ? h / 2 : 0, h);
        AntialiasedFrameCanvas adapter(canvas, state.range(3) != 0);
        PaintFrame(st, v, adapter);
    }
}

void AaRecordingArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"type", "w", "h", "corners", "half"});
    for (int t : {1, 14, 18, 25}) {
        for (int corners : {0, 1}) b->Args({t, 3840, 2160, corners, 0});
        b->Args({t, 3840, 2160, 1, 1});
    }
}
BENCHMARK(BM_AaRecording)->Apply(AaRecordingArgs)->Unit(benchmark::kMillisecond);

// ---- end of smooth edges ----

}  // namespace
}  // namespace tilora

BENCHMARK_MAIN();
