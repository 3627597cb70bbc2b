#include "shell/export.hpp"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

#include "raster/raster_canvas.hpp"
#include "shell/svg_canvas.hpp"

namespace tilora {

namespace {

QString FileErrorText(const QSaveFile& file, const QString& path) {
    const QString& name = path;
    switch (file.error()) {
        case QFileDevice::PermissionsError:
            return QStringLiteral("Keine Berechtigung, „%1“ zu schreiben.").arg(name);
        case QFileDevice::OpenError:
            return QStringLiteral("„%1“ kann nicht angelegt werden (Ordner fehlt oder ist nicht beschreibbar).")
                .arg(name);
        case QFileDevice::WriteError:
        case QFileDevice::ResourceError:
            return QStringLiteral("„%1“ konnte nicht vollständig geschrieben werden (Datenträger voll?).")
                .arg(name);
        case QFileDevice::RenameError:
            return QStringLiteral("„%1“ konnte nicht ersetzt werden.").arg(name);
        default:
            return QStringLiteral("„%1“ konnte nicht geschrieben werden.").arg(name);
    }
}

template <class WriteFn>
QString WriteAtomically(const QString& path, WriteFn&& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return FileErrorText(file, path);
    if (!write(file)) {
        file.cancelWriting();
        return FileErrorText(file, path);
    }
    if (!file.commit()) return FileErrorText(file, path);
    return {};
}

}  // namespace

ExportFormat ExportFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return ExportFormat::Png;
    if (suffix == QLatin1String("svg")) return ExportFormat::Svg;
    return ExportFormat::Unknown;
}

QImage RenderFrameImage(const TileDesign& st, const ViewSettings& settings) {
    RasterCanvas canvas;
    canvas.Reset(settings.Width, settings.Height);
    PaintFrame(st, settings, canvas);
    const QImage view(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                      static_cast<qsizetype>(canvas.Width()) * 4, QImage::Format_RGB32);
    return view.copy();
}

QString SavePng(const QImage& frame, const QString& path) {
    return WriteAtomically(path, [&](QSaveFile& file) { return frame.save(&file, "PNG"); });
}

QString SaveSvg(const TileDesign& st, const ViewSettings& settings, const QString& path) {
    return WriteAtomically(path, [&](QSaveFile& file) {
        {
            SvgCanvas canvas(file, settings.Width, settings.Height);
            PaintFrame(st, settings, canvas);
        }
        return file.error() == QFileDevice::NoError;
    });
}

}  // namespace tilora
