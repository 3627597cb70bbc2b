/*
 * Checks the picture exports against the frame that the program draws itself. ReadSvg and
 * PointList turn a written SVG back into comparable strings. The SVG test paints the same frame
 * into a RecordingCanvas and matches the file shape by shape, in order. The PNG and failure tests
 * call SavePng, SaveSvg and RenderFrameImage directly. The RenderCommand tests start the separate
 * renderer through RunRender, then compare its PNG, pixel for pixel, with RenderFrameImage given
 * the settings the arguments should produce, and check its exit codes and error text.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "shell/export.hpp"
#include "shell/svg_canvas.hpp"
#include "storage/examples.hpp"
#include "storage/tile_file.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {

struct SvgShape {
    QString kind;  // polygon, circle, rect
    QString points, fill, stroke, strokeWidth, fillRule;
};

// Walks every start element in document order. The root svg element only fills the optional size
// text; each other element becomes one SvgShape. An attribute the element lacks comes out as an
// empty string, so a rect and a circle still get entries with empty points.
std::vector<SvgShape> ReadSvg(const QString& path, QString* size = nullptr) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<SvgShape> shapes;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        // For a 500 by 400 frame this gives "500x400 0 0 500 400", the form the SVG test expects.
        if (xml.name() == QLatin1String("svg") && size)
            *size = a.value("width").toString() + "x" + a.value("height").toString() + " " +
                    a.value("viewBox").toString();
        if (xml.name() == QLatin1String("svg")) continue;
        shapes.push_back({xml.name().toString(), a.value("points").toString(), a.value("fill").toString(),
                          a.value("stroke").toString(), a.value("stroke-width").toString(),
                          a.value("fill-rule").toString()});
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return shapes;
}

// Formats points the way the SVG points attribute is compared: {(1,2),(3,-4)} becomes "1,2 3,-4".
QString PointList(const std::vector<IntPoint>& pts) {
    QStringList parts;
    for (const IntPoint& p : pts) parts << QStringLiteral("%1,%2").arg(p.x).arg(p.y);
    return parts.join(' ');
}

TEST(SvgExport, EveryDrawnPolygonInOrderWithItsPointsAndColours) {
    QTemporaryDir dir;
    // Covers every type from 1 to 32, and SCOPED_TRACE names the failing type in each message.
    for (int type = 1; type <= 32; ++type) {
        SCOPED_TRACE(type);
        TileDesign st = InitialDesign(type, 9);
        ViewSettings fs{500, 400, 1.0, kSingleColours};
        test::RecordingCanvas rec;
        // Records the canvas calls of the same frame, which is the reference the SVG is matched
        // against, element by element.
        PaintFrame(st, fs, rec);
        const QString path = dir.filePath(QStringLiteral("t%1.svg").arg(type));
        // SaveSvg reports success with an empty error text; any text means the write failed.
        ASSERT_TRUE(SaveSvg(st, fs, path).isEmpty());
        QString size;
        const std::vector<SvgShape> shapes = ReadSvg(path, &size);
        EXPECT_EQ(size, "500x400 0 0 500 400");

        std::vector<SvgShape> polygons, circles;
        // Everything that is not a polygon goes to circles, including the background rect, which
        // comes first in the file.
        for (const SvgShape& s : shapes) (s.kind == "polygon" ? polygons : circles).push_back(s);
        circles.erase(circles.begin());  // the white background rect
        std::vector<test::RecordedPolygon> drawn;
        // Recorded polygons without points are dropped before counting, so only polygons with
        // points have to appear in the SVG.
        for (const auto& p : rec.polygons)
            if (!p.points.empty()) drawn.push_back(p);
        ASSERT_EQ(polygons.size(), drawn.size());
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            EXPECT_EQ(polygons[k].points, PointList(drawn[k].points)) << k;
            // A polygon recorded without a brush must be written with fill "none"; otherwise its
            // fill is the brush colour in SvgColor form.
            EXPECT_EQ(polygons[k].fill, drawn[k].brush ? SvgColor(*drawn[k].brush) : QString("none"));
            EXPECT_EQ(polygons[k].stroke, SvgColor(drawn[k].pen));
            EXPECT_EQ(polygons[k].strokeWidth, QString::number(drawn[k].penWidth));
            EXPECT_EQ(polygons[k].fillRule, "evenodd");
        }
        // the last polygon is the navy base outline without fill
        EXPECT_EQ(polygons.back().stroke, "#000080");
        EXPECT_EQ(polygons.back().strokeWidth, "2");
        EXPECT_EQ(polygons.back().fill, "none");
        // After the background rect is removed, what remains must be one circle per recorded
        // ellipse, each in cyan with a black stroke.
        ASSERT_EQ(circles.size(), rec.ellipses.size());
        for (const SvgShape& c : circles) {
            EXPECT_EQ(c.kind, "circle");
            EXPECT_EQ(c.fill, "#00ffff");
            EXPECT_EQ(c.stroke, "#000000");
        }
    }
}

TEST(PngExport, WritesExactlyTheFramePixels) {
    QTemporaryDir dir;
    TileDesign st = InitialDesign(14, 9);
    // The loaded PNG may come back in another pixel format, so both sides are compared as RGB32.
    const QImage frame = RenderFrameImage(st, test::MakeView(4, 640, 480));
    const QString path = dir.filePath("frame.png");
    ASSERT_TRUE(SavePng(frame, path).isEmpty());
    QImage back(path);
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), frame);
}

TEST(Export, FailedWriteLeavesNoFileBehind) {
    QTemporaryDir dir;
    TileDesign st = InitialDesign(3, 9);
    // A plain file takes the name that the output folder would need, so no path below it can be
    // created.
    const QString blocker = dir.filePath("not-a-folder");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString path = blocker + "/frame.svg";
    // Both savers must return error text for a path under the blocking file.
    EXPECT_FALSE(SaveSvg(st, ViewSettings{100, 100}, path).isEmpty());
    EXPECT_FALSE(SavePng(RenderFrameImage(st, ViewSettings{100, 100}), blocker + "/x.png").isEmpty());
    // The folder must hold only the blocker afterwards: a failed save leaves neither a partial
    // file nor a temporary one behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"not-a-folder"});
}

// ---- the command-line renderer ----

struct RunResult {
    // Exit code of the renderer process.
    int code;
    // Its whole standard error output, decoded as UTF-8.
    QString err;
};

RunResult RunRender(const QStringList& args) {
    QProcess p;
    // Starts the renderer at the path that the macro TILORA_RENDER_PATH names, with the arguments
    // unchanged.
    p.start(QStringLiteral(TILORA_RENDER_PATH), args);
    // Waits up to 60000 ms. A timeout only fails this expectation, and the code and error text are
    // still read.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

TEST(RenderCommand, PngEqualsTheFrameOfTheSameSettings) {
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    const RunResult r = RunRender({"--type", "28", "--size", "300x200", "--display-size", "4", "--colouring",
                                   "colours", "--colours", "112233,445566,778899,AABBCC", "--no-handles",
                                   "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    TileDesign st = InitialDesign(28, 9);
    // The command line's 112233 becomes 0x00332211, and likewise for the other three: in the
    // stored value the first hex pair sits in the lowest byte.
    st.TileColors = {0x00332211, 0x00665544, 0x00998877, 0x00CCBBAA};
    // --colouring colours maps to kSingleColours, --no-handles to the false, and the base outline
    // stays on with the true.
    ViewSettings fs{300, 200, DisplayScaleOf(4), kSingleColours, false, true};
    EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32), RenderFrameImage(st, fs));
}

TEST(RenderCommand, DefaultsAreTheWindowsStartSettings) {
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    ASSERT_EQ(RunRender({"--type", "3", "-o", out}).code, 0);
    TileDesign st = InitialDesign(3, 9);
    // With only a type and an output, the renderer must draw at 826 by 653 with the ViewSettings
    // defaults.
    EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32), RenderFrameImage(st, ViewSettings{826, 653}));
}

TEST(RenderCommand, FileAndExampleInputs) {
    QTemporaryDir dir;
    TileDesign st = InitialDesign(12, 7);
    // Moves point 3 so that the file's outline differs from a fresh design of the same type.
    st.Outline[3].y += 9;
    const QString tile = dir.filePath("k.tlr");
    // SaveTileFile returns an empty std::string on success.
    ASSERT_TRUE(SaveTileFile(tile.toStdString(), st).empty());
    const QString out = dir.filePath("k.png");
    ASSERT_EQ(RunRender({"--file", tile, "-o", out}).code, 0);
    EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32), RenderFrameImage(st, ViewSettings{826, 653}));
    // Every built-in example must render; each run overwrites the same e.svg.
    for (int k = 1; k <= kExampleCount; ++k)
        EXPECT_EQ(RunRender({"--example", QString::number(k), "-o", dir.filePath("e.svg")}).code, 0) << k;
}

// Decorations saved in the file are drawn in every copy; --no-decorations
// leaves them out, in the window's frame and in a chosen output alike.
TEST(RenderCommand, DecorationsAreDrawnUnlessLeftOut) {
    QTemporaryDir dir;
    TileDesign st = InitialDesign(17, 9);
    Decoration eye;
    eye.Kind = DecorationKind::Ellipse;
    eye.Points = {{10, -10}};
    eye.RadiusX = eye.RadiusY = 8;
    eye.Filled = true;
    eye.FillColour = DecorationColour{false, kBlack};
    Decoration fin;
    fin.Kind = DecorationKind::Freehand;
    fin.Points = {{-30, 10}, {-10, 20}, {0, 15}};
    fin.LineWidth = 3;
    fin.LineColour = DecorationColour{true, kBlack};
    st.Decorations = {eye, fin};
    const QString tile = dir.filePath("d.tlr");
    // The file is saved with a default DesignSection, so only the decorations and the outline come
    // from it.
    ASSERT_EQ(SaveTileFile(tile.toStdString(), st, DesignSection{}), "");
    // The picture of that file matches display size 5 with the other view defaults.
    ViewSettings fs{300, 200, DisplayScaleOf(5)};
    const QString with = dir.filePath("with.png"), without = dir.filePath("without.png");
    ASSERT_EQ(RunRender({"--file", tile, "--size", "300x200", "-o", with}).code, 0);
    ASSERT_EQ(RunRender({"--file", tile, "--size", "300x200", "--no-decorations", "-o", without}).code, 0);
    EXPECT_EQ(QImage(with).convertToFormat(QImage::Format_RGB32), RenderFrameImage(st, fs));
    // --no-decorations corresponds to ShowDecorations being false in the reference frame.
    fs.ShowDecorations = false;
    EXPECT_EQ(QImage(without).convertToFormat(QImage::Format_RGB32), RenderFrameImage(st, fs));
    // Guards against decorations that draw nothing, which would let both equality checks pass
    // trivially.
    EXPECT_NE(QImage(with), QImage(without));
    // A chosen output (anti-aliased, smooth) draws them too, and leaves them out on request.
    const QString aaWith = dir.filePath("aa.png"), aaWithout = dir.filePath("aa-no.png");
    // There is no in-process reference for the anti-aliased, smooth output, so only the difference
    // between with and without is checked.
    const QStringList chosen = {"--file", tile, "--size", "300x200", "--antialias", "--smooth"};
    ASSERT_EQ(RunRender(chosen + QStringList{"-o", aaWith}).code, 0);
    ASSERT_EQ(RunRender(chosen + QStringList{"--no-decorations", "-o", aaWithout}).code, 0);
    EXPECT_NE(QImage(aaWith), QImage(aaWithout));
    // The SVG has the strokes as open polylines.
    const QString svg = dir.filePath("d.svg");
    ASSERT_EQ(RunRender({"--file", tile, "--size", "300x200", "-o", svg}).code, 0);
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A raw byte search is enough here: the freehand decoration must yield at least one polyline
    // element.
    EXPECT_TRUE(f.readAll().contains("<polyline"));
}

// The tile file's design decides the picture; options on the command line
// override it item by item.
TEST(RenderCommand, FileDesignAppliesAndOptionsOverrideIt) {
    QTemporaryDir dir;
    TileDesign st = InitialDesign(21, 9);
    st.Outline[2].x -= 4;
    DesignSection design;
    design.TileColors = {0x00332211, 0x00665544, 0x00998877, 0x00CCBBAA};
    design.Colouring = kSingleColours;
    design.DisplaySize = 8;
    design.ShowHandles = false;
    design.ShowBaseOutline = true;
    const QString tile = dir.filePath("k.tlr");
    ASSERT_EQ(SaveTileFile(tile.toStdString(), st, design), "");

    // Builds the reference for a DesignSection: the file's outline with that section's colours and
    // its view fields in ViewSettings order.
    const auto expected = [&](const DesignSection& d) {
        TileDesign s = st;
        s.TileColors = d.TileColors;
        return RenderFrameImage(
            s, ViewSettings{300, 200, DisplayScaleOf(d.DisplaySize), d.Colouring, d.ShowHandles, d.ShowBaseOutline});
    };
    struct Case {
        QStringList options;
        DesignSection design;
    };
    // Each field set here is changed by one option of the second case below.
    DesignSection overridden = design;
    overridden.Colouring = kNoColouring;
    overridden.DisplaySize = 4;
    overridden.ShowHandles = true;
    overridden.ShowBaseOutline = false;
    DesignSection recoloured = design;
    // Matches "FF0000,00FF00,0000FF,000000" under the same byte order as the stored colours.
    recoloured.TileColors = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00000000};
    const Case cases[] = {
        {{}, design},
        {{"--colouring", "none", "--display-size", "4", "--handles", "--no-outline"}, overridden},
        {{"--colours", "FF0000,00FF00,0000FF,000000"}, recoloured},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString out = dir.filePath("k.png");
        // The case options come after --file, and the test expects them to override the file's
        // design field by field.
        const RunResult r = RunRender(QStringList{"--file", tile, "--size", "300x200", "-o", out} + c.options);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // An empty option list must reproduce the design section stored in the file.
        EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32), expected(c.design));
    }
}

TEST(RenderCommand, BadCallsAndBadFilesFailWithoutOutput) {
    QTemporaryDir dir;
    const QString out = dir.filePath("never.png");
    const QString broken = dir.filePath("broken.tlr");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The coordinate "12,5" has a comma, which the loader refuses, so this file has to make the
    // renderer fail.
    f.write("3\r\n9\r\n39\r\n-50\r\n12,5\r\n");
    f.close();
    struct Case {
        QStringList args;
        int code;
    };
    // Exit code 2 covers argument errors: no input, unknown type, two inputs, bad sizes or
    // colours, an unknown option, the wrong extension, no output. Code 1 covers a missing or
    // refused file and an output path that cannot be created.
    const Case cases[] = {
        {{"-o", out}, 2},
        {{"--type", "33", "-o", out}, 2},
        {{"--type", "3", "--example", "2", "-o", out}, 2},
        {{"--type", "3", "--display-size", "2", "-o", out}, 2},
        {{"--type", "3", "--size", "0x5", "-o", out}, 2},
        {{"--type", "3", "--colouring", "bunt", "-o", out}, 2},
        {{"--type", "3", "--colours", "FF0000,00FF00", "-o", out}, 2},
        {{"--example", "2", "--points-per-segment", "9", "-o", out}, 2},
        {{"--type", "3", "-o", dir.filePath("never.jpg")}, 2},
        {{"--type", "3", "--frobnicate", "-o", out}, 2},
        {{"--type", "3"}, 2},
        {{"--file", dir.filePath("missing.tlr"), "-o", out}, 1},
        {{"--file", broken, "-o", out}, 1},
        {{"--type", "3", "-o", broken + "/sub/x.png"}, 1},
    };
    for (const Case& c : cases) {
        const RunResult r = RunRender(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // Every failure must explain itself in exactly one line of standard error.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        // Checked after every case, so no run, failing or not, may leave either output file.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(dir.filePath("never.jpg")));
    }
    // --help succeeds even without an input or an output.
    EXPECT_EQ(RunRender({"--help"}).code, 0);
}

}  // namespace
}  // namespace tilora
