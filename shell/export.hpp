// Taking the tiling out of the program: the frame as a PNG image (the same
// pixels the drawing area shows) or as SVG vectors.
#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>
#include <string>
#include <string_view>

#include "model/design.hpp"
#include "render/frame.hpp"
#include "storage/safe_write.hpp"

namespace tilora {

enum class ExportFormat { Png, Svg, Pdf, Unknown };

// By the file name's extension (".png", ".svg" or ".pdf", any case).
ExportFormat ExportFormatOf(const QString& path);
ExportFormat ExportFormatOf(std::string_view localName);

// Draws one frame with the window's canvas into a new image.
QImage RenderFrameImage(const TileDesign& st, const ViewSettings& settings);

// The file name's bytes as the system takes them (QFile::encodeName), so
// that names that are not UTF-8 stay as they are.
std::string LocalFileName(const QString& path);

// A write-only device that feeds an AtomicFileWriter, for Qt's writers
// (images, XML, PDF). A failed write makes the device's write() fail; the
// writer keeps the message.
class AtomicWriteDevice final : public QIODevice {
public:
    explicit AtomicWriteDevice(AtomicFileWriter& writer);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    AtomicFileWriter& writer_;
};

// Each writes through storage/safe_write: the target is replaced only when
// everything was written and flushed; a failure leaves the earlier file as
// it was and no new file. Returns an empty string, or a German message that
// names the cause (disk full, no permission, a FIFO or device as target …).
QString SavePng(const QImage& frame, const QString& path);
QString SaveSvg(const TileDesign& st, const ViewSettings& settings, const QString& path);
// The same for a file name given as the system's bytes (a command line
// argument): Qt 6.4's QFile::decodeName turns bytes that are not UTF-8 into
// U+FFFD, so such names go through as they are.
QString SavePng(const QImage& frame, const std::string& localName);
QString SaveSvg(const TileDesign& st, const ViewSettings& settings, const std::string& localName);

}  // namespace tilora
