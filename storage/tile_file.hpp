// The tile file: type, points per segment, last point index and the outline
// points, one number per line. Reading checks the whole file before anything
// is applied; writing replaces the target only once everything is written.
#pragma once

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

struct TileData {
    std::int32_t TileType = 0;
    std::int32_t PointsPerSegment = 0;  // as stored; the window limits it to 7..19
    std::int32_t LastPointIndex = -1;
    std::vector<Point> Points;          // LastPointIndex + 1 points, all finite
};

struct TileResult {
    std::optional<TileData> tile;  // set when the input is sound
    std::string error;             // otherwise: a German message for the user
};

// Parses the text of a tile file (or of an example's items joined by line
// ends). The whole text is checked: the result is either a tile with type
// 1..32, last point index 0..250 and that many finite points, or a message
// that names the line at fault.
TileResult ParseTile(std::string_view text);

// Reads and parses a file; file-system errors give their own German message.
TileResult LoadTileFile(const std::string& path);

// The text that saving writes: CR LF line ends, numbers in the file's forms.
std::string FormatTile(const TileDesign& st);

// Number forms of the file. FormatReal gives 15 significant digits with a
// point whatever the locale; non-finite values have no file form (they come
// out as "nan"/"inf", which the reader refuses), so saving checks for them.
std::string FormatInteger(std::int64_t v);
std::string FormatReal(double v);

// Why the state cannot be written as a file that reads back, or "".
std::string CheckSavable(const TileDesign& st);

// Writes the current tile to path through a temporary file in the same folder.
// Returns an empty string on success, else a German message; on failure any
// earlier file at path is left as it was.
std::string SaveTileFile(const std::string& path, const TileDesign& st);

}  // namespace tilora
