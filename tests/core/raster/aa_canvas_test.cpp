// The anti-aliased canvas: exact coverage in pixels, no seams between tiles
// (where painting tile by tile would leave them), strokes over the tiles,
// bands of rows that give exactly the whole page's pixels, and the integer
// calls on pixel centres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster/aa_canvas.hpp"
#include "raster/aa_coverage.hpp"
#include "raster/aa_tile_layer.hpp"

namespace tilora {
namespace {

int R(Color c) { return static_cast<int>(c & 0xFF); }
int G(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
int B(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
Color Rgb(int r, int g, int b) { return static_cast<Color>(r | (g << 8) | (b << 16)); }

TEST(AaCanvas, CoverageBecomesShade) {
    AaCanvas c;
    c.Reset(8, 8);
    c.SetPenWidthF(0);
    c.SetBrushColor(kBlack);
    const std::vector<Point> half = {{2.5, 1}, {3.5, 1}, {3.5, 2}, {2.5, 2}};
    c.PolygonF(half.data(), 4);
    const std::vector<Point> quarter = {{5, 5}, {5.5, 5}, {5.5, 5.5}, {5, 5.5}};
    c.PolygonF(quarter.data(), 4);
    EXPECT_EQ(c.PixelAt(2, 1), Rgb(128, 128, 128));  // 255 * 0.5 rounded
    EXPECT_EQ(c.PixelAt(3, 1), Rgb(128, 128, 128));
    EXPECT_EQ(c.PixelAt(5, 5), Rgb(191, 191, 191));  // 255 * 0.75
    EXPECT_EQ(c.PixelAt(4, 1), kWhite);
    EXPECT_EQ(c.PixelAt(-1, 1), kWhite);
    EXPECT_EQ(c.Pixels()[1 * 8 + 2], 0xFF808080u);  // the RGB32 layout
}

TEST(AaCanvas, IntegerCallsSitOnPixelCentres) {
    AaCanvas c;
    c.Reset(10, 10);
    c.SetPenWidth(0);
    c.SetBrushColor(Rgb(0, 0, 255));
    const IntPoint sq[] = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};  // [2.5, 5.5]^2
    c.Polygon(sq, 4);
    EXPECT_EQ(c.PixelAt(3, 3), Rgb(0, 0, 255));
    EXPECT_EQ(c.PixelAt(4, 4), Rgb(0, 0, 255));
    EXPECT_EQ(c.PixelAt(2, 3), Rgb(128, 128, 255));
    EXPECT_EQ(c.PixelAt(2, 2), Rgb(191, 191, 255));
    EXPECT_EQ(c.PixelAt(6, 3), kWhite);
}

TEST(AaCanvas, StrokesOfRealWidth) {
    struct Case {
        double y, width;
        std::vector<std::pair<int, int>> rows;  // row, grey
    };
    const std::vector<Case> cases = {
        {10.5, 1.0, {{9, 255}, {10, 0}, {11, 255}}},
        {10.0, 1.0, {{9, 128}, {10, 128}, {11, 255}}},
        {10.0, 2.0, {{8, 255}, {9, 0}, {10, 0}, {11, 255}}},
        {10.5, 1.5, {{9, 191}, {10, 0}, {11, 191}}},
    };
    for (const Case& k : cases) {
        AaCanvas c;
        c.Reset(30, 20);
        c.SetPenColor(kBlack);
        c.SetPenWidthF(k.width);
        const std::vector<Point> line = {{3, k.y}, {25, k.y}};
        c.PolylineF(line.data(), 2);
        for (const auto& [row, grey] : k.rows)
            EXPECT_EQ(c.PixelAt(12, row), Rgb(grey, grey, grey)) << "y " << k.y << " width " << k.width << " row " << row;
    }
}

// A thin pen's square end cuts through its end pixels: a level or upright
// line starting a fraction into a pixel covers only the rest of it.
TEST(AaCanvas, ThinPensEndSquareWithinTheirEndPixels) {
    for (const double start : {3.0, 3.3, 3.5, 3.8})
        for (const bool upright : {false, true}) {
            AaCanvas c;
            c.Reset(30, 30);
            c.SetPenColor(kBlack);
            c.SetPenWidthF(1.0);
            std::vector<Point> line = {{start, 10.5}, {25, 10.5}};
            if (upright)
                for (Point& p : line) std::swap(p.x, p.y);
            c.PolylineF(line.data(), 2);
            const int grey = static_cast<int>(std::lround(255 * (start - 3)));
            const Color end = upright ? c.PixelAt(10, 3) : c.PixelAt(3, 10);
            EXPECT_NEAR(R(end), grey, 1) << "from " << start << (upright ? ", upright" : ", level");
        }
}

// A thin pen leaves as much ink as its band holds, at any slope: the grey
// summed over the picture is the band's area (width x length, square ends).
TEST(AaCanvas, ThinPensLeaveTheInkOfTheirBand) {
    constexpr double kLength = 60;
    for (const double width : {0.5, 1.0, 1.5})
        for (const double degrees : {0.0, 7.0, 30.0, 45.0, 60.0, 90.0, 133.0, 200.0}) {
            AaCanvas c;
            c.Reset(100, 100);
            c.SetPenColor(kBlack);
            c.SetPenWidthF(width);
            const double a = degrees * 3.14159265358979 / 180, dx = std::cos(a) * kLength / 2, dy = std::sin(a) * kLength / 2;
            // through several points, as the outlines of tiles run
            std::vector<Point> line;
            for (int k = 0; k <= 6; ++k) line.push_back(Point{50.3 - dx + k * dx / 3, 49.8 - dy + k * dy / 3});
            c.PolylineF(line.data(), static_cast<int>(line.size()));
            double ink = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) ink += (255 - R(c.PixelAt(x, y))) / 255.0;
            EXPECT_NEAR(ink, width * kLength, 0.01 * width * kLength) << "width " << width << ", " << degrees << " degrees";
        }
}

// Tiles that share every border (a grid of squares reaching beyond the
// canvas, every other one running the other way round, as mirrored copies
// do): each border stroked once as dark as two strokes give the same picture
// as each tile stroking its whole outline, away from the corners where four
// borders meet.
TEST(AaCanvas, SharedBordersLookAsIfBothTilesStrokedThem) {
    for (const double width : {0.7, 1.0, 1.5})
        for (const double cell : {9.0, 12.5, 17.3}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", cell " + std::to_string(cell));
            AaCanvas once, twice;
            for (AaCanvas* c : {&once, &twice}) {
                c->Reset(80, 60);
                c->SetFillMode(AaCanvas::FillMode::Tiles);
                c->SetPenColor(kBlack);
                c->SetPenWidthF(width);
                c->SetSharedBorders(c == &once);
                for (int j = -1; j * cell < 60 + cell; ++j)
                    for (int i = -1; i * cell < 80 + cell; ++i) {
                        const double x = 0.3 + i * cell, y = 0.6 + j * cell;
                        std::vector<Point> square = {{x, y}, {x + cell, y}, {x + cell, y + cell}, {x, y + cell}};
                        if ((i + j) & 1) std::reverse(square.begin(), square.end());
                        c->SetBrushColor((i + j) & 1 ? Rgb(250, 220, 120) : Rgb(120, 200, 240));
                        c->PolygonF(square.data(), 4);
                    }
            }
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 80; ++x) {
                    // distance from the pixel centre to the nearest corner of the grid
                    const auto off = [cell](double v, double origin) {
                        const double t = std::fmod(v - origin, cell);
                        return std::min(std::fabs(t), cell - std::fabs(t));
                    };
                    if (std::hypot(off(x + 0.5, 0.3), off(y + 0.5, 0.6)) < 2.5) continue;
                    const Color a = once.PixelAt(x, y), b = twice.PixelAt(x, y);
                    ASSERT_LE(std::abs(R(a) - R(b)) + std::abs(G(a) - G(b)) + std::abs(B(a) - B(b)), 6)
                        << "at " << x << "," << y << ": " << R(a) << " " << G(a) << " " << B(a) << " against " << R(b)
                        << " " << G(b) << " " << B(b);
                }
        }
}

// Tiles that partition the canvas: a grid whose corners are jittered (little
// enough to keep every cell convex), each cell a quad or two triangles, in two alternating colours. drawn gets
// the polygons.
void JitteredTiling(int w, int h, double cell, std::uint64_t seed,
                    const std::function<void(const std::vector<Point>&, int colour)>& drawn) {
    const int nx = static_cast<int>(std::ceil(w / cell)) + 1, ny = static_cast<int>(std::ceil(h / cell)) + 1;
    std::vector<Point> corner(static_cast<std::size_t>((nx + 1) * (ny + 1)));
    std::uint64_t s = seed;
    const auto unit = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5;
    };
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            corner[static_cast<std::size_t>(j * (nx + 1) + i)] =
                Point{(i - 0.5) * cell + 0.4 * cell * unit(), (j - 0.5) * cell + 0.4 * cell * unit()};
    const auto at = [&](int i, int j) { return corner[static_cast<std::size_t>(j * (nx + 1) + i)]; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if ((i * 7 + j * 3) % 4 == 0) {  // two triangles
                drawn({a, b, c}, 0);
                drawn({a, c, d}, 1);
            } else {
                drawn({a, b, c, d}, (i + j) & 1);
            }
        }
}

TEST(AaCanvas, TilesMeetWithoutSeams) {
    const Color colours[2] = {Rgb(200, 60, 40), Rgb(30, 60, 220)};  // the same green
    for (const auto& [w, h, cell] : {std::tuple{120, 90, 9.5}, std::tuple{200, 150, 23.0}, std::tuple{64, 64, 3.3}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", cell " + std::to_string(cell));
        for (AaCanvas::FillMode mode : {AaCanvas::FillMode::Tiles, AaCanvas::FillMode::Overlay}) {
            AaCanvas c;
            c.Reset(w, h);
            c.SetFillMode(mode);
            c.SetPenWidth(0);
            JitteredTiling(w, h, cell, 99, [&](const std::vector<Point>& p, int k) {
                c.SetBrushColor(colours[k]);
                c.PolygonF(p.data(), static_cast<int>(p.size()));
            });
            int lighter = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Color p = c.PixelAt(x, y);
                    const bool light = G(p) > 60 || R(p) > 200 || B(p) > 220;
                    lighter += light;
                    if (mode == AaCanvas::FillMode::Tiles && light) {
                        ADD_FAILURE() << "seam at " << x << "," << y << ": " << R(p) << " " << G(p) << " " << B(p);
                        return;
                    }
                }
            // painted one by one, the same tiles let the white shine through
            if (mode == AaCanvas::FillMode::Overlay) {
                EXPECT_GT(lighter, 0) << "the check would not see a seam";
            }
        }
    }
}

TEST(AaCanvas, TileCoveragesSumToOne) {
    for (const auto& [w, h, cell] : {std::tuple{120, 90, 9.5}, std::tuple{64, 64, 3.3}, std::tuple{300, 40, 61.0}}) {
        std::vector<double> sum(static_cast<std::size_t>(w) * h, 0.0);
        struct Adder {
            std::vector<double>* sum;
            int w;
            void Span(int y, int x0, int x1) {
                for (int x = x0; x < x1; ++x) (*sum)[static_cast<std::size_t>(y) * w + x] += 1.0;
            }
            void Cell(int y, int x, double c) { (*sum)[static_cast<std::size_t>(y) * w + x] += c; }
        } adder{&sum, w};
        raster::CoverageScanner scanner;
        scanner.SetWindow(w, 0, h);
        JitteredTiling(w, h, cell, 7, [&](const std::vector<Point>& p, int) {
            scanner.AddPolygon(p.data(), static_cast<int>(p.size()));
            scanner.Sweep(raster::FillRule::EvenOdd, adder);
        });
        for (std::size_t i = 0; i < sum.size(); ++i)
            ASSERT_NEAR(sum[i], 1.0, 1e-6) << "pixel " << i % w << "," << i / w << " of " << w << " x " << h;
    }
}

// Tiles summed in one sweep (the tile layer's quick way) give the pixels of
// tiles painted one by one (as for outlines that cross themselves), to
// within rounding: whichever way round each tile runs, in several colours,
// with tiles reaching beyond every side of the canvas. (One by one, each
// tile takes its white rounded up from a quarter step, so a pixel where up
// to four tiles meet may come out up to 3 steps darker than the sum rounded
// to nearest, or 1 lighter.)
TEST(AaCanvas, TilesSummedInOneSweepMatchTilesPaintedOneByOne) {
    const Color colours[] = {Rgb(200, 60, 40), Rgb(30, 60, 220), Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(250, 200, 10)};
    for (const auto& [w, h, cell] : {std::tuple{120, 90, 9.5}, std::tuple{200, 150, 23.0}, std::tuple{64, 64, 3.3},
                                     std::tuple{300, 40, 61.0}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", cell " + std::to_string(cell));
        AaCanvas summed, oneByOne;
        for (AaCanvas* c : {&summed, &oneByOne}) {
            c->Reset(w, h);
            c->SetFillMode(AaCanvas::FillMode::Tiles);
            c->SetPenWidth(0);
            c->SetTilesMayCross(c == &oneByOne);
            int n = 0;
            JitteredTiling(w, h, cell, 5, [&](std::vector<Point> p, int) {
                if (n % 3 == 1) std::reverse(p.begin(), p.end());
                c->SetBrushColor(colours[n++ % 5]);
                c->PolygonF(p.data(), static_cast<int>(p.size()));
            });
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color a = summed.PixelAt(x, y), b = oneByOne.PixelAt(x, y);
                for (const int d : {R(a) - R(b), G(a) - G(b), B(a) - B(b)}) ASSERT_TRUE(d >= -1 && d <= 3) << "pixel " << x << "," << y << ": " << d;
            }
    }
}

// The tile layer against the exact coverage of one polygon at a time, for
// the edges it takes a shorter way for (steep edges inside the columns:
// upright, at a slope of exactly 1, ending on pixel lines, running along
// or across column lines and the 64th, touching the first and last
// columns) and for
// those it does not (flat, beyond either side): a black polygon's pixel is
// white less 255 x its coverage, to within rounding, and the same in
// windows of rows that start inside the polygon.
TEST(TileLayerScanner, PolygonsGiveTheirExactCoverage) {
    constexpr int w = 80, h = 20;
    const std::vector<std::vector<Point>> polygons = {
        {{3, 1}, {3, 18}, {7, 18}, {7, 1}},                       // upright on column lines
        {{3.5, 1.25}, {3.5, 18.75}, {7.25, 18.75}, {7.25, 1.25}},  // upright inside columns
        {{2, 1}, {19, 18}, {22, 18}, {5, 1}},                     // slope 1 through pixel corners
        {{2.3, 0.6}, {19.3, 17.6}, {21.9, 17.6}, {4.9, 0.6}},     // slope 1 off the corners
        {{0, 0}, {0, 20}, {3.7, 12.2}},                           // on the first column line
        {{79.99, 0.5}, {76.1, 19.5}, {79.999, 19.2}},             // against the last column
        {{63.5, 1}, {64.5, 18.5}, {66, 18}, {65.2, 1.5}},         // across columns 63 and 64
        {{10.5, -3}, {11.2, 25}, {14.9, 24}, {13.1, -2.5}},       // beyond the top and bottom
        {{-4, 2.2}, {90, 3.7}, {12, 16.4}},                       // flat, beyond both sides
        {{5.01, 2}, {5.99, 17}, {6.5, 9.5}},                      // steep within one column
        {{8, 3}, {9.5, 3.25}, {8.2, 16.9}, {7.75, 10.5}},         // steep, both ways round
        {{30, 2}, {30.2, 2.5}, {33.6, 2.5}, {33.1, 2}},           // from a row line to inside its row
        {{40.3, 4.5}, {40.1, 6}, {44, 6}, {43.5, 4.5}},           // from inside a row to a row line
        {{50.2, 7.25}, {50.5, 7.75}, {55, 7.5}},                  // within one row
    };
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const std::vector<Point>& p = polygons[i];
        for (const bool reversed : {false, true}) {
            std::vector<Point> q = p;
            if (reversed) std::reverse(q.begin(), q.end());
            double area2 = 0;
            for (std::size_t k = 0; k < q.size(); ++k) {
                const Point& a = q[k];
                const Point& b = q[(k + 1) % q.size()];
                area2 += a.x * b.y - b.x * a.y;
            }
            std::vector<double> cover(static_cast<std::size_t>(w) * h, 0.0);
            struct Adder {
                std::vector<double>* cover;
                void Span(int y, int x0, int x1) {
                    for (int x = x0; x < x1; ++x) (*cover)[static_cast<std::size_t>(y) * w + x] = 1.0;
                }
                void Cell(int y, int x, double c) { (*cover)[static_cast<std::size_t>(y) * w + x] = c; }
            } adder{&cover};
            raster::CoverageScanner exact;
            exact.SetWindow(w, 0, h);
            exact.AddPolygon(q.data(), static_cast<int>(q.size()));
            exact.Sweep(raster::FillRule::NonZero, adder);
            std::vector<std::uint32_t> page;  // the window of all rows
            for (const auto& [lo, hi] : {std::pair{0, h}, std::pair{7, 13}, std::pair{5, 6}}) {
                SCOPED_TRACE("polygon " + std::to_string(i) + (reversed ? " reversed" : "") + ", rows " + std::to_string(lo) +
                             " to " + std::to_string(hi));
                raster::TileLayerScanner layer;
                layer.SetWindow(w, lo, hi);
                layer.AddPolygon(q.data(), static_cast<int>(q.size()), 0xFF000000u, area2 < 0);
                std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * (hi - lo), 0);
                layer.Sweep(out.data(), w);
                if (lo == 0) page = out;
                for (int y = lo; y < hi; ++y)
                    for (int x = 0; x < w; ++x) {
                        const double want = 255.0 * (1.0 - cover[static_cast<std::size_t>(y) * w + x]);
                        const std::uint32_t px = out[static_cast<std::size_t>(y - lo) * w + x];
                        for (const int shift : {0, 8, 16})
                            ASSERT_NEAR(static_cast<double>((px >> shift) & 0xFFu), want, 0.5 + 1e-3) << "pixel " << x << "," << y;
                        // and a few rows give those rows of all of them
                        ASSERT_EQ(px, page[static_cast<std::size_t>(y) * w + x]) << "pixel " << x << "," << y;
                    }
            }
        }
    }
}

// A page with everything: tiles with borders, a clear-brush outline, handle
// discs, a polyline, and polygons reaching far beyond the page.
void DrawPage(AaCanvas& c, int w, int h) {
    c.SetFillMode(AaCanvas::FillMode::Tiles);
    c.SetPenColor(kBlack);
    c.SetPenWidthF(0.8);
    JitteredTiling(w, h, 17.0, 3, [&](const std::vector<Point>& p, int k) {
        c.SetBrushColor(k ? Rgb(250, 200, 10) : Rgb(20, 120, 90));
        c.PolygonF(p.data(), static_cast<int>(p.size()));
    });
    c.SetFillMode(AaCanvas::FillMode::Overlay);
    c.SetPenColor(kNavy);
    c.SetPenWidthF(2.5);
    c.SetBrushClear();
    const std::vector<Point> outline = {{10.2, 12.7}, {w * 0.8, 20.1}, {w * 0.6, h * 0.9}, {-50, 1e9}};
    c.PolygonF(outline.data(), 4);
    c.SetPenWidth(1);
    c.SetBrushColor(HandleColor);
    for (int k = 0; k < 10; ++k) c.Ellipse(7 * k * 3 % w, 11 * k * 5 % h, 7 * k * 3 % w + 9, 11 * k * 5 % h + 9);
    c.SetBrushColor(Rgb(255, 0, 0));
    c.SetFillMode(AaCanvas::FillMode::Overlay);
    c.SetPenWidth(0);
    const std::vector<Point> sliver = {{-1e12, h * 0.5}, {1e12, h * 0.5 + 0.3}, {1e12, h * 0.5 + 0.6}};
    c.PolygonF(sliver.data(), 3);
    const std::vector<Point> away = {{1e8, 1e8}, {1e8 + 50, 1e8}, {1e8, 1e8 + 50}};
    c.PolygonF(away.data(), 3);
}

TEST(AaCanvas, BandsGiveTheSamePixelsAsTheWholePage) {
    constexpr int w = 97, h = 131;
    AaCanvas whole;
    whole.Reset(w, h);
    DrawPage(whole, w, h);
    const std::vector<std::uint32_t> all(whole.Pixels(), whole.Pixels() + static_cast<std::size_t>(w) * h);
    for (bool parallel : {false, true}) {
        AaCanvas again;
        again.SetParallel(parallel);
        again.Reset(w, h);
        DrawPage(again, w, h);
        EXPECT_TRUE(std::equal(all.begin(), all.end(), again.Pixels())) << "parallel " << parallel;
    }
    for (int band : {1, 7, 32, 33, 50}) {
        AaCanvas part;
        for (int lo = 0; lo < h; lo += band) {
            part.ResetBand(w, h, lo, lo + band);
            DrawPage(part, w, h);
            const int hi = std::min(lo + band, h);
            ASSERT_EQ(part.RowLo(), lo);
            ASSERT_EQ(part.RowHi(), hi);
            for (int y = lo; y < hi; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(part.Pixels()[static_cast<std::size_t>(y - lo) * w + x], all[static_cast<std::size_t>(y) * w + x])
                        << "band " << band << " at " << x << "," << y;
        }
    }
}

// Pictures large enough for two threads: the same pixels as on one, for
// every picture painted on the same canvas (its second thread is kept from
// one picture to the next), whatever their sizes.
TEST(AaCanvas, TwoThreadsPaintTheSamePixelsPictureAfterPicture) {
    AaCanvas two;
    two.SetParallel(true);
    for (const auto& [w, h] : {std::pair{640, 400}, std::pair{700, 333}, std::pair{640, 400}, std::pair{97, 131},
                               std::pair{1200, 300}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        AaCanvas one;
        one.SetParallel(false);
        one.Reset(w, h);
        DrawPage(one, w, h);
        two.Reset(w, h);
        DrawPage(two, w, h);
        ASSERT_TRUE(std::equal(one.Pixels(), one.Pixels() + static_cast<std::size_t>(w) * h, two.Pixels()));
    }
}

// Recording and painting at once, each thread recording its own half of the
// rows (RecordAndPaint): the same pixels as one recording painted on one
// thread, for pictures of any size, when the canvas was drawn on before, and
// when it is drawn on afterwards (the halves' calls then come together again
// in call order); bands of a page are recorded once, as usual.
TEST(AaCanvas, RecordingInHalvesPaintsTheSamePixels) {
    struct Case {
        const char* what;
        int w, h, rowLo, rowHi;  // rowHi 0: the whole page
        bool drawnBefore, drawnAfter;
    };
    const Case cases[] = {
        {"640 x 400", 640, 400, 0, 0, false, false},
        {"strips of unequal halves", 700, 333, 0, 0, false, false},
        {"wide and low", 1200, 300, 0, 0, false, false},
        {"too small for two threads", 97, 131, 0, 0, false, false},
        {"a band of a page", 900, 1000, 250, 700, false, false},
        {"drawn on before", 640, 400, 0, 0, true, false},
        {"drawn on afterwards", 640, 400, 0, 0, false, true},
        {"a band, drawn on afterwards", 800, 900, 300, 650, false, true},
    };
    // Crosses both halves and the page.
    const auto more = [](AaCanvas& c, int w, int h) {
        c.SetFillMode(AaCanvas::FillMode::Overlay);
        c.SetBrushColor(Rgb(0, 0, 200));
        c.SetPenWidthF(1.2);
        const std::vector<Point> wedge = {{3.5, 2.25}, {w * 0.7, h * 0.97}, {w * 0.2, h * 0.8}};
        c.PolygonF(wedge.data(), 3);
    };
    AaCanvas halves;  // one canvas for every case: what it keeps between pictures must not matter
    halves.SetParallel(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int lo = c.rowLo, hi = c.rowHi > 0 ? c.rowHi : c.h;
        AaCanvas one;
        one.SetParallel(false);
        one.ResetBand(c.w, c.h, lo, hi);
        if (c.drawnBefore) more(one, c.w, c.h);
        DrawPage(one, c.w, c.h);
        if (c.drawnAfter) more(one, c.w, c.h);
        halves.ResetBand(c.w, c.h, lo, hi);
        if (c.drawnBefore) more(halves, c.w, c.h);
        halves.RecordAndPaint([&](AaCanvas& part) { DrawPage(part, c.w, c.h); });
        if (c.drawnAfter) more(halves, c.w, c.h);
        const std::size_t n = static_cast<std::size_t>(c.w) * static_cast<std::size_t>(hi - lo);
        const std::uint32_t* want = one.Pixels();
        const std::uint32_t* got = halves.Pixels();
        std::size_t first = n;
        for (std::size_t k = 0; k < n && first == n; ++k)
            if (want[k] != got[k]) first = k;
        EXPECT_EQ(first, n) << "first difference at " << first % c.w << "," << lo + first / c.w;
    }
}

TEST(AaCanvas, StrokesLieOverAllTilesWhateverTheOrder) {
    // A border drawn with the first tile stays on top of the second tile.
    AaCanvas c;
    c.Reset(20, 10);
    c.SetFillMode(AaCanvas::FillMode::Tiles);
    c.SetPenColor(kBlack);
    c.SetPenWidthF(2);
    c.SetBrushColor(Rgb(255, 0, 0));
    const std::vector<Point> left = {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, right = {{10, 0}, {20, 0}, {20, 10}, {10, 10}};
    c.PolygonF(left.data(), 4);
    c.SetPenWidth(0);
    c.SetBrushColor(Rgb(0, 0, 255));
    c.PolygonF(right.data(), 4);
    EXPECT_EQ(c.PixelAt(10, 5), kBlack);
    EXPECT_EQ(c.PixelAt(9, 5), kBlack);
    EXPECT_EQ(c.PixelAt(11, 5), Rgb(0, 0, 255));
    EXPECT_EQ(c.PixelAt(5, 5), Rgb(255, 0, 0));
}

}  // namespace
}  // namespace tilora
