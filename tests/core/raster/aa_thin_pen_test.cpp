// Thin pens painted with 32-byte registers give exactly the pixels of the
// 16-byte path: outlines of every slope crossing the strips' borders, runs
// ending at the item's and the picture's last columns, pictures narrower
// than the wide registers, shared borders, open polylines with square ends;
// and outlines of many short segments whatever point they start from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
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

// A canvas of one thread painting tiles with a dark pen of the given width
// over a light brush.
void SetUpPen(AaCanvas& canvas, int width, int height, bool shared, double penWidth) {
    canvas.Reset(width, height);
    canvas.SetParallel(false);
    canvas.SetFillMode(AaCanvas::FillMode::Tiles);
    canvas.SetSharedBorders(shared);
    canvas.SetPenColor(0x203040);
    canvas.SetPenWidthF(penWidth);
    canvas.SetBrushColor(0xC0E0F0);
}

std::vector<std::uint32_t> Paint(const ThinPenCase& c, bool wide) {
    raster::UseWideThinPens(wide);
    AaCanvas canvas;
    SetUpPen(canvas, c.width, c.height, c.shared, c.penWidth);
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

// Chords set up four at a time in 32-byte registers give the bits of the
// chords set up one at a time: every slope (level, steep, exactly
// diagonal), round and square ends, bands running on straight through a
// point, chords without length or too long to measure, and strips they
// reach partly or not at all; and the runs of pixels found in their rows.
// The chords are set up once in one batch and once shifted by one, so that
// each lands in every lane.
TEST(AaThinPen, ChordsSetUpFourAtATimeAsOneAtATime) {
    if (!raster::WideThinPensAvailable()) GTEST_SKIP() << "no 32-byte registers";
    using raster::ThinChord;
    const double huge = 1e300;
    const std::vector<ThinChord> chords = {
        // a turning outline: round ends
        {10.2, 20.7, 12.4, 21.1, 9.0, 25.0, 12.0, 18.0, true, true, false, false},
        // running on straight at both ends
        {10.0, 20.0, 11.5, 21.5, 9.0, 19.0, 13.0, 23.0, true, true, false, false},
        // steep, straight on at one end only
        {10.3, 20.2, 11.1, 22.9, 9.5, 17.5, 14.0, 22.0, true, true, false, false},
        {10.3, 20.2, 11.1, 22.9, 7.0, 20.0, 11.9, 25.6, true, true, false, false},
        // straight on at the start only, nothing after
        {10.0, 20.0, 11.0, 20.0, 8.0, 20.0, 0.0, 0.0, true, false, false, false},
        // square ends of an open outline
        {3.3, 4.4, 7.7, 30.1, 0.0, 0.0, 0.0, 0.0, false, false, true, true},
        {3.3, 4.4, 3.3, 30.1, 3.3, 1.0, 3.3, 31.0, true, true, true, false},
        {3.3, 4.4, 9.9, 4.4, 1.0, 4.4, 12.0, 4.4, true, true, false, true},
        // exactly diagonal, level, vertical, steep and almost level
        {0.5, 0.5, 4.5, 4.5, 0.0, 9.0, 9.0, 0.0, true, true, false, false},
        {-2.0, 17.25, 40.0, 17.25, -3.0, 18.0, 41.0, 16.0, true, true, false, false},
        {17.0, -5.0, 17.0, 40.0, 16.0, -6.0, 18.0, 41.0, true, true, false, false},
        {8.1, 2.0, 8.3, 9.7, 8.0, 1.0, 8.5, 11.0, true, true, false, false},
        {1.0, 12.0, 60.0, 12.0 + 1e-12, 0.0, 13.0, 61.0, 11.0, true, true, false, false},
        // turning back on itself
        {5.0, 5.0, 6.0, 5.5, 6.0, 5.5, 5.0, 5.0, true, true, false, false},
        // no length, too long to measure
        {6.0, 6.0, 6.0, 6.0, 5.0, 5.0, 7.0, 7.0, true, true, false, false},
        {-huge, 3.0, huge, 4.0, 0.0, 0.0, 0.0, 0.0, true, true, false, false},
        // reaching the strip's first or last row only, or none of it
        {20.0, 10.6, 24.0, 9.1, 19.0, 11.0, 25.0, 8.0, true, true, false, false},
        {20.0, 32.4, 24.0, 34.0, 19.0, 31.0, 25.0, 35.0, true, true, false, false},
        {20.0, 50.0, 24.0, 53.0, 19.0, 49.0, 25.0, 54.0, true, true, false, false},
    };
    for (const double penWidth : {0.3, 1.0, 1.5}) {
        const raster::ThinPen pen{0.5 * penWidth, 2.0, 61.0, 12, 32, 68, 2};
        for (std::size_t shift = 0; shift < 4; ++shift) {
            std::vector<ThinChord> batch(shift, chords[0]);
            batch.insert(batch.end(), chords.begin(), chords.end());
            std::vector<raster::ThinPlan> one(batch.size()), four(batch.size());
            std::vector<raster::ThinRun> oneRuns(batch.size() * 20), fourRuns(batch.size() * 20);
            const std::vector<std::uint32_t> pixels(68 * 20);
            raster::UseWideThinPens(false);
            raster::PlanThinChords(pen, batch.data(), batch.size(), one.data(), oneRuns.data(), pixels.data(), 68);
            raster::UseWideThinPens(true);
            raster::PlanThinChords(pen, batch.data(), batch.size(), four.data(), fourRuns.data(), pixels.data(), 68);
            // The runs with pixels (rows out of reach may give empty ones).
            const auto reaching = [](const std::vector<raster::ThinRun>& runs, const raster::ThinPlan& plan) {
                std::vector<std::string> found;
                for (std::size_t r = plan.firstRun; r < plan.firstRun + plan.runCount; ++r) {
                    const raster::ThinRun& run = runs[r];
                    if (run.count <= 0) continue;
                    std::uint32_t t, q;
                    std::memcpy(&t, &run.t0, sizeof t);
                    std::memcpy(&q, &run.q0, sizeof q);
                    found.push_back(std::to_string(run.row) + ": " + std::to_string(run.column) + " +" +
                                    std::to_string(run.count) + " at " + std::to_string(run.at) + " t " +
                                    std::to_string(t) + " q " + std::to_string(q));
                }
                return found;
            };
            for (std::size_t k = shift; k < batch.size(); ++k) {
                SCOPED_TRACE("pen " + std::to_string(penWidth) + ", chord " + std::to_string(k - shift) + ", lane " +
                             std::to_string(k % 4));
                ASSERT_EQ(one[k].j0, four[k].j0);
                ASSERT_EQ(one[k].j1, four[k].j1);
                if (one[k].j0 > one[k].j1) continue;
                EXPECT_EQ(std::memcmp(&one[k].seg, &four[k].seg, sizeof one[k].seg), 0);
                const std::vector<std::string> oneFound = reaching(oneRuns, one[k]);
                EXPECT_EQ(oneFound, reaching(fourRuns, four[k]));
                if (k == shift) {
                    EXPECT_FALSE(oneFound.empty());
                }
            }
        }
    }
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
            SetUpPen(canvas, kWidth, kHeight, c.shared, c.penWidth);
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
