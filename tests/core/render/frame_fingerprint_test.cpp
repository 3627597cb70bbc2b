// Fingerprints of whole frames and dragged tiles, recorded from the program
// as it draws today. Any change to geometry, rounding, placement, colouring,
// the partner rules or the file form shows up here as a changed hash, so
// refactoring can be checked to leave every pixel and every saved digit as
// it was. Set TILORA_PRINT_FINGERPRINTS=1 to print the current values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "render/frame.hpp"
#include "raster/raster_canvas.hpp"
#include "storage/examples.hpp"
#include "storage/apply_tile.hpp"
#include "storage/tile_file.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void Add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
};

void AddFrame(Fnv& fnv, const TileDesign& st, int d, int w, int h, int colouring) {
    ViewSettings fs = test::MakeView(d, w, h);
    fs.Colouring = colouring;
    RasterCanvas canvas;
    canvas.SetParallel(false);
    canvas.Reset(w, h);
    PaintFrame(st, fs, canvas);
    fnv.Add(canvas.Pixels(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
}

// Frames of the default tile at three display sizes and all colourings.
std::uint64_t DefaultFramesHash(int type) {
    Fnv fnv;
    for (const int N : {9, 19}) {
        for (const int d : {3, 5, 12}) {
            const TileDesign st = InitialDesign(type, N);
            AddFrame(fnv, st, d, 826, 653, (d + N) % 3);
        }
    }
    return fnv.h;
}

// A seeded sequence of drags: the outline after each, the saved text and
// the final frame.
std::uint64_t DraggedHash(int type) {
    Fnv fnv;
    TileDesign st = InitialDesign(type, 9);
    const ViewSettings view = test::MakeView(5);
    EditorState editor;
    std::vector<std::int32_t> handles;
    ForEachHandleIndex(type, st.PointsPerSegment, [&](std::int32_t i) { handles.push_back(i); });
    std::mt19937 rng(static_cast<unsigned>(1000 + type));
    for (int step = 0; step < 12; ++step) {
        editor.DragIndex = handles[rng() % handles.size()];
        const std::int32_t px = HandlePixel(st, view, editor.DragIndex).x;
        const std::int32_t py = HandlePixel(st, view, editor.DragIndex).y;
        for (int move = 0; move < 3; ++move)
            DragStep(editor, st, view, px + static_cast<int>(rng() % 21) - 10, py + static_cast<int>(rng() % 21) - 10);
        HandleRelease(editor);
        fnv.Add(st.Outline.data(), sizeof(Point) * static_cast<std::size_t>(OutlinePointCount(st)));
    }
    const std::string text = FormatTile(st);
    fnv.Add(text.data(), text.size());
    AddFrame(fnv, st, 5, 826, 653, kSingleColours);
    return fnv.h;
}

std::uint64_t ExampleHash(int k) {
    Fnv fnv;
    TileDesign st = InitialDesign(1, 9);
    ApplyTileData(st, Example(k));
    AddFrame(fnv, st, 5, 640, 480, kGradient);
    return fnv.h;
}

struct Expected {
    std::uint64_t defaults, dragged;
};

const Expected kExpected[33] = {
    {0, 0},
#include "frame_fingerprints.inc"
};

const std::uint64_t kExpectedExamples[13] = {
    0,
#include "example_fingerprints.inc"
};

bool Printing() { return std::getenv("TILORA_PRINT_FINGERPRINTS") != nullptr; }

TEST(FrameFingerprint, EveryTypeDrawsAndDragsAsBefore) {
    for (int type = 1; type <= kTypeCount; ++type) {
        const std::uint64_t defaults = DefaultFramesHash(type);
        const std::uint64_t dragged = DraggedHash(type);
        if (Printing()) {
            std::printf("    /* %2d */ {0x%016llxull, 0x%016llxull},\n", type,
                        static_cast<unsigned long long>(defaults), static_cast<unsigned long long>(dragged));
            continue;
        }
        EXPECT_EQ(defaults, kExpected[type].defaults) << "default frames of type " << type;
        EXPECT_EQ(dragged, kExpected[type].dragged) << "dragged tile of type " << type;
    }
}

TEST(FrameFingerprint, EveryExampleDrawsAsBefore) {
    for (int k = 1; k <= kExampleCount; ++k) {
        const std::uint64_t h = ExampleHash(k);
        if (Printing()) {
            std::printf("    0x%016llxull,\n", static_cast<unsigned long long>(h));
            continue;
        }
        EXPECT_EQ(h, kExpectedExamples[k]) << "example " << k;
    }
}

}  // namespace
}  // namespace tilora
