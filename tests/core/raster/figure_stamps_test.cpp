// The raster canvas's figures at many places (the decorations of a frame's
// copies) give the pixels of drawing every shape at every place through the
// ordinary calls: painted directly, in strips on one thread and on two,
// clipped at the canvas's edges, overlapping in order, with "darker than the
// tile" taken from each place's fill, with the colour under them kept, and
// with the canvas's stamps kept from frame to frame while the figures change;
// in blocks of 16 pixels (where the processor has AVX-512) and of four, for
// figures of few colours and of many, and places at one offset together.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/raster_canvas.hpp"
#include "support/painting_ways.hpp"

namespace tilora {
namespace {

constexpr Color kFills[] = {0x0040A0E0, 0x00E0C080, kBlack, 0x00FFFFFF};

// The shapes of one figure, owning their points.
struct FigureData {
    std::vector<std::vector<IntPoint>> points;
    std::vector<FigureShape> shapes;
    void Add(std::vector<IntPoint> p, bool closed, bool filled, double width, DecorationColour pen, DecorationColour brush) {
        points.push_back(std::move(p));
        FigureShape s;
        s.closed = closed;
        s.filled = filled;
        s.penWidth = width;
        s.pen = pen;
        s.brush = brush;
        shapes.push_back(s);
    }
    Figure View() {
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            shapes[k].points = points[k].data();
            shapes[k].count = static_cast<int>(points[k].size());
        }
        return Figure{shapes.data(), static_cast<int>(shapes.size())};
    }
};

std::vector<IntPoint> Ring(int cx, int cy, int rx, int ry, int n) {
    std::vector<IntPoint> p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.141592653589793 * k / n;
        p.push_back(IntPoint{cx + static_cast<int>(std::lround(rx * std::cos(a))), cy + static_cast<int>(std::lround(ry * std::sin(a)))});
    }
    return p;
}

const DecorationColour kDarker{true, kBlack};
constexpr DecorationColour Fixed(Color c) { return DecorationColour{false, c}; }

// A set of figures as a frame's decorations: an eye, strokes of a thin and
// a wide pen, a wide unfilled fin, a self-crossing shape without a line, an
// empty figure, upright strokes; `variant` moves points and changes colours.
std::vector<FigureData> Figures(int variant) {
    std::vector<FigureData> figures(3);
    figures.reserve(4);
    FigureData& eye = figures[0];
    eye.Add(Ring(0, 0, 9 + variant, 6, 16), true, true, 0.6, Fixed(kBlack), Fixed(kWhite));
    eye.Add(Ring(2, 0, 3, 3, 8), true, true, 0, Fixed(kBlack), variant == 0 ? Fixed(kBlack) : kDarker);
    eye.Add({{-14, -9}, {-5, -12}, {6, -11}, {15, -7 + variant}}, false, false, 1.0, Fixed(kBlack), Fixed(kWhite));
    FigureData& fins = figures[1];
    fins.Add({{-20, 0}, {-8, 14}, {5, 3}, {19, 22}}, false, false, 3.4, kDarker, Fixed(kWhite));
    fins.Add({{0, -25}, {22, -5}, {8, 18 + variant}, {-15, 4}}, true, false, 2.2, Fixed(0x000080FF), Fixed(kWhite));
    fins.Add({{-12, -12}, {12, 12}, {12, -12}, {-12, 12}}, true, true, 0, kDarker, kDarker);  // a bow tie
    fins.Add({{3, 3}}, false, false, 1.0, Fixed(kBlack), Fixed(kWhite));                      // one point: nothing
    // figure 2 stays empty
    FigureData& upright = figures.emplace_back();  // fewer runs down the columns than along the rows
    upright.Add({{0, -20}, {2, -10}, {0, 0}, {-2, 10 + variant}, {0, 20}}, false, false, 1.0, Fixed(kBlack), Fixed(kWhite));
    upright.Add({{5, -18}, {6, 18}}, false, false, 1.0, kDarker, Fixed(kWhite));
    upright.Add({{-6, -15}, {-5, -15}, {-5, 15}, {-6, 15}}, true, true, 0, Fixed(0x00C000C0), Fixed(0x00C000C0));
    return figures;
}

// The background: tiles with borders of the given colour, so that a kept
// colour has pixels to keep.
void DrawTiles(Canvas& c, int w, int h, Color border = kBlack) {
    c.SetPenColor(border);
    for (int y = -20, row = 0; y < h + 20; y += 37, ++row)
        for (int x = -20 + (row % 2) * 15, col = 0; x < w + 20; x += 41, ++col) {
            c.SetBrushColor(kFills[static_cast<std::size_t>(row + col) % 3]);
            const IntPoint tile[4] = {{x, y}, {x + 41, y + 3}, {x + 39, y + 37}, {x - 2, y + 35}};
            c.Polygon(tile, 4);
        }
}

// The ways the figures are copied: in blocks of 16 pixels with masked lanes
// (only where the processor has them), and in blocks of four.
struct BlockWidth {
    const char* name;
    bool wide;
};
constexpr BlockWidth kBlockWidths[] = {{"blocks of 16", true}, {"blocks of 4", false}};

// Turns the blocks of 16 on or off for a test, and back on after it.
class BlocksOf16 {
public:
    explicit BlocksOf16(bool allow) { RasterCanvas::AllowWideFigureBlocks(allow); }
    ~BlocksOf16() { RasterCanvas::AllowWideFigureBlocks(true); }
    BlocksOf16(const BlocksOf16&) = delete;
    BlocksOf16& operator=(const BlocksOf16&) = delete;
};

std::vector<FigurePlace> RandomPlaces(std::mt19937& rng, int w, int h, int count, int figures) {
    std::uniform_int_distribution<int> x(-40, w + 40), y(-40, h + 40), f(0, figures - 1), fill(0, 3);
    std::vector<FigurePlace> places;
    for (int k = 0; k < count; ++k)
        places.push_back(FigurePlace{IntPoint{x(rng), y(rng)}, f(rng), kFills[static_cast<std::size_t>(fill(rng))]});
    return places;
}

// What the frame draws without figures: every shape at every place.
void DrawOneByOne(RasterCanvas& c, std::vector<FigureData>& figures, const std::vector<FigurePlace>& places,
                  const Color* under) {
    std::vector<std::uint32_t> before;
    if (under != nullptr) {
        const std::uint32_t* p = c.Pixels();
        before.assign(p, p + static_cast<std::size_t>(c.Width()) * static_cast<std::size_t>(c.Height()));
    }
    for (const FigurePlace& place : places) {
        const Figure figure = figures[static_cast<std::size_t>(place.figure)].View();
        for (int k = 0; k < figure.count; ++k) {
            const FigureShape& s = figure.shapes[k];
            if (s.closed && s.filled) c.SetBrushColor(ColourOn(s.brush, place.tileFill));
            else c.SetBrushClear();
            c.SetPenColor(ColourOn(s.pen, place.tileFill));
            c.SetPenWidthReal(s.penWidth);
            std::vector<IntPoint> moved;
            for (int j = 0; j < s.count; ++j) moved.push_back(IntPoint{s.points[j].x + place.offset.x, s.points[j].y + place.offset.y});
            if (s.closed) c.Polygon(moved.data(), s.count);
            else c.Polyline(moved.data(), s.count);
        }
    }
    if (under == nullptr) return;
    // the colour under the figures stays where it was
    std::uint32_t* p = c.Pixels();
    const std::uint32_t kept = 0xFF000000u | ((*under & 0xFFu) << 16) | (*under & 0xFF00u) | ((*under >> 16) & 0xFFu);
    for (std::size_t k = 0; k < before.size(); ++k)
        if (before[k] == kept) p[k] = kept;
}

TEST(RasterCanvasFigures, FiguresAtGiveThePixelsOfEveryShapeAtEveryPlace) {
    using Way = test::PaintingWay;
    const Way ways[] = {test::kPaintedDirectly, test::kInStripsOnOneThread, test::kInStripsOnTwoThreads,
                        {"directly again, another width", RasterCanvas::Threads::kOne, 310, 190}};
    // Black borders kept under figures that have black pixels and darker
    // pixels that come out black; borders of a colour no figure has.
    const Color black = kBlack, blue = 0x00906030;
    // One canvas for every frame, so that its stamps are kept from frame to
    // frame while figures, sizes and ways change.
    RasterCanvas fast;
    int frame = 0;
    for (const BlockWidth& blocks : kBlockWidths)
    for (const Way& way : ways)
        for (const int variant : {0, 1, 0})
            for (const Color* under : {static_cast<const Color*>(nullptr), &black, &blue}) {
                const BlocksOf16 wide(blocks.wide);
                SCOPED_TRACE(std::string(blocks.name) + ", " + way.name + ", variant " + std::to_string(variant) +
                             (under == &black ? ", black borders kept" : under == &blue ? ", blue borders kept" : ""));
                const Color border = under != nullptr ? *under : kBlack;
                std::vector<FigureData> figures = Figures(variant);
                std::mt19937 rng(static_cast<unsigned>(++frame));
                const auto places = RandomPlaces(rng, way.width, way.height, way.width * way.height / 400, 4);
                RasterCanvas reference;
                reference.SetThreads(RasterCanvas::Threads::kOne);
                reference.Reset(way.width, way.height);
                DrawTiles(reference, way.width, way.height, border);
                DrawOneByOne(reference, figures, places, under);
                fast.SetThreads(way.threads);
                fast.Reset(way.width, way.height);
                DrawTiles(fast, way.width, way.height, border);
                std::vector<Figure> views;
                for (FigureData& f : figures) views.push_back(f.View());
                ASSERT_TRUE(fast.FiguresAt(views.data(), static_cast<int>(views.size()), places.data(),
                                           static_cast<int>(places.size()), under));
                // ordinary calls after the figures come after them
                fast.SetPenColor(0x00123456);
                const IntPoint line[2] = {{0, 0}, {way.width, way.height}};
                fast.Polyline(line, 2);
                reference.SetPenColor(0x00123456);
                reference.Polyline(line, 2);
                EXPECT_TRUE(test::SamePixels(fast, reference));
            }
}

// Calls with many different figures make the canvas drop stamps it no
// longer uses while the frame is still being recorded: what was recorded
// before is painted first, so the pixels stay those of drawing every shape.
TEST(RasterCanvasFigures, StampsDroppedWithinAFrameKeepThePixels) {
    for (const BlockWidth& blocks : kBlockWidths)
    for (const RasterCanvas::Threads threads : {RasterCanvas::Threads::kOne, RasterCanvas::Threads::kTwo}) {
        const BlocksOf16 wide(blocks.wide);
        const int w = 1400, h = 900;
        RasterCanvas fast, reference;
        fast.SetThreads(threads);
        reference.SetThreads(RasterCanvas::Threads::kOne);
        fast.Reset(w, h);
        reference.Reset(w, h);
        DrawTiles(fast, w, h);
        DrawTiles(reference, w, h);
        std::mt19937 rng(99);
        const Color black = kBlack;
        for (int call = 0; call < 3; ++call) {
            // 20 eyes of different sizes in each call: none is met again
            std::vector<FigureData> figures(20);
            std::vector<Figure> views;
            for (int k = 0; k < 20; ++k) {
                figures[static_cast<std::size_t>(k)].Add(Ring(0, 0, 4 + k, 3 + call, 12), true, true, 1.0, Fixed(kBlack), kDarker);
                views.push_back(figures[static_cast<std::size_t>(k)].View());
            }
            const auto places = RandomPlaces(rng, w, h, 600, 20);
            const Color* under = call == 1 ? &black : nullptr;
            ASSERT_TRUE(fast.FiguresAt(views.data(), 20, places.data(), static_cast<int>(places.size()), under));
            DrawOneByOne(reference, figures, places, under);
            const IntPoint line[2] = {{0, 10 * call}, {w, h - 10 * call}};
            fast.Polyline(line, 2);
            reference.Polyline(line, 2);
        }
        EXPECT_TRUE(test::SamePixels(fast, reference))
            << blocks.name << ", " << (threads == RasterCanvas::Threads::kTwo ? "two threads" : "one thread");
    }
}

// Places one after another at the same offset (the copies turned about one
// point, each with its own fill) are copied as one stamp of their figures in
// turn: the pixels stay those of drawing every place in order, for groups of
// two up to more than one stamp takes, with the same figure twice, with fills
// whose darker colour is the kept black, with more kinds of groups than the
// canvas keeps stamps for, and between single places.
TEST(RasterCanvasFigures, PlacesAtOneOffsetGiveThePixelsOfEachInTurn) {
    using Way = test::PaintingWay;
    const Way ways[] = {test::kPaintedDirectly, test::kInStripsOnOneThread, test::kInStripsOnTwoThreads};
    const Color black = kBlack;
    RasterCanvas fast;
    int frame = 0;
    for (const BlockWidth& blocks : kBlockWidths)
        for (const Way& way : ways)
            for (const Color* under : {static_cast<const Color*>(nullptr), &black})
                for (const int kinds : {1, 3, 40}) {  // how many different fills the groups take
                    const BlocksOf16 wide(blocks.wide);
                    SCOPED_TRACE(std::string(blocks.name) + ", " + way.name + ", " + std::to_string(kinds) +
                                 " kinds of fills" + (under != nullptr ? ", black kept" : ""));
                    std::vector<FigureData> figures = Figures(frame % 2);
                    std::vector<Figure> views;
                    for (FigureData& f : figures) views.push_back(f.View());
                    std::mt19937 rng(static_cast<unsigned>(++frame));
                    std::uniform_int_distribution<int> x(-40, way.width + 40), y(-40, way.height + 40), parts(1, 10),
                        figure(0, 3), kind(0, kinds - 1);
                    std::vector<FigurePlace> places;
                    while (places.size() < static_cast<std::size_t>(way.width * way.height / 300)) {
                        const IntPoint at{x(rng), y(rng)};
                        const int n = parts(rng);
                        const int k = kind(rng);
                        for (int j = 0; j < n; ++j)
                            places.push_back(FigurePlace{at, (j + k) % 4 == 2 ? 1 : (j + k) % 4,
                                                         kFills[static_cast<std::size_t>(j + k * 7) % 4]});
                        if (figure(rng) == 0) places.push_back(FigurePlace{at, figure(rng), kFills[0]});  // the same figure twice
                    }
                    RasterCanvas reference;
                    reference.SetThreads(RasterCanvas::Threads::kOne);
                    reference.Reset(way.width, way.height);
                    DrawTiles(reference, way.width, way.height);
                    DrawOneByOne(reference, figures, places, under);
                    fast.SetThreads(way.threads);
                    fast.Reset(way.width, way.height);
                    DrawTiles(fast, way.width, way.height);
                    ASSERT_TRUE(fast.FiguresAt(views.data(), static_cast<int>(views.size()), places.data(),
                                               static_cast<int>(places.size()), under));
                    EXPECT_TRUE(test::SamePixels(fast, reference));
                }
}

// Figures of many colours: the blocks of 16 look a place's colours up in a
// palette of 16 slots, and take the colours block by block beyond that. At
// 16 colours and at 17, with the kept colour black in the last slot and
// "darker than the tile" among them (black on a black tile), the pixels
// are those of drawing every shape at every place.
TEST(RasterCanvasFigures, FiguresOfManyColoursGiveThePixelsOfEveryShape) {
    const Color black = kBlack;
    for (const BlockWidth& blocks : kBlockWidths)
        for (const int colours : {16, 17})
            for (const Color* under : {static_cast<const Color*>(nullptr), &black}) {
                const BlocksOf16 wide(blocks.wide);
                SCOPED_TRACE(std::string(blocks.name) + ", " + std::to_string(colours) + " colours" +
                             (under != nullptr ? ", black kept" : ""));
                // strokes across the figure, each of its own colour: the
                // first darker than the tile, the last black; then a second
                // figure with the strokes in the other order
                std::vector<FigureData> figures(2);
                for (int k = 0; k < colours; ++k) {
                    const DecorationColour pen =
                        k == 0 ? kDarker : k == colours - 1 ? Fixed(kBlack) : Fixed(static_cast<Color>(0x00102030 * k));
                    const int y = 2 * k - colours;
                    figures[0].Add({{-24, y}, {-3, y + 3}, {24, y - 1}}, false, false, 1.0 + (k % 3), pen, Fixed(kWhite));
                    figures[1].Add({{y, -20}, {y + 2, 22}}, false, false, 1.0, pen, Fixed(kWhite));
                }
                std::vector<Figure> views;
                for (FigureData& f : figures) views.push_back(f.View());
                const int w = 1400, h = 900;
                std::mt19937 rng(static_cast<unsigned>(colours));
                const auto places = RandomPlaces(rng, w, h, 900, 2);
                RasterCanvas fast, reference;
                reference.SetThreads(RasterCanvas::Threads::kOne);
                for (RasterCanvas* c : {&fast, &reference}) {
                    c->Reset(w, h);
                    DrawTiles(*c, w, h);
                }
                ASSERT_TRUE(fast.FiguresAt(views.data(), 2, places.data(), static_cast<int>(places.size()), under));
                DrawOneByOne(reference, figures, places, under);
                EXPECT_TRUE(test::SamePixels(fast, reference));
            }
}

// A figure too large for a stamp is refused as a whole: nothing is drawn,
// and the frame draws the shapes itself.
TEST(RasterCanvasFigures, AFigureTooLargeIsRefusedAndNothingDrawn) {
    RasterCanvas canvas;
    canvas.Reset(300, 200);
    std::vector<FigureData> figures = Figures(0);
    figures[2].Add({{0, 0}, {5000, 0}, {5000, 5000}}, true, true, 1.0, Fixed(kBlack), Fixed(kBlack));
    std::vector<Figure> views;
    for (FigureData& f : figures) views.push_back(f.View());
    const FigurePlace places[] = {{IntPoint{100, 100}, 0, kWhite}, {IntPoint{50, 50}, 2, kWhite}};
    EXPECT_FALSE(canvas.FiguresAt(views.data(), 3, places, 2, nullptr));
    const std::uint32_t* p = canvas.Pixels();
    for (std::size_t k = 0; k < 300u * 200u; ++k) ASSERT_EQ(p[k], 0xFFFFFFFFu) << k;
}

}  // namespace
}  // namespace tilora
