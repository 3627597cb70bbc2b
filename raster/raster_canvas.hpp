// A canvas that rasterises straight into a 32-bit pixel buffer (the layout of
// QImage::Format_RGB32: 0xFFRRGGBB per pixel, rows one after another). It is
// the canvas of the window's frames and of PNG output.
//
// How a frame is painted
// ----------------------
// A frame is everything drawn between Reset() and the first read of the
// pixels (Pixels(), PixelAt()). It is painted in one of three ways, chosen at
// Reset(); the pixels are the same in all three:
//
//  * Directly: every call paints at once into the whole buffer. Used for
//    frames up to about 2.5 MiB (the design size), where the buffer stays
//    in the cache anyway.
//
//  * In strips, on the calling thread: the calls are recorded (a copy of the
//    drawing state and of the points) and, for every strip of rows (about
//    2 MiB of pixels, within the cache), the indices of the calls that can
//    reach it. The read of the pixels paints the strips one after another:
//    a strip is made white and then gets every call that reaches it, in the
//    order of the calls, while it sits in the cache. A 4K frame is far larger than the
//    cache; painted call by call, most of its pixel writes miss.
//
//  * In strips, on two threads: as above, but a second thread takes strips
//    too.
//
// The two-thread protocol
// -----------------------
//  * Who records: only the calling thread. It appends to the recording while
//    the frame is drawn; no other thread reads the recording then.
//  * Hand-over: the read of the pixels publishes the finished recording as a
//    job: a single 64-bit word (job number, number of strips, next strip)
//    stored with release order after the recording and the job's buffer
//    were written. Then it wakes the second thread (a condition variable).
//  * Who paints: both threads take strips by a compare-and-swap on that word
//    (acquire), the calling thread from the start; a thread paints only a
//    strip it has taken. The second thread takes strips only of the job
//    whose number it read in the same word, so a late wake-up from an old
//    frame takes nothing.
//  * Shared: the recording and the pixel buffer (read only, and disjoint
//    rows for each strip), the claim word and a counter of finished strips.
//    Each thread has its own painter and scratch storage.
//  * End: the calling thread, having no strip left to take, waits until the
//    counter reaches the number of strips (acquire; the second thread adds
//    with release, so its pixels are visible). Only then does the recording
//    change again, so the second thread never reads a recording in change.
//  * Why the pixels are equal: the strips are disjoint sets of rows; within
//    one, every call reaching it is applied in call order by exactly one
//    thread, and what a call does to a pixel depends only on the call and on
//    the pixel's row and column, never on the band it is painted in (the
//    scan conversion and the line walks are exact, clipped per row). So
//    every pixel goes through the same sequence of writes as when painting
//    call by call on one thread.
//  * Contention: if the second thread is slow (its core busy), the calling
//    thread simply takes more strips; it waits at most for the strip the
//    second thread is in. Whether two threads pay at all is measured: in
//    the automatic mode the canvas times its frames in both ways (trying the
//    other way now and then) and paints the next frame the faster way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/canvas.hpp"
#include "raster/band.hpp"
#include "raster/pixel_buffer.hpp"

namespace tilora {

class RasterCanvas final : public Canvas {
public:
    // How many threads may paint a frame. kTwo paints every frame of two
    // rows or more in strips on two threads, even on one core or a small
    // frame (for tests); kAuto uses two where they were measured to pay.
    enum class Threads { kAuto, kOne, kTwo };

    RasterCanvas();
    ~RasterCanvas() override;
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    // Makes the canvas width x height, all white, with a black pen of width 1
    // and a solid white brush. Keeps its buffer when the size stays the same.
    void Reset(int width, int height);

    // Takes effect at the next Reset(); the pixels are the same either way.
    void SetThreads(Threads threads);
    // true: kAuto, false: kOne.
    void SetParallel(bool on) { SetThreads(on ? Threads::kAuto : Threads::kOne); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The finished picture: paints whatever was recorded and not yet painted.
    std::uint32_t* Pixels();
    // The colour of pixel (x, y) as 0x00BBGGRR; white outside the canvas.
    // Like Pixels(), it first paints what was recorded.
    Color PixelAt(int x, int y);
    // Whether the frame now being drawn is painted on two threads.
    bool PaintsOnTwoThreads() const;
    // Also puts the finished picture of the frame now being drawn at target
    // (Width() x Height() pixels, rows stride pixels apart, in the layout of
    // the canvas): each strip as soon as it is painted, by the thread that
    // painted it, while it is still in the cache. A window that shows the
    // frame then need not copy it again. Reset() clears it.
    void CopyFinishedRowsTo(std::uint32_t* target, std::ptrdiff_t stride);

    void SetPenColor(Color c) override;
    void SetPenWidth(int width) override;
    void SetBrushColor(Color c) override;
    void SetBrushClear() override;
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    // One recorded call for a whole polyline or for many copies of a small
    // figure; the pixels are those of the default implementations.
    void Polyline(const IntPoint* points, int count) override;
    void PolygonAt(const IntPoint* shape, int count, const IntPoint* places, int placeCount) override;
    void EllipseAt(int left, int top, int right, int bottom, const IntPoint* places, int placeCount) override;
    // The line is walked once and the gaps left out. A wider pen widens
    // every pixel of the 1-pixel dashes to a run of its width across the
    // line's longer axis (no per-dash polygons).
    void DashedLine(IntPoint a, IntPoint b, int dash, int gap) override;
    // One recorded call; upright lines dash by dash, and exactly upright
    // ones that follow each other with the same rows together row by row.
    void DashedLines(const IntPoint* ends, int lineCount, int dash, int gap) override;
    bool ShowsOnlyTheArea() const override { return true; }
    // Each figure is painted once into a stamp of runs of one colour slot
    // (kept while the same figure comes again, across frames too) and copied
    // to every place that reaches the area, its "darker than the tile"
    // colour taken from the place's fill; places one after another at one
    // offset are copied as one stamp of their figures in turn. A kept
    // colour is tested pixel by pixel as the stamp is copied (in blocks of
    // a row), no pass over the whole area. The pixels are those of drawing
    // the figure's shapes at each place.
    bool FiguresAt(const Figure* figures, int figureCount, const FigurePlace* places, int placeCount,
                   const Color* under) override;
    // Where the processor writes masked lanes (AVX-512), the figures are
    // copied in blocks of 16 pixels, fixed and "darker" colours together,
    // unless this is turned off (for all canvases; tests compare both ways).
    // The pixels are the same either way.
    static void AllowWideFigureBlocks(bool allow);
    static bool WritesWideFigureBlocks();

private:
    struct Strips;
    raster::Band Whole();
    // Paints everything recorded so far.
    void Finish();
    // Copies of one figure: its pixels are painted once into a scratch
    // buffer and then copied to every place as runs of one colour.
    struct Stamp;
    struct Stamps;    // the figures made lately, kept for the next calls
    struct StampKey;  // what a stamp was made from
    template <typename PaintFigure>
    bool MakeStamp(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, const StampKey* key,
                   PaintFigure&& paint);
    void PlaceStamp(const IntPoint* places, int placeCount);
    // The stamps of FiguresAt: the figures seen lately and their runs.
    struct FigureStamps;
    int FigureStampOf(const Figure& figure);

    int width_ = 0;
    int height_ = 0;
    raster::PixelBuffer pixels_;
    raster::DrawState state_;
    raster::BandPainter painter_;
    std::unique_ptr<Strips> strips_;
    std::unique_ptr<Stamps> stamps_;  // the figure of the last PolygonAt / EllipseAt and those before
    std::unique_ptr<FigureStamps> figureStamps_;
};

}  // namespace tilora
