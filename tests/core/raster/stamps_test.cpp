// The raster canvas's one-call polylines and copies of a figure (PolygonAt,
// EllipseAt) give the pixels of the default implementations, which draw one
// segment or one copy at a time: painted directly, in strips on one thread
// and on two, with clipping at every border, wide pens, overlapping copies
// and figures too large for a stamp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "raster/raster_canvas.hpp"
#include "support/painting_ways.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {

// Draws on a raster canvas through the base class's Polyline, PolygonAt and
// EllipseAt: one Polygon or Ellipse per segment or place.
using OneCallEach = test::ForwardingCanvas;

using Scene = std::function<void(Canvas&, int width, int height)>;

std::vector<IntPoint> RandomPlaces(std::mt19937& rng, int width, int height, int count) {
    std::uniform_int_distribution<int> x(-30, width + 30), y(-30, height + 30);
    std::vector<IntPoint> p;
    for (int k = 0; k < count; ++k) p.push_back(IntPoint{x(rng), y(rng)});
    return p;
}

struct SceneCase {
    const char* name;
    Scene draw;
};

std::vector<SceneCase> Scenes() {
    std::vector<SceneCase> scenes;
    scenes.push_back({"dashes of every slope, 1-pixel pen", [](Canvas& c, int w, int h) {
                          std::mt19937 rng(1);
                          c.SetBrushClear();
                          c.SetPenColor(ColorFromRgb(0, 40, 200));
                          for (const IntPoint d : {IntPoint{12, 0}, IntPoint{0, 12}, IntPoint{11, 5}, IntPoint{-5, 11},
                                                   IntPoint{8, 8}, IntPoint{-12, -3}, IntPoint{0, 0}}) {
                              const IntPoint figure[2] = {IntPoint{0, 0}, d};
                              const auto places = RandomPlaces(rng, w, h, 300);
                              c.PolygonAt(figure, 2, places.data(), static_cast<int>(places.size()));
                          }
                      }});
    scenes.push_back({"filled markers overlapping each other and the borders", [](Canvas& c, int w, int h) {
                          std::mt19937 rng(2);
                          const IntPoint triangle[3] = {{0, -8}, {7, 4}, {-7, 4}};
                          const IntPoint hexagon[6] = {{8, 0}, {4, 7}, {-4, 7}, {-8, 0}, {-4, -7}, {4, -7}};
                          const IntPoint bowtie[4] = {{-6, -6}, {6, 6}, {6, -6}, {-6, 6}};  // crosses itself
                          c.SetPenColor(kBlack);
                          c.SetBrushColor(ColorFromRgb(0, 170, 60));
                          auto places = RandomPlaces(rng, w, h, 400);
                          c.PolygonAt(triangle, 3, places.data(), static_cast<int>(places.size()));
                          c.SetBrushColor(ColorFromRgb(230, 0, 40));
                          places = RandomPlaces(rng, w, h, 400);
                          c.PolygonAt(hexagon, 6, places.data(), static_cast<int>(places.size()));
                          c.SetPenColor(ColorFromRgb(10, 200, 200));
                          places = RandomPlaces(rng, w, h, 200);
                          c.PolygonAt(bowtie, 4, places.data(), static_cast<int>(places.size()));
                      }});
    scenes.push_back({"ellipses of several shapes, with and without a brush", [](Canvas& c, int w, int h) {
                          std::mt19937 rng(3);
                          c.SetPenColor(kBlack);
                          c.SetBrushColor(ColorFromRgb(255, 190, 0));
                          auto places = RandomPlaces(rng, w, h, 500);
                          c.EllipseAt(-4, -7, 5, 8, places.data(), static_cast<int>(places.size()));
                          places = RandomPlaces(rng, w, h, 100);
                          c.EllipseAt(0, 0, 2, 1, places.data(), static_cast<int>(places.size()));
                          c.SetBrushClear();
                          places = RandomPlaces(rng, w, h, 100);
                          c.EllipseAt(-20, -3, 21, 30, places.data(), static_cast<int>(places.size()));
                      }});
    scenes.push_back({"wide pens, and figures too large for a stamp", [](Canvas& c, int w, int h) {
                          std::mt19937 rng(4);
                          const IntPoint arrow[3] = {{0, 0}, {-8, 5}, {-8, 0}};
                          const IntPoint segment[2] = {{0, 0}, {15, -9}};
                          const IntPoint huge[3] = {{0, 0}, {900, 40}, {30, 700}};
                          c.SetPenWidth(3);
                          c.SetPenColor(ColorFromRgb(150, 0, 170));
                          c.SetBrushColor(ColorFromRgb(150, 0, 170));
                          auto places = RandomPlaces(rng, w, h, 200);
                          c.PolygonAt(arrow, 3, places.data(), static_cast<int>(places.size()));
                          c.SetPenWidth(2);
                          places = RandomPlaces(rng, w, h, 200);
                          c.PolygonAt(segment, 2, places.data(), static_cast<int>(places.size()));
                          c.SetPenWidth(1);
                          c.SetBrushColor(ColorFromRgb(90, 90, 255));
                          places = RandomPlaces(rng, w, h, 3);
                          c.PolygonAt(huge, 3, places.data(), static_cast<int>(places.size()));
                          places = RandomPlaces(rng, w, h, 3);
                          c.EllipseAt(-300, -300, 300, 300, places.data(), static_cast<int>(places.size()));
                      }});
    scenes.push_back({"polylines crossing the borders, pens of 1 to 3 pixels", [](Canvas& c, int w, int h) {
                          std::mt19937 rng(5);
                          for (const int width : {1, 2, 3}) {
                              c.SetPenWidth(width);
                              c.SetPenColor(ColorFromRgb(40 * width, 0, 0));
                              const auto points = RandomPlaces(rng, w, h, 40);
                              c.Polyline(points.data(), static_cast<int>(points.size()));
                          }
                          const IntPoint one[1] = {{5, 5}};
                          c.SetPenWidth(1);
                          c.Polyline(one, 1);
                          const IntPoint far[2] = {{-2000000000, 10}, {2000000000, 11}};
                          c.Polyline(far, 2);
                      }});
    scenes.push_back({"copies drawn between ordinary calls keep their order", [](Canvas& c, int w, int h) {
                          std::mt19937 rng(6);
                          const IntPoint square[4] = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}};
                          for (int round = 0; round < 3; ++round) {
                              c.SetBrushColor(ColorFromRgb(60 * round, 100, 0));
                              const auto places = RandomPlaces(rng, w, h, 150);
                              c.PolygonAt(square, 4, places.data(), static_cast<int>(places.size()));
                              const IntPoint band[4] = {{0, 10 * round}, {w, 10 * round + 40}, {w, 10 * round + 60}, {0, 10 * round + 20}};
                              c.SetBrushColor(ColorFromRgb(0, 0, 80 * round));
                              c.Polygon(band, 4);
                              c.Ellipse(w / 2 - 30, h / 2 - 20 + round, w / 2 + 30, h / 2 + 20);
                          }
                      }});
    // The canvas keeps the stamps of the last few figures: a figure that
    // comes again in another state, or another figure that differs in one
    // corner or side, must not take a kept stamp; more figures than are
    // kept, and then the first ones again.
    scenes.push_back({"figures again in other states, and one corner or side changed", [](Canvas& c, int w, int h) {
                          std::mt19937 rng(7);
                          struct State {
                              Color pen;
                              bool brush;
                              Color fill;
                          };
                          const State states[] = {{kBlack, true, ColorFromRgb(0, 170, 60)},
                                                  {kBlack, true, ColorFromRgb(230, 0, 40)},
                                                  {ColorFromRgb(0, 40, 200), true, ColorFromRgb(230, 0, 40)},
                                                  {ColorFromRgb(0, 40, 200), false, ColorFromRgb(230, 0, 40)}};
                          const IntPoint triangle[3] = {{0, -8}, {7, 4}, {-7, 4}};
                          const IntPoint moved[3] = {{0, -8}, {7, 5}, {-7, 4}};
                          const IntPoint shaft[2] = {{0, 0}, {0, 20}};
                          for (int round = 0; round < 2; ++round)
                              for (const State& st : states) {
                                  c.SetPenColor(st.pen);
                                  if (st.brush) c.SetBrushColor(st.fill);
                                  else c.SetBrushClear();
                                  auto places = RandomPlaces(rng, w, h, 30);
                                  const int n = static_cast<int>(places.size());
                                  c.PolygonAt(triangle, 3, places.data(), n);
                                  places = RandomPlaces(rng, w, h, 30);
                                  c.PolygonAt(moved, 3, places.data(), n);
                                  places = RandomPlaces(rng, w, h, 30);
                                  c.PolygonAt(shaft, 2, places.data(), n);
                                  places = RandomPlaces(rng, w, h, 30);
                                  c.EllipseAt(-4, -7, 5, 8, places.data(), n);
                                  places = RandomPlaces(rng, w, h, 30);
                                  c.EllipseAt(-4, -7, 5, 9, places.data(), n);
                              }
                      }});
    return scenes;
}

TEST(RasterCanvasStamps, OneCallGivesThePixelsOfOneCallPerSegmentOrCopy) {
    using Way = test::PaintingWay;
    const Way ways[] = {test::kPaintedDirectly, test::kInStripsOnOneThread, test::kInStripsOnTwoThreads,
                        {"small, on two threads", RasterCanvas::Threads::kTwo, 300, 200}};
    for (const Way& way : ways)
        for (const SceneCase& scene : Scenes()) {
            RasterCanvas fast, reference;
            fast.SetThreads(way.threads);
            reference.SetThreads(RasterCanvas::Threads::kOne);
            fast.Reset(way.width, way.height);
            reference.Reset(way.width, way.height);
            OneCallEach slow(reference);
            scene.draw(fast, way.width, way.height);
            scene.draw(slow, way.width, way.height);
            const std::size_t n = static_cast<std::size_t>(way.width) * static_cast<std::size_t>(way.height);
            EXPECT_TRUE(test::SamePixels(fast, reference)) << scene.name << ", " << way.name;
            const std::uint32_t* b = reference.Pixels();
            // and something was drawn at all
            std::size_t white = 0;
            for (std::size_t k = 0; k < n; ++k) white += b[k] == 0xFFFFFFFFu;
            EXPECT_LT(white, n) << scene.name << ", " << way.name;
        }
}

}  // namespace
}  // namespace tilora

namespace tilora {
namespace {

// A dashed line takes exactly the pixels of the whole line whose step from
// its start (along the longer axis) falls on a dash, however the frame is
// painted and wherever the line leaves the canvas; a wider pen widens each
// of those pixels to a run of its width across the longer axis (rows
// around a flat line's pixel, columns around an upright one's).
TEST(RasterCanvasStamps, DashedLineIsTheLineWithoutItsGaps) {
    struct Case {
        IntPoint a, b;
        int dash, gap;
    };
    const Case cases[] = {
        {{10, 10}, {1300, 10}, 12, 7},    // flat
        {{1300, 300}, {-20, 300}, 12, 7}, // flat, drawn to the left, out of the canvas
        {{700, 880}, {700, 5}, 12, 7},    // upright, drawn upwards
        {{0, -50}, {0, 950}, 12, 7},      // upright on the left border, through the top and bottom
        {{399, 3}, {380, 700}, 4, 9},     // steep, near the right border of the small canvas
        {{1390, 20}, {15, 870}, 12, 7},   // falling to the left
        {{-400, -90}, {1800, 1200}, 5, 3}, // through the canvas from outside
        {{30, 40}, {30 + 500, 40 + 500}, 1, 1},
        {{100, 100}, {100, 100}, 12, 7},  // a point
        {{50, 600}, {1200, 650}, 3, 0},   // no gaps: the whole line
        {{-2000000000, 5}, {2000000000, 890}, 12, 7},   // far ends
        {{120, -2000000000}, {300, 2000000000}, 12, 7},
    };
    using Way = test::PaintingWay;
    const Way ways[] = {{"directly", RasterCanvas::Threads::kOne, 400, 300}, test::kInStripsOnOneThread,
                        test::kInStripsOnTwoThreads};
    for (const Way& way : ways)
        for (const Case& c : cases) {
            RasterCanvas whole;
            whole.Reset(way.width, way.height);
            const IntPoint line[2] = {c.a, c.b};
            whole.Polyline(line, 2);
            const bool alongX = std::abs(std::int64_t{c.b.x} - c.a.x) >= std::abs(std::int64_t{c.b.y} - c.a.y);
            // the 1-pixel dashes, with a margin of 2 pixels around the canvas
            // for the runs of pixels just outside it
            const int margin = 2, wm = way.width + 2 * margin, hm = way.height + 2 * margin;
            RasterCanvas wider;
            wider.Reset(wm, hm);
            const IntPoint moved[2] = {IntPoint{c.a.x + margin, c.a.y + margin}, IntPoint{c.b.x + margin, c.b.y + margin}};
            if (std::abs(std::int64_t{c.a.x}) < 1000000000 && std::abs(std::int64_t{c.b.y}) < 1000000000) wider.Polyline(moved, 2);
            constexpr std::uint32_t black = 0xFF000000u;
            const std::uint32_t* wholePixels = whole.Pixels();
            const std::uint32_t* widerPixels = wider.Pixels();
            const auto onDash = [&](int x, int y) {  // canvas coordinates
                const bool onLine =
                    x >= 0 && y >= 0 && x < way.width && y < way.height
                        ? wholePixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(way.width) + static_cast<std::size_t>(x)] == black
                        : x >= -margin && y >= -margin && x < way.width + margin && y < way.height + margin &&
                              widerPixels[static_cast<std::size_t>(y + margin) * static_cast<std::size_t>(wm) +
                                          static_cast<std::size_t>(x + margin)] == black;
                const std::int64_t k = alongX ? std::abs(std::int64_t{x} - c.a.x) : std::abs(std::int64_t{y} - c.a.y);
                return onLine && k % (c.dash + c.gap) < c.dash;
            };
            for (const int pen : {1, 2, 3}) {
                // lines with far ends: the pixels just outside are not known here
                if (pen > 1 && (std::abs(std::int64_t{c.a.x}) >= 1000000000 || std::abs(std::int64_t{c.a.y}) >= 1000000000))
                    continue;
                RasterCanvas dashed;
                dashed.SetThreads(way.threads);
                dashed.Reset(way.width, way.height);
                dashed.SetPenWidth(pen);
                dashed.DashedLine(c.a, c.b, c.dash, c.gap);
                const int before = (pen - 1) / 2, after = pen / 2;
                const std::uint32_t* got = dashed.Pixels();
                int drawn = 0, wrong = 0;
                for (int y = 0; y < way.height; ++y)
                    for (int x = 0; x < way.width; ++x) {
                        bool expected = false;
                        for (int d = -after; d <= before && !expected; ++d)
                            expected = alongX ? onDash(x, y + d) : onDash(x + d, y);
                        const bool on = got[static_cast<std::size_t>(y) * static_cast<std::size_t>(way.width) + static_cast<std::size_t>(x)] == black;
                        wrong += expected != on;
                        drawn += on;
                    }
                EXPECT_EQ(wrong, 0) << way.name << ", pen " << pen << ": line from (" << c.a.x << ", " << c.a.y
                                    << ") to (" << c.b.x << ", " << c.b.y << ")";
                if (c.a.x >= 0 && c.a.y >= 0 && c.a.x < way.width && c.a.y < way.height) {
                    EXPECT_GT(drawn, 0) << way.name;
                }
            }
        }
}

// Many dashed lines in one call are the lines drawn one call each, in that
// order, with any pen; a canvas without its own DashedLines draws them
// one by one.
TEST(RasterCanvasStamps, DashedLinesInOneCallAreTheLinesOneByOne) {
    std::mt19937 rng(7);
    std::vector<IntPoint> ends;
    // exactly upright lines after each other with the same rows, some at and
    // beyond the borders of both canvases, drawn upwards and downwards
    for (const int x : {-3, -1, 0, 5, 17, 398, 399, 400, 401, 1398, 1399, 1400, 1402}) {
        ends.push_back(IntPoint{x, 950});
        ends.push_back(IntPoint{x, -30});
    }
    for (const int x : {2, 3, 250, 399}) {
        ends.push_back(IntPoint{x, 7});
        ends.push_back(IntPoint{x, 700});
    }
    for (int k = 0; k < 40; ++k) {  // upright families, flat ones and any slope
        const int x = static_cast<int>(rng() % 1500) - 50, y = static_cast<int>(rng() % 1000) - 50;
        ends.push_back(IntPoint{x, -12});
        ends.push_back(IntPoint{x + static_cast<int>(rng() % 9) - 4, 920});
        ends.push_back(IntPoint{-12, y});
        ends.push_back(IntPoint{1412, y});
        ends.push_back(IntPoint{x, y});
        ends.push_back(IntPoint{static_cast<int>(rng() % 1500) - 50, static_cast<int>(rng() % 1000) - 50});
    }
    const int lineCount = static_cast<int>(ends.size() / 2);
    for (const RasterCanvas::Threads threads : {RasterCanvas::Threads::kOne, RasterCanvas::Threads::kTwo})
        for (const auto& [w, h] : {std::pair{400, 300}, std::pair{1400, 900}})
            for (const int pen : {1, 2, 4}) {
                RasterCanvas together, apart;
                together.SetThreads(threads);
                together.Reset(w, h);
                apart.Reset(w, h);
                for (RasterCanvas* c : {&together, &apart}) {
                    c->SetPenWidth(pen);
                    c->SetPenColor(ColorFromRgb(0, 40, 200));
                }
                together.DashedLines(ends.data(), lineCount, 12, 7);
                for (int k = 0; k < lineCount; ++k) apart.DashedLine(ends[2 * k], ends[2 * k + 1], 12, 7);
                EXPECT_EQ(std::memcmp(together.Pixels(), apart.Pixels(), sizeof(std::uint32_t) * static_cast<std::size_t>(w) * h), 0)
                    << w << " x " << h << ", pen " << pen;
            }
    // the base class: one DashedLine per line, in order
    struct Lines final : test::SilentCanvas {
        void DashedLine(IntPoint a, IntPoint b, int dash, int gap) override {
            seen.push_back(a);
            seen.push_back(b);
            EXPECT_EQ(dash, 5);
            EXPECT_EQ(gap, 2);
        }
        std::vector<IntPoint> seen;
    } lines;
    lines.DashedLines(ends.data(), lineCount, 5, 2);
    EXPECT_EQ(lines.seen, ends);
}

}  // namespace
}  // namespace tilora
