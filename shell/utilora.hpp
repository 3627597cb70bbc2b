// Main window (placeholder until the full window lands).
#pragma once

#include <QImage>
#include <QWidget>

#include "model/state.hpp"
#include "render/frame.hpp"

namespace tilora {

class TTiloraForm1 : public QWidget {
    Q_OBJECT
public:
    TTiloraForm1();
    ProgramState State;
protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace tilora
