// Frame benchmarks: a complete frame (white bitmap, tiling, base outline,
// handles) on the raster canvas for every type, against the floor of merely
// clearing a bitmap of the same size and copying it once: with the automatic
// choice of threads, on one thread, always on two threads, on one thread with
// 19 points per segment, and beside a thread that keeps the other core busy;
// the same frame on QPainter for comparison; a drag step of the core and a
// whole drag step in the real window on the offscreen platform (mouse move to
// frame in the backing store), each with its allocations per step; and frames
// of far-reaching tiles, which the tiling budget bounds.
// Compare variants from one run: use --benchmark_repetitions and the median.
//
//   tilora_bench                       all benchmarks (Google Benchmark flags apply)
//   tilora_bench --table[=D] [--qt]    median of 5 runs per type and size at
//                                      display size D (default 3), as a table:
//                                      tiles, frame (two bands), floor, ratio,
//                                      frame on one thread [, on QPainter]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <execinfo.h>
#include <map>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "render/frame.hpp"
#include "render/symmetry.hpp"
#include "raster/raster_canvas.hpp"

#ifdef TILORA_BENCH_WITH_QT
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "shell/main_window.hpp"
#include "shell/qpainter_canvas.hpp"
#include "shell/widgets.hpp"
#include "window_home.hpp"
#endif

// Every allocation of the process is counted, so that a benchmark can show
// how many a step makes: the C allocator is replaced (Qt's strings, lists and
// arrays take their memory from malloc directly, not through operator new),
// and operator new goes through it.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<bool> g_traceAllocations{false};
void NoteAllocation() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_traceAllocations.load(std::memory_order_relaxed)) {
        g_traceAllocations.store(false);
        void* frames[24];
        const int n = backtrace(frames, 24);
        std::fputs("-- allocation\n", stderr);
        backtrace_symbols_fd(frames, n, 2);
        g_traceAllocations.store(true);
    }
}
}  // namespace
extern "C" {
void* malloc(std::size_t n) {
    NoteAllocation();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    NoteAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    NoteAllocation();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
    NoteAllocation();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    void* p = memalign(alignment, n);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tilora {
namespace {

constexpr int kDesignWidth = 826, kDesignHeight = 653;
constexpr int kLargeWidth = 3840, kLargeHeight = 2160;

// Counts the tiles of a frame: the polygons drawn with the black 1-px pen.
// As a canvas that keeps every shape, it gets every copy the sweep places;
// as one that shows only the area (like the raster canvas), only the copies
// that reach into it.
class CountingCanvas final : public Canvas {
public:
    explicit CountingCanvas(bool onlyTheArea = false) : onlyTheArea_(onlyTheArea) {}
    bool ShowsOnlyTheArea() const override { return onlyTheArea_; }
    void SetPenColor(Color c) override { pen_ = c; }
    void SetPenWidth(int w) override { width_ = w; }
    void SetBrushColor(Color) override {}
    void SetBrushClear() override {}
    void Polygon(const IntPoint*, int) override { tiles += pen_ == kBlack && width_ == 1; }
    void Ellipse(int, int, int, int) override {}
    int tiles = 0;

private:
    bool onlyTheArea_;
    Color pen_ = kBlack;
    int width_ = 1;
};

// A drawing area of w x h pixels at display size d.
ViewSettings Settings(int w, int h, int d) {
    ViewSettings fs;
    fs.Width = w;
    fs.Height = h;
    fs.DisplayScale = DisplayScaleOf(d);
    return fs;  // colouring "Farbabstufung", handles and base outline shown
}

int TilesOf(const TileDesign& st, const ViewSettings& fs) {
    CountingCanvas c;
    PaintFrame(st, fs, c);
    return c.tiles;
}

// The tiles handed to a canvas that shows only the area.
int TilesHandedOver(const TileDesign& st, const ViewSettings& fs) {
    CountingCanvas c(true);
    PaintFrame(st, fs, c);
    return c.tiles;
}

// The floor: what any frame costs at least, a white bitmap copied once.
void BM_Floor(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint32_t> bitmap(n), screen(n);
    for (auto _ : state) {
        std::fill(bitmap.begin(), bitmap.end(), 0xFFFFFFFFu);
        std::memcpy(screen.data(), bitmap.data(), n * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

// A frame as the window draws it: white bitmap, tiling, base outline and
// handles, and the finished pixels (large frames are painted in two bands,
// one on a second thread).
void RasterFrame(benchmark::State& state, RasterCanvas::Threads threads, int pointsPerSegment = 9) {
    const int type = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    const TileDesign st = InitialDesign(type, pointsPerSegment);
    const ViewSettings fs = Settings(w, h, size);

    RasterCanvas canvas;
    canvas.SetThreads(threads);
    for (auto _ : state) {
        canvas.Reset(w, h);
        PaintFrame(st, fs, canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = TilesOf(st, fs);
    state.counters["handed_over"] = TilesHandedOver(st, fs);
}

// The automatic choice between one and two threads, as the window paints.
void BM_RasterFrame(benchmark::State& state) { RasterFrame(state, RasterCanvas::Threads::kAuto); }
// The same on one thread.
void BM_RasterFrameOneThread(benchmark::State& state) { RasterFrame(state, RasterCanvas::Threads::kOne); }
// The same always on two threads.
void BM_RasterFrameTwoThreads(benchmark::State& state) { RasterFrame(state, RasterCanvas::Threads::kTwo); }
// One thread, 19 points per segment.
void BM_RasterFrameN19OneThread(benchmark::State& state) {
    RasterFrame(state, RasterCanvas::Threads::kOne, 19);
}

// A thread that keeps a core busy while it lives, as another program would.
class BusyCore {
public:
    BusyCore() : thread_([this] {
        std::uint64_t x = 1;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005u + 1442695040888963407u;
        sink_ = x;
    }) {}
    ~BusyCore() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::uint64_t sink_ = 0;
    std::thread thread_;
};

// Frames while another thread spins: threads 0 = automatic, 1 = one, 2 = two.
void BM_RasterFrameBusyCore(benchmark::State& state) {
    BusyCore busy;
    const auto threads = state.range(4) == 1   ? RasterCanvas::Threads::kOne
                         : state.range(4) == 2 ? RasterCanvas::Threads::kTwo
                                               : RasterCanvas::Threads::kAuto;
    RasterFrame(state, threads);
}

// A far-reaching tile as a valid file may hold it: 250 points spread over
// +-4000 units, every copy covering the whole area. The frame draws the part
// of the tiling that its budget allows (well within 50 ms at 826 x 653 and
// 200 ms at 4K) and reports the cut; without the budget such a frame took
// seconds (at 826 x 653) to minutes (at 4K).
void BM_FarReachingFrame(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    TileDesign st = InitialDesign(type, 9);
    std::mt19937 rng(static_cast<unsigned>(type));
    std::uniform_real_distribution<double> spread(-4000.0, 4000.0);
    st.LastPointIndex = 249;
    for (int k = 0; k < 250; ++k) st.Outline[static_cast<std::size_t>(k)] = Point{spread(rng), spread(rng)};
    const ViewSettings fs = Settings(w, h, 3);
    RasterCanvas canvas;
    canvas.SetThreads(state.range(3) != 0 ? RasterCanvas::Threads::kAuto : RasterCanvas::Threads::kOne);
    bool cut = false;
    for (auto _ : state) {
        canvas.Reset(w, h);
        cut = PaintFrame(st, fs, canvas).TilingCut;
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["cut"] = cut ? 1 : 0;
    state.counters["tiles"] = TilesOf(st, fs);
}

// The frame without any pixels: sweep, placements and projections into a
// canvas that only counts and, like the raster canvas, shows only the area
// (copies outside it are passed over). The raster canvas's share is the
// difference.
void BM_GeometryOnly(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    const TileDesign st = InitialDesign(type, 9);
    const ViewSettings fs = Settings(w, h, size);
    CountingCanvas canvas(true);
    for (auto _ : state) {
        PaintFrame(st, fs, canvas);
        benchmark::DoNotOptimize(canvas.tiles);
    }
    state.counters["tiles"] = TilesOf(st, fs);
    state.counters["handed_over"] = TilesHandedOver(st, fs);
}

// The canvas alone: the calls of one frame recorded once, then replayed
// onto the raster canvas (white bitmap, tiles, outline, handles, pixels).
class ReplayCanvas final : public Canvas {
public:
    struct Call {
        enum Kind { kPen, kWidth, kBrush, kClear, kPolygon, kEllipse } kind;
        Color colour = 0;
        int value = 0;
        std::vector<IntPoint> points;
        int rect[4] = {0, 0, 0, 0};
    };
    void SetPenColor(Color c) override { calls.push_back({Call::kPen, c, 0, {}, {}}); }
    void SetPenWidth(int w) override { calls.push_back({Call::kWidth, 0, w, {}, {}}); }
    void SetBrushColor(Color c) override { calls.push_back({Call::kBrush, c, 0, {}, {}}); }
    void SetBrushClear() override { calls.push_back({Call::kClear, 0, 0, {}, {}}); }
    void Polygon(const IntPoint* p, int n) override {
        calls.push_back({Call::kPolygon, 0, 0, std::vector<IntPoint>(p, p + n), {}});
    }
    void Ellipse(int l, int t, int r, int b) override { calls.push_back({Call::kEllipse, 0, 0, {}, {l, t, r, b}}); }
    void Replay(Canvas& c) const {
        for (const Call& k : calls) switch (k.kind) {
                case Call::kPen: c.SetPenColor(k.colour); break;
                case Call::kWidth: c.SetPenWidth(k.value); break;
                case Call::kBrush: c.SetBrushColor(k.colour); break;
                case Call::kClear: c.SetBrushClear(); break;
                case Call::kPolygon: c.Polygon(k.points.data(), static_cast<int>(k.points.size())); break;
                case Call::kEllipse: c.Ellipse(k.rect[0], k.rect[1], k.rect[2], k.rect[3]); break;
            }
    }
    std::vector<Call> calls;
};

void BM_CanvasOnly(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    const TileDesign st = InitialDesign(type, 9);
    const ViewSettings fs = Settings(w, h, size);
    ReplayCanvas recorded;
    PaintFrame(st, fs, recorded);
    RasterCanvas canvas;
    canvas.SetParallel(state.range(4) != 0);
    for (auto _ : state) {
        canvas.Reset(w, h);
        recorded.Replay(canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = TilesOf(st, fs);
}

#ifdef TILORA_BENCH_WITH_QT
void BM_QPainterFrame(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    const TileDesign st = InitialDesign(type, 9);
    const ViewSettings fs = Settings(w, h, size);
    QImage image(w, h, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QPainterCanvas canvas(painter, w, h);
        PaintFrame(st, fs, canvas);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = TilesOf(st, fs);
}
#endif

// A drag of the first handle back and forth by a pixel: with drag = 1 every
// iteration runs the drag step (move, partner rules) before the frame; with
// drag = 0 the same outline is only redrawn.
void BM_DragFrame(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const bool drag = state.range(1) != 0;
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    TileDesign st = InitialDesign(type, 9);
    const ViewSettings fs = Settings(w, h, 3);
    const std::int32_t handle = FirstHandleIndex(type, st.PointsPerSegment);
    const IntPoint at = HandlePixel(st, fs, handle);
    const EditorState editor{handle};
    RasterCanvas canvas;
    canvas.SetParallel(state.range(4) != 0);
    int step = 0;
    const auto frame = [&] {
        if (drag) DragStep(editor, st, fs, at.x + (step++ & 1), at.y);
        canvas.Reset(w, h);
        PaintFrame(st, fs, canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
    };
    for (int k = 0; k < 4; ++k) frame();  // buffers reach their size
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) frame();
    state.counters["allocs_per_step"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["tiles"] = TilesOf(st, fs);
}

#ifdef TILORA_BENCH_WITH_QT
// A whole drag step in the real window on the offscreen platform, with a
// drawing area of w x h: a mouse move sent to the drawing area (the point
// and its partners move, a frame is asked for), then the event loop runs
// until that frame has been drawn into the window's backing store (the
// canvas puts each strip there as it finishes it). Also counts the
// allocations of a step (malloc included, so Qt's arrays count too). Our
// code makes none once the size stays; Qt makes 19 per step (Qt 6.4,
// offscreen platform; set TILORA_TRACE_ALLOCATIONS to print where):
// - the mouse event (4): the event's point data, the copy of the event that
//   QApplication makes in the widget's coordinates, and the hover event it
//   sends beside it; every input event costs them, whatever the program does;
// - update() (3): the dirty region (a QRegion) and the posted update
//   request; this is Qt's way to merge moves that arrive during a frame;
// - the repaint manager (6): copies of the dirty region moved to the
//   window's and the widget's coordinates while it paints;
// - the paint event's painter (4): its private part, its state with the
//   default brush, the widget's pen; only the painter tells which image a
//   paint event paints into (the backing store, or the picture of a grab);
// - the flush of the platform plugin (2): the region handed to the screen.
void BM_WindowDragStep(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    MainWindow window;
    window.tilingView()->setFixedSize(w, h);
    window.show();
    QCoreApplication::processEvents();
    if (window.tilingView()->width() != w || window.tilingView()->height() != h) {
        state.SkipWithError("the drawing area did not get its size");
        return;
    }
    auto* typeList = window.findChild<TypeListWidget*>(QStringLiteral("typeList"));
    typeList->SelectFromCode(TypeInfo(type).ListPosition);
    emit typeList->UserSelectionChanged();  // as a click in the list would
    window.findChild<StepSpinBox*>(QStringLiteral("displaySizeSpin"))->setValue(3);
    QCoreApplication::processEvents();
    const ViewSettings fs = window.CurrentFrameSettings();
    const std::int32_t handle = FirstHandleIndex(type, window.design().PointsPerSegment);
    const IntPoint at = HandlePixel(window.design(), fs, handle);
    const QPointF press(at.x + 0.5, at.y + 0.5);
    QMouseEvent down(QEvent::MouseButtonPress, press, window.tilingView()->mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.tilingView(), &down);
    int step = 0;
    const auto dragStep = [&] {
        const QPointF p(at.x + 0.5 + (step++ & 1), at.y + 0.5);
        QMouseEvent move(QEvent::MouseMove, p, window.tilingView()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        const std::uint64_t frames = window.FramesDrawn();
        QCoreApplication::sendEvent(window.tilingView(), &move);
        while (window.FramesDrawn() == frames) QCoreApplication::processEvents();
    };
    for (int k = 0; k < 4; ++k) dragStep();
    if (std::getenv("TILORA_TRACE_ALLOCATIONS") != nullptr) {
        g_traceAllocations.store(true);
        dragStep();
        g_traceAllocations.store(false);
    }
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) dragStep();
    state.counters["allocs_per_step"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    QMouseEvent up(QEvent::MouseButtonRelease, press, window.tilingView()->mapToGlobal(press), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.tilingView(), &up);
}
#endif

// A moved and zoomed view: the scale of display size 3 times zoom/100, the
// model origin 250 000 model units away (the sweep must start near the
// area), optionally with the symmetry overlay.
void BM_MovedFrame(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const double zoom = static_cast<double>(state.range(1)) / 100.0;
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    const bool overlay = state.range(4) != 0;
    const TileDesign st = InitialDesign(type, 9);
    ViewSettings fs = Settings(w, h, 3);
    fs.DisplayScale = ClampedDisplayScale(fs.DisplayScale * zoom);
    fs.OffsetX = static_cast<std::int32_t>(std::lround(-250000.0 * fs.DisplayScale));
    fs.OffsetY = static_cast<std::int32_t>(std::lround(180000.0 * fs.DisplayScale));
    fs.ShowSymmetry = overlay;
    RasterCanvas canvas;
    for (auto _ : state) {
        canvas.Reset(w, h);
        PaintFrame(st, fs, canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = TilesOf(st, fs);
}

// What the symmetry overlay adds to a frame: every iteration draws the frame
// without and with the overlay (in alternating order) and times each; the
// counters are the medians in ms and the overlay's share in percent. zoom:
// the scale of display size 3 times zoom/100 (20 is the smallest zoom);
// drag = 1 moves the first handle by a pixel before each pair of frames, so
// the overlay derives the elements of a new outline every time. Painted on
// one thread. ratio: device pixels per device-independent pixel of a scaled
// screen (the area, the scale and the overlay's marks and pens grow with it).
// The overlay cases' design and views: type, zoom (per cent of display size
// 3), w and h (device-independent pixels, times the pixel ratio) and drag
// from the arguments.
struct OverlayCase {
    TileDesign st;
    ViewSettings plain, overlay;
    EditorState editor;
    IntPoint at;  // the dragged handle's pixel
    int w = 0, h = 0;
    bool drag = false;

    OverlayCase(const benchmark::State& state, double ratio) {
        const int type = static_cast<int>(state.range(0));
        const double zoom = static_cast<double>(state.range(1)) / 100.0;
        w = static_cast<int>(std::lround(static_cast<double>(state.range(2)) * ratio));
        h = static_cast<int>(std::lround(static_cast<double>(state.range(3)) * ratio));
        drag = state.range(4) != 0;
        st = InitialDesign(type, 9);
        plain = Settings(w, h, 3);
        plain.DisplayScale = ClampedDisplayScale(plain.DisplayScale * zoom) * ratio;
        plain.PixelRatio = ratio;
        overlay = plain;
        overlay.ShowSymmetry = true;
        const std::int32_t handle = FirstHandleIndex(type, st.PointsPerSegment);
        at = HandlePixel(st, plain, handle);
        editor = EditorState{handle};
    }
};

void OverlayCost(benchmark::State& state, double ratio) {
    OverlayCase c(state, ratio);
    TileDesign& st = c.st;
    const ViewSettings &plain = c.plain, &overlay = c.overlay;
    const int w = c.w, h = c.h;
    // one thread: on the shared 2-core machine the timing of two threads
    // varies more than the overlay costs
    RasterCanvas canvas;
    canvas.SetThreads(RasterCanvas::Threads::kOne);
    const auto timed = [&](const ViewSettings& fs) {
        const auto start = std::chrono::steady_clock::now();
        canvas.Reset(w, h);
        PaintFrame(st, fs, canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> without, with;
    int step = 0;
    for (auto _ : state) {
        if (c.drag) DragStep(c.editor, st, plain, c.at.x + (step & 1), c.at.y);
        const bool overlayFirst = (step & 2) != 0;
        const double first = timed(overlayFirst ? overlay : plain);
        const double second = timed(overlayFirst ? plain : overlay);
        without.push_back(overlayFirst ? second : first);
        with.push_back(overlayFirst ? first : second);
        state.SetIterationTime((first + second) / 1000.0);
        ++step;
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double a = median(without), b = median(with);
    state.counters["plain_ms"] = a;
    state.counters["overlay_ms"] = b;
    state.counters["added_pct"] = a > 0 ? 100.0 * (b - a) / a : 0.0;
}

void BM_OverlayCost(benchmark::State& state) { OverlayCost(state, 1.0); }

// The same on a screen scaled by ratio/100: w and h are device-independent
// pixels, the frame has ratio/100 times as many device pixels each way.
void BM_OverlayCostScaled(benchmark::State& state) { OverlayCost(state, static_cast<double>(state.range(5)) / 100.0); }

// The overlay alone, drawn over a frame just painted without it (as the
// frame leaves the cache), so that its own time shows without the spread of
// two whole frames: the time from the overlay's first call to the finished
// picture. Counter: the median in microseconds. Same arguments as
// BM_OverlayCost.
void BM_OverlayCostAlone(benchmark::State& state) {
    OverlayCase c(state, 1.0);
    TileDesign& st = c.st;
    const ViewSettings &plain = c.plain, &overlay = c.overlay;
    const int w = c.w, h = c.h;
    RasterCanvas canvas;
    canvas.SetThreads(RasterCanvas::Threads::kOne);
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        if (c.drag) DragStep(c.editor, st, plain, c.at.x + (step & 1), c.at.y);
        canvas.Reset(w, h);
        PaintFrame(st, plain, canvas);
        const auto start = std::chrono::steady_clock::now();
        PaintSymmetryOverlay(st, overlay, canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        times.push_back(us);
        state.SetIterationTime(us / 1e6);
        ++step;
    }
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    state.counters["overlay_us"] = times.empty() ? 0.0 : times[times.size() / 2];
}

void FrameArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"type", "size", "w", "h"});
    for (auto [w, h] : {std::pair{kLargeWidth, kLargeHeight}, std::pair{kDesignWidth, kDesignHeight}})
        for (int size : {3, 5, 12})
            for (int t = 1; t <= kTypeCount; ++t) b->Args({t, size, w, h});
}

BENCHMARK(BM_Floor)
    ->ArgNames({"w", "h"})
    ->Args({kLargeWidth, kLargeHeight})
    ->Args({kDesignWidth, kDesignHeight})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RasterFrame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterFrameOneThread)->Apply(FrameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterFrameTwoThreads)->Apply(FrameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterFrameN19OneThread)
    ->ArgNames({"type", "size", "w", "h"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, kTypeCount, 1), {3}, {kLargeWidth}, {kLargeHeight}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RasterFrameBusyCore)
    ->ArgNames({"type", "size", "w", "h", "threads"})
    ->ArgsProduct({{1, 14, 17, 18, 25}, {3}, {kLargeWidth}, {kLargeHeight}, {1, 0, 2}})
    ->ArgsProduct({{1, 14, 17, 18, 25}, {3}, {kDesignWidth}, {kDesignHeight}, {1, 0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FarReachingFrame)
    ->ArgNames({"type", "w", "h", "threads"})
    ->ArgsProduct({{1, 8, 14, 18, 25}, {kDesignWidth}, {kDesignHeight}, {0, 1}})
    ->ArgsProduct({{1, 8, 14, 18, 25}, {kLargeWidth}, {kLargeHeight}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// zoom 100: display size 3 moved far away; 20: the smallest zoom (a fifth
// of display size 3); overlay off and on.
BENCHMARK(BM_MovedFrame)
    ->ArgNames({"type", "zoom", "w", "h", "overlay"})
    ->ArgsProduct({{1, 5, 14, 17, 19, 25}, {100, 20}, {kLargeWidth}, {kLargeHeight}, {0, 1}})
    ->ArgsProduct({{1, 5, 14, 17, 19, 25}, {100, 20}, {kDesignWidth}, {kDesignHeight}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// every type, display size 3 and the smallest zoom, both sizes, still and
// dragged
BENCHMARK(BM_OverlayCost)
    ->ArgNames({"type", "zoom", "w", "h", "drag"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, kTypeCount, 1), {100, 20}, {kDesignWidth}, {kDesignHeight}, {0, 1}})
    ->ArgsProduct({benchmark::CreateDenseRange(1, kTypeCount, 1), {100, 20}, {kLargeWidth}, {kLargeHeight}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_OverlayCostAlone)
    ->ArgNames({"type", "zoom", "w", "h", "drag"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, kTypeCount, 1), {100, 20}, {kDesignWidth}, {kDesignHeight}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
// types without glides and with, at twice and one and a half the pixels
BENCHMARK(BM_OverlayCostScaled)
    ->ArgNames({"type", "zoom", "w", "h", "drag", "ratio"})
    ->ArgsProduct({{1, 14, 19, 25, 29, 32}, {100}, {kDesignWidth}, {kDesignHeight}, {0}, {200, 150}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_GeometryOnly)->Apply(FrameArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasOnly)
    ->ArgNames({"type", "size", "w", "h", "parallel"})
    ->ArgsProduct({{1, 17, 22, 25}, {3}, {kLargeWidth}, {kLargeHeight}, {0, 1}})
    ->ArgsProduct({{1, 17, 22, 25}, {3}, {kDesignWidth}, {kDesignHeight}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#ifdef TILORA_BENCH_WITH_QT
BENCHMARK(BM_QPainterFrame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDragStep)
    ->ArgNames({"type", "w", "h"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, kTypeCount, 1), {kLargeWidth}, {kLargeHeight}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_DragFrame)
    ->ArgNames({"type", "drag", "w", "h", "parallel"})
    ->ArgsProduct({{1, 9, 12, 17, 22, 25, 32}, {0, 1}, {kLargeWidth}, {kLargeHeight}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --table: collects the medians and prints one line per type and size.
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
            const double ms = r.GetAdjustedRealTime();  // in the benchmark's unit, ms
            const long key = static_cast<long>(args["w"]) * 100000 + args["h"];
            const std::string& fn = r.run_name.function_name;
            if (fn == "BM_Floor") floor_[key] = ms;
            if (fn != "BM_RasterFrame" && fn != "BM_RasterFrameOneThread" && fn != "BM_QPainterFrame") continue;
            Row& row = rows_[{key, args["type"]}];
            if (fn == "BM_RasterFrame") row.raster = ms;
            else if (fn == "BM_RasterFrameOneThread") row.oneThread = ms;
            else row.qpainter = ms;
            const auto tiles = r.counters.find("tiles");
            if (tiles != r.counters.end()) row.tiles = static_cast<int>(tiles->second.value);
        }
    }

    void PrintTable(int size) const {
        long lastKey = -1;
        for (const auto& [k, row] : rows_) {
            const auto [key, type] = k;
            const double fl = floor_.count(key) ? floor_.at(key) : 0.0;
            if (key != lastKey) {
                std::printf("\n%ld x %ld, display size %d (scale %.1f); floor %.3f ms\n", key / 100000, key % 100000,
                            size, size * 0.2, fl);
                std::printf("%-4s %-30s %7s %10s %10s %7s %12s %13s\n", "type", "label", "tiles", "frame ms",
                            "floor ms", "ratio", "1 thread ms", "QPainter ms");
                lastKey = key;
            }
            // pad by characters, not bytes: the labels hold umlauts
            std::string label(TypeInfo(type).Label);
            std::size_t chars = 0;
            for (unsigned char ch : label) chars += (ch & 0xC0u) != 0x80u;
            label.append(chars < 30 ? 30 - chars : 0, ' ');
            std::printf("%-4d %s %7d %10.3f %10.3f %7.2f %12.3f", type, label.c_str(), row.tiles, row.raster, fl,
                        fl > 0 ? row.raster / fl : 0.0, row.oneThread);
            if (row.qpainter > 0) std::printf(" %13.3f", row.qpainter);
            std::printf("\n");
        }
    }

private:
    struct Row {
        int tiles = 0;
        double raster = 0, oneThread = 0, qpainter = 0;
    };
    std::map<long, double> floor_;
    std::map<std::pair<long, int>, Row> rows_;
};

}  // namespace
}  // namespace tilora

int main(int argc, char** argv) {
    int tableSize = 0;
    bool withQt = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--table", 7) == 0) {
            tableSize = argv[i][7] == '=' ? std::atoi(argv[i] + 8) : 3;
            continue;
        }
        if (std::strcmp(argv[i], "--qt") == 0) {
            withQt = true;
            continue;
        }
        args.push_back(argv[i]);
    }
    std::string filter, reps = "--benchmark_repetitions=5", aggregates = "--benchmark_report_aggregates_only=true",
                        minTime = "--benchmark_min_time=0.2";
    if (tableSize > 0) {
        filter = "--benchmark_filter=^BM_Floor|^BM_" +
                 std::string(withQt ? "(RasterFrame|RasterFrameOneThread|QPainterFrame)" : "(RasterFrame|RasterFrameOneThread)") +
                 "/type:[0-9]+/size:" + std::to_string(tableSize) + "/";
        args.insert(args.begin() + 1, {filter.data(), reps.data(), aggregates.data(), minTime.data()});
    }
#ifdef TILORA_BENCH_WITH_QT
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const tilora::PrivateWindowHome home;
    if (!home.valid()) return 1;
    int qargc = 1;
    QApplication app(qargc, argv);
#endif
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    if (tableSize > 0) {
        tilora::TableReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintTable(tableSize);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
