// Drawing decorations: a freehand stroke smoothed and simplified when the
// mouse lets go, and a whole stroke step in the real window on the offscreen
// platform (mouse move to frame in the backing store) beside a handle drag
// step of the same window, the budget a stroke must keep.
// Compare the two window steps from one run: --benchmark_repetitions and the
// median.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QUndoStack>
#include <cmath>
#include <numbers>
#include <vector>

#include "edit/decoration_edit.hpp"
#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "shell/main_window.hpp"
#include "shell/widgets.hpp"
#include "window_home.hpp"

namespace tilora {
namespace {

// A hand-drawn wavy stroke of n points, a pixel of jitter.
std::vector<Point> WavyStroke(int n) {
    std::vector<Point> points;
    std::uint64_t s = 12345;
    for (int i = 0; i < n; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const double jitter = static_cast<double>(s >> 40) / static_cast<double>(1ull << 24) - 0.5;
        const double t = static_cast<double>(i) / n;
        points.push_back({100 * t, 20 * std::sin(6 * std::numbers::pi * t) + jitter});
    }
    return points;
}

void BM_FreehandStroke(benchmark::State& state) {
    const std::vector<Point> raw = WavyStroke(static_cast<int>(state.range(0)));
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::vector<Point> points = FreehandStroke(raw, 0.5);
        kept = points.size();
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points_kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_FreehandStroke)->ArgName("points")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The window with a drawing area of w x h showing type t at display size 3.
struct Window {
    MainWindow window;
    bool ok = false;
    Window(int type, int w, int h) {
        window.tilingView()->setFixedSize(w, h);
        window.show();
        QCoreApplication::processEvents();
        auto* typeList = window.findChild<TypeListWidget*>(QStringLiteral("typeList"));
        typeList->SelectFromCode(TypeInfo(type).ListPosition);
        emit typeList->UserSelectionChanged();  // as a click in the list would
        window.findChild<StepSpinBox*>(QStringLiteral("displaySizeSpin"))->setValue(3);
        QCoreApplication::processEvents();
        ok = window.tilingView()->width() == w && window.tilingView()->height() == h;
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, window.tilingView()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window.tilingView(), &e);
    }
    // One move with the left button held, until its frame is drawn.
    void step(QPointF at) {
        const std::uint64_t frames = window.FramesDrawn();
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        while (window.FramesDrawn() == frames) QCoreApplication::processEvents();
    }
};

// A freehand stroke in the drawing mode: every move adds a point and draws a
// frame. The stroke is let go and undone after every 300 points (untimed), so
// that it keeps the length of a real one.
void BM_WindowStrokeStep(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    if (!w.ok) {
        state.SkipWithError("the drawing area did not get its size");
        return;
    }
    w.window.findChild<QAction*>(QStringLiteral("drawingModeAction"))->setChecked(true);
    QCoreApplication::processEvents();
    const ViewSettings v = w.window.CurrentFrameSettings();
    const QPointF centre(OriginX(v) + 0.5, OriginY(v) + 0.5);
    int step = 0;
    auto at = [&] {
        const double a = 0.05 * step;
        return centre + QPointF(40 * std::cos(a) * (1 + 0.001 * step), 30 * std::sin(a));
    };
    w.send(QEvent::MouseButtonPress, at(), Qt::LeftButton, Qt::LeftButton);
    for (auto _ : state) {
        if (++step % 300 == 0) {
            state.PauseTiming();
            w.send(QEvent::MouseButtonRelease, at(), Qt::LeftButton, Qt::NoButton);
            w.window.undoStack()->undo();
            w.send(QEvent::MouseButtonPress, at(), Qt::LeftButton, Qt::LeftButton);
            state.ResumeTiming();
        }
        w.step(at());
    }
    w.send(QEvent::MouseButtonRelease, at(), Qt::LeftButton, Qt::NoButton);
}

// The budget: a handle drag step of the same window.
void BM_WindowDragStep(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    Window w(type, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    if (!w.ok) {
        state.SkipWithError("the drawing area did not get its size");
        return;
    }
    const std::int32_t handle = FirstHandleIndex(type, w.window.design().PointsPerSegment);
    const IntPoint p = HandlePixel(w.window.design(), w.window.CurrentFrameSettings(), handle);
    const QPointF press(p.x + 0.5, p.y + 0.5);
    w.send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) w.step(press + QPointF(step++ & 1, 0));
    w.send(QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
}

// Types 1 and 18 (the most tiles of all) in the window's area and in a
// large one.
void Areas(benchmark::internal::Benchmark* b) {
    b->ArgNames({"type", "w", "h"});
    for (int type : {1, 18})
        for (auto [w, h] : {std::pair{826, 653}, std::pair{1920, 1080}}) b->Args({type, w, h});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WindowStrokeStep)->Apply(Areas);
BENCHMARK(BM_WindowDragStep)->Apply(Areas);

}  // namespace
}  // namespace tilora

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const tilora::PrivateWindowHome home;
    if (!home.valid()) return 1;
    int qargc = 1;
    QApplication app(qargc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
