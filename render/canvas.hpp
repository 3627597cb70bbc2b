// The drawing surface that a frame is painted on. The core draws only through
// this interface; the window, the exporters and the tests each provide one.
#pragma once

#include <cstdint>

#include "model/design.hpp"

namespace tilora {

struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // A new canvas has a black pen of width 1 and a solid white brush.
    virtual void SetPenColor(Color c) = 0;
    virtual void SetPenWidth(int width) = 0;
    // Setting a brush colour also makes the brush solid.
    virtual void SetBrushColor(Color c) = 0;
    virtual void SetBrushClear() = 0;

    // Closed polygon through count points (the last joined to the first),
    // filled with the brush by the even-odd rule and outlined with the pen.
    virtual void Polygon(const IntPoint* points, int count) = 0;

    // Ellipse in the bounding rectangle; right and bottom are exclusive.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
};

}  // namespace tilora
