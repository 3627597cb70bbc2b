// Clipping of a closed polygon to an axis-parallel rectangle. Used by canvases
// whose rasteriser cannot take coordinates near the 32-bit limits: inside the
// rectangle the clipped polygon covers every point as often as the original.
#pragma once

#include <vector>

#include "render/canvas.hpp"

namespace tilora {

struct ClipRect {
    double left, top, right, bottom;
};

// Sutherland-Hodgman against the four sides; the result goes to out (cleared
// first), with vertices as doubles rounded back to integers.
void ClipPolygon(const IntPoint* points, int count, const ClipRect& rect, std::vector<IntPoint>& out);

// True if every vertex lies within [-limit, limit] in both coordinates.
bool WithinMagnitude(const IntPoint* points, int count, std::int32_t limit);

}  // namespace tilora
