// Taking the tiling out of the program: the frame as a PNG image (the same
// pixels the drawing area shows) or as SVG vectors.
#pragma once

#include <QImage>
#include <QString>

#include "model/design.hpp"
#include "render/frame.hpp"

namespace tilora {

enum class ExportFormat { Png, Svg, Unknown };

// By the file name's extension (".png" or ".svg", any case).
ExportFormat ExportFormatOf(const QString& path);

// Draws one frame with the window's canvas into a new image.
QImage RenderFrameImage(const TileDesign& st, const ViewSettings& settings);

// Each writes through a temporary file that replaces the target only when
// everything was written. Returns an empty string, or a German message.
QString SavePng(const QImage& frame, const QString& path);
QString SaveSvg(const TileDesign& st, const ViewSettings& settings, const QString& path);

}  // namespace tilora
