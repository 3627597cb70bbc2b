// Shaping the tile with the mouse: picking a handle, dragging it under the
// partner rules of the tile type, and letting go.
#pragma once

#include <cstdint>

#include "model/state.hpp"

namespace tilora {

// A press takes a point whose x and y both lie strictly closer than this
// (in model units) to the cursor.
inline constexpr double kPickTolerance = 5.0;

// Mouse press at pixel (X, Y) of a drawing area of the given size; pixel is
// the colour (0x00BBGGRR) that the drawing area shows there. Sets DragIndex
// when a handle is taken; a press on a pixel that is not the handle colour
// leaves DragIndex as it was. Never repaints.
void HandlePress(ProgramState& st, int X, int Y, int width, int height, Color pixel);

// Mouse release. Returns true if a drag ended (the caller repaints).
bool HandleRelease(ProgramState& st);

// Mouse move to pixel (X, Y), which may lie outside the area. Returns true if
// a point is being dragged (the caller then redraws the frame).
bool DragStep(ProgramState& st, int X, int Y, int width, int height);

// Recomputes the partners of outline point d from its current position by
// the rules of the current type (what a drag step does after moving d).
void ApplyPartnerRules(ProgramState& st, std::int32_t d);

// The three point routines of the partner rules.
void RotatePoint(ProgramState& st, std::int32_t dst, std::int32_t src, double cx, double cy, double angle);
void GlideVertical(ProgramState& st, std::int32_t dst, std::int32_t src, double a, double s);
void GlideHorizontal(ProgramState& st, std::int32_t dst, std::int32_t src, double a, double s);

}  // namespace tilora
