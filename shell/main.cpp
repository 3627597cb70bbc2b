// The program: one window, run until it is closed.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "shell/main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(tilora::kProgramTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(tilora::kProgramTitle));
    QApplication::setApplicationVersion(QStringLiteral(TILORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tilora"));
    // The program speaks German, and so do Qt's own dialogs and buttons.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);
    tilora::MainWindow window;
    window.show();
    return app.exec();
}
