// The drawing mode with real mouse and key events: strokes, lines, ellipses
// and shapes drawn in model units at any view, selecting, moving, restyling
// and deleting them, each one undo step; handles work outside the mode only.
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <numbers>

#include "shell/drawing_toolbar.hpp"
#include "shell/recovery.hpp"
#include "shell/view_preferences.hpp"
#include "storage/tile_file.hpp"
#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

// Adds helpers that convert model points to drawing-area pixels and back, following the current
// zoom and pan, and that drive presses, drags and clicks through real mouse events.
class DrawingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The shortcuts work in the active window.
        form->activateWindow();
        // Waits until the window system reports the window active; without that, key clicks would
        // not reach the window's shortcuts.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void EnterDrawingMode() {
        QTest::keyClick(form.get(), Qt::Key_D);
        ASSERT_TRUE(form->drawingMode());
        // Runs the pending layout so the area has shrunk before PixelOf reads the frame settings.
        QCoreApplication::processEvents();  // the tool bar takes its room
    }

    DrawingToolBar* bar() const { return form->drawingToolBar(); }
    QAction* tool(const char* name) const { return child<QAction>(name); }

    // The pixel of the drawing area where model point m is drawn.
    QPoint PixelOf(Point m) const {
        // Applies the current scale and origin, then rounds to the nearest pixel; with
        // DisplayScale 1 and origin (413, 326), model (0, 50) gives pixel (413, 376).
        const ViewSettings v = form->CurrentFrameSettings();
        return QPoint(static_cast<int>(std::lround(v.DisplayScale * m.x + OriginX(v))),
                      static_cast<int>(std::lround(v.DisplayScale * m.y + OriginY(v))));
    }
    // The model point a pixel stands for (as the window reads a press).
    Point ModelOf(QPoint p) const {
        const ViewSettings v = form->CurrentFrameSettings();
        // The exact inverse of PixelOf without rounding, so ModelOf(PixelOf(m)) equals m only up
        // to the rounding.
        return {(p.x() - static_cast<double>(OriginX(v))) / v.DisplayScale,
                (p.y() - static_cast<double>(OriginY(v))) / v.DisplayScale};
    }

    // path must not be empty: it presses at the first point, moves through the rest and releases
    // at the last.
    void Drag(const std::vector<QPoint>& path) {
        QTest::mousePress(view(), Qt::LeftButton, {}, path.front());
        for (std::size_t i = 1; i < path.size(); ++i) QTest::mouseMove(view(), path[i]);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, path.back());
    }
    // Produces steps + 1 evenly spaced pixels, both ends included; steps must not be zero.
    void DragModel(Point from, Point to, int steps = 8) {
        std::vector<QPoint> path;
        for (int i = 0; i <= steps; ++i)
            path.push_back(PixelOf({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}));
        Drag(path);
    }
    // Press and release at the same pixel with no move, which the window reads as a click rather
    // than a stroke.
    void Click(Point m) { QTest::mouseClick(view(), Qt::LeftButton, {}, PixelOf(m)); }

    const DecorationList& decorations() const { return design().Decorations; }
};

TEST_F(DrawingTest, DTogglesTheDrawingModeAndEscLeavesIt) {
    EXPECT_FALSE(form->drawingMode());
    EXPECT_FALSE(bar()->isVisible()) << "the tool bar takes no room while the outline is shaped";
    // Screen position of model (0, 50) before the mode changes the size of the area.
    const QPoint tileOnScreen = view()->mapToGlobal(PixelOf({0, 50}));
    const int areaHeight = view()->height();
    EnterDrawingMode();
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_LT(view()->height(), areaHeight) << "the tool bar takes its room from the drawing area";
    // One pixel of rounding is allowed while the tool bar is shown; after leaving the mode the
    // position must match exactly.
    EXPECT_LE((view()->mapToGlobal(PixelOf({0, 50})) - tileOnScreen).manhattanLength(), 1)
        << "the tiling stays where it is on the screen";
    EXPECT_TRUE(action("drawingModeAction")->isChecked());
    EXPECT_TRUE(form->statusLine().contains(QStringLiteral("Zeichnen"))) << form->statusLine().toStdString();
    QTest::keyClick(form.get(), Qt::Key_D);
    EXPECT_FALSE(form->drawingMode());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(view()->mapToGlobal(PixelOf({0, 50})), tileOnScreen);

    EnterDrawingMode();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->drawingMode());
    // Esc outside the mode changes nothing.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->drawingMode());
    // Toggling the mode pushes no undo step.
    EXPECT_EQ(form->undoStack()->count(), 0) << "the mode itself is no step";
}

// A view to set up before drawing: a zoom factor about the area's centre, then a pan in pixels.
struct ViewCase {
    const char* name;
    double zoom;  // about the area's centre
    QPoint pan;
};

TEST_F(DrawingTest, AFreehandDragAddsOneStrokeOfFewPointsInModelUnitsAtAnyView) {
    EnterDrawingMode();
    const ViewCase views[] = {{"classic", 1, {0, 0}}, {"zoomed in", 2.5, {0, 0}}, {"zoomed out and moved", 0.6, {-90, 40}}};
    for (const ViewCase& c : views) {
        SCOPED_TRACE(c.name);
        // Each case starts from the reset view, so the zooms of earlier cases do not add up.
        form->resetView();
        const QSize area = view()->DeviceSize();
        form->zoomBy(c.zoom, area.width() / 2, area.height() / 2);
        form->panBy(c.pan.x(), c.pan.y());
        const std::size_t before = decorations().size();
        const int steps = form->undoStack()->count();

        // A quarter circle of radius 30 about (10, -5), 120 moves.
        std::vector<QPoint> path;
        // 121 pixels running from model (40, -5) at angle 0 to (10, 25) at a quarter turn.
        for (int i = 0; i <= 120; ++i) {
            const double a = std::numbers::pi / 2 * i / 120;
            path.push_back(PixelOf({10 + 30 * std::cos(a), -5 + 30 * std::sin(a)}));
        }
        Drag(path);

        ASSERT_EQ(decorations().size(), before + 1);
        const Decoration& d = decorations().back();
        EXPECT_EQ(d.Kind, DecorationKind::Freehand);
        EXPECT_GE(d.Points.size(), 3u);
        EXPECT_LE(d.Points.size(), 16u) << "simplified to a few points";
        // The end points are kept exactly as the press and release pixels read back by ModelOf.
        EXPECT_EQ(d.Points.front(), ModelOf(path.front()));
        EXPECT_EQ(d.Points.back(), ModelOf(path.back()));
        // On the arc, up to the rounding to pixels and the tolerance of a pixel.
        const double pixel = 1 / form->CurrentFrameSettings().DisplayScale;
        for (const Point& p : d.Points) EXPECT_NEAR(std::hypot(p.x - 10, p.y + 5), 30, 2.5 * pixel);
        // 1.5 is the line width used when nothing has been changed.
        EXPECT_EQ(d.LineWidth, 1.5);
        EXPECT_EQ(form->undoStack()->count(), steps + 1);
        EXPECT_EQ(form->undoStack()->undoText(), QStringLiteral("Verzierung zeichnen"));
        EXPECT_TRUE(form->hasUnsavedChanges());
    }
}

TEST_F(DrawingTest, LinesEllipsesAndShapesTakeTheirToolsAndTheStyle) {
    EnterDrawingMode();
    // The line colour "dunkler als die Kachel", width 3, fill in a fixed colour.
    action("lineDarkerAction")->trigger();
    child<QDoubleSpinBox>("lineWidthSpin")->setValue(3);
    // The colour the fill colour pick gets in this fixture.
    colourAnswer = QColor(255, 0, 0);
    action("fillColourPickAction")->trigger();
    EXPECT_TRUE(action("fillFixedAction")->isChecked()) << "choosing a fill colour fills";

    tool("lineTool")->trigger();
    DragModel({-20, 0}, {20, 10});
    tool("ellipseTool")->trigger();
    // The drag spans the box from (0, 0) to (10, 6), so the ellipse gets centre (5, 3) and radii 5
    // and 3, as checked below.
    DragModel({0, 0}, {10, 6});
    tool("shapeTool")->trigger();
    // Corners clicked, the last one double-clicked: press, release, the
    // double-click's press and its release, as the window system sends them.
    Click({0, 0});
    Click({20, 0});
    Click({0, 20});
    QTest::mouseDClick(view(), Qt::LeftButton, {}, PixelOf({0, 20}));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, PixelOf({0, 20}));
    // And one closed with Enter.
    Click({30, 30});
    Click({40, 30});
    Click({40, 40});
    EXPECT_EQ(decorations().size(), 3u) << "not closed yet";
    // Enter closes the open shape with the three corners clicked so far.
    QTest::keyClick(form.get(), Qt::Key_Return);

    ASSERT_EQ(decorations().size(), 4u);
    const Decoration& line = decorations()[0];
    EXPECT_EQ(line.Kind, DecorationKind::Line);
    EXPECT_EQ(line.Points, (std::vector<Point>{{-20, 0}, {20, 10}}));
    EXPECT_EQ(line.LineWidth, 3);
    EXPECT_TRUE(line.LineColour.DarkerThanTile);
    // The fixed fill chosen above does not apply to a line.
    EXPECT_FALSE(line.Filled) << "a line is never filled";
    const Decoration& eye = decorations()[1];
    EXPECT_EQ(eye.Kind, DecorationKind::Ellipse);
    EXPECT_EQ(eye.Points, (std::vector<Point>{{5, 3}}));
    EXPECT_EQ(eye.RadiusX, 5);
    EXPECT_EQ(eye.RadiusY, 3);
    EXPECT_TRUE(eye.Filled);
    EXPECT_EQ(eye.FillColour, (DecorationColour{false, ColorFromRgb(255, 0, 0)}));
    EXPECT_EQ(decorations()[2].Kind, DecorationKind::Shape);
    EXPECT_EQ(decorations()[2].Points, (std::vector<Point>{{0, 0}, {20, 0}, {0, 20}}));
    EXPECT_EQ(decorations()[3].Points, (std::vector<Point>{{30, 30}, {40, 30}, {40, 40}}));
    EXPECT_EQ(form->undoStack()->count(), 4) << "one step each";
}

TEST_F(DrawingTest, ShiftMakesTheEllipseACircleOnTheLongerSide) {
    EnterDrawingMode();
    tool("ellipseTool")->trigger();
    QTest::mousePress(view(), Qt::LeftButton, {}, PixelOf({0, 0}));
    QTest::mouseMove(view(), PixelOf({4, -3}));
    QTest::mouseMove(view(), PixelOf({12, -5}));
    // Only the release carries Shift: the box 12 wide and 5 high becomes 12 by 12 in the drag's
    // direction, so centre (6, -6) and radius 6.
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::ShiftModifier, PixelOf({12, -5}));
    ASSERT_EQ(decorations().size(), 1u);
    EXPECT_EQ(decorations()[0].Points, (std::vector<Point>{{6, -6}}));
    EXPECT_EQ(decorations()[0].RadiusX, 6);
    EXPECT_EQ(decorations()[0].RadiusY, 6);
}

TEST_F(DrawingTest, AClickSelectsInsteadOfDrawingAndUndoEndsASelectionThatIsGone) {
    EnterDrawingMode();
    tool("lineTool")->trigger();
    DragModel({0, 0}, {30, 0});
    ASSERT_EQ(decorations().size(), 1u);
    // A click with the line tool draws nothing and selects the line.
    Click({10, 1});
    EXPECT_EQ(decorations().size(), 1u);
    EXPECT_EQ(form->selectedDecoration(), std::optional<std::size_t>(0));
    EXPECT_TRUE(action("deleteDecorationAction")->isEnabled());
    EXPECT_EQ(form->undoStack()->count(), 1) << "selecting is no step";
    // A click beside it selects nothing.
    Click({10, 20});
    EXPECT_EQ(form->selectedDecoration(), std::nullopt);
    EXPECT_FALSE(action("deleteDecorationAction")->isEnabled());

    // Drawing ends the selection: the controls then style the new one.
    Click({10, 1});
    DragModel({0, 10}, {30, 10});
    EXPECT_EQ(form->selectedDecoration(), std::nullopt);
    // With no selection, the width goes to the style for new decorations; the first line keeps
    // 1.5.
    child<QDoubleSpinBox>("lineWidthSpin")->setValue(5);
    EXPECT_EQ(decorations()[0].LineWidth, 1.5);
    form->undoStack()->undo();
    ASSERT_EQ(decorations().size(), 1u);

    Click({10, 1});
    // The undo removes the selected line itself, so the selection must end and deleting must be
    // disabled.
    form->undoStack()->undo();
    EXPECT_TRUE(decorations().empty());
    EXPECT_EQ(form->selectedDecoration(), std::nullopt);
    EXPECT_FALSE(action("deleteDecorationAction")->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_Delete);  // nothing to delete
    // Index 0 shows that Delete pushed no step.
    EXPECT_EQ(form->undoStack()->index(), 0);
}

TEST_F(DrawingTest, AddMoveChangeAndDeleteAreOneStepEachAndUndoAndRedoExactly) {
    EnterDrawingMode();
    // states[k] is the decoration list after k steps; states[0] is the empty start.
    std::vector<DecorationList> states{decorations()};
    tool("lineTool")->trigger();
    DragModel({0, 0}, {30, 0});
    states.push_back(decorations());
    tool("ellipseTool")->trigger();
    DragModel({-10, -10}, {0, 0});
    states.push_back(decorations());

    // Select the line and drag it 20 units down.
    tool("selectTool")->trigger();
    Click({15, 0});
    ASSERT_EQ(form->selectedDecoration(), std::optional<std::size_t>(0));
    EXPECT_EQ(states.back(), decorations()) << "a click selects and moves nothing";
    // Dragging from (15, 0) to (15, 20) moves both end points by (0, 20).
    DragModel({15, 0}, {15, 20});
    EXPECT_EQ(decorations()[0].Points, (std::vector<Point>{{0, 20}, {30, 20}}));
    EXPECT_EQ(form->undoStack()->undoText(), QStringLiteral("Verzierung verschieben"));
    states.push_back(decorations());

    // The width applies to the selected line.
    child<QDoubleSpinBox>("lineWidthSpin")->setValue(4);
    EXPECT_EQ(decorations()[0].LineWidth, 4);
    EXPECT_EQ(decorations()[1].LineWidth, 1.5);
    EXPECT_EQ(form->undoStack()->undoText(), QStringLiteral("Verzierung ändern"));
    states.push_back(decorations());

    // Selecting the ellipse shows its width; Entf deletes it.
    Click({0, -5});
    ASSERT_EQ(form->selectedDecoration(), std::optional<std::size_t>(1));
    // Selecting loads the decoration's own width into the control.
    EXPECT_EQ(child<QDoubleSpinBox>("lineWidthSpin")->value(), 1.5);
    QTest::keyClick(form.get(), Qt::Key_Delete);
    EXPECT_EQ(decorations().size(), 1u);
    EXPECT_EQ(form->selectedDecoration(), std::nullopt);
    EXPECT_EQ(form->undoStack()->undoText(), QStringLiteral("Verzierung löschen"));
    states.push_back(decorations());

    ASSERT_EQ(form->undoStack()->count(), 5);
    // Undo walks back through states[4] to states[0], and redo forward again to states[5].
    for (int k = 4; k >= 0; --k) {
        form->undoStack()->undo();
        EXPECT_EQ(decorations(), states[static_cast<std::size_t>(k)]) << "undo to " << k;
    }
    // Undoing every step brings back the saved state.
    EXPECT_FALSE(form->hasUnsavedChanges());
    for (int k = 1; k <= 5; ++k) {
        form->undoStack()->redo();
        EXPECT_EQ(decorations(), states[static_cast<std::size_t>(k)]) << "redo to " << k;
    }
}

TEST_F(DrawingTest, EscDuringAStrokeDropsItWithoutAStep) {
    EnterDrawingMode();
    const QPoint from = PixelOf({0, 0});
    QTest::mousePress(view(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view(), from + QPoint(30, 10));
    // The stroke is in the design while it is being drawn.
    EXPECT_EQ(decorations().size(), 1u) << "the stroke is in the design while it is drawn";
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(decorations().empty());
    EXPECT_TRUE(form->drawingMode()) << "the first Esc only drops the stroke";
    // The release after Esc adds nothing back.
    QTest::mouseRelease(view(), Qt::LeftButton, {}, from + QPoint(30, 10));
    EXPECT_TRUE(decorations().empty());
    EXPECT_EQ(form->undoStack()->count(), 0);
}

// What the window draws can always be saved: the file's limits hold, and a
// flat ellipse is no decoration.
TEST_F(DrawingTest, OnlyDecorationsTheFileCanHoldAreAdded) {
    EnterDrawingMode();
    tool("ellipseTool")->trigger();
    // From (0, 0) to (20, 0) the box has zero height.
    DragModel({0, 0}, {20, 0});
    EXPECT_TRUE(decorations().empty()) << "a flat ellipse";

    Decoration line;
    line.Kind = DecorationKind::Line;
    line.Points = {{0, 0}, {1, 1}};
    // The list is filled up to the limit directly, without undo steps, which is why the count
    // stays 0.
    design().Decorations.assign(kMaxDecorations, line);
    tool("lineTool")->trigger();
    DragModel({-20, -20}, {20, -20});
    EXPECT_EQ(decorations().size(), kMaxDecorations);
    EXPECT_TRUE(form->statusBar()->currentMessage().contains(QStringLiteral("höchstens 200 Verzierungen")))
        << form->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(form->undoStack()->count(), 0);

    // Points beyond the file's range: the stroke is refused with the reason.
    design().Decorations.clear();
    // Zoom far out about the corner, then pan so model x 2e6 comes into the area.
    form->zoomBy(1e-3, 0, 0);
    form->panBy(static_cast<int>(-2.0e6 * form->CurrentFrameSettings().DisplayScale), 0);
    DragModel({2.0e6, 0}, {2.0e6 + 2000, 1000});
    EXPECT_TRUE(decorations().empty());
    EXPECT_TRUE(form->statusBar()->currentMessage().contains(QStringLiteral("außerhalb")))
        << form->statusBar()->currentMessage().toStdString();
}

TEST_F(DrawingTest, DrawnDecorationsAreSavedAndOpenedUnchanged) {
    EnterDrawingMode();
    // No tool was chosen, so a freehand stroke is drawn, with 30 steps.
    DragModel({-20, 5}, {10, 17}, 30);
    tool("ellipseTool")->trigger();
    action("fillDarkerAction")->trigger();
    DragModel({3, -7}, {9, -2});
    tool("shapeTool")->trigger();
    Click({0, 0});
    Click({20, 1});
    Click({7, 19});
    QTest::keyClick(form.get(), Qt::Key_Return);
    ASSERT_EQ(decorations().size(), 3u);

    QTemporaryDir dir;
    // The path the save dialog gets in this fixture.
    saveAnswer = dir.filePath(QStringLiteral("fische.tlr"));
    form->saveTileAs();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form->hasUnsavedChanges());
    // A second window opens the saved file, so the decorations are compared with what was read
    // back from disk.
    MainWindow other;
    other.dialogs().ShowError = [this](QWidget*, const QString& message) { errors << message; };
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(other.openFile(saveAnswer));
    EXPECT_EQ(other.design().Decorations, decorations());
}

TEST_F(DrawingTest, TheRecoveryFileKeepsTheDecorations) {
    QTemporaryDir recoveryDir;
    form->startSession(QString(), recoveryDir.path());
    // Delay 0 lets the recovery file be written at once; the wait below allows up to 2000 ms.
    form->setRecoveryDelay(0);
    EnterDrawingMode();
    tool("ellipseTool")->trigger();
    DragModel({3, -7}, {9, -2});
    const QString recovery = form->recoveryFilePath();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(recovery); }, 2000));
    QFile file(recovery);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QString error;
    const std::optional<RecoveredDesign> recovered =
        ParseRecovery(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), error);
    ASSERT_TRUE(recovered) << error.toStdString();
    EXPECT_EQ(recovered->Tile.Decorations, decorations());
    EXPECT_EQ(recovered->Tile.Decorations.size(), 1u);
}

// The drawing area shows the base tile's decorations as thin outlines over
// the frame in the drawing mode, and the selection as a dashed box.
TEST_F(DrawingTest, TheDrawingModeOutlinesTheDecorationsOverTheFrame) {
    EnterDrawingMode();
    tool("lineTool")->trigger();
    DragModel({0, -10}, {30, -10});
    auto shown = [&](Point m) {
        const QPoint p = PixelOf(m);
        // grab renders the widget with its overlay; the mask drops alpha so it can be compared
        // with the frame's RrggbbOf value.
        return view()->grab().toImage().pixelColor(p).rgb() & 0xFFFFFF;
    };
    auto frame = [&](Point m) {
        const QPoint p = PixelOf(m);
        return RrggbbOf(form->PixelAt(p.x(), p.y()));
    };
    EXPECT_NE(shown({15, -10}), frame({15, -10})) << "the line is outlined";
    EXPECT_EQ(shown({15, -20}), frame({15, -20})) << "beside it the frame shows";
    tool("selectTool")->trigger();
    Click({15, -10});
    ASSERT_EQ(form->selectedDecoration(), std::optional<std::size_t>(0));
    // The box lies 4 pixels beyond the line's half width.
    const double scale = form->CurrentFrameSettings().DisplayScale;
    // 0.75 is half of the default width 1.5; 4 / scale turns the 4-pixel gap into model units.
    EXPECT_NE(shown({15, -10 - 0.75 - 4 / scale}), frame({15, -10 - 0.75 - 4 / scale})) << "the selection box";
    // Esc leaves the mode, and with it the outlines and the selection box disappear.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(shown({15, -20}), frame({15, -20}));
    EXPECT_EQ(shown({15, -10 - 0.75 - 4 / scale}), frame({15, -10 - 0.75 - 4 / scale}))
        << "outside the drawing mode nothing is drawn over the frame";
}

TEST_F(DrawingTest, EveryMoveOfAStrokeAsksForAFrame) {
    EnterDrawingMode();
    const QPoint from = PixelOf({0, 0});
    QTest::mousePress(view(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 3; ++i) {
        const auto frames = form->FramesDrawn();
        QTest::mouseMove(view(), from + QPoint(10 * i, 3 * i));
        // Each move asks for a frame, and the next event pass draws exactly one.
        EXPECT_TRUE(view()->FrameWanted());
        QCoreApplication::processEvents();
        EXPECT_EQ(form->FramesDrawn(), frames + 1);
    }
    QTest::mouseRelease(view(), Qt::LeftButton, {}, from + QPoint(30, 9));
}

// At start the drawing area is 826 x 653: point 5 of the parallelogram,
// model (0, 50), is the handle at pixel (413, 376).
TEST_F(DrawingTest, HandlesDragTheOutlineOutsideTheDrawingModeOnly) {
    const QPoint handle(413, 376);
    ASSERT_EQ(form->PixelAt(handle.x(), handle.y()), HandleColor);
    EnterDrawingMode();
    // In the drawing mode the area is smaller, so the handle's pixel is computed again.
    const QPoint handleNow = PixelOf({0, 50});
    Drag({handleNow, handleNow + QPoint(0, 10), handleNow + QPoint(0, 20)});
    EXPECT_EQ(form->editor().DragIndex, 0);
    EXPECT_EQ(design().Outline[5], (Point{0, 50})) << "in the drawing mode a press draws";
    EXPECT_EQ(decorations().size(), 1u);

    QTest::keyClick(form.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // processEvents lets the area take back the tool bar's room, so the handle is at (413, 376)
    // again.
    ASSERT_EQ(form->PixelAt(handle.x(), handle.y()), HandleColor);
    Drag({handle, handle + QPoint(0, 10), handle + QPoint(0, 20)});
    // 20 pixels down from (0, 50) gives (0, 70).
    EXPECT_EQ(design().Outline[5], (Point{0, 70}));
    EXPECT_EQ(decorations().size(), 1u) << "reshaping leaves the decorations where they are";
    // The stroke starts at (0, 50), the handle's old position, and keeps that point when the
    // outline moves.
    EXPECT_EQ(decorations()[0].Points.front(), (Point{0, 50}));
}

TEST_F(DrawingTest, ShowDecorationsSetsTheViewFlagAndIsRemembered) {
    QAction* show = action("showDecorationsAction");
    ASSERT_TRUE(show->isCheckable());
    EXPECT_TRUE(show->isChecked());
    EXPECT_TRUE(form->CurrentFrameSettings().ShowDecorations);
    show->setChecked(false);
    EXPECT_FALSE(form->CurrentFrameSettings().ShowDecorations);
    // Unchecking stores the preference at once.
    EXPECT_FALSE(LoadViewPreferences().ShowDecorations);
    {
        // A new window reads the stored preference when it is created.
        MainWindow next;
        EXPECT_FALSE(next.findChild<QAction*>(QStringLiteral("showDecorationsAction"))->isChecked());
    }
    show->setChecked(true);
    EXPECT_TRUE(form->CurrentFrameSettings().ShowDecorations);
    EXPECT_TRUE(LoadViewPreferences().ShowDecorations);
}

}  // namespace
}  // namespace tilora::testing
