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

const std::vector<std::string>& DecorationsOf(int k) {
    static const std::vector<std::string> none;
    static const std::vector<std::pair<int, std::vector<std::string>>> all = {
        // turtle: eyes, mouth, the plates of the shell, the flippers' folds
        {2,
         {"Ellipse 0.6 000000 FFFFFF -4.5 -58 3 3.5",
          "Ellipse 0 000000 000000 -4 -58.5 1.4 1.6",
          "Ellipse 0.6 000000 FFFFFF 4.5 -58 3 3.5",
          "Ellipse 0 000000 000000 4 -58.5 1.4 1.6",
          "Freihand 0.8 dunkler keine -3 -49 0 -48 3 -49",
          "Flaeche 1.5 dunkler keine 0 -20 15 -11 15 7 0 16 -15 7 -15 -11",
          "Linie 1.2 dunkler keine 0 -20 0 -32",
          "Linie 1.2 dunkler keine 15 -11 24 -18",
          "Linie 1.2 dunkler keine 15 7 25 13",
          "Linie 1.2 dunkler keine 0 16 0 26",
          "Linie 1.2 dunkler keine -15 7 -25 13",
          "Linie 1.2 dunkler keine -15 -11 -24 -18",
          "Freihand 1 dunkler keine -62 -26 -52 -30 -44 -38",
          "Freihand 1 dunkler keine 62 -26 52 -30 44 -38",
          "Freihand 1 dunkler keine -60 25 -50 30 -42 38",
          "Freihand 1 dunkler keine 60 25 50 30 42 38"}},
        // dove: eye, beak, feathers of the wings and the tail
        {3,
         {"Ellipse 0.5 000000 FFFFFF 22 1 2.4 2.4",
          "Ellipse 0 000000 000000 22.6 1 1.2 1.2",
          "Linie 0.8 dunkler keine 29 -3 33 -1",
          "Freihand 1.2 dunkler keine 8 -6 -8 -12 -22 -14",
          "Freihand 1 dunkler keine -20 -10 -38 -22 -58 -34",
          "Freihand 1 dunkler keine -24 -6 -40 -16 -56 -26",
          "Freihand 1 dunkler keine -12 -20 -6 -28 -2 -32",
          "Freihand 1 dunkler keine -22 22 -32 34 -42 44",
          "Freihand 1 dunkler keine -20 22 -19 34 -17 44",
          "Freihand 1 dunkler keine -40 -2 -50 2"}},
        // swallow: eye, red throat, beak, wing feathers, the fork of the tail
        {6,
         {"Ellipse 0.5 000000 FFFFFF 90 -22 3 3",
          "Ellipse 0 000000 000000 91 -22 1.5 1.5",
          "Flaeche 0 000000 C04020 100 -14 91 -8 87 0 95 -6",
          "Linie 0.8 dunkler keine 100 -17 110 -16",
          "Freihand 1.2 dunkler keine 38 -42 42 -60 45 -78",
          "Freihand 1 dunkler keine 50 -42 55 -54 59 -62",
          "Freihand 1.2 dunkler keine 15 -22 45 -32 78 -36",
          "Freihand 1.2 dunkler keine -10 20 -20 32 -30 46",
          "Freihand 1 dunkler keine 20 20 40 30 60 25"}},
        // fox head: eyes, nose, inner ears, the ruff
        {7,
         {"Ellipse 0.6 000000 FFFFFF 62 -30 4 3",
          "Ellipse 0 000000 000000 63 -30 1.8 1.8",
          "Ellipse 0.6 000000 FFFFFF 80 -14 4 3",
          "Ellipse 0 000000 000000 81 -14 1.8 1.8",
          "Flaeche 0 000000 000000 147 48.6 138 42.5 137 44.5",
          "Freihand 1 dunkler keine 96 14 112 28 128 38",
          "Flaeche 0 000000 dunkler 50 -115 46 -100 52 -80 58 -95",
          "Flaeche 0 000000 dunkler 102 -60 92 -55 80 -48 93 -48",
          "Freihand 1.2 dunkler keine -40 -8 -25 -10 -10 -15",
          "Freihand 1.2 dunkler keine -36 36 -25 30 -10 22",
          "Freihand 1.2 dunkler keine -38 15 -20 12 -5 8"}},
        // seahorse: eye, crown, mouth, the rings of the body, the tail
        {8,
         {"Ellipse 0.5 000000 FFFFFF -38 -97 2.6 2.6",
          "Ellipse 0 000000 000000 -37.4 -97 1.3 1.3",
          "Freihand 1 dunkler keine -50 -100 -47 -94 -44 -90",
          "Linie 0.8 dunkler keine -31 -93 -21 -92",
          "Linie 1 dunkler keine -52 -50 -8 -45",
          "Linie 1 dunkler keine -50 -38 -6 -36",
          "Linie 1 dunkler keine -42 -26 -14 -26",
          "Linie 1 dunkler keine -46 -14 -12 -14",
          "Linie 1 dunkler keine -52 -2 -14 -2",
          "Linie 1 dunkler keine -51 4 -48 10"}},
        // fish: eye, gill, mouth, fins and scales
        {10,
         {"Ellipse 0.6 000000 FFFFFF 20 28 4 4",
          "Ellipse 0 000000 000000 21 29 2 2",
          "Freihand 1.4 dunkler keine 0 10 6 24 6 38 2 46",
          "Linie 1 dunkler keine 40 48 30 46",
          "Freihand 1 dunkler keine -10 -40 -18 -30 -25 -22",
          "Freihand 1 dunkler keine -60 -40 -58 -25 -52 -18",
          "Freihand 1 dunkler keine -60 10 -56 4 -52 -2",
          "Freihand 1 dunkler keine -30 36 -34 40 -40 44",
          "Freihand 1 dunkler keine -40 -12 -30 -4 -40 4",
          "Freihand 1 dunkler keine -26 -12 -16 -4 -26 4",
          "Freihand 1 dunkler keine -12 -12 -2 -4 -12 4"}},
    };
    for (const auto& [number, decorations] : all)
        if (number == k) return decorations;
    return none;
}

}  // namespace design
