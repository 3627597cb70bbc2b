// An anti-aliased canvas: exact-area coverage of real-valued polygons into
// 32-bit pixels (the layout of QImage::Format_RGB32, 0xFFRRGGBB).
//
// Coordinates are continuous: pixel (x, y) is the square [x, x + 1) x
// [y, y + 1), so its centre is (x + 0.5, y + 0.5). The integer calls of the
// Canvas interface address pixels as the aliased canvas does: the integer
// point (x, y) is the centre of pixel (x, y), and an ellipse's rectangle
// [left, right) x [top, bottom) spans those pixels' squares.
//
// Two layers, so that adjacent tiles leave no seam:
//  - tile fills (FillMode::Tiles): each tile adds its colour times its exact
//    coverage into the pixel; the tiles partition the plane, so along a
//    shared edge the coverages add up to 1 and the white background only
//    fills what no tile covers (1 - sum). Pixels inside a tile just take its
//    colour. The order of the tiles does not matter. (All tiles of a strip
//    are summed in one sweep, white less each tile's coverage x (white -
//    colour), rounded once per pixel; tiles that may cross themselves,
//    SetTilesMayCross, are painted one by one, each taking its share away.)
//  - overlays (FillMode::Overlay, and every stroke): painted over the tile
//    layer in call order, each pixel blended by its coverage.
// So a picture is: white, all tile fills, then strokes and overlay fills in
// the order they came. Strokes are bands of the pen width (a real number)
// centred on the outline, with round joins. A pen width of 0 draws no stroke.
// Wide pens are filled as exact areas; thin pens (up to 1.5 pixels, the
// borders of a frame) take a direct path from the distance of each pixel
// centre to the outline, exact for bands along the axes and close to it
// elsewhere.
//
// The canvas records the calls and paints when the pixels are asked for, in
// strips of rows (on two threads for large pictures). It can also stand for only some rows [rowLo, rowHi) of a
// taller page (ResetBand): the same calls then paint just those rows, and
// calls that cannot reach them are not even kept, so a large poster can be
// painted band by band with bounded memory. A band's pixels are exactly the
// same rows of the whole page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "render/canvas.hpp"
#include "raster/aa_coverage.hpp"

namespace tilora {

class AaCanvas final : public Canvas {
public:
    enum class FillMode : std::uint8_t { Tiles, Overlay };

    AaCanvas();
    ~AaCanvas() override;
    AaCanvas(const AaCanvas&) = delete;
    AaCanvas& operator=(const AaCanvas&) = delete;

    // The whole page, width x height, white, nothing recorded; black pen of
    // width 1, solid white brush, overlay fills.
    void Reset(int width, int height);
    // Only the rows [rowLo, rowHi) of a width x pageHeight page (clamped to
    // the page). Pixels() then holds (rowHi - rowLo) rows, the first being
    // row rowLo of the page.
    void ResetBand(int width, int pageHeight, int rowLo, int rowHi);

    // Whether painting may use a second thread for large pictures (on by
    // default). The pixels are the same either way.
    void SetParallel(bool on) { parallel_ = on; }

    int Width() const { return width_; }
    int RowLo() const { return rowLo_; }
    int RowHi() const { return rowHi_; }
    // The finished rows (paints what was recorded).
    const std::uint32_t* Pixels();
    // draw(canvas) and then Pixels(), but quicker for large whole pages: on
    // two threads, draw runs on each for half of the rows (into this canvas and
    // a second one of the same state, each keeping the calls that reach its
    // rows), and each thread paints its rows as soon as it has recorded
    // them. draw must make the same calls every time (from one thread per
    // canvas at a time); the pixels are the same as with one recording, and
    // the canvas can be drawn on further as usual.
    void RecordAndPaint(const std::function<void(AaCanvas&)>& draw);
    // Pixel (x, y) of the page as 0x00BBGGRR; white outside the band.
    Color PixelAt(int x, int y);

    void SetFillMode(FillMode mode) { state_.mode = mode; }
    FillMode GetFillMode() const { return state_.mode; }
    void SetFillRule(raster::FillRule rule) { state_.rule = rule; }
    void SetPenWidthF(double width) { state_.penWidth = width; }
    // Whether the tiles drawn from now on share their borders: every stretch
    // of a tile's outline is also a stretch of a neighbour's outline, run the
    // other way round (or the same way, for a mirrored neighbour). A thin pen
    // then strokes each stretch for only one of the two tiles, with the
    // coverage of both strokes together (1 - (1 - c)^2): the same picture
    // for half the work. Off after Reset.
    void SetSharedBorders(bool on) { state_.sharedBorders = on; }
    // Whether the tiles drawn from now on may cross themselves (the copies
    // of an outline that does): each is then painted on its own, so that
    // where tiles overlap the last one that covers a pixel fully shows.
    // Otherwise all tiles of a strip are summed in one sweep, which is
    // quicker and gives the same pixels to within rounding where the tiles
    // partition the plane. Off after Reset.
    void SetTilesMayCross(bool on) { state_.tilesMayCross = on; }
    // Closed polygon in continuous coordinates: brush fill (to the layer of
    // the fill mode), then the pen's stroke.
    void PolygonF(const Point* points, int count);
    // Open polyline, stroked with the pen (butt ends).
    void PolylineF(const Point* points, int count);
    // Ellipse in the rectangle [left, right] x [top, bottom]: brush inside,
    // a rim of the pen width just inside the rectangle, both as overlays.
    void EllipseF(double left, double top, double right, double bottom);

    // Canvas
    void SetPenColor(Color c) override { state_.pen = c; }
    void SetPenWidth(int width) override { state_.penWidth = width; }
    void SetBrushColor(Color c) override {
        state_.brush = c;
        state_.brushSolid = true;
    }
    void SetBrushClear() override { state_.brushSolid = false; }
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    // Real points and widths, in the coordinates of the integer calls.
    void SetPenWidthReal(double width) override { state_.penWidth = width; }
    void RealPolyline(const Point* points, int count) override;
    void Polyline(const IntPoint* points, int count) override;

private:
    struct Item {
        enum Kind : std::uint8_t { TileFill, OverlayFill, Stroke, OpenStroke } kind;
        raster::FillRule rule;
        bool finite;           // no NaN or infinite point
        // A tile's border shared with its neighbours (SetSharedBorders):
        // stroked only where it runs downwards (or rightwards, level), the
        // other way round for a clockwise outline.
        bool shared, clockwise;
        // A tile fill that does not cross itself (SetTilesMayCross).
        bool simple;
        std::int8_t turn;      // sign of the shoelace area where needed, else 0
        std::uint32_t colour;  // pixel value
        double width;          // strokes
        double top, bottom;    // rows reached
        int colLo, colHi;      // columns reached (within the page)
        std::size_t first;     // into points_
        int count;
        std::uint32_t call;    // which call of the recording made it (from 0 after Reset)
    };
    struct Strip;
    struct Helper;
    // The bounds of a call's points and whether all of them are finite,
    // once known.
    struct PointsBox {
        double top = 0, bottom = 0, left = 0, right = 0;
        bool finite = false, known = false;
    };
    // same: an item recorded from the same points just before (its points
    // are shared). box: the points' box if known, else where to keep it.
    void Record(Item::Kind kind, const Point* points, int count, const Item* same = nullptr, PointsBox* box = nullptr);
    void Paint();
    bool TwoThreads(int strips) const;
    // Lists the items that reach each of the first `strips` strips from rowLo_.
    void SortIntoStrips(int strips);
    // After RecordAndPaint on two threads: the lower rows' items joined to
    // these, so that more calls and a new painting see them all.
    void TakeLowerHalf();
    std::uint32_t* RowPixels(int y) {
        return pixels_.data() + static_cast<std::size_t>(y - rowLo_) * static_cast<std::size_t>(width_);
    }
    // Paints the rows [y0, y1), which must be a strip from rowLo_, of this
    // canvas's items into out (row y0, rows width_ apart).
    void PaintStrip(Strip& strip, int y0, int y1, std::uint32_t* out) const;
    void PaintThinStroke(Strip& strip, const Item& it, int y0, int y1, std::uint32_t* out) const;
    static void SetItemWindow(raster::CoverageScanner& scanner, const Item& it, int y0, int y1);

    int width_ = 0, pageHeight_ = 0, rowLo_ = 0, rowHi_ = 0;
    int keepLo_ = 0, keepHi_ = 0;  // the rows whose calls are kept
    std::uint32_t calls_ = 0;       // recording calls since Reset
    // RecordAndPaint left the lower rows' items in lower_.
    bool lowerHalf_ = false;
    std::unique_ptr<AaCanvas> lower_;
    int stripRows_ = 8;
    std::vector<std::uint32_t> pixels_;
    std::vector<Item> items_;
    std::vector<std::vector<std::uint32_t>> stripItems_;  // items reaching each strip
    std::vector<Point> points_;
    bool painted_ = false;
    bool parallel_ = true;

    // What the next calls draw with (a second canvas recording the same
    // calls for other rows starts from a copy).
    struct DrawingState {
        Color pen = kBlack;
        double penWidth = 1.0;
        Color brush = kWhite;
        bool brushSolid = true;
        FillMode mode = FillMode::Overlay;
        bool sharedBorders = false;
        bool tilesMayCross = false;
        raster::FillRule rule = raster::FillRule::EvenOdd;
    } state_;
    std::vector<Point> scratch_;
    std::unique_ptr<Strip> strips_[2];
    std::unique_ptr<Helper> helper_;  // the second thread, once needed
};

}  // namespace tilora
