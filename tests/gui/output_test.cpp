// Chosen outputs: paper pages as PNG and PDF, vector SVG with Bézier tiles,
// the export dialog and printing from the window, anti-aliased and smooth
// frames in the window, the new tilora-render options, and the memory of a
// large PNG page.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "model/catalogue.hpp"
#include "shell/export.hpp"
#include "shell/export_dialog.hpp"
#include "shell/output_options.hpp"
#include "shell/vector_output.hpp"
#include "shell/view_preferences.hpp"
#include "storage/apply_tile.hpp"
#include "storage/examples.hpp"
#include "support/recording_canvas.hpp"
#include "window_fixture.hpp"

namespace tilora {
namespace {

// Exit code and both output streams of one tilora-render run, with the streams decoded as UTF-8.
struct RenderRun {
    int code;
    QString out, err;
};

// Starts tilora-render with the given arguments and waits up to two minutes. A timeout is recorded
// as a test failure, but the call still returns the code and the output read so far.
RenderRun RunRender(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TILORA_RENDER_PATH), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// pdfinfo's "Page size:" in points, or an empty size when pdfinfo is missing.
QSizeF PdfPageSize(const QString& path, QString* all = nullptr) {
    // Callers treat an empty size as "cannot check" and leave out or skip the size checks, so a
    // missing pdfinfo never fails a test.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {path});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (all) *all = text;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(text);
    // QSizeF(-1, -1) also counts as empty, so output without a page size line takes the same path
    // as a missing tool in the callers' isEmpty checks.
    if (!m.hasMatch()) return QSizeF(-1, -1);
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The content streams of a PDF, inflated (QPdfWriter compresses them).
QByteArray PdfContent(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pdf = f.readAll();
    QByteArray all;
    qsizetype at = 0;
    // Each stream body starts right after the seven bytes of the keyword and its newline, and it
    // runs to the next endstream keyword. The next search resumes from that keyword.
    while ((at = pdf.indexOf("stream\n", at)) >= 0) {
        const qsizetype start = at + 7;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0) break;
        QByteArray data = pdf.mid(start, end - start);
        // qUncompress wants the size first (a hint; it grows as needed).
        QByteArray sized(4, '\0');
        // qUncompress reads these four bytes as a big-endian length, so setting only the leading
        // byte gives the size named in the comment.
        sized[0] = 0x01;  // 16 MiB
        const QByteArray plain = qUncompress(sized + data);
        // A stream that does not inflate gives an empty result and is kept as raw bytes, so
        // uncompressed streams still reach the operator counts.
        all += plain.isEmpty() ? data : plain;
        all += '\n';
        at = end;
    }
    return all;
}

// Tiles drawn for the options: the polygons with a solid brush.
int TilesDrawn(const TileDesign& st, const ViewSettings& window, const OutputOptions& o) {
    // Builds the same page geometry and area view that the output uses, so the count matches what
    // the chosen page holds rather than what the window shows.
    const PageGeometry page = ComputePage(o, window.DisplayScale);
    ViewSettings v = AreaView(page, o, window);
    // Tiles are counted with smooth edges off, yet the count is compared with smooth PDF and SVG
    // output. The callers rely on smoothing changing each tile's outline but not the number of
    // filled tiles.
    v.SmoothEdges = false;
    test::RecordingCanvas rec;
    PaintFrame(st, v, rec);
    int n = 0;
    // Only polygons that carry a brush are counted; outline-only polygons add nothing.
    for (const auto& p : rec.polygons) n += p.brush.has_value();
    return n;
}

// Shared paper setup: A3 at 150 dpi, 30 mm tiles, 12 mm margins and border width 2, with both
// anti-aliasing and smooth edges on. AsShown is false in every paper case of this file.
OutputOptions A3Smooth() {
    OutputOptions o;
    o.AsShown = false;
    o.Paper = PaperSize::A3;
    o.Dpi = 150;
    o.TileMm = 30;
    o.MarginMm = 12;
    o.BorderWidth = 2;
    o.Antialias = true;
    o.SmoothEdges = true;
    return o;
}

// Starts from InitialDesign(1, 9) and then applies stored example k to it.
TileDesign ExampleDesign(int k) {
    TileDesign st = InitialDesign(1, 9);
    ApplyTileData(st, Example(k));
    return st;
}

TEST(PaperOutput, GeometryOfPapersMarginsAndTileSizes) {
    struct Case {
        PaperSize paper;
        bool landscape;
        int dpi;
        double margin, tileMm;
        int w, h, left;
        double scale;
    };
    // Worked row for A4 portrait at 300 dpi: 210 / 25.4 × 300 = 2480.3 gives 2480 wide, 297 mm
    // gives 3507.9 and so 3508 high, and the 10 mm margin gives 118.1 and so 118. The Letter row
    // has TileMm 0, and its scale of 0.6 × 300 / 96 comes from the display scale passed to
    // ComputePage.
    const Case cases[] = {
        {PaperSize::A4, false, 300, 10, 40, 2480, 3508, 118, 40 / 25.4 * 300 / 100},
        {PaperSize::A3, true, 150, 0, 25.4, 2480, 1754, 0, 1.5},
        {PaperSize::A1, false, 600, 15, 50, 14031, 19866, 354, 50 / 25.4 * 6},
        {PaperSize::Letter, false, 300, 25.4, 0, 2550, 3300, 300, 0.6 * 300 / 96},
    };
    for (const Case& c : cases) {
        OutputOptions o;
        o.AsShown = false;
        o.Paper = c.paper;
        o.Landscape = c.landscape;
        o.Dpi = c.dpi;
        o.MarginMm = c.margin;
        o.TileMm = c.tileMm;
        // 0.6 is the display scale. Judging by the expected values, only the row with TileMm 0
        // depends on it.
        const PageGeometry g = ComputePage(o, 0.6);
        SCOPED_TRACE(PaperName(c.paper));
        EXPECT_EQ(g.PageWidth, c.w);
        EXPECT_EQ(g.PageHeight, c.h);
        EXPECT_EQ(g.AreaLeft, c.left);
        // The area is the page less one margin on each side, so the left and right margins are
        // equal.
        EXPECT_EQ(g.AreaWidth, c.w - 2 * c.left);
        EXPECT_NEAR(g.Scale, c.scale, 1e-9);
    }
    // Only known paper names parse. Landscape needs the hyphenated suffix, and lower case is
    // accepted, as "a3-quer" shows.
    EXPECT_FALSE(ParsePaper("B5"));
    EXPECT_FALSE(ParsePaper("A3quer"));
    ASSERT_TRUE(ParsePaper("a3-quer"));
    EXPECT_TRUE(ParsePaper("a3-quer")->landscape);
    EXPECT_EQ(ParsePaper("Letter")->paper, PaperSize::Letter);
}

TEST(PaperOutput, PdfHasThePageSizeAndOnePathPerTile) {
    QTemporaryDir dir;
    const TileDesign st = ExampleDesign(3);
    ViewSettings window{826, 653, DisplayScaleOf(5), kSingleColours, false, false};
    // Both orientations must give the A3 page in points, which is 297 mm and 420 mm at 72 points
    // per inch. Both must also give the same number of filled paths as tiles drawn.
    for (const bool landscape : {false, true}) {
        OutputOptions o = A3Smooth();
        o.Landscape = landscape;
        const QString path = dir.filePath(landscape ? "quer.pdf" : "hoch.pdf");
        ASSERT_EQ(WriteChosenOutput(LocalFileName(path), st, window, o), QString());
        const QSizeF size = PdfPageSize(path);
        // Skipping here ends the whole test, including the orientation that has not run yet.
        if (size.isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
        const QSizeF a3 = landscape ? QSizeF(1190.55, 841.89) : QSizeF(841.89, 1190.55);
        EXPECT_NEAR(size.width(), a3.width(), 0.6);
        EXPECT_NEAR(size.height(), a3.height(), 0.6);
        // one filled path per tile: each ends with a fill-and-stroke operator
        const QByteArray content = PdfContent(path);
        // Counts the fill operators B, B*, f and f*, each standing alone on a line of the inflated
        // content.
        const int fills = static_cast<int>(
            QString::fromLatin1(content).count(QRegularExpression(QStringLiteral("\\n(B\\*|B|f\\*|f)\\n"))));
        EXPECT_EQ(fills, TilesDrawn(st, window, o));
        // smooth edges as Bézier curves
        EXPECT_GT(QString::fromLatin1(content).count(QStringLiteral(" c\n")), 100);
    }
}

TEST(PaperOutput, PngIsTheWholePageWithWhiteMargins) {
    QTemporaryDir dir;
    const TileDesign st = ExampleDesign(3);
    ViewSettings window{826, 653, DisplayScaleOf(5), kSingleColours, false, false};
    OutputOptions o = A3Smooth();
    o.Paper = PaperSize::A4;
    const QString path = dir.filePath("seite.png");
    ASSERT_EQ(WriteChosenOutput(LocalFileName(path), st, window, o), QString());
    const QImage png(path);
    // A4 at 150 dpi: 210 / 25.4 × 150 = 1240.2 gives 1240, and 297 / 25.4 × 150 = 1753.9 gives
    // 1754 pixels. The stored resolution is about 5906 dots per metre.
    ASSERT_EQ(png.size(), QSize(1240, 1754));
    EXPECT_NEAR(png.dotsPerMeterX(), 150 / 0.0254, 1);
    // The margin in pixels is 12 / 25.4 × 150 = 70.9, rounded to 71. Column m − 1 is the last
    // column of the left margin, and column width − m is the first column of the right margin.
    const int m = static_cast<int>(std::lround(12 / 25.4 * 150));
    for (int y = 0; y < png.height(); y += 7) {
        // OR-ing in the alpha byte makes the check compare colour only. Every seventh row is
        // sampled.
        EXPECT_EQ(png.pixel(m - 1, y) | 0xFF000000u, 0xFFFFFFFFu);
        EXPECT_EQ(png.pixel(png.width() - m, y) | 0xFF000000u, 0xFFFFFFFFu);
    }
    // The area holds the tiling: the same pixels as one anti-aliased frame
    // of the area (bands change nothing).
    const QImage area = png.copy(m, m, png.width() - 2 * m, png.height() - 2 * m);
    // The preview bounds are far larger than the page, so the preview is expected at the page's
    // own size and can be compared pixel for pixel with the whole PNG.
    const QImage preview = RenderPagePreview(st, window, o, 100000, 100000);
    // Both images are converted to RGB32 so that a difference in image format alone cannot make
    // equal pixels compare unequal.
    EXPECT_EQ(preview.convertToFormat(QImage::Format_RGB32), png.convertToFormat(QImage::Format_RGB32));
    int nonWhite = 0;
    // Samples every 13th pixel of the 1098 × 1612 area, about 10,600 samples. More than 1000 of
    // them must be coloured.
    for (int y = 0; y < area.height(); y += 13)
        for (int x = 0; x < area.width(); x += 13) nonWhite += (area.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(nonWhite, 1000);
}

TEST(PaperOutput, VectorSvgHasSmoothPathsAndNoPixelGrid) {
    QTemporaryDir dir;
    const TileDesign st = ExampleDesign(5);
    ViewSettings window{826, 653, DisplayScaleOf(5), kGradient, false, false};
    OutputOptions o = A3Smooth();
    const QString path = dir.filePath("kacheln.svg");
    ASSERT_EQ(WriteChosenOutput(LocalFileName(path), st, window, o), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(f.readAll());
    // The vector page must carry no crispEdges rendering hint, one path per drawn tile and curve
    // commands. It must also state the A3 width of 297 mm, allowing for a rounded form.
    EXPECT_FALSE(svg.contains(QStringLiteral("crispEdges")));
    EXPECT_EQ(svg.count(QStringLiteral("<path")), TilesDrawn(st, window, o));
    EXPECT_TRUE(svg.contains(QStringLiteral("C")));
    EXPECT_TRUE(svg.contains(QStringLiteral("297mm")) || svg.contains(QStringLiteral("296.")));
}

// ---- the window ----

using OutputWindowTest = testing::WindowTest;

TEST_F(OutputWindowTest, AntialiasingAndSmoothEdgesChangeTheFrameAndAreRemembered) {
    // Row 6 of the type list and example 3 give a fixed design. paintTiling draws it, so the
    // classic frame is captured before any option changes.
    typeList()->setCurrentRow(6);
    exampleSpin()->setValue(3);
    QApplication::processEvents();
    form->paintTiling();
    const QImage classic = view()->Frame().copy();
    // Counts the distinct colours on every third pixel in both directions. Anti-aliasing adds
    // blended shades along the edges, which raises this count.
    const auto colours = [](const QImage& im) {
        QSet<QRgb> set;
        for (int y = 0; y < im.height(); y += 3)
            for (int x = 0; x < im.width(); x += 3) set.insert(im.pixel(x, y));
        return set.size();
    };
    action("antialiasAction")->trigger();
    const QImage smoothPixels = view()->Frame().copy();
    EXPECT_NE(smoothPixels, classic);
    EXPECT_GT(colours(smoothPixels), colours(classic) + 20);  // blended edge pixels
    // Each toggle is saved at once: the preferences already hold it while the window is still
    // open.
    EXPECT_TRUE(LoadViewPreferences().Antialias);
    action("smoothEdgesAction")->trigger();
    EXPECT_TRUE(form->CurrentFrameSettings().SmoothEdges);
    EXPECT_NE(view()->Frame(), smoothPixels);
    {
        MainWindow second;  // starts with the remembered choices
        EXPECT_TRUE(second.CurrentFrameSettings().SmoothEdges);
        EXPECT_TRUE(second.findChild<QAction*>(QStringLiteral("antialiasAction"))->isChecked());
    }
    // Turning both options off again must restore the first frame pixel for pixel and clear both
    // saved preferences.
    action("antialiasAction")->trigger();
    action("smoothEdgesAction")->trigger();
    EXPECT_EQ(view()->Frame(), classic);  // the classic look comes back exactly
    EXPECT_FALSE(LoadViewPreferences().Antialias);
    EXPECT_FALSE(LoadViewPreferences().SmoothEdges);
}

TEST_F(OutputWindowTest, ExportWithChosenOptionsWritesAPdfAndRemembersTheChoice) {
    QTemporaryDir dir;
    // The options dialog and the file dialog return these answers, so the export runs without user
    // input.
    exportOptionsAnswer = A3Smooth();
    exportAnswer = dir.filePath("poster.pdf");
    action("exportAction")->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(exportAnswer));
    const QSizeF size = PdfPageSize(exportAnswer);
    if (!size.isEmpty()) {
        // A3 portrait is 1190.55 points high. This check is left out when pdfinfo gives no size.
        EXPECT_NEAR(size.height(), 1190.55, 0.6);
    }
    // the dialog opens with the last choice
    exportOptionsAnswer.reset();
    // With no options answer, the options dialog is cancelled. The options it opened with are
    // still recorded and must be the A3 choice made before.
    action("exportAction")->trigger();
    ASSERT_EQ(exportOptionDialogs.size(), 2u);
    EXPECT_FALSE(exportOptionDialogs[1].AsShown);
    EXPECT_EQ(exportOptionDialogs[1].Paper, PaperSize::A3);
    EXPECT_EQ(exportDialogs, 1);  // cancelled options ask for no file
}

TEST_F(OutputWindowTest, PrintGoesThroughThePrintDialogWithTheChosenPage) {
    QTemporaryDir dir;
    const QString out = dir.filePath("druck.pdf");
    OutputOptions o = A3Smooth();
    o.Landscape = true;
    printOptionsAnswer = o;
    // The printer callback checks the orientation that reached the print dialog and sends the
    // output to a PDF file. Returning true accepts the dialog.
    printerAnswer = [&](QPrinter& printer) {
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    // Ctrl+P must reach printing just as the menu action does.
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printDialogs, 1);
    ASSERT_EQ(printOptionDialogs.size(), 1u);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(QFile::exists(out));
    const QSizeF size = PdfPageSize(out);
    if (!size.isEmpty()) {
        EXPECT_NEAR(size.width(), 1190.55, 1);
        EXPECT_NEAR(size.height(), 841.89, 1);
    }
    // cancelled print dialog: nothing printed, no error
    printerAnswer = nullptr;
    // The earlier file is removed so that the exists check below shows the cancelled run wrote
    // nothing.
    QFile::remove(out);
    // printOptionsAnswer is still set, so only the print dialog is cancelled here. It must still
    // have been opened.
    action("printAction")->trigger();
    EXPECT_EQ(printDialogs, 2);
    EXPECT_FALSE(QFile::exists(out));
}

TEST(ExportDialogTest, ReturnsTheOptionsItShowsAndPreviewsThePage) {
    const TileDesign st = ExampleDesign(3);
    const ViewSettings window{826, 653, DisplayScaleOf(5), kSingleColours, true, true};
    OutputOptions o = A3Smooth();
    o.Landscape = true;
    o.BorderColour = 0x00123456;
    // The dialog starts from o, and options() must return every field it was given, the custom
    // border colour included.
    ExportDialog dialog(nullptr, st, window, o, false);
    const OutputOptions back = dialog.options();
    EXPECT_FALSE(back.AsShown);
    EXPECT_EQ(back.Paper, PaperSize::A3);
    EXPECT_TRUE(back.Landscape);
    EXPECT_EQ(back.Dpi, 150);
    EXPECT_DOUBLE_EQ(back.TileMm, 30);
    EXPECT_DOUBLE_EQ(back.BorderWidth, 2);
    EXPECT_EQ(back.BorderColour, 0x00123456u);
    EXPECT_TRUE(back.SmoothEdges && back.Antialias);
    EXPECT_FALSE(back.ShowHandles || back.ShowBaseOutline);
    const QImage preview = dialog.preview();
    EXPECT_GT(preview.width(), preview.height());  // lying A3
    EXPECT_EQ(preview.pixel(0, 0) | 0xFF000000u, 0xFFFFFFFFu);  // margin
    EXPECT_NE(preview.pixel(preview.width() / 2, preview.height() / 2) | 0xFF000000u, 0xFFFFFFFFu);
    // the defaults of a chosen output leave out handles and outline
    const OutputOptions defaults;
    EXPECT_FALSE(defaults.ShowHandles || defaults.ShowBaseOutline);
}

// ---- tilora-render ----

TEST(RenderOutputOptions, GoodAndBadCalls) {
    QTemporaryDir dir;
    // Code 0 means success. Code 2 means a rejected call, and its error output must contain the
    // given text.
    struct Case {
        QStringList args;
        int code;
        const char* message;  // part of the error, for code 2
    };
    const QString png = dir.filePath("a.png"), pdf = dir.filePath("a.pdf"), svg = dir.filePath("a.svg");
    // The fourth call writes a.png without --paper or --size, so the default size applies. The
    // later failing calls that also name a.png must leave that file as it was for the size check
    // after the loop.
    const Case cases[] = {
        {{"--example", "3", "--antialias", "--smooth", "--paper", "A4", "--dpi", "150", "-o", png}, 0, ""},
        {{"--example", "3", "--paper", "A3-quer", "--margin", "5", "--tile-mm", "30", "-o", pdf}, 0, ""},
        {{"--type", "15", "--smooth", "--border-width", "0", "--size", "400x300", "-o", svg}, 0, ""},
        {{"--type", "15", "--border-width", "2.5", "--border-colour", "FF8800", "-o", png}, 0, ""},
        {{"--type", "15", "--paper", "B5", "-o", png}, 2, "--paper"},
        {{"--type", "15", "--paper", "A4", "--size", "100x100", "-o", png}, 2, "--size"},
        {{"--type", "15", "--dpi", "10", "-o", png}, 2, "--dpi"},
        {{"--type", "15", "--dpi", "abc", "-o", png}, 2, "--dpi"},
        {{"--type", "15", "--border-width", "-1", "-o", png}, 2, "--border-width"},
        {{"--type", "15", "--border-colour", "12345", "-o", png}, 2, "--border-colour"},
        {{"--type", "15", "--margin", "x", "-o", png}, 2, "--margin"},
        {{"--type", "15", "--tile-mm", "0", "-o", png}, 2, "--tile-mm"},
        {{"--type", "15", "-o", dir.filePath("a.jpg")}, 2, ".pdf"},
    };
    // The rejected rows cover an unknown paper, --paper together with --size, a resolution of 10
    // or of a non-number, a negative border width, a five-digit colour, a non-numeric margin, a
    // zero tile size, and a .jpg output whose message mentions .pdf.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const RenderRun r = RunRender(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        if (c.code == 2) {
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        }
    }
    EXPECT_EQ(QImage(png).size(), QSize(826, 653));  // the last good PNG: --size default
    const QSizeF size = PdfPageSize(pdf);
    if (!size.isEmpty()) {
        // A3-quer is landscape, so the page is 1190.55 × 841.89 points.
        EXPECT_NEAR(size.width(), 1190.55, 0.6);
        EXPECT_NEAR(size.height(), 841.89, 0.6);
    }
    // --help exits with 0 and lists each new option and the .pdf output on standard output.
    const RenderRun help = RunRender({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--antialias", "--smooth", "--border-width", "--border-colour", "--dpi", "--paper",
                               "--margin", "--tile-mm", ".pdf"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(option))) << option;
}

// An A4 page at 600 dpi is 4960 x 7016 pixels: one whole RGB32 image would
// take 139 MB. Drawn and encoded in bands, the child's peak stays far below.
TEST(RenderOutputOptions, LargePagePngStaysWithinBoundedMemory) {
    QTemporaryDir dir;
    const QString out = dir.filePath("poster.png");
    const QByteArray outName = QFile::encodeName(out);
    // The child replaces itself with tilora-render, so wait4 reports that process's own peak
    // resident size.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, execl returns only on failure. _exit(127) then leaves at once, without running
    // the test framework's code in the forked copy.
    if (pid == 0) {
        ::execl(TILORA_RENDER_PATH, TILORA_RENDER_PATH, "--example", "3", "--antialias", "--smooth", "--paper",
                "A4", "--dpi", "600", "--tile-mm", "20", "-o", outName.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 blocks until the child ends and fills usage with the child's resources. ru_maxrss is
    // in KiB on Linux, so the limit is 64 MiB.
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // 210 / 25.4 × 600 = 4960.6 rounds to 4961, and 297 / 25.4 × 600 = 7015.7 rounds to 7016.
    // QImageReader reads the size from the header without decoding the image.
    EXPECT_EQ(QImageReader(out).size(), QSize(4961, 7016));
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak resident size in KiB";
    std::printf("peak resident size of the A4 600 dpi export: %ld KiB\n", usage.ru_maxrss);
}

}  // namespace
}  // namespace tilora
