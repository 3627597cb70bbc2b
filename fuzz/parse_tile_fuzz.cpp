// libFuzzer target for the tile file reader: any bytes either are refused
// with a message or give a tile that keeps every limit, and an accepted tile
// written again reads back as the same numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TileResult r = ParseTile(text);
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

    // Written again, the tile reads back as the same numbers to 15 digits.
    TileDesign st;
    st.TileType = tile.TileType;
    st.PointsPerSegment = tile.PointsPerSegment;
    st.LastPointIndex = tile.LastPointIndex;
    for (std::size_t i = 0; i < tile.Points.size(); ++i) st.Outline[i] = tile.Points[i];
    if (!CheckSavable(st).empty()) return 0;  // values just below the largest double
    const TileResult back = ParseTile(FormatTile(st));
    Require(back.tile.has_value(), "written tile is refused");
    Require(back.tile->TileType == tile.TileType && back.tile->PointsPerSegment == tile.PointsPerSegment &&
                back.tile->LastPointIndex == tile.LastPointIndex,
            "written tile reads back with other header values");
    for (std::size_t i = 0; i < tile.Points.size(); ++i) {
        const Point& a = tile.Points[i];
        const Point& b = back.tile->Points[i];
        Require(FormatReal(a.x) == FormatReal(b.x) && FormatReal(a.y) == FormatReal(b.y),
                "written point reads back as another number");
    }
    return 0;
}
