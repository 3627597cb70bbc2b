// Everything about one tile type in one place. The descriptor of type t
// references the type's row in each table that knows about it:
//   - the catalogue (model/catalogue.*): label, list position, segments,
//     slant offset, the corners of the initial outline;
//   - the handles and partner rules (model/type_rules.*);
//   - the sweep (render/sweep.cpp): scheme, lattice steps, minimum;
//   - the placement: the table of copies of one cell (render/cells.cpp) for
//     the lattice types, or the inline placement routine
//     (render/inline_placements.cpp) for types 1-4 and 7-10.
// The tables stay where their routines are; the descriptor only points at
// them, so "everything about type 21" is TileTypeOf(21).
#pragma once

#include <array>
#include <string_view>

#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "render/sweep.hpp"

namespace tilora {

struct TileTypeDescriptor {
    int Type;                      // 1..32
    const TileTypeInfo& Catalogue; // label, list position, segments, slant offset
    const TypeHandles& Handles;    // handle ranges with their partner rules
    const SweepRow& Sweep;         // scheme, steps di/dj, minimum
    // The lattice types' table of copies of one cell; null for the inline
    // types, which are placed by Place instead.
    const CellTable* Cells;
    void (*Place)(FrameContext&);  // inline placement routine, or null
    std::string_view Placement;    // name of the placement family

    // The corners of the type's initial outline for the design's lattice
    // constants; returns their number (= Catalogue.Segments).
    int Corners(const TileDesign& design, std::array<Point, 6>& corners) const {
        return InitialCorners(design, Type, corners);
    }
};

// The descriptor of type (1..32); throws std::out_of_range for other values.
const TileTypeDescriptor& TileTypeOf(int type);

}  // namespace tilora
