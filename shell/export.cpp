/*
 * Saves a frame as PNG or SVG through AtomicFileWriter, and tells export formats apart by the file
 * suffix. WriteAtomically opens the writer and lets a per-format lambda write into an
 * AtomicWriteDevice, which passes every byte on to the writer. It then returns whatever Commit
 * reports, as a QString. The QString-path overloads convert the path with QFile::encodeName and
 * call the std::string ones. RenderFrameImage paints into a raster canvas and copies its pixels
 * out as a QImage.
 */
#include "shell/export.hpp"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include "raster/raster_canvas.hpp"
#include "shell/svg_canvas.hpp"

namespace tilora {

namespace {

// Opens the target, lets write() fill it and commits; a write() that fails
// without a file-system error (an encoder that gives up) gets encoderFailure.
template <class WriteFn>
QString WriteAtomically(const std::string& name, const char* encoderFailure, WriteFn&& write) {
    AtomicFileWriter writer(name);
    // If opening fails, its message is returned at once, and write() and Commit are never called.
    if (std::string error = writer.Open(); !error.empty()) return QString::fromStdString(error);
    bool ok = false;
    {
        AtomicWriteDevice device(writer);
        ok = write(device);
    }
    // A recorded file-system error is kept. Only a write() that returns false while the writer has
    // no error gets the encoder message.
    if (!ok && writer.Error().empty())
        writer.Fail("Die Datei „" + DisplayableText(name) + "“ konnte nicht gespeichert werden: " +
                    encoderFailure);
    return QString::fromStdString(writer.Commit());
}

}  // namespace

std::string LocalFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

AtomicWriteDevice::AtomicWriteDevice(AtomicFileWriter& writer) : writer_(writer) {
    // The device is opened at construction, so a caller can write to it at once.
    open(QIODevice::WriteOnly);
}

qint64 AtomicWriteDevice::writeData(const char* data, qint64 len) {
    // When the writer's Write fails, the device returns -1, which QIODevice reports as a write
    // error.
    if (len < 0) return -1;
    return writer_.Write(std::string_view(data, static_cast<std::size_t>(len))) ? len : -1;
}

ExportFormat ExportFormatOf(std::string_view localName) {
    // The dot is searched only after the last '/', so a dot in a directory does not count: "a.b/c"
    // gives Unknown. Only ASCII letters are lowered, so "x.PNG" gives Png.
    const std::size_t slash = localName.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? localName : localName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return ExportFormat::Unknown;
    std::string suffix(name.substr(dot + 1));
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (suffix == "png") return ExportFormat::Png;
    if (suffix == "svg") return ExportFormat::Svg;
    if (suffix == "pdf") return ExportFormat::Pdf;
    return ExportFormat::Unknown;
}

ExportFormat ExportFormatOf(const QString& path) {
    // QFileInfo::suffix is the text after the last dot of the file name, and it is compared
    // lowercased.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return ExportFormat::Png;
    if (suffix == QLatin1String("svg")) return ExportFormat::Svg;
    if (suffix == QLatin1String("pdf")) return ExportFormat::Pdf;
    return ExportFormat::Unknown;
}

QImage RenderFrameImage(const TileDesign& st, const ViewSettings& settings) {
    RasterCanvas canvas;
    canvas.Reset(settings.Width, settings.Height);
    PaintFrame(st, settings, canvas);
    // The QImage only borrows the canvas pixels, with a stride of 4 bytes per pixel. copy() makes
    // an owned image before the canvas goes out of scope.
    const QImage view(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(), canvas.Height(),
                      static_cast<qsizetype>(canvas.Width()) * 4, QImage::Format_RGB32);
    return view.copy();
}

QString SavePng(const QImage& frame, const QString& path) { return SavePng(frame, LocalFileName(path)); }

QString SaveSvg(const TileDesign& st, const ViewSettings& settings, const QString& path) {
    return SaveSvg(st, settings, LocalFileName(path));
}

QString SavePng(const QImage& frame, const std::string& path) {
    // Encoded in memory first (it is smaller than the frame itself), so that
    // the encoder never sees a failing device and prints nothing of its own.
    return WriteAtomically(path, "Das PNG-Bild konnte nicht erzeugt werden.", [&](QIODevice& device) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !frame.save(&buffer, "PNG")) return false;
        return device.write(png) == png.size();
    });
}

QString SaveSvg(const TileDesign& st, const ViewSettings& settings, const std::string& path) {
    return WriteAtomically(path, "Das SVG-Bild konnte nicht erzeugt werden.", [&](QIODevice& device) {
        // The canvas writes straight into the device, so any write failure is left to the writer
        // rather than to this lambda's result.
        SvgCanvas canvas(device, settings.Width, settings.Height);
        PaintFrame(st, settings, canvas);
        canvas.Finish();
        return true;  // write errors are kept by the writer
    });
}

}  // namespace tilora
