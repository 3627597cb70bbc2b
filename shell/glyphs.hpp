// The pictures of the file and export buttons, drawn in code.
#pragma once

#include <QPixmap>

namespace tilora {

// 20 x 20 pictures on a transparent background: a blue diskette with a
// yellow label and a dark red arrow that leaves it to the right (load) or
// enters it from the left (save).
QPixmap LoadGlyph();
QPixmap SaveGlyph();

// 20 x 20: a small framed picture of a tiling swatch (four tiles in the
// default tile colours), for exporting the frame as an image.
QPixmap ExportGlyph();

}  // namespace tilora
