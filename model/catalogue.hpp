// The 32 tile types: labels, list positions, corner lists, and the
// construction of a type's initial outline.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/design.hpp"

namespace tilora {

inline constexpr int kTypeCount = 32;

struct TileTypeInfo {
    std::string_view Label;   // exactly as shown in the type list (UTF-8)
    int ListPosition;         // 0-based position in the sorted visible list
    int Segments;             // m
    std::int32_t SlantOffset; // 50 for types 3, 10 and 11
};

// Row t - 1 describes type t (type-number order).
const std::array<TileTypeInfo, kTypeCount>& TileTypes();
const TileTypeInfo& TypeInfo(int type);  // type in 1..32

// The labels in type-number order and in the visible list's order.
const std::array<std::string_view, kTypeCount>& TypeLabels();
const std::array<std::string_view, kTypeCount>& SortedLabels();

// The type number - 1 of the label (its position in TypeLabels()), or -1.
int TypeLabelPosition(std::string_view label);

// Sets RowHeight and Sin60 (done once at start-up).
void InitLatticeConstants(TileDesign& design);

// Stores (x, y) as the end point of segment k and fills its interior points
// from the start point Outline[k * S], which must be in place.
void FillSegment(TileDesign& design, std::int32_t k, double x, double y);

// The body of the type selection: given the 0-based position p of the
// selected label in TypeLabels() (-1 if none), builds the initial outline of
// type p + 1 with SlantOffset, LastPointIndex, the closing point and, for
// type 17, Type17Lattice. Points above the closing point are left untouched.
void BuildInitialOutline(TileDesign& design, int p);

// A design with the lattice constants set and the initial outline of the
// type (1..32) at the given points per segment.
TileDesign InitialDesign(int type, std::int32_t pointsPerSegment);

// The corners of a type's initial outline, computed from the state's
// RowHeight. Returns the number of corners (= segments).
int InitialCorners(const TileDesign& design, int type, std::array<Point, 6>& corners);

}  // namespace tilora
