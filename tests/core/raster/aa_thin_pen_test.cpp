// Thin pens painted with 32-byte registers give exactly the pixels of the
// 16-byte path: outlines of every slope crossing the strips' borders, runs
// ending at the item's and the picture's last columns, pictures narrower
// than the wide registers, shared borders, open polylines with square ends;
// and outlines of many short segments whatever point they start from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/aa_canvas.hpp"
#include "raster/aa_thin_pen.hpp"

namespace tilora {
namespace {

struct ThinPenCase {
    const char* name;
    int width, height;
    double penWidth;
    bool shared, open;
};

// A star of many slopes around (cx, cy), reaching r1 and r2 from it.
std::vector<Point> Star(double cx, double cy, double r1, double r2, int tips, double turn) {
    std::vector<Point> p;
    for (int k = 0; k < 2 * tips; ++k) {
        const double a = turn + k * 3.14159265358979 / tips, r = k % 2 ? r2 : r1;
        p.push_back(Point{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

std::vector<std::uint32_t> Paint(const ThinPenCase& c, bool wide) {
    raster::UseWideThinPens(wide);
    AaCanvas canvas;
    canvas.Reset(c.width, c.height);
    canvas.SetParallel(false);
    canvas.SetFillMode(AaCanvas::FillMode::Tiles);
    canvas.SetSharedBorders(c.shared);
    canvas.SetPenColor(0x203040);
    canvas.SetPenWidthF(c.penWidth);
    canvas.SetBrushColor(0xC0E0F0);
    const double w = c.width, h = c.height;
    // stars whose points run past every edge of the picture, and one well inside
    const std::vector<std::vector<Point>> shapes = {
        Star(w * 0.5, h * 0.5, 0.45 * w, 0.2 * w, 7, 0.1),   Star(w - 1.3, h * 0.3, 0.3 * w, 0.1 * w, 5, 0.4),
        Star(0.7, h * 0.7, 0.25 * w, 0.12 * w, 6, 0.25),     Star(w * 0.4, h - 0.6, 0.2 * w, 0.3 * h, 9, 0.0),
        Star(w * 0.6, 0.4, 0.35 * w, 0.15 * w, 4, 0.7),      Star(w * 0.3, h * 0.4, 2.2, 1.1, 5, 0.3),
    };
    for (const std::vector<Point>& s : shapes) {
        if (c.open)
            canvas.PolylineF(s.data(), static_cast<int>(s.size()));
        else
            canvas.PolygonF(s.data(), static_cast<int>(s.size()));
    }
    const std::uint32_t* p = canvas.Pixels();
    return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
}

TEST(AaThinPen, WideRegistersGiveTheSamePixels) {
    if (!raster::WideThinPensAvailable()) GTEST_SKIP() << "no 32-byte registers";
    const ThinPenCase cases[] = {
        {"large closed", 300, 200, 1.0, false, false},
        {"large shared", 300, 200, 1.0, true, false},
        {"large open", 300, 200, 1.0, false, true},
        {"thin pen", 211, 150, 0.4, true, false},
        {"widest thin pen", 211, 150, 1.5, false, true},
        {"narrower than eight columns", 7, 90, 1.0, false, false},
        {"narrower than four columns", 3, 60, 1.0, true, false},
        {"odd width", 37, 131, 1.2, false, true},
    };
    for (const ThinPenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> narrow = Paint(c, false), wide = Paint(c, true);
        int differ = 0, firstX = -1, firstY = -1;
        for (std::size_t i = 0; i < narrow.size(); ++i)
            if (narrow[i] != wide[i] && differ++ == 0) {
                firstX = static_cast<int>(i % static_cast<std::size_t>(c.width));
                firstY = static_cast<int>(i / static_cast<std::size_t>(c.width));
            }
        EXPECT_EQ(differ, 0) << "first at " << firstX << "," << firstY;
        // the pen left ink at all
        int inked = 0;
        for (const std::uint32_t v : narrow) inked += (v & 0xFFu) < 0x40u;
        EXPECT_GT(inked, 0);
    }
    raster::UseWideThinPens(true);
}

// A closed outline of many segments (the chords of a wavy curve, running in
// and out of the strips of rows; short ones as a smooth edge gives, and
// longer ones) gives the same pixels whichever of its points it starts
// from: every segment that reaches a strip is drawn there, however the
// outline is walked.
TEST(AaThinPen, SegmentsDrawnWhereverTheOutlineStarts) {
    struct Case {
        const char* name;
        int points;
        bool shared;
        double penWidth;
    };
    const Case cases[] = {{"short chords", 300, false, 1.0},
                          {"short chords, shared borders", 300, true, 1.0},
                          {"short chords, thin pen", 300, false, 0.5},
                          {"long chords", 41, false, 1.0},
                          {"long chords, shared borders", 41, true, 1.2}};
    constexpr int kWidth = 160, kHeight = 170;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point> wave;
        for (int k = 0; k < c.points; ++k) {
            const double a = 2.0 * 3.14159265358979 * k / c.points, r = 60.0 + 9.0 * std::sin(7.0 * a);
            wave.push_back(Point{80.3 + r * std::cos(a), 84.7 + 1.2 * r * std::sin(a)});
        }
        std::vector<std::uint32_t> first;
        for (int start = 0; start < 10; ++start) {
            std::vector<Point> turned(wave.begin() + start, wave.end());
            turned.insert(turned.end(), wave.begin(), wave.begin() + start);
            AaCanvas canvas;
            canvas.Reset(kWidth, kHeight);
            canvas.SetParallel(false);
            canvas.SetFillMode(AaCanvas::FillMode::Tiles);
            canvas.SetSharedBorders(c.shared);
            canvas.SetPenColor(0x203040);
            canvas.SetPenWidthF(c.penWidth);
            canvas.SetBrushColor(0xC0E0F0);
            canvas.PolygonF(turned.data(), c.points);
            const std::uint32_t* p = canvas.Pixels();
            const std::vector<std::uint32_t> pixels(p, p + kWidth * kHeight);
            if (start == 0) {
                first = pixels;
                continue;
            }
            int differ = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != first[i];
            EXPECT_EQ(differ, 0) << "starting at point " << start;
        }
        // the border's ink is there at all
        int inked = 0;
        for (const std::uint32_t v : first) inked += (v & 0xFFu) < 0x80u;
        EXPECT_GT(inked, 100);
    }
}

}  // namespace
}  // namespace tilora
