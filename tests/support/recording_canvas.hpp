// A canvas that remembers every drawing call, for tests.
#pragma once

#include <optional>
#include <vector>

#include "render/canvas.hpp"

namespace tilora::test {

struct RecordedPolygon {
    std::vector<IntPoint> points;
    Color pen = kBlack;
    int penWidth = 1;
    std::optional<Color> brush;  // empty: clear brush
};

struct RecordedEllipse {
    int left, top, right, bottom;
    Color pen;
    std::optional<Color> brush;
};

class RecordingCanvas final : public Canvas {
public:
    void SetPenColor(Color c) override { pen_ = c; }
    void SetPenWidth(int w) override { penWidth_ = w; }
    void SetBrushColor(Color c) override { brush_ = c; }
    void SetBrushClear() override { brush_.reset(); }
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;

    std::vector<RecordedPolygon> polygons;
    std::vector<RecordedEllipse> ellipses;

    // The tiles of the sweep: polygons drawn with the black 1-pixel pen.
    std::vector<RecordedPolygon> Tiles() const;

private:
    Color pen_ = kBlack;
    int penWidth_ = 1;
    std::optional<Color> brush_ = kWhite;
};

}  // namespace tilora::test
