// The pictures of the two file buttons, drawn in code.
#pragma once

#include <QPixmap>

namespace tilora {

// 20 x 20 pictures on a transparent background: a blue diskette with a
// yellow label and a dark red arrow that leaves it to the right (load) or
// enters it from the left (save).
QPixmap LoadGlyph();
QPixmap SaveGlyph();

}  // namespace tilora
