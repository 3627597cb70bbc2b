// The export button of the window and the command-line renderer against the
// frame the window shows.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "window_fixture.hpp"

namespace tilora::testing {
namespace {

// Each test gets its own temporary directory for export targets. Shown converts the drawing area's
// frame to RGB32 so that it compares equal with an image read back from disk whatever the frame's
// own pixel format is.
class WindowExportTest : public WindowTest {
protected:
    QImage Shown() const { return view()->Frame().convertToFormat(QImage::Format_RGB32); }
    QTemporaryDir dir;
};

TEST_F(WindowExportTest, ButtonSitsLeftOfTheFileButtonsAndIsTheExportCommand) {
    EXPECT_EQ(exportButton()->y(), loadButton()->y());
    // QRect::right() is x + width - 1, so the +1 means the export button ends exactly where the
    // load button begins.
    EXPECT_EQ(exportButton()->geometry().right() + 1, loadButton()->x());
    EXPECT_EQ(exportButton()->toolTip(), QStringLiteral("Bild exportieren"));
    EXPECT_EQ(exportButton()->defaultAction(), action("exportAction"));
}

TEST_F(WindowExportTest, PngHoldsExactlyThePixelsShown) {
    // Display size 7 makes the frame differ from the start frame, so the file must follow the
    // current settings.
    displaySizeSpin()->setValue(7);
    exportAnswer = dir.filePath("frame.png");
    exportButton()->click();
    EXPECT_EQ(exportDialogs, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(QImage(exportAnswer).convertToFormat(QImage::Format_RGB32), Shown());
}

TEST_F(WindowExportTest, SvgHasTheAreasSize) {
    exportAnswer = dir.filePath("frame.svg");
    exportButton()->click();
    QFile f(exportAnswer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"")
                                 .arg(view()->width())
                                 .arg(view()->height())
                                 .toUtf8()));
    EXPECT_TRUE(svg.contains("<polygon"));
}

TEST_F(WindowExportTest, CancelAndFailuresLeaveNothingBehind) {
    // exportAnswer is still empty here, and the fixture's dialog hands that back as a cancel,
    // which must raise no error.
    exportButton()->click();  // cancelled: empty answer
    EXPECT_TRUE(errors.isEmpty());
    exportAnswer = dir.filePath("missing-folder/frame.png");
    exportButton()->click();
    EXPECT_EQ(errors.size(), 1);
    exportAnswer = dir.filePath("frame.bmp");
    exportButton()->click();
    EXPECT_EQ(errors.size(), 2);
    // After one cancel and two failed writes, the directory must hold no file or folder at all.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(WindowExportTest, CommandLineRendererDrawsTheWindowsFrame) {
    // The window at its start settings, with the drawing area of its size.
    const QSize area = view()->size();
    const QString out = dir.filePath("cli.png");
    QProcess p;
    // The renderer runs as its own process. Type 3 is the window's start type, and the size is the
    // drawing area written as WIDTHxHEIGHT, for example 826x653 at the default window size.
    p.start(QStringLiteral(TILORA_RENDER_PATH),
            {"--type", "3", "--size", QStringLiteral("%1x%2").arg(area.width()).arg(area.height()), "-o", out});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A non-zero exit puts the renderer's standard error into the failure message.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32), Shown());

    // And after choosing an example, with the colouring "Einzelfarben".
    exampleSpin()->setValue(4);
    // Button 2 of the colouring group is Einzelfarben, which the second run asks for with
    // --colouring colours; it overwrites the same output file.
    colouringButtons()->button(2)->click();
    QProcess q;
    q.start(QStringLiteral(TILORA_RENDER_PATH),
            {"--example", "4", "--colouring", "colours", "--size",
             QStringLiteral("%1x%2").arg(area.width()).arg(area.height()), "-o", out});
    ASSERT_TRUE(q.waitForFinished(60000));
    ASSERT_EQ(q.exitCode(), 0);
    EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32), Shown());
}

}  // namespace
}  // namespace tilora::testing
