// Decorations in the frame: every copy of the tile shows the base tile's
// decorations under the map that places that copy (turned and mirrored with
// it), drawn after all fills and before the borders drawn again; frames
// without them stay as they were; the frame's work budget holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/outline_check.hpp"
#include "model/type_rules.hpp"
#include "raster/aa_canvas.hpp"
#include "raster/antialiased_frame.hpp"
#include "raster/raster_canvas.hpp"
#include "render/decorations.hpp"
#include "model/plane_geometry.hpp"
#include "render/frame.hpp"
#include "render/smooth_edge.hpp"
#include "storage/apply_tile.hpp"
#include "storage/examples.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {

// A lopsided triangle (its turn shows a mirror), a stroke and an eye, in
// "dunkler" and fixed colours.
DecorationList SomeDecorations() {
    Decoration shape;
    shape.Kind = DecorationKind::Shape;
    shape.Points = {{-10, -5}, {20, 0}, {-6, 14}};
    shape.LineWidth = 1.5;
    shape.LineColour = DecorationColour{false, 0x00123456};
    shape.Filled = true;
    shape.FillColour = DecorationColour{true, kBlack};
    Decoration stroke;
    stroke.Kind = DecorationKind::Freehand;
    // a fin: it runs out across the border, so the borders are drawn again
    stroke.Points = {{-30, 20}, {-20, 25}, {-5, 22}, {5, 30}, {5, 400}};
    stroke.LineWidth = 2;
    stroke.LineColour = DecorationColour{true, kBlack};
    Decoration eye;
    eye.Kind = DecorationKind::Ellipse;
    eye.Points = {{15, -20}};
    eye.RadiusX = 6;
    eye.RadiusY = 3;
    eye.LineWidth = 0.5;
    eye.Filled = true;
    eye.FillColour = DecorationColour{false, kWhite};
    return {shape, stroke, eye};
}

// The tile after a seeded sequence of drags of its handles.
TileDesign Dragged(int type) {
    TileDesign st = InitialDesign(type, 9);
    const ViewSettings view = test::MakeView(5);
    EditorState editor;
    std::vector<std::int32_t> handles;
    ForEachHandleIndex(type, st.PointsPerSegment, [&](std::int32_t i) { handles.push_back(i); });
    std::mt19937 rng(static_cast<unsigned>(2000 + type));
    for (int step = 0; step < 8; ++step) {
        editor.DragIndex = handles[rng() % handles.size()];
        const IntPoint p = HandlePixel(st, view, editor.DragIndex);
        DragStep(editor, st, view, p.x + static_cast<int>(rng() % 21) - 10, p.y + static_cast<int>(rng() % 21) - 10);
        HandleRelease(editor);
    }
    return st;
}

double SignedArea(const std::vector<Point>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& u = p[i];
        const Point& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// The affine map that takes the points from[] onto to[], from three of them
// far apart; checked on all of them by the caller.
struct Map {
    double a11, a12, a21, a22, tx, ty;
    Point operator()(Point p) const { return {a11 * p.x + a12 * p.y + tx, a21 * p.x + a22 * p.y + ty}; }
    double Det() const { return a11 * a22 - a12 * a21; }
};

Map Fit(const std::vector<Point>& from, const std::vector<Point>& to) {
    std::size_t j = 0, k = 0;
    double best = 0;
    for (std::size_t i = 1; i < from.size(); ++i)
        if (double d = std::hypot(from[i].x - from[0].x, from[i].y - from[0].y); d > best) best = d, j = i;
    best = 0;
    for (std::size_t i = 1; i < from.size(); ++i) {
        const double c = std::fabs((from[j].x - from[0].x) * (from[i].y - from[0].y) -
                                   (from[j].y - from[0].y) * (from[i].x - from[0].x));
        if (c > best) best = c, k = i;
    }
    const double px1 = from[j].x - from[0].x, py1 = from[j].y - from[0].y;
    const double px2 = from[k].x - from[0].x, py2 = from[k].y - from[0].y;
    const double qx1 = to[j].x - to[0].x, qy1 = to[j].y - to[0].y;
    const double qx2 = to[k].x - to[0].x, qy2 = to[k].y - to[0].y;
    const double det = px1 * py2 - px2 * py1;
    Map m{(qx1 * py2 - qx2 * py1) / det, (qx2 * px1 - qx1 * px2) / det, (qy1 * py2 - qy2 * py1) / det,
          (qy2 * px1 - qy1 * px2) / det, 0, 0};
    m.tx = to[0].x - (m.a11 * from[0].x + m.a12 * from[0].y);
    m.ty = to[0].y - (m.a21 * from[0].x + m.a22 * from[0].y);
    return m;
}

// For every type, default and dragged: each copy's decorations are the base
// decorations (ellipses flattened in model space) under the map that takes
// the base outline onto the copy's outline, with the copy's colours; a
// mirrored copy shows them mirrored.
TEST(Decorations, EveryCopyShowsTheBaseDecorationsUnderItsMap) {
    int mirroredCopies = 0;
    for (int type = 1; type <= kTypeCount; ++type) {
        for (const bool drag : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(type) + (drag ? " dragged" : " default"));
            TileDesign st = drag ? Dragged(type) : InitialDesign(type, 9);
            st.Decorations = SomeDecorations();
            ViewSettings view = test::MakeView(4);
            view.ShowHandles = view.ShowBaseOutline = false;
            test::RecordingCanvas canvas;
            canvas.realPoints = true;
            PaintFrame(st, view, canvas);

            FlatDecorations flat;
            FlattenDecorations(st.Decorations, view.DisplayScale, flat);
            ASSERT_EQ(flat.Items.size(), 3u);
            const int n = OutlinePointCount(st);
            std::vector<Point> base(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k)
                base[static_cast<std::size_t>(k)] = Point{view.DisplayScale * st.Outline[static_cast<std::size_t>(k)].x + OriginX(view),
                                                          view.DisplayScale * st.Outline[static_cast<std::size_t>(k)].y + OriginY(view)};
            std::vector<test::RecordedRealShape> tiles, decorations, borders;
            for (const test::RecordedRealShape& s : canvas.realShapes) {
                if (s.decoration) decorations.push_back(s);
                else if (s.brush) tiles.push_back(s);
                else borders.push_back(s);
            }
            ASSERT_FALSE(tiles.empty());
            ASSERT_EQ(decorations.size(), tiles.size() * flat.Items.size());
            // The borders again over the decorations, copy by copy.
            ASSERT_EQ(borders.size(), tiles.size());
            for (std::size_t c = 0; c < tiles.size(); ++c) {
                EXPECT_EQ(borders[c].points, tiles[c].points);
                const Map map = Fit(base, tiles[c].points);
                for (int k = 0; k < n; ++k)
                    ASSERT_LT(Distance(map(base[static_cast<std::size_t>(k)]), tiles[c].points[static_cast<std::size_t>(k)]), 1e-6);
                if (map.Det() < 0) ++mirroredCopies;
                for (std::size_t d = 0; d < flat.Items.size(); ++d) {
                    const FlatDecoration& item = flat.Items[d];
                    const test::RecordedRealShape& got = decorations[c * flat.Items.size() + d];
                    ASSERT_EQ(got.points.size(), static_cast<std::size_t>(item.Count));
                    EXPECT_EQ(got.closed, item.Closed);
                    std::vector<Point> expected;
                    for (int k = 0; k < item.Count; ++k) {
                        const Point m = flat.Points[static_cast<std::size_t>(item.First + k)];
                        expected.push_back(map(Point{view.DisplayScale * m.x + OriginX(view), view.DisplayScale * m.y + OriginY(view)}));
                        ASSERT_LT(Distance(got.points[static_cast<std::size_t>(k)], expected.back()), 1e-6)
                            << "copy " << c << " decoration " << d << " point " << k;
                    }
                    EXPECT_NEAR(got.penWidth, st.Decorations[d].LineWidth * view.DisplayScale, 1e-12);
                    const Color fill = *tiles[c].brush;
                    if (d == 0) {
                        EXPECT_EQ(got.brush, DarkerThan(fill));
                        EXPECT_EQ(got.pen, 0x00123456u);
                    }
                    if (d == 1) {
                        EXPECT_EQ(got.pen, DarkerThan(fill));
                    }
                    if (d == 2) {
                        EXPECT_EQ(got.brush, kWhite);
                    }
                }
            }
        }
    }
    // Some types place mirrored copies, so mirrors were seen above.
    EXPECT_GT(mirroredCopies, 0);
}

// A mirrored copy's triangle runs the other way round than the base's.
TEST(Decorations, MirroredCopiesShowTheDecorationMirrored) {
    int mirrored = 0, turned = 0;
    for (int type = 1; type <= kTypeCount; ++type) {
        TileDesign st = InitialDesign(type, 9);
        st.Decorations = {SomeDecorations()[0]};
        ViewSettings view = test::MakeView(4);
        view.ShowHandles = view.ShowBaseOutline = false;
        test::RecordingCanvas canvas;
        canvas.realPoints = true;
        PaintFrame(st, view, canvas);
        std::vector<test::RecordedRealShape> tiles, triangles;
        for (const test::RecordedRealShape& s : canvas.realShapes) {
            if (s.decoration) triangles.push_back(s);
            else if (s.brush) tiles.push_back(s);
        }
        ASSERT_EQ(triangles.size(), tiles.size());
        std::vector<Point> outline(st.Outline.begin(), st.Outline.begin() + OutlinePointCount(st));
        const bool baseSense = SignedArea(outline) > 0;
        const bool triangleSense = SignedArea(st.Decorations[0].Points) > 0;
        for (std::size_t c = 0; c < tiles.size(); ++c) {
            const bool flipped = (SignedArea(tiles[c].points) > 0) != baseSense;
            EXPECT_EQ((SignedArea(triangles[c].points) > 0) != triangleSense, flipped) << "type " << type << " copy " << c;
            (flipped ? mirrored : turned)++;
        }
    }
    EXPECT_GT(mirrored, 0);
    EXPECT_GT(turned, 0);
}

// The classic frame draws the same decorations rounded to pixels: closed
// ones as polygons, strokes as polylines, after all tiles and before the
// borders drawn again with a clear brush.
// Decorations that keep away from the borders leave the sweep's borders
// whole, so they are not drawn a second time (the examples' frames, pinned
// by their fingerprints, are drawn that way); one that crosses a border
// brings the second pass back.
TEST(Decorations, BordersAreDrawnAgainOnlyWhereADecorationComesNearThem) {
    for (const int type : {1, 14, 25}) {
        SCOPED_TRACE(type);
        Decoration eye;
        eye.Kind = DecorationKind::Ellipse;
        eye.Points = {{0, 0}};
        eye.RadiusX = eye.RadiusY = 2;
        eye.Filled = true;
        const auto borderPasses = [&](const DecorationList& decorations) {
            TileDesign st = InitialDesign(type, 9);
            // the eye at a point well inside the tile: the middle of its points
            Point centre{0, 0};
            const int n = OutlinePointCount(st);
            for (int k = 0; k < n; ++k) {
                centre.x += st.Outline[static_cast<std::size_t>(k)].x / n;
                centre.y += st.Outline[static_cast<std::size_t>(k)].y / n;
            }
            st.Decorations = decorations;
            for (Decoration& d : st.Decorations)
                for (Point& p : d.Points) p = Point{p.x + centre.x, p.y + centre.y};
            ViewSettings view = test::MakeView(4);
            view.ShowHandles = view.ShowBaseOutline = false;
            test::RecordingCanvas canvas;
            PaintFrame(st, view, canvas);
            int tiles = 0, borders = 0;
            for (const test::RecordedPolygon& p : canvas.polygons) {
                if (p.decoration) continue;
                (p.brush ? tiles : borders) += 1;
            }
            EXPECT_GT(tiles, 0);
            return std::pair{tiles, borders};
        };
        EXPECT_EQ(borderPasses({eye}).second, 0);
        Decoration fin;
        fin.Kind = DecorationKind::Line;
        fin.Points = {{0, 0}, {0, 500}};
        const auto [tiles, borders] = borderPasses({eye, fin});
        EXPECT_EQ(borders, tiles);
    }
}

TEST(Decorations, ClassicFrameDrawsThemRoundedBetweenFillsAndBorders) {
    for (const int type : {1, 3, 14, 17, 25, 28}) {
        SCOPED_TRACE(type);
        TileDesign st = Dragged(type);
        st.Decorations = SomeDecorations();
        ViewSettings view = test::MakeView(5);
        view.ShowHandles = view.ShowBaseOutline = false;
        test::RecordingCanvas real, classic;
        real.realPoints = true;
        PaintFrame(st, view, real);
        PaintFrame(st, view, classic);
        std::vector<std::vector<IntPoint>> expectedPolygons, expectedPolylines;
        for (const test::RecordedRealShape& s : real.realShapes) {
            if (!s.decoration) continue;
            std::vector<IntPoint> rounded;
            for (const Point& p : s.points) rounded.push_back(IntPoint{RoundToPixel(p.x), RoundToPixel(p.y)});
            (s.closed ? expectedPolygons : expectedPolylines).push_back(rounded);
        }
        std::vector<std::vector<IntPoint>> polygons, polylines;
        std::size_t firstDecoration = classic.polygons.size(), lastTile = 0;
        std::vector<std::vector<IntPoint>> tiles, borders;
        for (std::size_t k = 0; k < classic.polygons.size(); ++k) {
            const test::RecordedPolygon& p = classic.polygons[k];
            if (p.decoration) {
                polygons.push_back(p.points);
                firstDecoration = std::min(firstDecoration, k);
            } else if (p.brush) {
                tiles.push_back(p.points);
                lastTile = k;
            } else {
                borders.push_back(p.points);
                EXPECT_GT(k, firstDecoration);
            }
        }
        for (const test::RecordedPolyline& p : classic.polylines) {
            EXPECT_TRUE(p.decoration);
            polylines.push_back(p.points);
        }
        EXPECT_LT(lastTile, firstDecoration);
        EXPECT_EQ(polygons, expectedPolygons);
        EXPECT_EQ(polylines, expectedPolylines);
        EXPECT_EQ(borders, tiles);
    }
}

// Without decorations, or with them hidden, the frame makes exactly the
// calls of a tile that has none.
TEST(Decorations, HiddenOrAbsentTheFrameIsAsBefore) {
    for (const bool smooth : {false, true}) {
        for (const int type : {2, 9, 17, 31}) {
            SCOPED_TRACE(type);
            const TileDesign plain = Dragged(type);
            TileDesign decorated = plain;
            decorated.Decorations = SomeDecorations();
            ViewSettings view = test::MakeView(5);
            view.SmoothEdges = smooth;
            view.ShowDecorations = false;
            test::RecordingCanvas a, b;
            PaintFrame(plain, view, a);
            PaintFrame(decorated, view, b);
            ASSERT_EQ(a.polygons.size(), b.polygons.size());
            for (std::size_t k = 0; k < a.polygons.size(); ++k) {
                EXPECT_EQ(a.polygons[k].points, b.polygons[k].points);
                EXPECT_EQ(a.polygons[k].brush, b.polygons[k].brush);
            }
            EXPECT_TRUE(b.polylines.empty());
            // Decorations off, the tiles still cover the area once.
            const test::CoverageReport report = test::CheckFrameCoverage(decorated, view);
            EXPECT_TRUE(report.Ok()) << report.Describe();
        }
    }
}

// The pixels: a big white eye with a black pupil shows in the base tile of
// the classic and the anti-aliased frame, over the tile's fill (not mixed
// into the tiles' layer), and a "dunkler" fill is half the tile's colour.
TEST(Decorations, PixelsShowTheEyeOverTheFill) {
    TileDesign st = InitialDesign(1, 9);
    st.TileColors = {0x0080C0E0, 0x0080C0E0, 0x0080C0E0, 0x0080C0E0};
    Decoration white;
    white.Kind = DecorationKind::Ellipse;
    white.Points = {{0, 0}};
    white.RadiusX = white.RadiusY = 20;
    white.LineWidth = 0;
    white.Filled = true;
    white.FillColour = DecorationColour{false, kWhite};
    Decoration pupil = white;
    pupil.RadiusX = pupil.RadiusY = 6;
    pupil.FillColour = DecorationColour{false, kBlack};
    Decoration shade;
    shade.Kind = DecorationKind::Shape;
    shade.Points = {{25, 25}, {40, 25}, {40, 40}, {25, 40}};
    shade.LineWidth = 0;
    shade.Filled = true;
    shade.FillColour = DecorationColour{true, kBlack};
    st.Decorations = {white, pupil, shade};
    ViewSettings view = test::MakeView(10, 400, 300);
    view.Colouring = kSingleColours;
    view.ShowHandles = view.ShowBaseOutline = false;
    const int cx = OriginX(view), cy = OriginY(view);
    const double s = view.DisplayScale;
    const auto at = [&](double x, double y) { return std::pair{cx + static_cast<int>(std::lround(s * x)), cy + static_cast<int>(std::lround(s * y))}; };

    RasterCanvas raster;
    raster.SetParallel(false);
    raster.Reset(view.Width, view.Height);
    PaintFrame(st, view, raster);
    AaCanvas aa;
    aa.SetParallel(false);
    aa.Reset(view.Width, view.Height);
    PaintAntialiasedFrame(st, view, aa);
    const auto rasterAt = [&](std::pair<int, int> p) {
        const std::uint32_t v = raster.Pixels()[static_cast<std::size_t>(p.second) * static_cast<std::size_t>(view.Width) + static_cast<std::size_t>(p.first)];
        return ColorFromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    for (const bool antialiased : {false, true}) {
        SCOPED_TRACE(antialiased ? "anti-aliased" : "classic");
        const auto pixel = [&](double x, double y) {
            const auto p = at(x, y);
            return antialiased ? aa.PixelAt(p.first, p.second) : rasterAt(p);
        };
        EXPECT_EQ(pixel(0, 0), kBlack);
        EXPECT_EQ(pixel(12, 0), kWhite);
        EXPECT_EQ(pixel(0, -14), kWhite);
        EXPECT_EQ(pixel(32, 32), DarkerThan(0x0080C0E0));
        // Without a line, the edge pixels of a shape are its fill, not the
        // pen of what came before.
        if (!antialiased) {
            EXPECT_EQ(pixel(25, 32), DarkerThan(0x0080C0E0));
            EXPECT_EQ(pixel(0, -6), kBlack);
        }
        EXPECT_EQ(pixel(-30, -30), 0x0080C0E0u);
    }
    // Hidden, the tile's fill is back.
    view.ShowDecorations = false;
    raster.Reset(view.Width, view.Height);
    PaintFrame(st, view, raster);
    EXPECT_EQ(rasterAt(at(0, 0)), 0x0080C0E0u);
}

// Ellipses are flattened finely enough for their size on the screen: the
// chords stay within a quarter pixel of the curve.
TEST(Decorations, EllipsesAreFlattenedForTheirSizeOnScreen) {
    for (const double radius : {0.5, 3.0, 20.0, 150.0, 1000.0}) {
        const int n = EllipseSegments(radius);
        EXPECT_GE(n, 8);
        EXPECT_LE(radius * (1 - std::cos(3.141592653589793 / n)), 0.25) << radius;
    }
    EXPECT_LT(EllipseSegments(3.0), EllipseSegments(150.0));
}

// A canvas that draws nothing, for frames too large to record.
class NullCanvas final : public test::SilentCanvas {
public:
    void Polygon(const IntPoint*, int) override { ++polygons; }
    void Polyline(const IntPoint*, int count) override { points += count; }
    std::int64_t points = 0;
    std::int64_t polygons = 0;
};

// A huge decoration list on thousands of copies cannot hang a frame: the
// work budget cuts the decorations and the frame says so.
TEST(Decorations, TheWorkBudgetCutsAHugeDecorationList) {
    TileDesign st = InitialDesign(1, 9);
    ViewSettings view = test::MakeView(3, 3840, 2160);
    NullCanvas plain;
    EXPECT_FALSE(PaintFrame(st, view, plain).TilingCut);
    const std::int64_t copies = plain.polygons;
    ASSERT_GT(copies, 1000);
    Decoration stroke;
    stroke.Kind = DecorationKind::Freehand;
    stroke.LineWidth = 1;
    for (int k = 0; k < 50; ++k) stroke.Points.push_back(Point{-40.0 + 0.5 * (k % 7), -40.0 + 1.6 * k});
    st.Decorations.assign(200, stroke);
    NullCanvas canvas;
    EXPECT_TRUE(PaintFrame(st, view, canvas).TilingCut);
    EXPECT_GT(canvas.points, 0);
    // Not every copy got its 10,000 points.
    EXPECT_LT(canvas.points, 10000 * copies / 2);
}

}  // namespace
}  // namespace tilora

namespace tilora {
namespace {

// Takes the frame's figures and keeps them, with the tiles and borders
// drawn through Polygon.
class FigureRecorder final : public test::SilentCanvas {
public:
    void SetBrushColor(Color) override { brush_ = true; }
    void SetBrushClear() override { brush_ = false; }
    void SetDrawingDecorations(bool on) override { decorating_ = on; }
    void Polygon(const IntPoint*, int) override {
        if (decorating_) ++decorationPolygons;
        else if (brush_) ++tiles;
        else ++borders;
    }
    void Polyline(const IntPoint*, int) override { ++decorationPolygons; }
    bool FiguresAt(const Figure* f, int figureCount, const FigurePlace* p, int placeCount, const Color* u) override {
        ++calls;
        for (int k = 0; k < figureCount; ++k) {
            std::vector<RecordedShape> shapes;
            for (int j = 0; j < f[k].count; ++j) {
                const FigureShape& s = f[k].shapes[j];
                shapes.push_back(RecordedShape{std::vector<IntPoint>(s.points, s.points + s.count), s});
            }
            figures.push_back(shapes);
        }
        places.assign(p, p + placeCount);
        under = u != nullptr ? std::optional<Color>(*u) : std::nullopt;
        return true;
    }
    struct RecordedShape {
        std::vector<IntPoint> points;
        FigureShape shape;
    };
    std::vector<std::vector<RecordedShape>> figures;
    std::vector<FigurePlace> places;
    std::optional<Color> under;
    int calls = 0, tiles = 0, borders = 0, decorationPolygons = 0;

private:
    bool brush_ = true;
    bool decorating_ = false;
};

// A frame of many copies hands the canvas one figure per turn or mirror
// and a place per copy that reaches the area, in the order of the copies:
// each point of a placed figure lies at most a pixel from where mapping that
// copy's points exactly puts it, with the copy's colours; the borders are
// kept on top (the colour under the figures) instead of drawn a second time.
TEST(Decorations, ManyCopiesAreHandedOverAsFiguresWithinAPixel) {
    for (const int type : {1, 14, 17, 25}) {
        for (const bool drag : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(type) + (drag ? " dragged" : " default"));
            TileDesign st = drag ? Dragged(type) : InitialDesign(type, 9);
            st.Decorations = SomeDecorations();
            st.Decorations[1].Points.back() = Point{5, 60};  // a fin across the border
            // scales: enough points in all copies for figures
            Decoration scales;
            scales.Kind = DecorationKind::Freehand;
            scales.LineWidth = 0.8;
            scales.LineColour = DecorationColour{true, kBlack};
            for (int k = 0; k < 100; ++k) scales.Points.push_back(Point{-25.0 + 0.5 * k, 10.0 + 4 * std::sin(0.9 * k)});
            st.Decorations.push_back(scales);
            ViewSettings view = test::MakeView(3, 3840, 2160);
            view.Colouring = kSingleColours;
            view.ShowHandles = view.ShowBaseOutline = false;
            FigureRecorder figures;
            test::RecordingCanvas exact;
            PaintFrame(st, view, figures);
            PaintFrame(st, view, exact);
            ASSERT_EQ(figures.calls, 1);
            EXPECT_EQ(figures.decorationPolygons, 0);
            ASSERT_TRUE(figures.under.has_value());
            EXPECT_EQ(*figures.under, view.BorderColour);
            EXPECT_EQ(figures.borders, 0);  // no second pass

            // The exact decorations copy by copy: the closed ones are the
            // polygons drawn as decorations, the open ones the polylines.
            FlatDecorations flat;
            FlattenDecorations(st.Decorations, view.DisplayScale, flat);
            struct ExactShape {
                const std::vector<IntPoint>* points;
                Color pen;
                std::optional<Color> brush;
            };
            std::vector<std::vector<ExactShape>> copies;
            std::size_t polygon = 0, polyline = 0;
            std::vector<const test::RecordedPolygon*> decorationPolygons;
            for (const test::RecordedPolygon& p : exact.polygons)
                if (p.decoration) decorationPolygons.push_back(&p);
            while (polygon < decorationPolygons.size() || polyline < exact.polylines.size()) {
                std::vector<ExactShape> copy;
                for (const FlatDecoration& d : flat.Items) {
                    if (d.Closed) {
                        ASSERT_LT(polygon, decorationPolygons.size());
                        const test::RecordedPolygon& p = *decorationPolygons[polygon++];
                        copy.push_back(ExactShape{&p.points, p.pen, p.brush});
                    } else {
                        ASSERT_LT(polyline, exact.polylines.size());
                        const test::RecordedPolyline& p = exact.polylines[polyline++];
                        copy.push_back(ExactShape{&p.points, p.pen, std::nullopt});
                    }
                }
                copies.push_back(copy);
            }
            ASSERT_GT(figures.places.size(), 1000u);
            // Each place is one of the copies, in their order.
            std::size_t next = 0;
            const auto within = [&](const FigurePlace& place, const std::vector<ExactShape>& copy) {
                const auto& shapes = figures.figures[static_cast<std::size_t>(place.figure)];
                if (shapes.size() != copy.size()) return false;
                for (std::size_t d = 0; d < copy.size(); ++d) {
                    const std::vector<IntPoint>& want = *copy[d].points;
                    const std::vector<IntPoint>& got = shapes[d].points;
                    if (want.size() != got.size()) return false;
                    for (std::size_t k = 0; k < got.size(); ++k)
                        if (std::abs(got[k].x + place.offset.x - want[k].x) > 1 || std::abs(got[k].y + place.offset.y - want[k].y) > 1)
                            return false;
                }
                return true;
            };
            for (std::size_t p = 0; p < figures.places.size(); ++p) {
                const FigurePlace& place = figures.places[p];
                while (next < copies.size() && !within(place, copies[next])) ++next;
                ASSERT_LT(next, copies.size()) << "place " << p << " is no copy's decorations within a pixel";
                const auto& shapes = figures.figures[static_cast<std::size_t>(place.figure)];
                for (std::size_t d = 0; d < shapes.size(); ++d) {
                    const FigureShape& s = shapes[d].shape;
                    EXPECT_EQ(ColourOn(s.pen, place.tileFill), copies[next][d].pen);
                    if (s.closed && s.filled) {
                        EXPECT_EQ(ColourOn(s.brush, place.tileFill), copies[next][d].brush);
                    }
                    EXPECT_EQ(s.penWidth, flat.Items[d].WidthPixels);
                }
                ++next;
            }
        }
    }
}

}  // namespace
}  // namespace tilora

namespace tilora {
namespace {

// A decorated frame of many copies keeps the tiles' borders on top of the
// decorations where the same frame without decorations shows them, with
// straight edges and with smooth ones (the border pixels are those the sweep
// drew, kept under the figures), and shows the decorations elsewhere.
TEST(Decorations, BordersStayOnTopOfTheFiguresWithStraightAndSmoothEdges) {
    for (const bool smooth : {false, true}) {
        for (const int type : {14, 17}) {
            SCOPED_TRACE(std::string(smooth ? "smooth" : "straight") + " type " + std::to_string(type));
            const TileDesign plain = Dragged(type);
            TileDesign st = plain;
            st.Decorations = SomeDecorations();
            st.Decorations[1].Points.back() = Point{5, 60};  // a fin across the border
            Decoration scales;
            scales.Kind = DecorationKind::Freehand;
            scales.LineWidth = 0.8;
            for (int k = 0; k < 100; ++k) scales.Points.push_back(Point{-25.0 + 0.5 * k, 10.0 + 4 * std::sin(0.9 * k)});
            st.Decorations.push_back(scales);
            ViewSettings view = test::MakeView(3, 1400, 900);
            view.SmoothEdges = smooth;
            view.ShowHandles = view.ShowBaseOutline = false;
            RasterCanvas decorated, undecorated;
            decorated.Reset(view.Width, view.Height);
            undecorated.Reset(view.Width, view.Height);
            PaintFrame(st, view, decorated);
            PaintFrame(plain, view, undecorated);
            const std::uint32_t border = 0xFF000000u | ((view.BorderColour & 0xFFu) << 16) | (view.BorderColour & 0xFF00u) |
                                         ((view.BorderColour >> 16) & 0xFFu);
            std::int64_t borders = 0, covered = 0, changed = 0;
            for (std::int64_t k = 0; k < std::int64_t{view.Width} * view.Height; ++k) {
                const std::uint32_t was = undecorated.Pixels()[k], is = decorated.Pixels()[k];
                changed += was != is;
                if (was != border) continue;
                ++borders;
                covered += is != border;
            }
            EXPECT_GT(borders, 10000);
            EXPECT_EQ(covered, 0) << "border pixels covered by decorations";
            EXPECT_GT(changed, 10000) << "the decorations show";
        }
    }
}

// With smooth edges, decorations copy by copy: an eye on the smooth outline
// of a bent tile (the examples whose copies do not overlap), where the curve strays
// farthest from the straight outline, never covers a pixel of the smooth
// borders (the borders are drawn again wherever an eye may come near the
// curve), and an eye in the middle of the tile leaves the borders alone.
TEST(Decorations, SmoothBordersStayOnTopOfEyesOnTheCurve) {
    int bent = 0;
    for (int example = 1; example <= kExampleCount; ++example) {
        SCOPED_TRACE("example " + std::to_string(example));
        TileDesign plain = InitialDesign(1, 9);
        ApplyTileData(plain, Example(example));
        plain.Decorations.clear();
        if (OutlineCrossesItself(plain)) continue;  // copies that overlap share no borders
        ViewSettings view = test::MakeView(5);
        view.SmoothEdges = true;
        view.ShowHandles = view.ShowBaseOutline = false;
        RasterCanvas undecorated;
        undecorated.Reset(view.Width, view.Height);
        PaintFrame(plain, view, undecorated);
        const std::uint32_t border = 0xFF000000u | ((view.BorderColour & 0xFFu) << 16) | (view.BorderColour & 0xFF00u) |
                                     ((view.BorderColour >> 16) & 0xFFu);
        const int n = OutlinePointCount(plain);
        std::vector<CubicSpan> spans;
        SmoothOutlineSpans(plain.Outline.data(), n / plain.SegmentStride, plain.SegmentStride, spans);
        // the middle of the span that strays farthest, and the middle of the tile
        Point farthest{}, centre{0, 0};
        double most = -1;
        for (const CubicSpan& span : spans) {
            const Point middle = SpanSample(span, 1, 2);
            const double away = DistanceToSegment(middle, span.start, span.end);
            if (away > most) most = away, farthest = middle;
        }
        for (int k = 0; k < n; ++k) {
            centre.x += plain.Outline[static_cast<std::size_t>(k)].x / n;
            centre.y += plain.Outline[static_cast<std::size_t>(k)].y / n;
        }
        if (most < 0.5) continue;
        ++bent;
        for (const auto& [where, onTheCurve] : {std::pair{farthest, true}, std::pair{centre, false}}) {
            Decoration eye;
            eye.Kind = DecorationKind::Ellipse;
            eye.Points = {where};
            eye.RadiusX = eye.RadiusY = 3;
            eye.Filled = true;
            eye.FillColour = DecorationColour{false, kWhite};
            TileDesign st = plain;
            st.Decorations = {eye};
            RasterCanvas decorated;
            decorated.Reset(view.Width, view.Height);
            PaintFrame(st, view, decorated);
            std::int64_t covered = 0, changed = 0;
            for (std::int64_t k = 0; k < std::int64_t{view.Width} * view.Height; ++k) {
                covered += undecorated.Pixels()[k] == border && decorated.Pixels()[k] != border;
                changed += undecorated.Pixels()[k] != decorated.Pixels()[k];
            }
            EXPECT_EQ(covered, 0) << (onTheCurve ? "eye on the curve" : "eye in the middle");
            EXPECT_GT(changed, 0);
            test::RecordingCanvas calls;
            PaintFrame(st, view, calls);
            bool again = false;
            for (const test::RecordedPolygon& p : calls.polygons) again |= !p.decoration && !p.brush;
            for (const test::RecordedRealShape& p : calls.realShapes) again |= !p.decoration && !p.brush;
            EXPECT_EQ(again, onTheCurve);
        }
    }
    EXPECT_GE(bent, 3);
}

}  // namespace
}  // namespace tilora
