// The twelve built-in example tiles.
#pragma once

#include <string>
#include <vector>

#include "storage/tile_file.hpp"

namespace tilora {

inline constexpr int kExampleCount = 12;

// The examples as text items: "[1", type, N, n, x0, y0, ..., then the
// decorations as items "Verzierung=<value of the tile file's item>", "[2",
// ..., "[#".
const std::vector<std::string>& ExampleItems();

// Example k (1..12) read from the items, with its decorations.
TileData Example(int k);

}  // namespace tilora
