// How a design is shown: the drawing area, the display scale, the shading
// and which helpers are drawn. The renderer draws with it, the editor turns
// pixels into model units with it.
#pragma once

#include <cstdint>

namespace tilora {

enum ColouringMode : int { kNoColouring = 0, kGradient = 1, kSingleColours = 2 };

struct ViewSettings {
    std::int32_t Width = 0;   // drawing area in pixels
    std::int32_t Height = 0;
    double DisplayScale = 1.0;   // pixels per model unit
    int Colouring = kGradient;   // selected item of the "Färbung" group
    bool ShowHandles = true;     // "Hilfspunkte anzeigen"
    bool ShowBaseOutline = true; // "Anfangsmasche anzeigen"
    // "Kanten als Kurven": every edge of the tile drawn as a smooth curve
    // through its points (the handles stay on the points).
    bool SmoothEdges = false;
    // The tile borders: width in pixels (0: none) and colour as 0x00BBGGRR.
    // The classic frame draws them 1 pixel wide and black.
    double BorderWidth = 1.0;
    std::uint32_t BorderColour = 0x00000000;
};

// The display scale of display size d (the "Darstellungsgröße" 3..12).
inline double DisplayScaleOf(int displaySize) { return displaySize * 0.2; }

}  // namespace tilora
