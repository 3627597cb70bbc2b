// The example tiles as they are designed: example 1 as fixed texts, the
// others as the positions of their handle points.
#pragma once

#include <string>
#include <vector>

#include "model/design.hpp"

namespace design {

struct Design {
    int number = 0;
    int type = 0;
    int pointsPerSegment = 0;
    std::string name;  // what the figure shows, for the pictures
    // One list per handle range of the type, in the order of the type's
    // ranges (increasing segment). A list holds the new positions of the
    // range's points in increasing index order; an empty list leaves the
    // range as it is.
    std::vector<std::vector<tilora::Point>> ranges;
};

// Example 1: the items after its marker, as the program carries them (it
// was given as texts, so the program's list is where it is kept).
const std::vector<std::string>& FirstExampleItems();

// Examples 2..12.
const std::vector<Design>& Designs();

// The decorations of example k (eyes, wing lines, fins …) as values of the
// tile file's item "Verzierung=", in the tile's model coordinates.
const std::vector<std::string>& DecorationsOf(int k);

}  // namespace design
