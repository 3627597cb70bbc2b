#include <QApplication>

#include "shell/utilora.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tilora-Heesch-Konstruktionen");
    tilora::TTiloraForm1 form;
    form.show();
    return app.exec();
}
