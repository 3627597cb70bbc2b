// One frame of the drawing area: the per-frame record, the primitives that
// turn, project, test and fill one tile, and the frame routine itself.
#pragma once

#include <array>
#include <cstdint>

#include "model/numerics.hpp"
#include "model/state.hpp"
#include "render/canvas.hpp"

namespace tilora {

enum ColouringMode : int { kNoColouring = 0, kGradient = 1, kSingleColours = 2 };

// What the frame needs to know about the window besides the program state.
struct FrameSettings {
    std::int32_t Width = 0;   // drawing area in pixels
    std::int32_t Height = 0;
    int Colouring = kGradient;   // selected item of the "Färbung" group
    bool ShowHandles = true;     // "Hilfspunkte anzeigen"
    bool ShowBaseOutline = true; // "Anfangsmasche anzeigen"
};

struct FrameContext {
    FrameContext(Canvas& c, ProgramState& s, const FrameSettings& f)
        : canvas(c), state(s), settings(f) {}

    Canvas& canvas;
    ProgramState& state;
    const FrameSettings& settings;
    std::int32_t CentreX = 0;
    std::int32_t CentreY = 0;
    std::array<IntPoint, kOutlineCapacity> ScreenPolygon{};
    bool CellOutOfWidth = true;
    bool CellOutOfHeight = true;
    std::int32_t RowShift = 0;
};

// Number of outline points in use (LastPointIndex + 1, within the capacity).
int OutlinePointCount(const ProgramState& st);

Color GradientColor(std::int32_t a, std::int32_t b);

void RotateOutline(ProgramState& st, double cx, double cy, double angle);
void RotateRotated(ProgramState& st, double cx, double cy, double angle);
void ProjectOutline(FrameContext& f, double ox, double oy);
void ProjectRotated(FrameContext& f, double ox, double oy);
bool NoPointWithinWidth(const FrameContext& f);
bool NoPointWithinHeight(const FrameContext& f);
// Step 3 of the work for one copy: fold the last projection into the flags.
void UpdateVisibility(FrameContext& f);
void FillCell(FrameContext& f, std::int32_t a, std::int32_t b, std::int32_t colourIndex);
// Draws ScreenPolygon[0..n] with the canvas's current pen and brush.
void DrawScreenPolygon(FrameContext& f);

// Draws a complete frame (tiling, base outline, handles) onto the canvas,
// which must be at least settings.Width x settings.Height.
void PaintFrame(ProgramState& st, const FrameSettings& settings, Canvas& canvas);

// Draws the handle of outline point k (a 9-pixel disc centred on its pixel)
// with the canvas's current pen and brush.
void DrawHandle(FrameContext& f, int k);

// The pixel at which the base tile puts outline point k.
IntPoint HandlePixel(const ProgramState& st, const FrameSettings& settings, int k);

}  // namespace tilora
