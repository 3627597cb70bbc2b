// The window benchmarks open the program's main window, which reads the
// remembered view (anti-aliasing, smooth edges, symmetry marks ...) and keeps
// recovery files. A benchmark must measure the default window whatever the
// user last chose, and must never touch the user's own settings or recovery
// files: it runs with a home folder of its own, removed at the end.
#pragma once

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tilora {

class PrivateWindowHome {
public:
    // Call before the QApplication is made.
    PrivateWindowHome() {
        if (!home_.isValid()) return;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home_.path()).filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(home_.path()).filePath(QStringLiteral("data"))));
        qputenv("HOME", QFile::encodeName(home_.path()));
        QStandardPaths::setTestModeEnabled(true);
    }
    bool valid() const { return home_.isValid(); }

private:
    QTemporaryDir home_;
};

}  // namespace tilora
