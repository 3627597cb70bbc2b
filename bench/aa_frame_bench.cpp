// Anti-aliased frames against aliased ones, side by side in one run: a
// complete frame (tiling, base outline, handles) of every type at display
// size 3, on the raster canvas and on the anti-aliased canvas with 1-pixel
// borders and without borders, the latter as the window and the exports
// draw them (PaintAntialiasedFrame: real points, tiles on the seam-free tile
// layer).
//
//   tilora_aa_bench               all benchmarks (Google Benchmark flags apply)
//   tilora_aa_bench --table       medians of 5 runs per type and size as a table
//                                 (both canvases may use a second thread; the
//                                 runs are interleaved in random order, so
//                                 that a busy machine slows all alike)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/catalogue.hpp"
#include "raster/aa_canvas.hpp"
#include "raster/antialiased_frame.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"

namespace tilora {
namespace {

constexpr int kDesignWidth = 826, kDesignHeight = 653;
constexpr int kLargeWidth = 3840, kLargeHeight = 2160;
constexpr int kDisplaySize = 3;

ViewSettings Settings(int w, int h) {
    ViewSettings fs;
    fs.Width = w;
    fs.Height = h;
    fs.DisplayScale = DisplayScaleOf(kDisplaySize);
    return fs;  // colouring "Farbabstufung", handles and base outline shown
}

// canvas 0: aliased raster canvas; 1: anti-aliased with 1-pixel borders;
// 2: anti-aliased without borders. The three run one after the other for
// each type and size, so that they see the same load on the machine.
void BM_Frame(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    const int which = static_cast<int>(state.range(3));
    const bool parallel = state.range(4) != 0;
    const TileDesign st = InitialDesign(type, 9);
    const ViewSettings fs = Settings(w, h);
    if (which == 0) {
        RasterCanvas canvas;
        canvas.SetParallel(parallel);
        for (auto _ : state) {
            canvas.Reset(w, h);
            PaintFrame(st, fs, canvas);
            benchmark::DoNotOptimize(canvas.Pixels());
            benchmark::ClobberMemory();
        }
        return;
    }
    AaCanvas canvas;
    canvas.SetParallel(parallel);
    ViewSettings borders = fs;
    borders.BorderWidth = which == 1 ? 1.0 : 0.0;
    for (auto _ : state) {
        canvas.Reset(w, h);
        PaintAntialiasedFrame(st, borders, canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
    }
}

void FrameArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"type", "w", "h", "canvas", "parallel"});
    for (auto [w, h] : {std::pair{kDesignWidth, kDesignHeight}, std::pair{kLargeWidth, kLargeHeight}})
        for (int t = 1; t <= kTypeCount; ++t)
            for (int canvas : {0, 1, 2}) b->Args({t, w, h, canvas, 1});
}

BENCHMARK(BM_Frame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
// one thread each, for a few types
BENCHMARK(BM_Frame)
    ->ArgNames({"type", "w", "h", "canvas", "parallel"})
    ->ArgsProduct({{1, 14, 17, 25}, {kLargeWidth}, {kLargeHeight}, {0, 1, 2}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --table: medians side by side, one line per type and size.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            std::map<std::string, int> args;
            const std::string& a = r.run_name.args;
            for (std::size_t p = 0; p < a.size();) {
                const std::size_t colon = a.find(':', p), slash = a.find('/', p);
                const std::size_t end = slash == std::string::npos ? a.size() : slash;
                if (colon != std::string::npos && colon < end)
                    args[a.substr(p, colon - p)] = std::atoi(a.substr(colon + 1, end - colon - 1).c_str());
                p = end + 1;
            }
            if (args.count("parallel") && args["parallel"] == 0) continue;
            Row& row = rows_[{args["w"] * 100000L + args["h"], args["type"]}];
            const double ms = r.GetAdjustedRealTime();
            if (args["canvas"] == 0) row.aliased = ms;
            else if (args["canvas"] == 1) row.aaBorders = ms;
            else row.aaNoBorders = ms;
        }
    }
    void PrintTable() const {
        long lastKey = -1;
        for (const auto& [k, row] : rows_) {
            if (k.first != lastKey) {
                std::printf("\n%ld x %ld, display size %d: medians in ms\n", k.first / 100000, k.first % 100000, kDisplaySize);
                std::printf("%-4s %10s %12s %8s %14s %8s\n", "type", "aliased", "AA borders", "ratio", "AA no borders", "ratio");
                lastKey = k.first;
            }
            std::printf("%-4d %10.3f %12.3f %8.2f %14.3f %8.2f\n", k.second, row.aliased, row.aaBorders,
                        row.aliased > 0 ? row.aaBorders / row.aliased : 0.0, row.aaNoBorders,
                        row.aliased > 0 ? row.aaNoBorders / row.aliased : 0.0);
        }
    }

private:
    struct Row {
        double aliased = 0, aaBorders = 0, aaNoBorders = 0;
    };
    std::map<std::pair<long, int>, Row> rows_;
};

}  // namespace
}  // namespace tilora

int main(int argc, char** argv) {
    bool table = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0) {
            table = true;
            continue;
        }
        args.push_back(argv[i]);
    }
    std::string filter = "--benchmark_filter=/parallel:1/", reps = "--benchmark_repetitions=5",
                aggregates = "--benchmark_report_aggregates_only=true", minTime = "--benchmark_min_time=0.1",
                interleave = "--benchmark_enable_random_interleaving=true";
    if (table)
        args.insert(args.begin() + 1, {filter.data(), reps.data(), aggregates.data(), minTime.data(), interleave.data()});
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    if (table) {
        tilora::TableReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintTable();
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
