// The projection in double against the extended evaluation it stands for:
// every point must land on the same pixel, also at ties, next to ties, far
// from the centre and beyond the 32-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "render/projection.hpp"

namespace tilora {
namespace {

struct Projection {
    double s, ox, oy;
    std::int32_t cx, cy;
};

// Projects all points at once, one point at a time and (where the processor
// has it) two at a time, and compares each with the extended value.
void ExpectSamePixels(const std::vector<Point>& points, const Projection& p) {
    using Way = void (*)(const Point*, IntPoint*, int, double, double, double, std::int32_t, std::int32_t);
    struct Named {
        const char* name;
        Way way;
    };
    std::vector<Named> ways = {{"chosen", &ProjectToPixels}, {"one point at a time", &projection_detail::ProjectNarrow}};
    if (projection_detail::HasWide()) ways.push_back({"two points at a time", &projection_detail::ProjectWide});
    for (const Named& w : ways) {
        std::vector<IntPoint> got(points.size());
        w.way(points.data(), got.data(), static_cast<int>(points.size()), p.s, p.ox, p.oy, p.cx, p.cy);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const IntPoint want{ProjectedPixelExact(p.s, points[k].x, p.ox, p.cx),
                                ProjectedPixelExact(p.s, points[k].y, p.oy, p.cy)};
            ASSERT_EQ(got[k], want) << w.name << ": point " << k << " (" << points[k].x << ", " << points[k].y
                                    << ") scale " << p.s << " offset (" << p.ox << ", " << p.oy << ") centre ("
                                    << p.cx << ", " << p.cy << ")";
        }
    }
}

TEST(Projection, RandomPointsOfTheUsualViewsGiveTheExtendedPixels) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> coordinate(-300.0, 300.0), offset(-5000.0, 5000.0);
    std::uniform_real_distribution<double> scale(0.04, 6.0);
    std::uniform_int_distribution<std::int32_t> centre(-4000, 8000);
    for (int round = 0; round < 2000; ++round) {
        std::vector<Point> points(1 + round % 250);
        for (Point& q : points) q = Point{coordinate(rng), coordinate(rng)};
        ExpectSamePixels(points, Projection{scale(rng), offset(rng), offset(rng), centre(rng), centre(rng)});
    }
}

TEST(Projection, TiesAndTheirNeighboursGiveTheExtendedPixels) {
    // Products that land exactly on half pixels (ties to even), and the
    // doubles right next to them, where double and extended may differ.
    std::vector<Point> points;
    for (int k = -40; k <= 40; ++k) {
        const double tie = k + 0.5;
        for (double v : {tie, std::nextafter(tie, 1e9), std::nextafter(tie, -1e9),
                         std::nextafter(std::nextafter(tie, 1e9), 1e9), tie / 3, tie * 0.6 / 0.6})
            points.push_back(Point{v, -v});
    }
    for (double s : {1.0, 0.5, 0.25, 2.0, 0.6, 0.2, 1.0 / 3, 3.0, std::nextafter(1.0, 2.0), std::nextafter(0.6, 0.0)})
        for (double o : {0.0, 0.5, -0.5, 100.0, 1.0 / 3, -2.75})
            for (std::int32_t c : {0, 1, 413, -7, 1920})
                ExpectSamePixels(points, Projection{s, o, -o, c, c + 1});
    // Points chosen so that s * (x + o) + c is a tie in extended precision
    // but not in double, and the other way round: x = (k + 1/2 - c) / s - o.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> scale(0.04, 6.0), offset(-3000.0, 3000.0);
    for (int round = 0; round < 3000; ++round) {
        const double s = scale(rng), o = offset(rng);
        const std::int32_t c = static_cast<std::int32_t>(rng() % 5000) - 1000;
        std::vector<Point> near;
        for (int k = -50; k < 50; ++k) {
            const double x = (k + 0.5 - c) / s - o;
            double y = x;
            for (int step = 0; step < 3; ++step) y = std::nextafter(y, 1e300);
            near.push_back(Point{x, std::nextafter(x, -1e300)});
            near.push_back(Point{std::nextafter(x, 1e300), y});
        }
        ExpectSamePixels(near, Projection{s, o, o, c, c});
    }
}

TEST(Projection, FarAndBrokenValuesGiveTheExtendedPixels) {
    // Near and beyond 2^30, 2^31 (where the low 32 bits wrap), 2^53, 2^63,
    // the largest doubles, infinities and NaN.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Point> points;
    for (double v : {0x1p30 - 0.5, 0x1p30 + 0.5, 0x1p30 - 1, 0x1p30, 0x1p31 - 0.5, 0x1p31 + 0.5, 0x1p32 + 3.5, 0x1p51 + 0.5,
                     0x1p52 + 1, 0x1p53 + 2, 0x1p62 + 0x1p40, 0x1p63, 0x1p64, 1e300, std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::denorm_min(), 1e-310, inf, nan}) {
        points.push_back(Point{v, -v});
        points.push_back(Point{-v, v / 3});
    }
    for (double s : {1.0, 0.6, 0.04, 1e-300, 1e300})
        for (double o : {0.0, 0x1p30, -0x1p31 + 0.25, 1e20, -inf, nan})
            for (std::int32_t c : {0, 2147483647, -2147483647 - 1, 1073741824})
                ExpectSamePixels(points, Projection{s, o, -o, c, c});
}

}  // namespace
}  // namespace tilora
