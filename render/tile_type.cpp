/*
 * Builds the descriptor of each tile type once and hands it out by type number. MakeDescriptors
 * walks the types, reads each one's sweep row, and lets PlacementOf turn the sweep scheme into a
 * placement routine and family name. TileTypeOf keeps the result in a function-local static and
 * indexes into it.
 */
#include "render/tile_type.hpp"

#include <stdexcept>
#include <vector>

namespace tilora {

namespace {

struct Placement {
    void (*place)(FrameContext&);
    std::string_view name;
};

// Cells has no routine of its own. It leaves the switch and gets the null routine, as does any
// value outside the listed schemes, so that type's Place is null.
Placement PlacementOf(SweepScheme scheme) {
    switch (scheme) {
        case SweepScheme::SquareLattice: return {PlaceSquareLattice, "square lattice"};
        case SweepScheme::HexagonColumns: return {PlaceHexagonColumns, "hexagon columns"};
        case SweepScheme::TriangleRows: return {PlaceTriangleRows, "triangle rows"};
        case SweepScheme::HalfTurnSquares: return {PlaceHalfTurnedSquares, "half-turned squares"};
        case SweepScheme::HalfTurnParallelograms: return {PlaceHalfTurnedParallelograms, "half-turned parallelograms"};
        case SweepScheme::Cells: break;
    }
    return {nullptr, "cells"};
}

std::vector<TileTypeDescriptor> MakeDescriptors() {
    std::vector<TileTypeDescriptor> all;
    all.reserve(kTypeCount);
    // Types are numbered from 1, so type t lands at index t - 1, which TileTypeOf relies on.
    for (int t = 1; t <= kTypeCount; ++t) {
        const SweepRow& sweep = SweepRowOf(t);
        const Placement placement = PlacementOf(sweep.scheme);
        all.push_back(TileTypeDescriptor{t, TypeInfo(t), HandlesOf(t), sweep, CellTableOf(t), placement.place,
                                         placement.name});
    }
    return all;
}

}  // namespace

const TileTypeDescriptor& TileTypeOf(int type) {
    // The static is built on the first call only, and C++ runs this initialisation once even when
    // several threads call at the same time.
    static const std::vector<TileTypeDescriptor> all = MakeDescriptors();
    if (type < 1 || type > kTypeCount) throw std::out_of_range("tile type outside 1..32");
    return all[static_cast<std::size_t>(type - 1)];
}

}  // namespace tilora
