#include "designs.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/catalogue.hpp"
#include "storage/examples.hpp"

namespace design {

using tilora::Point;

namespace {

// Points given relative to a segment of the type's initial outline: x is the
// position along the segment in percent (0 at its start corner, 100 at its
// end), y the distance outwards from the tile, in model units.
std::vector<Point> Along(int type, int segment, std::initializer_list<Point> local) {
    tilora::TileDesign st;
    tilora::InitLatticeConstants(st);
    std::array<Point, 6> c{};
    const int m = tilora::InitialCorners(st, type, c);
    const Point a = c[static_cast<std::size_t>(segment)];
    const Point b = c[static_cast<std::size_t>((segment + 1) % m)];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    const double nx = -dy / len, ny = dx / len;  // outwards
    std::vector<Point> out;
    for (const Point& p : local)
        out.push_back(Point{a.x + p.x / 100 * dx + p.y * nx, a.y + p.x / 100 * dy + p.y * ny});
    return out;
}

}  // namespace

const std::vector<std::string>& FirstExampleItems() {
    // Example 1 was given as texts, not designed: its home is the program's
    // own list, from its marker to the next one.
    static const std::vector<std::string> items = [] {
        const std::vector<std::string>& all = tilora::ExampleItems();
        auto first = std::find(all.begin(), all.end(), "[1");
        if (first != all.end()) ++first;
        const auto last = std::find(first, all.end(), "[2");
        return std::vector<std::string>(first, last);
    }();
    return items;
}

const std::vector<Design>& Designs() {
    static const std::vector<Design> designs = {
        {2, 19, 15, "Schildkröte",
         {// bottom: tail; the two dips give the right flippers
          {{-42, 40}, {-34, 29}, {-24, 23}, {-15, 29}, {-9, 37}, {-5, 45}, {-3, 53}, {0, 62},
           {3, 53}, {5, 45}, {9, 38}, {16, 31}, {25, 27}, {34, 31}, {42, 40}},
          // top: neck and head; the two dips give the left flippers
          {{42, -40}, {34, -31}, {25, -27}, {15, -33}, {9, -44}, {11, -56}, {9, -66}, {0, -71},
           {-9, -66}, {-11, -56}, {-9, -44}, {-15, -31}, {-24, -23}, {-34, -29}, {-42, -40}}}},
        {3, 15, 15, "Taube",
         {// underside from the tail to the beak: lowered wing, notch for a raised
          // wing, breast (the back with the raised wing follows by the turn about the beak)
          Along(15, 0, {{6, 2}, {12, 3}, {19, 3}, {25, 8}, {31, 16}, {36, 6}, {42, 0}, {48, -12},
                        {54, -14}, {60, -4}, {67, 4}, {74, 6}, {81, 5}, {88, 2}, {94, -3}}),
          // upper half of the tail (the lower half follows by the half-turn)
          Along(15, 2, {{6, 6}, {12, 12}, {18, 18}, {26, 12}, {34, 4}, {40, -2}, {46, -6}})}},
        {4, 7, 9, "Kleeblatt",
         {// the notch between the two lower leaves, with the tip of the leaf below in it;
          // the turns about the corners make the three heart-shaped leaves of it
          {{-41, 41}, {-34, 29}, {-25, 18}, {-12, 9}, {0, 25}, {12, 9}, {25, 18}, {34, 29}, {41, 41}}}},
        {5, 6, 9, "Propeller",
         {// front edge of the lower blade and the hub; the turns and the half-turn
          // give the rest of both blades
          Along(6, 0, {{10, 4}, {20, 12}, {30, 22}, {40, 28}, {50, 24}, {60, 12}, {70, 1}, {80, -6}, {90, -4}})}},
        {6, 3, 9, "Schwalbe",
         {// underside: tail, the gap for the raised wing of the bird below, belly
          // (the raised wing follows on the top edge by the translation)
          {{-40, 52}, {-30, 54}, {-20, 52}, {-12, 40}, {-8, 26}, {-5, 15}, {6, 28}, {18, 40}, {32, 50}},
          // breast, throat, beak and forehead (the forked tail follows on the left edge)
          {{58, 42}, {66, 33}, {72, 25}, {78, 16}, {86, 6}, {96, -6}, {114, -16}, {100, -26}, {99, -40}}}},
        {7, 8, 9, "Fuchskopf",
         {// ruff under the neck and the throat (cheek and jaw follow by the half-turn)
          Along(8, 0, {{10, 3}, {20, 9}, {30, 12}, {40, 10}, {50, 4}, {60, -6}, {70, -14}, {80, -16}, {90, -8}}),
          // bridge of the nose and the stop (forehead and the front of the ear follow)
          Along(8, 2, {{10, -2}, {20, -6}, {30, -9}, {40, -10}, {50, -10}, {60, -12}, {70, -18}, {80, -22}, {90, -14}}),
          // back edge of the ear and its base (the ruff at the nape follows)
          Along(8, 4, {{10, 3}, {20, 4}, {30, -4}, {40, -18}, {50, -30}, {60, -28}, {70, -16}, {80, -6}, {90, -1}})}},
        {8, 14, 9, "Seepferdchen",
         {// front from the tail tip up: tail, inside of its curl, pouch, belly
          // (chest, throat, snout and brow follow by the turn about the right corner)
          Along(14, 0, {{8, 0}, {16, -1}, {26, -3}, {36, -12}, {44, -14}, {54, 0}, {64, 10}, {76, 4}, {88, -6}}),
          // crown, back of the head, neck and dorsal fin (the back of the tail follows)
          Along(14, 2, {{10, -2}, {20, 3}, {30, 5}, {40, 2}, {50, -5}, {60, -5}, {70, 0}, {80, 7}, {90, 6}})}},
        {9, 15, 9, "Ahornblatt",
         {// lower edge of the leaf from the base to the tip: a side lobe and a deep cut
          // (the upper edge follows by the turn about the tip)
          Along(15, 0, {{10, 2}, {20, 8}, {30, 18}, {38, 4}, {50, 2}, {62, -14}, {70, -4}, {80, 4}, {90, 2}}),
          // upper half of the base, with the slit for a neighbour's stalk
          Along(15, 2, {{12, 2}, {31, 0}, {34, -18}, {37, 0}})}},
        {10, 17, 9, "Fisch",
         {// belly from the tail to the mouth (the back follows by the turn about the snout)
          Along(17, 0, {{10, -2}, {20, -6}, {30, -8}, {40, -6}, {50, -1}, {60, 4}, {70, 6}, {80, 5}, {90, 2}}),
          // dorsal fin (the top of the tail stalk follows by the half-turn)
          Along(17, 2, {{10, 8}, {22, 18}, {34, 20}, {44, 6}}),
          // upper lobe of the tail and the fork (the lower lobe follows by the turn)
          Along(17, 3, {{10, 10}, {20, 20}, {30, 22}, {40, 14}, {50, 4}, {60, -6}, {70, -10}, {80, -4}, {90, 2}})}},
        {11, 5, 9, "Schleife",
         {// lower edge of the bow, drawn in to the knot; the quarter-turns make the
          // sides bulge into the loops
          {{-40, 44}, {-30, 38}, {-20, 31}, {-12, 22}, {0, 20}, {12, 22}, {20, 31}, {30, 38}, {40, 44}}}},
        {12, 5, 9, "Windrad",
         {// an S along the lower edge; the quarter-turns and the half-turn make the
          // four bent arms
          {{-40, 62}, {-30, 68}, {-20, 66}, {-10, 58}, {0, 50}, {10, 42}, {20, 34}, {30, 32}, {40, 38}}}},
    };
    return designs;
}

}  // namespace design
