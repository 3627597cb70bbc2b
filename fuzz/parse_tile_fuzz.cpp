// libFuzzer target for the whole load path of a tile file: any bytes either
// are refused with a message or give a tile (and design) that keeps every
// limit; loading them from a file gives the same result as parsing them; an
// accepted tile written again reads back as the same numbers, design and
// decorations (these exactly); and
// every accepted tile is drawn at a small size, so that the renderer sees
// whatever the reader lets through.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "model/catalogue.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"
#include "storage/apply_tile.hpp"
#include "storage/tile_file.hpp"

namespace {

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "tile file fuzz: %s\n", what);
        std::abort();
    }
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// The input as a file for LoadTileFile: one in-memory file, rewritten for
// every input and opened through /proc like any path.
const std::string& InputFile(std::string_view text) {
    static const int fd = ::memfd_create("tile", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Require(fd >= 0, "no in-memory file");
    Require(::ftruncate(fd, 0) == 0, "cannot empty the in-memory file");
    Require(::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()),
            "cannot fill the in-memory file");
    return path;
}

bool SameTile(const tilora::TileData& a, const tilora::TileData& b) {
    if (a.TileType != b.TileType || a.PointsPerSegment != b.PointsPerSegment ||
        a.LastPointIndex != b.LastPointIndex || a.Design != b.Design || a.Points.size() != b.Points.size() ||
        a.Decorations != b.Decorations)
        return false;
    for (std::size_t i = 0; i < a.Points.size(); ++i)
        if (std::memcmp(&a.Points[i], &b.Points[i], sizeof(tilora::Point)) != 0) return false;
    return true;
}

// Draws the tile as the command-line renderer would, at 64 x 48 pixels.
void DrawSmall(const tilora::TileData& tile) {
    using namespace tilora;
    static RasterCanvas canvas;
    canvas.SetParallel(false);
    TileDesign st;
    InitLatticeConstants(st);
    ApplyTileData(st, tile);
    const DesignSection design = tile.Design.value_or(DesignSection{});
    st.TileColors = design.TileColors;
    ViewSettings settings;
    settings.DisplayScale = DisplayScaleOf(design.DisplaySize);
    settings.Width = 64;
    settings.Height = 48;
    settings.Colouring = design.Colouring;
    settings.ShowHandles = design.ShowHandles;
    settings.ShowBaseOutline = design.ShowBaseOutline;
    canvas.Reset(settings.Width, settings.Height);
    PaintFrame(st, settings, canvas);
    (void)canvas.Pixels();  // paints everything recorded
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TileResult r = ParseTile(text);
    const TileResult loaded = LoadTileFile(InputFile(text));
    Require(r.tile.has_value() == loaded.tile.has_value(), "loading and parsing disagree");
    Require(!r.tile || SameTile(*r.tile, *loaded.tile), "loading gives another tile than parsing");
    if (!r.tile) {
        Require(!r.error.empty(), "refused without a message");
        Require(IsUtf8(r.error), "message is not UTF-8");
        return 0;
    }
    Require(r.error.empty(), "accepted with a message");
    const TileData& tile = *r.tile;
    Require(tile.TileType >= 1 && tile.TileType <= 32, "type outside 1..32");
    Require(tile.LastPointIndex >= 0 && tile.LastPointIndex <= 250, "last point index outside 0..250");
    Require(tile.Points.size() == static_cast<std::size_t>(tile.LastPointIndex) + 1, "wrong point count");
    for (const Point& p : tile.Points) Require(std::isfinite(p.x) && std::isfinite(p.y), "point not finite");
    if (tile.Design) {
        const DesignSection& d = *tile.Design;
        for (Color c : d.TileColors) Require(c <= 0xFFFFFF, "colour outside RGB");
        Require(d.Colouring >= 0 && d.Colouring <= 2, "unknown colouring");
        Require(d.DisplaySize >= kMinDisplaySize && d.DisplaySize <= kMaxDisplaySize, "display size outside 3..12");
    }
    Require(tile.Design || tile.Decorations.empty(), "decorations without a design section");
    Require(tile.Decorations.size() <= kMaxDecorations, "too many decorations");
    std::size_t decorationPoints = 0;
    for (const Decoration& d : tile.Decorations) {
        Require(CheckDecoration(d).empty(), "decoration outside its limits");
        decorationPoints += d.Points.size();
    }
    Require(decorationPoints <= kMaxDecorationPoints, "too many decoration points");
    DrawSmall(tile);

    // Written again, the tile reads back as the same numbers to 15 digits.
    TileDesign st;
    st.TileType = tile.TileType;
    st.PointsPerSegment = tile.PointsPerSegment;
    st.LastPointIndex = tile.LastPointIndex;
    for (std::size_t i = 0; i < tile.Points.size(); ++i) st.Outline[i] = tile.Points[i];
    st.Decorations = tile.Decorations;
    const DesignSection design = tile.Design.value_or(DesignSection{});
    if (!CheckSavable(st, design).empty()) return 0;  // values just below the largest double
    const TileResult back = ParseTile(tile.Design ? FormatTile(st, design) : FormatTile(st));
    Require(back.tile.has_value(), "written tile is refused");
    Require(back.tile->TileType == tile.TileType && back.tile->PointsPerSegment == tile.PointsPerSegment &&
                back.tile->LastPointIndex == tile.LastPointIndex && back.tile->Design == tile.Design &&
                back.tile->Decorations == tile.Decorations,
            "written tile reads back with other header values");
    for (std::size_t i = 0; i < tile.Points.size(); ++i) {
        const Point& a = tile.Points[i];
        const Point& b = back.tile->Points[i];
        Require(FormatReal(a.x) == FormatReal(b.x) && FormatReal(a.y) == FormatReal(b.y),
                "written point reads back as another number");
    }
    return 0;
}
