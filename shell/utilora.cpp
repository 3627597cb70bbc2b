#include "shell/utilora.hpp"

#include <QPainter>

#include "model/catalogue.hpp"
#include "shell/qpainter_canvas.hpp"

namespace tilora {

TTiloraForm1::TTiloraForm1() {
    resize(826, 653);
    InitLatticeConstants(State);
    BuildInitialOutline(State, 2);
}

void TTiloraForm1::paintEvent(QPaintEvent*) {
    QImage img(width(), height(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        QPainterCanvas canvas(p, width(), height());
        FrameSettings fs{width(), height()};
        PaintFrame(State, fs, canvas);
    }
    QPainter(this).drawImage(0, 0, img);
}

}  // namespace tilora
