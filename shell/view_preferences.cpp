/*
 * Loads and saves three display choices in the program's QSettings store under "ansicht/…" keys. A
 * missing key falls back to the same defaults the ViewPreferences struct has: smooth edges and
 * antialiasing off, decorations shown.
 */
#include "shell/view_preferences.hpp"

#include <QSettings>

namespace tilora {

namespace {
constexpr const char* kSmoothKey = "ansicht/kantenAlsKurven";
constexpr const char* kAntialiasKey = "ansicht/kantenglaettung";
constexpr const char* kDecorationsKey = "ansicht/verzierungenAnzeigen";
}  // namespace

ViewPreferences LoadViewPreferences() {
    // A const QSettings is enough for reading; SaveViewPreferences uses a mutable one, which
    // QSettings writes out later or when it is destroyed.
    const QSettings settings(QStringLiteral("Tilora"), QStringLiteral("Tilora"));
    ViewPreferences p;
    p.SmoothEdges = settings.value(QLatin1String(kSmoothKey), false).toBool();
    p.Antialias = settings.value(QLatin1String(kAntialiasKey), false).toBool();
    p.ShowDecorations = settings.value(QLatin1String(kDecorationsKey), true).toBool();
    return p;
}

void SaveViewPreferences(const ViewPreferences& p) {
    QSettings settings(QStringLiteral("Tilora"), QStringLiteral("Tilora"));
    settings.setValue(QLatin1String(kSmoothKey), p.SmoothEdges);
    settings.setValue(QLatin1String(kAntialiasKey), p.Antialias);
    settings.setValue(QLatin1String(kDecorationsKey), p.ShowDecorations);
}

}  // namespace tilora
