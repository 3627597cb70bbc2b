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

#include "model/decoration.hpp"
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
    // The decorations of the design section (empty without one).
    DecorationList Decorations;
};

// Limits of the decorations a file may hold: their number, their points
// all together, the size of their numbers (coordinates and radii in model
// units) and of their line widths.
inline constexpr std::size_t kMaxDecorations = 200;
inline constexpr std::size_t kMaxDecorationPoints = 10000;
inline constexpr double kMaxDecorationCoordinate = 1.0e6;
inline constexpr double kMaxDecorationWidth = 1000.0;

// One decoration as the value of its item "Verzierung=" in the design
// section: "<Art> <Breite> <Linienfarbe> <Füllung> <Zahlen…>", all ASCII.
//   Art          Freihand, Linie, Ellipse or Flaeche
//   Breite       the line width in model units (0: no line)
//   Linienfarbe  RRGGBB or "dunkler" (darker than the tile)
//   Füllung      "keine", RRGGBB or "dunkler" (open strokes: "keine")
//   Zahlen       an ellipse's "cx cy rx ry", else the points "x1 y1 x2 y2 …"
// Numbers are written in the shortest form that reads back to the same
// double, with a point whatever the locale.
std::string FormatDecoration(const Decoration& decoration);

// Reads the value of a decoration item; on failure a German reason (without
// a line number) in error.
std::optional<Decoration> ParseDecoration(std::string_view value, std::string& error);

// Why the decoration cannot be stored, as a German reason, or "".
std::string CheckDecoration(const Decoration& decoration);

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

// The design section alone, from its first line to its end line, with the
// decorations as its last items.
std::string FormatDesignSection(const DesignSection& design, const DecorationList& decorations = {});

// Number forms of the file. FormatReal gives 15 significant digits with a
// point whatever the locale; non-finite values have no file form (they come
// out as "nan"/"inf", which the reader refuses), so saving checks for them.
std::string FormatInteger(std::int64_t v);
std::string FormatReal(double v);

// Why the state (and design) cannot be written as a file that reads back, or
// "". With the design, the state's decorations are checked too.
std::string CheckSavable(const TileDesign& st);
std::string CheckSavable(const TileDesign& st, const DesignSection& design);

// Writes the tile to path atomically (see storage/safe_write.hpp). Returns an
// empty string on success, else a German message; on failure any earlier
// file at path is left as it was. The window saves with the design.
std::string SaveTileFile(const std::string& path, const TileDesign& st);
std::string SaveTileFile(const std::string& path, const TileDesign& st, const DesignSection& design);

}  // namespace tilora
