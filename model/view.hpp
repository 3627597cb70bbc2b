// How a design is shown: the drawing area, the display scale, the shading
// and which helpers are drawn. The renderer draws with it, the editor turns
// pixels into model units with it.
#pragma once

#include <algorithm>
#include <cmath>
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
    // Where the model origin lies, in pixels from the area's centre
    // (Width div 2, Height div 2); zero is the classic, centred view.
    std::int32_t OffsetX = 0;
    std::int32_t OffsetY = 0;
    bool ShowSymmetry = false;   // "Symmetrie anzeigen": centres, glide axes, lattice
    bool ShowDecorations = true; // "Verzierungen anzeigen": what is drawn inside the tile
    // Handles that would overlap their neighbours are drawn smaller and only
    // every other one along a segment (the window's view); off, every handle
    // is the classic 9-pixel disc.
    bool ThinCrowdedHandles = false;
    // Device pixels per device-independent pixel of a scaled screen: the
    // handle discs and the overlay's marks grow with it, lines stay one
    // device pixel wide.
    double PixelRatio = 1.0;
};

// The pixel at which the model origin lies (64-bit sums, low 32 bits kept).
inline std::int32_t OriginX(const ViewSettings& v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::int64_t>(v.Width / 2) + v.OffsetX));
}
inline std::int32_t OriginY(const ViewSettings& v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::int64_t>(v.Height / 2) + v.OffsetY));
}

// The display scale of display size d (the "Darstellungsgröße" 3..12).
inline double DisplayScaleOf(int displaySize) { return displaySize * 0.2; }

// The range of the continuous zoom: a fifth of display size 3 up to four
// times display size 12.
inline constexpr double kSmallestDisplayScale = 3 * 0.2 / 5;
inline constexpr double kLargestDisplayScale = 12 * 0.2 * 4;
// Pixel offsets are kept within this many pixels of the centre.
inline constexpr std::int32_t kOffsetLimit = 1 << 28;

// A display scale within the zoom range (for a view in device-independent
// pixels; a scaled screen multiplies both by its pixel ratio).
inline double ClampedDisplayScale(double scale) {
    return std::clamp(scale, kSmallestDisplayScale, kLargestDisplayScale);
}

// Zooms to newScale so that the model point under pixel (x, y) stays under
// it, up to the rounding of the offset to whole pixels.
inline void ZoomAbout(ViewSettings& v, double newScale, double x, double y) {
    const double modelX = (x - OriginX(v)) / v.DisplayScale;
    const double modelY = (y - OriginY(v)) / v.DisplayScale;
    const double ox = std::nearbyint(x - newScale * modelX - v.Width / 2);
    const double oy = std::nearbyint(y - newScale * modelY - v.Height / 2);
    const double limit = kOffsetLimit;
    v.DisplayScale = newScale;
    v.OffsetX = static_cast<std::int32_t>(std::clamp(ox, -limit, limit));
    v.OffsetY = static_cast<std::int32_t>(std::clamp(oy, -limit, limit));
}

// Moves the view by (dx, dy) pixels.
inline void PanBy(ViewSettings& v, std::int64_t dx, std::int64_t dy) {
    v.OffsetX = static_cast<std::int32_t>(std::clamp<std::int64_t>(v.OffsetX + dx, -kOffsetLimit, kOffsetLimit));
    v.OffsetY = static_cast<std::int32_t>(std::clamp<std::int64_t>(v.OffsetY + dy, -kOffsetLimit, kOffsetLimit));
}

}  // namespace tilora
