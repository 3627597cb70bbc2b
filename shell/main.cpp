// The program: one window, run until it is closed. "tilora DATEI.tlr" opens
// that file at start.
#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "shell/main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The settings and the recovery folder are found under these names.
    QApplication::setOrganizationName(QStringLiteral("Tilora"));
    QApplication::setApplicationName(QStringLiteral("Tilora"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(tilora::kProgramTitle));
    QApplication::setApplicationVersion(QStringLiteral(TILORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tilora"));
    // The program speaks German, and so do Qt's own dialogs and buttons.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(tilora::kProgramTitle));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("datei"), QStringLiteral("Eine Kacheldatei (.tlr), die geöffnet wird."),
                                 QStringLiteral("[datei]"));
    parser.process(app);
    const QStringList files = parser.positionalArguments();

    tilora::MainWindow window;
    window.restoreSettings();
    window.show();
    window.startSession(files.isEmpty() ? QString() : files.front());
    return app.exec();
}
