// Entry point of the window tests: one QApplication for all of them, on the
// offscreen platform with a screen as large as a common desktop's, so that
// the window opens at its design size. The remembered settings and the
// recovery files go to a temporary folder, never the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

int main(int argc, char** argv) {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty()) platform = "offscreen";
    QTemporaryFile screens;
    if (platform == "offscreen" && screens.open()) {
        screens.write(R"({"screens": [{"name": "Bildschirm", "x": 0, "y": 0, "width": 1920, "height": 1080,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.flush();
        platform += ":configfile=" + QFile::encodeName(screens.fileName());
    }
    qputenv("QT_QPA_PLATFORM", platform);
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral("data"))));
    // The test mode keeps settings under the home folder: a home of its own,
    // so that test processes running side by side cannot reset each other's.
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    // Remembered settings go to a test folder and start from the defaults.
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("Tilora"), QStringLiteral("Tilora")).remove(QStringLiteral("ansicht"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
