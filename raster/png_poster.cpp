/*
 * Writes a page as an RGB PNG through libpng without holding the whole picture: WritePagePng emits
 * white rows outside the area and, for each band of area rows, has BandPainter paint the frame
 * (anti-aliased, or aliased through BandShift onto a canvas only one band tall) and then copy each
 * band row into one reused RGB row. libpng errors come back by longjmp to the setjmp in
 * WritePagePng; write errors are held by the AtomicFileWriter, which stops the row loop and
 * produces the returned message on Commit.
 */
#include "raster/png_poster.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/aa_canvas.hpp"
#include "raster/antialiased_frame.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"
#include "storage/safe_write.hpp"

namespace tilora {

namespace {

// The aliased raster canvas standing for rows [rowLo, rowLo + height) of the
// area: every call is moved up by rowLo; polygons that miss the band are not
// passed on at all.
class BandShift final : public Canvas {
public:
    BandShift(RasterCanvas& target, int rowLo, int rows) : target_(target), rowLo_(rowLo), rows_(rows) {}
    void SetPenColor(Color c) override { target_.SetPenColor(c); }
    void SetPenWidth(int w) override {
        target_.SetPenWidth(w);
        pen_ = w;
    }
    void SetBrushColor(Color c) override { target_.SetBrushColor(c); }
    void SetBrushClear() override { target_.SetBrushClear(); }
    // A polygon is dropped when its rows, widened by the pen, miss the band: with pen 3 the reach
    // is 5, so a polygon over rows 600..610 is skipped for a band at rowLo 0 of 512 rows, as 600 -
    // 5 >= 512.
    void Polygon(const IntPoint* points, int count) override {
        if (count <= 0) return;
        std::int64_t y0 = points[0].y, y1 = points[0].y;
        for (int k = 1; k < count; ++k) {
            y0 = std::min<std::int64_t>(y0, points[k].y);
            y1 = std::max<std::int64_t>(y1, points[k].y);
        }
        const std::int64_t reach = pen_ + 2;
        if (y1 + reach < rowLo_ || y0 - reach >= rowLo_ + rows_) return;
        moved_.resize(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k)
            moved_[static_cast<std::size_t>(k)] =
                IntPoint{points[k].x, static_cast<std::int32_t>(static_cast<std::int64_t>(points[k].y) - rowLo_)};
        target_.Polygon(moved_.data(), count);
    }
    // Ellipses are always passed on, shifted; the raster canvas itself discards those that fall
    // outside its rows.
    void Ellipse(int l, int t, int r, int b) override { target_.Ellipse(l, t - rowLo_, r, b - rowLo_); }

private:
    RasterCanvas& target_;
    int rowLo_, rows_;
    // Starts at 1 to match the pen width that RasterCanvas::Reset restores, since a new BandShift
    // is made after each Reset.
    int pen_ = 1;
    std::vector<IntPoint> moved_;
};

// Shared with the libpng callbacks: the write callback needs the writer, the error callback stores
// libpng's message for the final report.
struct PngState {
    AtomicFileWriter* writer = nullptr;
    std::string libraryError;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // A failed write is kept by the writer; the rest is skipped by it.
    state->writer->Write(std::string_view(reinterpret_cast<const char*>(data), length));
}

// Nothing to flush: the bytes go to the writer, which finishes the file on Commit.
void FlushNothing(png_structp) {}

// Must not return to libpng: the message is kept and control jumps back to the setjmp in
// WritePagePng.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->libraryError = message != nullptr ? message : "";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Paints the band's rows into rgb (3 bytes per page pixel) row by row.
class BandPainter {
public:
    // Keeps references only, so the design, view and page must outlive the painter.
    BandPainter(const TileDesign& d, const ViewSettings& v, const PngPage& p, bool aa)
        : design_(d), view_(v), page_(p), aa_(aa) {}

    // Paints area rows [lo, hi).
    void Paint(int lo, int hi) {
        if (aa_) {
            // The anti-aliased canvas gets the whole area's size and the band's rows, and the full
            // frame is painted into it.
            aaCanvas_.ResetBand(view_.Width, view_.Height, lo, hi);
            PaintAntialiasedFrame(design_, view_, aaCanvas_);
            pixels_ = aaCanvas_.Pixels();
        } else {
            // The aliased canvas is only hi - lo rows tall; BandShift moves every call up by lo so
            // that area row lo lands on canvas row 0.
            raster_.Reset(view_.Width, hi - lo);
            BandShift band(raster_, lo, hi - lo);
            PaintFrame(design_, view_, band);
            // Pixels() first finishes any drawing the canvas has recorded but not yet painted.
            pixels_ = raster_.Pixels();
        }
        lo_ = lo;
    }
    // Page row y (inside the band's area rows) into rgb.
    void Row(int areaRow, std::vector<png_byte>& rgb) const {
        // The row inside the band buffer; areaRow must lie in the [lo, hi) of the last Paint.
        const std::uint32_t* src = pixels_ + static_cast<std::size_t>(areaRow - lo_) * view_.Width;
        // Only the area's columns are written, so the left and right margins keep the white the
        // row was filled with.
        png_byte* out = rgb.data() + static_cast<std::size_t>(page_.AreaLeft) * 3;
        for (int x = 0; x < view_.Width; ++x) {
            const std::uint32_t p = src[x];
            // The pixel is 0xFFRRGGBB: bits 16..23 give red, 8..15 green, 0..7 blue.
            out[3 * x] = static_cast<png_byte>(p >> 16);
            out[3 * x + 1] = static_cast<png_byte>(p >> 8);
            out[3 * x + 2] = static_cast<png_byte>(p);
        }
    }

private:
    const TileDesign& design_;
    const ViewSettings& view_;
    const PngPage& page_;
    bool aa_;
    AaCanvas aaCanvas_;
    RasterCanvas raster_;
    const std::uint32_t* pixels_ = nullptr;
    int lo_ = 0;
};

}  // namespace

std::string WritePagePng(const std::string& path, const TileDesign& design, const ViewSettings& areaView,
                         const PngPage& page, bool antialias, int bandRows) {
    AtomicFileWriter writer(path);
    if (std::string error = writer.Open(); !error.empty()) return error;
    // An invalid page or area is reported through the writer, so Commit both returns the message
    // and leaves no file.
    if (page.PageWidth < 1 || page.PageHeight < 1 || areaView.Width < 0 || areaView.Height < 0 ||
        page.AreaLeft < 0 || page.AreaTop < 0 || page.AreaLeft + areaView.Width > page.PageWidth ||
        page.AreaTop + areaView.Height > page.PageHeight) {
        writer.Fail("Die Datei „" + DisplayableText(path) + "“ konnte nicht gespeichert werden: "
                    "Das Bild hat keine gültige Größe.");
        return writer.Commit();
    }
    // Locals that live across setjmp are volatile: libpng reports errors by longjmp.
    const volatile int rowsPerBand = std::max(bandRows, 1);
    PngState state;
    state.writer = &writer;
    BandPainter painter(design, areaView, page, antialias);
    // Filled with white once; later rows overwrite only the area's columns, so the margins stay
    // white.
    std::vector<png_byte> row(static_cast<std::size_t>(page.PageWidth) * 3, 0xFF);
    const std::vector<png_byte> white(row.size(), 0xFF);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Volatile like rowsPerBand: it is read after a longjmp may have skipped the rest of the
    // block.
    volatile bool ok = png != nullptr && info != nullptr;
    // setjmp returns 0 on the first pass; after OnError's longjmp it returns non-zero and the else
    // branch marks the failure.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &state, WriteBytes, FlushNothing);
        png_set_IHDR(png, info, static_cast<png_uint_32>(page.PageWidth), static_cast<png_uint_32>(page.PageHeight),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (page.Dpi > 0) {
            // Dots per inch to pixels per metre, rounded: 600 dpi gives 600 / 0.0254 = 23622.05,
            // written as 23622.
            const auto perMetre = static_cast<png_uint_32>(page.Dpi / 0.0254 + 0.5);
            png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
        }
        // Fast settings: tilings compress well even so, and a poster has
        // hundreds of millions of pixels.
        png_set_compression_level(png, 3);
        png_set_filter(png, 0, PNG_FILTER_SUB | PNG_FILTER_UP);
        png_write_info(png, info);
        const int areaTop = page.AreaTop, areaBottom = page.AreaTop + areaView.Height;
        // y advances inside the loop, by one white row or by a band's rows; the loop also ends
        // once the writer has an error.
        for (int y = 0; y < page.PageHeight && writer.Error().empty();) {
            if (y < areaTop || y >= areaBottom || areaView.Width == 0) {
                png_write_row(png, white.data());
                ++y;
                continue;
            }
            // Band bounds in area rows: with AreaTop 100, area height 1000 and bands of 512, y =
            // 100 gives [0, 512) and then y = 612 gives [512, 1000).
            const int lo = y - areaTop, hi = std::min(lo + rowsPerBand, areaView.Height);
            painter.Paint(lo, hi);
            for (int r = lo; r < hi && writer.Error().empty(); ++r, ++y) {
                painter.Row(r, row);
                png_write_row(png, row.data());
            }
        }
        // png_write_end only after all rows were written without a write error.
        if (writer.Error().empty()) png_write_end(png, info);
    } else {
        ok = false;
    }
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // A writer error takes precedence; otherwise a generic failure is recorded, with libpng's own
    // message when there is one.
    if (!ok && writer.Error().empty())
        writer.Fail("Die Datei „" + DisplayableText(path) + "“ konnte nicht gespeichert werden: "
                    "Das PNG-Bild konnte nicht erzeugt werden." +
                    (state.libraryError.empty() ? "" : " (" + state.libraryError + ")"));
    return writer.Commit();
}

}  // namespace tilora
