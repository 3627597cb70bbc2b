// The decorations of a frame: every copy of the tile the sweep draws shows
// the design's decorations under the map that places that copy (turns and
// mirrors included). The sweep notes each copy it draws; after the sweep the
// decorations of all copies are drawn, then the borders of all copies again
// on top, so that a fin crossing the border of its own copy is not covered
// by the neighbour's fill and the borders stay visible over the fins.
//
// A frame of many copies on a canvas of pixels hands the decorations over
// as figures instead: copies that share a turn or mirror differ only by a
// shift, so each such figure is rounded to pixels once and placed at every
// copy's rounded shift (a point then lies at most a pixel from where mapping
// it exactly puts it), and the canvas keeps the pixels of the border colour
// under them instead of the borders being drawn again.
#pragma once

#include <cstdint>
#include <vector>

#include "model/decoration.hpp"
#include "model/design.hpp"
#include "model/numerics.hpp"
#include "model/view.hpp"
#include "render/canvas.hpp"

namespace tilora {

struct FrameContext;

// The map p -> A p + t of model coordinates, A = [a11 a12; a21 a22].
struct AffineMap {
    Extended a11 = 1, a12 = 0, a21 = 0, a22 = 1, tx = 0, ty = 0;
};

// Where a copy of the outline puts reference points 1 and 2, relative to
// point 0 (the columns of Q in Q = A P).
struct CopyDirections {
    Extended qx1, qy1, qx2, qy2;
    bool operator==(const CopyDirections&) const = default;
};

// Three points of the outline far apart and not on one line, which fix the
// map of any copy of it: point 0, the point farthest from it, and the point
// farthest from the line through both. False when the outline has fewer
// than three points, a non-finite point, or lies (nearly) on one line.
bool FindReferencePoints(const Point* outline, int count, int reference[3]);

// The map that takes the base outline onto the copy (a turned, mirrored and
// shifted copy of the same points), found from where the copy puts the
// three reference points.
AffineMap MapOntoCopy(const Point* base, const Point* copy, const int reference[3]);

// A canvas that passes everything on and remembers the brush, so that the
// copies' fill colours are known whichever placement set them.
class FillTrackingCanvas final : public Canvas {
public:
    explicit FillTrackingCanvas(Canvas& target) : target_(target) {}

    Color Brush() const { return brush_; }

    void SetPenColor(Color c) override { target_.SetPenColor(c); }
    void SetPenWidth(int width) override { target_.SetPenWidth(width); }
    void SetBrushColor(Color c) override {
        brush_ = c;
        target_.SetBrushColor(c);
    }
    void SetBrushClear() override { target_.SetBrushClear(); }
    void Polygon(const IntPoint* points, int count) override { target_.Polygon(points, count); }
    void Ellipse(int left, int top, int right, int bottom) override { target_.Ellipse(left, top, right, bottom); }
    void Polyline(const IntPoint* points, int count) override { target_.Polyline(points, count); }
    bool WantsRealPoints() const override { return target_.WantsRealPoints(); }
    double SmoothEdgeTolerance() const override { return target_.SmoothEdgeTolerance(); }
    void RealPolygon(const Point* points, int count, const IntPoint* pixels, int pixelCount) override {
        target_.RealPolygon(points, count, pixels, pixelCount);
    }
    void RealPolyline(const Point* points, int count) override { target_.RealPolyline(points, count); }
    void SetPenWidthReal(double width) override { target_.SetPenWidthReal(width); }
    void SetDrawingDecorations(bool on) override { target_.SetDrawingDecorations(on); }
    bool FiguresAt(const Figure* figures, int figureCount, const FigurePlace* places, int placeCount,
                   const Color* under) override {
        return target_.FiguresAt(figures, figureCount, places, placeCount, under);
    }

private:
    Canvas& target_;
    Color brush_ = kWhite;
};

// The number of points an ellipse with the larger radius of radiusPixels
// pixels is flattened to: chords within about a fifth of a pixel.
int EllipseSegments(double radiusPixels);

// The decorations as drawn in a frame: ellipses flattened to closed polygons
// in model coordinates, widths in pixels.
struct FlatDecoration {
    int First = 0;  // into FlatDecorations::Points
    int Count = 0;
    bool Closed = false;
    bool Filled = false;
    double WidthPixels = 0;  // 0: no line
    DecorationColour Line{};
    DecorationColour Fill{};
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;  // its box in the model
};

struct FlatDecorations {
    std::vector<FlatDecoration> Items;
    std::vector<Point> Points;
};

// Flattens the design's decorations for a frame at the display scale;
// decorations that cannot be drawn (too few points, non-finite numbers,
// nothing to draw) are left out.
void FlattenDecorations(const DecorationList& decorations, double displayScale, FlatDecorations& out);

// The per-frame record of the copies drawn by the sweep and the pass that
// draws their decorations and borders. Its buffers are kept between frames.
class DecorationPass {
public:
    // Prepares a frame; false when there is nothing to draw (no drawable
    // decoration, or an outline without reference points). edgeBulge: how
    // far (in model units) the frame's edges stray from the straight
    // outline (SmoothBulge of its smooth spans; 0 for straight edges).
    bool Begin(const TileDesign& design, const ViewSettings& view, double edgeBulge);

    // Notes the copy the frame has just drawn (its last projection and, in a
    // frame with real points, the real points drawn, or the corners of the
    // polygon handed to a canvas of pixels instead) with its fill.
    void NoteCopy(const FrameContext& f, Color fill, const std::vector<Point>* realPoints,
                  const IntPoint* corners = nullptr, int cornerCount = 0);

    // Draws the decorations of every noted copy, charging their work to the
    // frame's tiling budget, then the borders of every copy again.
    void Finish(FrameContext& f);

    // After Begin: how far (in pixels) the decorations, their lines
    // included, may reach beyond a copy's outline box, whatever turn or
    // mirror placed the copy.
    double ReachBeyondOutline() const { return reachPixels_; }

    // After Begin: whether some decoration comes near a tile border or
    // beyond it, so that the borders are drawn again on top.
    bool NearTheBorder() const { return nearBorder_; }

    int CopiesNoted() const { return static_cast<int>(copies_.size()); }

private:
    struct Copy {
        double m11, m12, m21, m22, tx, ty;  // model -> pixels
        Color fill;
        std::uint32_t realFirst;
        std::uint32_t realCount;
        std::uint32_t cornerCount;  // its corners in corners_ from cornerFirst, or none
        std::size_t cornerFirst;
    };
    void DrawDecorationsOf(FrameContext& f, const Copy& copy);
    // The decorations of all copies as figures at places, one figure per
    // turn or mirror (the copies' linear parts), each rounded to pixels
    // once and moved by the copy's rounded shift; false when the canvas
    // does not take figures.
    bool DrawAsFigures(FrameContext& f);
    // From this many points of all copies on (copies times points), the
    // decorations are drawn as figures where the canvas takes them: each
    // point may then lie a pixel from where mapping it exactly puts it, so
    // frames of few copies keep the exact mapping.
    static constexpr std::int64_t kFigureWork = 50'000;
    bool bordersKept_ = false;  // DrawAsFigures kept the borders on top
    void MeasureAgainstOutline(const TileDesign& design, const ViewSettings& view, double edgeBulge);

    FlatDecorations flat_;
    bool nearBorder_ = true;
    double reachPixels_ = 0;
    int reference_[3] = {0, 0, 0};
    int outlineCount_ = 0;
    std::vector<Copy> copies_;
    std::vector<IntPoint> pixels_;  // outlineCount_ per copy, pixelCount_ in all (kept larger)
    std::size_t pixelCount_ = 0;
    std::vector<IntPoint> corners_;  // cornerCount_ in all (kept larger)
    std::size_t cornerCount_ = 0;
    std::vector<Point> reals_;
    std::vector<Point> screen_;
    std::vector<IntPoint> rounded_;
    // DrawAsFigures: the linear parts met, each copy's, and per linear part
    // the figure's points, shapes and pixel box (pens included).
    struct LinearPart {
        double m11, m12, m21, m22;
        std::int32_t x0, y0, x1, y1;
    };
    std::vector<LinearPart> parts_;
    // NoteCopy: the linear parts met in this frame, by where they put the
    // reference points, and each in pixels (times the display scale).
    struct KnownPart {
        CopyDirections q;
        AffineMap a;
        double m11, m12, m21, m22;
    };
    std::vector<KnownPart> linearParts_;
    std::vector<std::int32_t> partOf_;
    std::vector<IntPoint> figurePoints_;
    std::vector<FigureShape> figureShapes_;
    std::vector<Figure> figures_;
    std::vector<FigurePlace> places_;
};

}  // namespace tilora
