// Shaping the tile with the mouse: picking a handle, dragging it under the
// partner rules of the tile type, and letting go.
#pragma once

#include <cstdint>

#include "model/design.hpp"
#include "model/view.hpp"

namespace tilora {

// A press takes a point whose x and y both lie strictly closer than this
// (in model units) to the cursor.
inline constexpr double PickTolerance = 5.0;

// The editor's transient state: the outline point held by the mouse.
struct EditorState {
    std::int32_t DragIndex = 0;  // 0: no point held
};

// A press also takes a handle that it misses by at most this many screen
// pixels (device-independent; the window scales it to device pixels).
inline constexpr double NearHandlePixels = 8.0;

// The handle a press at pixel (X, Y) of the drawing area takes, or 0; pixel
// is the colour (0x00BBGGRR) the area shows there.
//  1. On a pixel of the handle colour: the lowest selectable index whose
//     point lies within PickTolerance model units of the cursor in x and y.
//  2. Otherwise, while handles are shown: the selectable handle whose pixel
//     (HandlePixel) is nearest the cursor, within nearRadius pixels (ties:
//     the lower index). Handles that a crowded view leaves undrawn count.
std::int32_t HandleAt(const TileDesign& design, const ViewSettings& view, int X, int Y, Color pixel,
                      double nearRadius = NearHandlePixels);

// Mouse press at pixel (X, Y) of the drawing area of view. When HandleAt
// finds a handle, DragIndex becomes it; otherwise a press on a pixel of the
// handle colour sets DragIndex to 0 and any other press leaves it as it
// was. Never repaints and never moves a point.
void HandlePress(EditorState& editor, const TileDesign& design, const ViewSettings& view, int X, int Y,
                 Color pixel, double nearRadius = NearHandlePixels);

// Mouse release. Returns true if a drag ended (the caller repaints).
bool HandleRelease(EditorState& editor);

// Mouse move to pixel (X, Y), which may lie outside the area. While a point
// is held, puts it at the cursor (in model units, unrounded), recomputes its
// partners and returns true: the caller then redraws the frame. Returns
// false and changes nothing while no point is held.
bool DragStep(const EditorState& editor, TileDesign& design, const ViewSettings& view, int X, int Y);

// Recomputes the partners of outline point d from its current position by
// the rules of the current type (what a drag step does after moving d).
// Writes only indices within 1..LastPointIndex: a rule whose partner or
// source lies outside (an outline whose layout does not fit its type) is
// skipped.
void ApplyPartnerRules(TileDesign& design, std::int32_t d);

// The three point routines of the partner rules: each reads Outline[src]
// and writes Outline[dst] (indices outside the outline's capacity are
// ignored).
// Turn about (cx, cy) by angle (counter-clockwise on the screen when
// positive); cosine and sine are computed on every call.
void RotatePoint(TileDesign& design, std::int32_t dst, std::int32_t src, double cx, double cy, double angle);
// (2a - x, y - s): mirror in the line x = a, then move by -s along y.
void GlideVertical(TileDesign& design, std::int32_t dst, std::int32_t src, double a, double s);
// (x - s, 2a - y): mirror in the line y = a, then move by -s along x.
void GlideHorizontal(TileDesign& design, std::int32_t dst, std::int32_t src, double a, double s);

}  // namespace tilora
