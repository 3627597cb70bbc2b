// The program: one window, run until it is closed.
#include <QApplication>

#include "shell/utilora.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(tilora::kProgramTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(tilora::kProgramTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("tilora"));
    tilora::TTiloraForm1 form;
    form.show();
    return app.exec();
}
