// Saves a tile with a design the way the window does (SaveTileFile), for
// tests that run the save in a child process with a preloaded fault shim.
// Usage: save_tile_tool PATH   Exit status 0, or 1 with the message on stderr.
#include <cstdio>

#include "model/catalogue.hpp"
#include "storage/tile_file.hpp"

int main(int argc, char** argv) {
    using namespace tilora;
    if (argc != 2) return 2;
    TileDesign st;
    InitLatticeConstants(st);
    SetPointsPerSegment(st, 19);
    BuildInitialOutline(st, 31);  // type 32: a few kilobytes
    DesignSection design;
    design.Colouring = 2;
    const std::string error = SaveTileFile(argv[1], st, design);
    if (error.empty()) return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}
