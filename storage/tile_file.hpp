// The tile file: type, points per segment, last point index and the outline
// points, one number per line, then the design section (colours, colouring,
// display size, what is shown) up to its end line. Reading checks the whole
// file before anything is applied; writing replaces the target only once
// everything is written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/design.hpp"

namespace tilora {

// Limits that a tile must keep to be read or written.
inline constexpr std::int32_t kMinTileType = 1;
inline constexpr std::int32_t kMaxTileType = 32;
inline constexpr std::int32_t kMinLastPointIndex = 0;
inline constexpr std::int32_t kMaxLastPointIndex = kOutlineCapacity - 1;  // 250
inline constexpr std::uintmax_t kMaxTileFileBytes = 1u << 20;             // 1 MiB

inline constexpr std::int32_t kMinDisplaySize = 3;
inline constexpr std::int32_t kMaxDisplaySize = 12;

// How the tile is shown: everything of a design besides the outline. The
// colouring uses the numbers of the renderer's ColouringMode (0 none,
// 1 gradient, 2 single colours).
struct DesignSection {
    std::array<Color, 4> TileColors = kDefaultTileColors;  // 0x00BBGGRR
    std::int32_t Colouring = 1;
    std::int32_t DisplaySize = 5;  // 3..12; the state's DisplayScale is DisplaySize * 0.2
    bool ShowHandles = true;
    bool ShowBaseOutline = true;
    friend bool operator==(const DesignSection&, const DesignSection&) = default;
};

struct TileData {
    std::int32_t TileType = 0;
    std::int32_t PointsPerSegment = 0;  // as stored; the window limits it to 7..19
    std::int32_t LastPointIndex = -1;
    std::vector<Point> Points;          // LastPointIndex + 1 points, all finite
    // The design section; empty for files without one (then the caller keeps
    // its current settings).
    std::optional<DesignSection> Design;
};

struct TileResult {
    std::optional<TileData> tile;  // set when the input is sound
    std::string error;             // otherwise: a German message for the user
};

// Parses the text of a tile file (or of an example's items joined by line
// ends). The whole text is checked: the result is either a tile with type
// 1..32, last point index 0..250, that many finite points and, if the file
// has a design section, a complete design within its limits; or a message
// that names the line at fault.
TileResult ParseTile(std::string_view text);

// Reads and parses a file; file-system errors give their own German message.
TileResult LoadTileFile(const std::string& path);

// The text that saving writes: CR LF line ends, numbers in the file's forms.
// Without a design, the classic form: the outline only.
std::string FormatTile(const TileDesign& st);
std::string FormatTile(const TileDesign& st, const DesignSection& design);

// The design section alone, from its first line to its end line.
std::string FormatDesignSection(const DesignSection& design);

// Number forms of the file. FormatReal gives 15 significant digits with a
// point whatever the locale; non-finite values have no file form (they come
// out as "nan"/"inf", which the reader refuses), so saving checks for them.
std::string FormatInteger(std::int64_t v);
std::string FormatReal(double v);

// Why the state (and design) cannot be written as a file that reads back, or "".
std::string CheckSavable(const TileDesign& st);
std::string CheckSavable(const TileDesign& st, const DesignSection& design);

// Writes the tile to path atomically (see storage/safe_write.hpp). Returns an
// empty string on success, else a German message; on failure any earlier
// file at path is left as it was. The window saves with the design.
std::string SaveTileFile(const std::string& path, const TileDesign& st);
std::string SaveTileFile(const std::string& path, const TileDesign& st, const DesignSection& design);

}  // namespace tilora
