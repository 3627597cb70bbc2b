// The raster canvas against QPainter: the same frames drawn both ways must
// look the same: equal pixels away from the tile borders, borders at most a
// pixel apart, and exactly the same handle discs (a press picks a handle by
// the exact handle colour).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <sstream>
#include <string>

#include "model/catalogue.hpp"
#include "render/frame.hpp"
#include "raster/raster_canvas.hpp"
#include "shell/qpainter_canvas.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

// Both pictures as 0x00BBGGRR per pixel.
struct Picture {
    // Pixels are stored row by row. At does no bounds check, so callers must keep x and y inside
    // the picture.
    int width = 0, height = 0;
    std::vector<Color> px;
    Color At(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
};

// Copies the raster canvas pixel by pixel through PixelAt into the shared layout.
Picture FromRaster(RasterCanvas& c) {
    Picture p{c.Width(), c.Height(), {}};
    p.px.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.px[static_cast<std::size_t>(y) * p.width + x] = c.PixelAt(x, y);
    return p;
}

Picture FromImage(const QImage& img) {
    Picture p{img.width(), img.height(), {}};
    p.px.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        // The image is RGB32, so each scan line is a row of QRgb values, which FromQRgb turns into
        // the canvas colour layout.
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < p.width; ++x) p.px[static_cast<std::size_t>(y) * p.width + x] = FromQRgb(line[x]);
    }
    return p;
}

// Draws the same thing on both canvases.
template <typename DrawFn>
std::pair<Picture, Picture> DrawBoth(int w, int h, DrawFn&& draw) {
    // Reset(w, h) sizes the raster canvas. The QImage is filled white before the same drawing runs
    // on it.
    RasterCanvas raster;
    raster.Reset(w, h);
    draw(static_cast<Canvas&>(raster));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished with the image before FromImage
        // reads it.
        QPainter painter(&img);
        QPainterCanvas qc(painter, w, h);
        draw(static_cast<Canvas&>(qc));
    }
    return {FromRaster(raster), FromImage(img)};
}

// Black and navy are the colours the comparison treats as border lines.
bool IsLine(Color c) { return c == kBlack || c == kNavy; }

// True if any pixel in the square of radius r around (x, y), clipped to the picture, has a line
// colour. With r = 1 that is up to nine pixels.
bool LineNear(const Picture& p, int x, int y, int r) {
    for (int yy = std::max(0, y - r); yy <= std::min(p.height - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(p.width - 1, x + r); ++xx)
            if (IsLine(p.At(xx, yy))) return true;
    return false;
}

// Tallies for the three rules in Compare, plus the position of the first pixel that broke any of
// them.
struct Comparison {
    long interiorDiffs = 0;   // unequal pixels with no line pixel around in either picture
    long strayLines = 0;      // line pixels with no line pixel within one pixel in the other
    long aquaDiffs = 0;       // pixels aqua in exactly one picture
    // checked counts the pixels that went through the exact interior comparison. firstX and firstY
    // stay −1 when nothing differs.
    long checked = 0;
    int firstX = -1, firstY = -1;
    std::string Describe() const {
        std::ostringstream os;
        os << interiorDiffs << " interior, " << strayLines << " stray border, " << aquaDiffs
           << " handle pixel(s) differ of " << checked << " interior checked; first at (" << firstX
           << ", " << firstY << ")";
        return os.str();
    }
};

Comparison Compare(const Picture& a, const Picture& b) {
    Comparison r;
    const auto note = [&](int x, int y) {
        // Keeps only the first difference of any kind, which the failure picture is centred on.
        if (r.firstX < 0) r.firstX = x, r.firstY = y;
    };
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Color ca = a.At(x, y), cb = b.At(x, y);
            // The handle colour is compared on every pixel, border areas included.
            if ((ca == HandleColor) != (cb == HandleColor)) ++r.aquaDiffs, note(x, y);
            // A line pixel in either picture needs a line pixel within one pixel in the other,
            // which allows borders to sit up to one pixel apart.
            if (IsLine(ca) && !LineNear(b, x, y, 1)) ++r.strayLines, note(x, y);
            if (IsLine(cb) && !LineNear(a, x, y, 1)) ++r.strayLines, note(x, y);
            // Pixels within one pixel of a line in either picture are left out of the exact
            // comparison, so border offsets never count as interior differences.
            if (LineNear(a, x, y, 1) || LineNear(b, x, y, 1)) continue;
            ++r.checked;
            if (ca != cb) ++r.interiorDiffs, note(x, y);
        }
    return r;
}

// A small picture of both images around (x, y), for failure messages.
std::string Around(const Picture& a, const Picture& b, int x, int y) {
    // Prints 13 rows by 21 columns around (x, y) for both pictures side by side, raster first.
    // Pixels off the picture show as spaces, and colours other than white, black, navy and the
    // handle colour show as *.
    std::ostringstream os;
    const auto sym = [](Color c) {
        return c == kWhite ? '.' : c == kBlack ? '#' : c == kNavy ? 'N' : c == HandleColor ? 'o' : '*';
    };
    for (int yy = y - 6; yy <= y + 6; ++yy) {
        for (const Picture* p : {&a, &b}) {
            for (int xx = x - 10; xx <= x + 10; ++xx)
                os << (xx < 0 || yy < 0 || xx >= p->width || yy >= p->height ? ' ' : sym(p->At(xx, yy)));
            os << "   ";
        }
        os << '\n';
    }
    return os.str();
}

struct FrameCase {
    int type;
    int displaySize;
    int width, height;
};

// Builds names such as type1_size3_826x653 from the parameters, using only letters, digits and
// underscores, as gtest needs.
std::string Name(const ::testing::TestParamInfo<FrameCase>& info) {
    return "type" + std::to_string(info.param.type) + "_size" + std::to_string(info.param.displaySize) + "_" +
           std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Every tile type gets two cases: display size 3 in an 826 × 653 frame, and display size 12 in a
// 517 × 389 frame.
std::vector<FrameCase> AllFrameCases() {
    std::vector<FrameCase> cases;
    for (int t = 1; t <= kTypeCount; ++t) {
        cases.push_back({t, 3, 826, 653});
        cases.push_back({t, 12, 517, 389});
    }
    return cases;
}

class RasterMatchesQPainter : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RasterMatchesQPainter, CompleteFrame) {
    const FrameCase& fc = GetParam();
    // Each case is drawn in both colourings from the same initial design.
    for (int colouring : {kGradient, kSingleColours}) {
        const TileDesign st = InitialDesign(fc.type, 9);
        ViewSettings fs = test::MakeView(fc.displaySize, fc.width, fc.height);
        fs.Colouring = colouring;
        auto [raster, qt] = DrawBoth(fc.width, fc.height, [&](Canvas& c) { PaintFrame(st, fs, c); });
        const Comparison cmp = Compare(raster, qt);
        EXPECT_EQ(cmp.interiorDiffs, 0) << cmp.Describe() << '\n' << Around(raster, qt, cmp.firstX, cmp.firstY);
        EXPECT_EQ(cmp.strayLines, 0) << cmp.Describe() << '\n' << Around(raster, qt, cmp.firstX, cmp.firstY);
        EXPECT_EQ(cmp.aquaDiffs, 0) << cmp.Describe() << '\n' << Around(raster, qt, cmp.firstX, cmp.firstY);
        // At least a third of the frame must lie away from the borders, so the exact check cannot
        // pass by leaving out nearly every pixel.
        EXPECT_GT(cmp.checked, static_cast<long>(fc.width) * fc.height / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, RasterMatchesQPainter, ::testing::ValuesIn(AllFrameCases()), Name);

// Handle discs of odd diameter: the same pixels in the same colours; even
// diameters: the same size within a pixel.
TEST(RasterMatchesQPainterEllipse, DiscsOfManySizes) {
    // Discs of diameter 2 to 25 with their top-left corner at (7, 5) always fit inside the 40 × 40
    // picture.
    for (int d = 2; d <= 25; ++d) {
        auto [raster, qt] = DrawBoth(40, 40, [&](Canvas& c) {
            c.SetPenColor(kBlack);
            c.SetBrushColor(HandleColor);
            c.Ellipse(7, 5, 7 + d, 5 + d);
        });
        // Odd diameters must match in every pixel. Even ones only need each border pixel within
        // one pixel of the other picture's border.
        if (d % 2 == 1) {
            EXPECT_EQ(raster.px, qt.px) << "diameter " << d << '\n' << Around(raster, qt, 7 + d / 2, 5 + d / 2);
        } else {
            const Comparison cmp = Compare(raster, qt);
            EXPECT_EQ(cmp.strayLines, 0) << "diameter " << d << '\n' << Around(raster, qt, 7 + d / 2, 5 + d / 2);
        }
    }
}

TEST(RasterMatchesQPainterPolygon, FillsAndBordersOfAssortedShapes) {
    // The shapes are filled and outlined in order, so later shapes are drawn over earlier ones
    // where they overlap.
    const std::vector<std::vector<IntPoint>> shapes = {
        {{5, 5}, {60, 9}, {33, 70}},                          // shallow and steep edges
        {{70, 5}, {95, 5}, {95, 40}, {70, 40}},               // rectangle
        {{10, 80}, {50, 120}, {90, 80}, {50, 95}},            // concave
        {{100, 60}, {150, 110}, {150, 60}, {100, 110}},       // bow tie
        {{5, 130}, {140, 131}, {139, 135}, {6, 150}},         // nearly horizontal
        {{120, 5}, {123, 140}, {126, 6}},                     // nearly vertical
    };
    // Both pen widths are held to the same tolerance.
    for (int width : {1, 2}) {
        auto [raster, qt] = DrawBoth(160, 160, [&](Canvas& c) {
            c.SetPenWidth(width);
            // The fill grows by 0x00102030 after each shape, so each shape differs in colour from
            // the one before.
            Color fill = 0x00204080;
            for (const auto& s : shapes) {
                c.SetBrushColor(fill);
                c.Polygon(s.data(), static_cast<int>(s.size()));
                fill += 0x00102030;
            }
        });
        // Only the interior and border counts are checked for polygons; the handle count is not.
        const Comparison cmp = Compare(raster, qt);
        EXPECT_EQ(cmp.interiorDiffs, 0) << "pen width " << width << ": " << cmp.Describe() << '\n'
                                        << Around(raster, qt, cmp.firstX, cmp.firstY);
        EXPECT_EQ(cmp.strayLines, 0) << "pen width " << width << ": " << cmp.Describe() << '\n'
                                     << Around(raster, qt, cmp.firstX, cmp.firstY);
    }
}

}  // namespace
}  // namespace tilora
