// The window's drawing mode: drawing decorations in the base tile with the
// mouse, selecting, moving, restyling and deleting them, each an undo step.
#include <QAction>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStatusBar>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

#include "edit/decoration_edit.hpp"
#include "shell/drawing_toolbar.hpp"
#include "shell/main_window.hpp"
#include "shell/qpainter_canvas.hpp"
#include "shell/view_preferences.hpp"
#include "shell/widgets.hpp"
#include "storage/tile_file.hpp"

namespace tilora {

namespace {

// A press becomes a drag once the mouse is this many screen pixels away.
constexpr double kDragStartPixels = 3.0;

// The aids' colours: dark blue on a white halo, seen on every tile colour.
const QColor kAidColour(0, 0, 128);
const QColor kHaloColour(255, 255, 255, 170);

// Why the decorations could not be saved as they are (the limits of the
// tile file), or an empty string.
QString Unsavable(const DecorationList& decorations) {
    if (decorations.size() > kMaxDecorations)
        return QStringLiteral("Eine Kachel hat höchstens %1 Verzierungen.").arg(kMaxDecorations);
    std::size_t points = 0;
    for (std::size_t k = 0; k < decorations.size(); ++k) {
        const std::string why = CheckDecoration(decorations[k]);
        if (!why.empty()) return QStringLiteral("Verzierung %1 ").arg(k + 1) + QString::fromStdString(why);
        points += decorations[k].Points.size();
    }
    if (points > kMaxDecorationPoints)
        return QStringLiteral("Die Verzierungen haben zusammen höchstens %1 Punkte.").arg(kMaxDecorationPoints);
    return QString();
}

constexpr int kRefusalMessageMs = 10000;

}  // namespace

// The other methods here dereference the action, tool bar and shortcuts created in this method, so
// it has to run before any of them.
void MainWindow::buildDrawingTools() {
    m_showDecorationsAction = new QAction(QStringLiteral("Ver&zierungen anzeigen"), this);
    m_showDecorationsAction->setObjectName(QStringLiteral("showDecorationsAction"));
    m_showDecorationsAction->setStatusTip(
        QStringLiteral("Die Verzierungen in den Kacheln zeigen oder verbergen, etwa zum Formen des Umrisses"));
    m_showDecorationsAction->setCheckable(true);
    // The checked state starts from the saved view preferences, and each toggle writes the new
    // state back before repainting.
    m_showDecorationsAction->setChecked(LoadViewPreferences().ShowDecorations);
    connect(m_showDecorationsAction, &QAction::toggled, this, [this](bool shown) {
        // The preferences are loaded afresh on each toggle, so only ShowDecorations changes and
        // every other saved field is written back as it was.
        ViewPreferences p = LoadViewPreferences();
        p.ShowDecorations = shown;
        SaveViewPreferences(p);
        paintTiling();
    });

    m_drawingModeAction = new QAction(QStringLiteral("Zeich&nen"), this);
    m_drawingModeAction->setObjectName(QStringLiteral("drawingModeAction"));
    m_drawingModeAction->setStatusTip(
        QStringLiteral("In die Anfangsmasche zeichnen: Augen, Flossen, Linien; jede Kachel zeigt sie (Esc beendet)"));
    m_drawingModeAction->setToolTip(QStringLiteral("Zeichnen beenden (Esc)"));
    m_drawingModeAction->setCheckable(true);
    m_drawingModeAction->setShortcut(QKeySequence(Qt::Key_D));
    // The D key, the tool bar button and drawingEscape's setChecked(false) all reach
    // setDrawingMode through this one signal.
    connect(m_drawingModeAction, &QAction::toggled, this, [this](bool on) { setDrawingMode(on); });

    // The tool bar is there in the drawing mode only, so that the drawing
    // area keeps its size while the outline is shaped.
    m_drawingToolBar = new DrawingToolBar(this);
    // The mode action goes in front of the tool bar's first action, and the separator goes before
    // the action now at index 1; value() yields null past the end, and inserting before null
    // appends.
    m_drawingToolBar->insertAction(m_drawingToolBar->actions().value(0), m_drawingModeAction);
    m_drawingToolBar->insertSeparator(m_drawingToolBar->actions().value(1));
    // Hiding its toggle action keeps the tool bar out of the window's tool bar menu, so only
    // setDrawingMode shows or hides it.
    m_drawingToolBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_drawingToolBar);
    m_drawingToolBar->hide();
    // The tool bar asks for colours through this callback, which uses the window's dialogs.
    m_drawingToolBar->pickColour = [this](const QColor& initial) { return m_dialogs.PickColor(this, initial); };
    // Switching tools drops any gesture in progress and any half-clicked shape, so neither
    // outlives the tool that began it.
    connect(m_drawingToolBar, &DrawingToolBar::toolChanged, this, [this] {
        cancelDrawingGesture();
        m_drawing.ClickedShape.clear();
        updateDrawingShortcuts();
        updateStatusLine();
        m_tilingView->update();
    });
    connect(m_drawingToolBar, &DrawingToolBar::styleEdited, this, [this] { styleEdited(); });
    connect(m_drawingToolBar->deleteAction(), &QAction::triggered, this, [this] { deleteSelectedDecoration(); });

    m_drawingEscapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_drawingEscapeShortcut->setObjectName(QStringLiteral("drawingEscapeShortcut"));
    connect(m_drawingEscapeShortcut, &QShortcut::activated, this, [this] { drawingEscape(); });
    // Return and Enter both close a clicked shape; like Escape, they are enabled only through
    // updateDrawingShortcuts.
    m_closeShapeShortcuts = {new QShortcut(QKeySequence(Qt::Key_Return), this),
                             new QShortcut(QKeySequence(Qt::Key_Enter), this)};
    for (QShortcut* s : m_closeShapeShortcuts)
        connect(s, &QShortcut::activated, this, [this] { closeClickedShape(); });
    // The mode action starts unchecked, so this leaves all three shortcuts disabled.
    updateDrawingShortcuts();
}

bool MainWindow::drawingMode() const { return m_drawingModeAction->isChecked(); }

// The stored index is returned only while it lies inside the current list, so callers can index
// Decorations with it directly; a stale index reads as no selection.
std::optional<std::size_t> MainWindow::selectedDecoration() const {
    if (m_drawing.Selected && *m_drawing.Selected < m_design.Decorations.size()) return m_drawing.Selected;
    return std::nullopt;
}

void MainWindow::setDrawingMode(bool on) {
    if (on) {
        // A handle held while the mode starts is let go where it is.
        if (HandleRelease(m_editor)) {
            m_tilingView->unsetCursor();
            paintTiling();
            recordStep(QStringLiteral("Punkt ziehen"));
        }
        m_tilingView->SetHoverRing(std::nullopt, 0);
        m_tilingView->setCursor(Qt::CrossCursor);
    } else {
        cancelDrawingGesture();
        // Leaving the mode resets the whole state: the selection, the clicked corners and the
        // press data.
        m_drawing = DrawingState{};
        m_drawingToolBar->deleteAction()->setEnabled(false);
        m_tilingView->unsetCursor();
    }
    // The tool bar takes its room from the top of the drawing area; the
    // view moves with it, so that the tiling stays where it is on the screen.
    const int heightBefore = m_tilingView->height();
    m_drawingToolBar->setVisible(on);
    if (QLayout* l = layout()) l->activate();
    const int change = m_tilingView->height() - heightBefore;
    // Before the window has been activated, the offset is left alone even when the height changes.
    if (change != 0 && m_activated) {
        m_viewOffset.ry() += change / 2.0;
        paintTiling();
    }
    updateDrawingShortcuts();
    updateStatusLine();
    m_tilingView->update();
}

void MainWindow::updateDrawingShortcuts() {
    const bool on = m_drawingModeAction->isChecked();
    m_drawingEscapeShortcut->setEnabled(on);
    // The close shortcuts need the mode on and at least one clicked corner.
    for (QShortcut* s : m_closeShapeShortcuts) s->setEnabled(on && !m_drawing.ClickedShape.empty());
}

// x and y are device pixels; subtracting the frame origin and dividing by DisplayScale gives model
// units. Example: origin x 100, scale 2, x 300 gives 100. toView in paintDrawingOverlay is the
// inverse, followed by division by the pixel ratio.
Point MainWindow::modelAt(int x, int y) const {
    const ViewSettings v = CurrentFrameSettings();
    return Point{(x - static_cast<double>(OriginX(v))) / v.DisplayScale,
                 (y - static_cast<double>(OriginY(v))) / v.DisplayScale};
}

// Example: a display scale of 4 gives 0.25 model units per pixel, so pick and stroke tolerances
// shrink in the model as the view zooms in.
double MainWindow::modelPerScreenPixel() const { return 1.0 / m_displayScale; }

// A selection also loads its style into the tool bar, so later styleEdited calls start from it;
// clearing the selection leaves the controls showing what they had.
void MainWindow::selectDecoration(std::optional<std::size_t> k) {
    m_drawing.Selected = k;
    m_drawingToolBar->deleteAction()->setEnabled(k.has_value());
    if (k) m_drawingToolBar->showStyle(m_design.Decorations[*k]);
    m_tilingView->update();
}

// Every press records where it began, in model units and device pixels, and restarts Raw with the
// press point; the tool then decides whether a gesture begins.
void MainWindow::drawingPressed(int x, int y) {
    const Point at = modelAt(x, y);
    const bool doubleClick = m_viewDoubleClick;
    m_drawing.PressAt = at;
    m_drawing.PressPixel = QPoint(x, y);
    m_drawing.MovedAway = false;
    m_drawing.Raw = {at};
    const Decoration style = m_drawingToolBar->style();
    // Appends a provisional decoration at the back of the list for the following moves to reshape;
    // drawingReleased pops it again. At kMaxDecorations it refuses and leaves Gesture at None, so
    // the moves and the release do nothing.
    auto startDrawing = [&](DrawingGesture gesture, Decoration d) {
        if (m_design.Decorations.size() >= kMaxDecorations) {
            statusBar()->showMessage(
                QStringLiteral("Eine Kachel hat höchstens %1 Verzierungen.").arg(kMaxDecorations), kRefusalMessageMs);
            return;
        }
        // The controls now style the new decoration, not a selected one.
        selectDecoration(std::nullopt);
        // The tool bar's style was read before the selection was cleared and is copied onto the
        // decoration before it joins the list.
        ApplyStyle(d, style);
        m_design.Decorations.push_back(std::move(d));
        m_drawing.Gesture = gesture;
        m_tilingView->RequestFrame();
    };
    switch (m_drawingToolBar->tool()) {
        case DrawingTool::Freehand: {
            Decoration d;
            d.Kind = DecorationKind::Freehand;
            d.Points = {at};
            startDrawing(DrawingGesture::Stroke, d);
            break;
        }
        case DrawingTool::Line: {
            Decoration d;
            d.Kind = DecorationKind::Line;
            // A line starts as two equal points; moves replace only the second.
            d.Points = {at, at};
            startDrawing(DrawingGesture::Line, d);
            break;
        }
        // A zero-size box at the press point; each move rebuilds the ellipse from the press point
        // and the cursor.
        case DrawingTool::Ellipse: startDrawing(DrawingGesture::Ellipse, EllipseInBox(at, at)); break;
        case DrawingTool::Shape:
            // With corners already clicked, a press adds a corner or closes the shape; otherwise a
            // freehand shape drag starts, which a click without movement turns into the first
            // corner on release.
            if (!m_drawing.ClickedShape.empty()) {
                // The second press of a double-click closes the shape whose
                // last corner its first press set.
                if (doubleClick) closeClickedShape();
                else m_drawing.ClickedShape.push_back(at);
                updateDrawingShortcuts();
                m_tilingView->update();
            } else {
                Decoration d;
                d.Kind = DecorationKind::Shape;
                d.Points = {at};
                startDrawing(DrawingGesture::ShapeDrag, d);
            }
            break;
        case DrawingTool::Select: {
            // The pick radius is DecorationPickPixels screen pixels in model units. A hit starts a
            // Move from a copy of the decoration; a miss clears the selection.
            const std::optional<std::size_t> k =
                DecorationAt(m_design.Decorations, at, DecorationPickPixels * modelPerScreenPixel());
            selectDecoration(k);
            if (k) {
                m_drawing.Gesture = DrawingGesture::Move;
                m_drawing.Original = m_design.Decorations[*k];
                m_tilingView->setCursor(Qt::ClosedHandCursor);
            }
            break;
        }
    }
    updateStatusLine();
}

void MainWindow::drawingMoved(int x, int y) {
    const Point at = modelAt(x, y);
    m_drawing.Cursor = at;
    // With no gesture, a move only updates the rubber band and the cursor, open hand over a
    // decoration with the select tool.
    if (m_drawing.Gesture == DrawingGesture::None) {
        if (!m_drawing.ClickedShape.empty()) m_tilingView->update();  // the rubber band
        if (m_drawingToolBar->tool() == DrawingTool::Select) {
            const bool over =
                DecorationAt(m_design.Decorations, at, DecorationPickPixels * modelPerScreenPixel()).has_value();
            m_tilingView->setCursor(over ? Qt::OpenHandCursor : Qt::ArrowCursor);
        } else {
            m_tilingView->setCursor(Qt::CrossCursor);
        }
        return;
    }
    const double ratio = m_tilingView->PixelRatio();
    // MovedAway stays set for the rest of the gesture. x and y are device pixels, so the threshold
    // scales with the ratio: at ratio 2 it is 6 device pixels.
    if (!m_drawing.MovedAway &&
        std::hypot(x - m_drawing.PressPixel.x(), y - m_drawing.PressPixel.y()) >= kDragStartPixels * ratio)
        m_drawing.MovedAway = true;
    if (m_drawing.Gesture == DrawingGesture::Move) {
        const std::optional<std::size_t> k = selectedDecoration();
        if (!k) return;
        // Each move shifts the untouched Original by the whole distance from the press, not the
        // last moved copy, so the result depends only on the press point and the cursor.
        Decoration moved = m_drawing.Original;
        MoveDecoration(moved, at.x - m_drawing.PressAt.x, at.y - m_drawing.PressAt.y);
        m_design.Decorations[*k] = std::move(moved);
    } else {
        // Any gesture other than None or Move was started by startDrawing, so the back of the list
        // is its provisional decoration.
        Decoration& d = m_design.Decorations.back();
        switch (m_drawing.Gesture) {
            case DrawingGesture::Stroke:
            case DrawingGesture::ShapeDrag:
                // Repeated positions are skipped, and Raw and Points grow together.
                if (!(m_drawing.Raw.back() == at)) {
                    m_drawing.Raw.push_back(at);
                    d.Points.push_back(at);
                }
                break;
            case DrawingGesture::Line: d.Points[1] = at; break;
            case DrawingGesture::Ellipse: {
                Point corner = at;
                // Example: press at (0,0) and cursor at (30,-10) give side 30 and corner (30,-30),
                // a square box with the drag's direction kept by copysign.
                if (m_viewModifiers & Qt::ShiftModifier) {
                    // A circle: the larger side for both.
                    const double dx = at.x - m_drawing.PressAt.x;
                    const double dy = at.y - m_drawing.PressAt.y;
                    const double side = std::max(std::abs(dx), std::abs(dy));
                    corner = Point{m_drawing.PressAt.x + std::copysign(side, dx),
                                   m_drawing.PressAt.y + std::copysign(side, dy)};
                }
                Decoration e = EllipseInBox(m_drawing.PressAt, corner);
                d.Points = e.Points;
                d.RadiusX = e.RadiusX;
                d.RadiusY = e.RadiusY;
                break;
            }
            default: break;
        }
    }
    // Every move is drawn, merged with the moves before the next paint.
    if (!m_paintSuppressed) m_tilingView->RequestFrame();
}

void MainWindow::drawingReleased(int x, int y) {
    const DrawingGesture gesture = m_drawing.Gesture;
    if (gesture == DrawingGesture::None) return;
    // The release position is applied as a last move before the gesture ends, so the final shape
    // includes it.
    drawingMoved(x, y);
    m_drawing.Gesture = DrawingGesture::None;
    // The simplification tolerance is StrokeTolerancePixels screen pixels, given in model units.
    const double tolerance = StrokeTolerancePixels * modelPerScreenPixel();
    if (gesture == DrawingGesture::Move) {
        m_tilingView->setCursor(Qt::OpenHandCursor);
        // A Move that never passed the drag threshold puts back the Original, so a small shift is
        // dropped, and no undo step is recorded.
        if (!m_drawing.MovedAway) {
            // A click selects; the decoration stays where it was.
            if (const std::optional<std::size_t> k = selectedDecoration()) m_design.Decorations[*k] = m_drawing.Original;
            paintTiling();
            return;
        }
        // If the moved list breaks the file limits, the decoration goes back to Original and the
        // reason stays in the status bar.
        if (const QString why = Unsavable(m_design.Decorations); !why.isEmpty()) {
            if (const std::optional<std::size_t> k = selectedDecoration()) m_design.Decorations[*k] = m_drawing.Original;
            statusBar()->showMessage(QStringLiteral("Die Verzierung bleibt, wo sie war: ") + why, kRefusalMessageMs);
        }
        paintTiling();
        recordStep(QStringLiteral("Verzierung verschieben"));
        return;
    }
    // The provisional decoration comes off the list; it returns only if it passes the checks
    // below.
    Decoration drawn = std::move(m_design.Decorations.back());
    m_design.Decorations.pop_back();
    // A click with any drawing tool but Shape selects what lies under the press point, so the
    // freehand tool can also select.
    if (!m_drawing.MovedAway) {
        // A click: starts a clicked shape, or selects what lies under it.
        if (gesture == DrawingGesture::ShapeDrag) {
            m_drawing.ClickedShape = {m_drawing.PressAt};
            updateDrawingShortcuts();
        } else {
            selectDecoration(DecorationAt(m_design.Decorations, m_drawing.PressAt,
                                          DecorationPickPixels * modelPerScreenPixel()));
        }
        paintTiling();
        updateStatusLine();
        return;
    }
    bool keep = true;
    // A stroke must keep at least 2 simplified points, a freehand shape 3, and an ellipse two
    // positive radii; a line that moved away is always kept.
    if (gesture == DrawingGesture::Stroke) {
        drawn.Points = FreehandStroke(m_drawing.Raw, tolerance);
        keep = drawn.Points.size() >= 2;
    } else if (gesture == DrawingGesture::ShapeDrag) {
        drawn.Points = ClosedFreehandShape(m_drawing.Raw, tolerance);
        keep = drawn.Points.size() >= 3;
    } else if (gesture == DrawingGesture::Ellipse) {
        keep = drawn.RadiusX > 0 && drawn.RadiusY > 0;  // a flat one shows nothing
    }
    m_drawing.Raw.clear();
    if (keep) {
        m_design.Decorations.push_back(std::move(drawn));
        // The whole list is checked with the new decoration in it, and a refusal pops it again.
        if (const QString why = Unsavable(m_design.Decorations); !why.isEmpty()) {
            m_design.Decorations.pop_back();
            keep = false;
            statusBar()->showMessage(QStringLiteral("Die Verzierung wird nicht übernommen: ") + why,
                                     kRefusalMessageMs);
        }
    }
    paintTiling();
    updateStatusLine();
    if (keep) recordStep(QStringLiteral("Verzierung zeichnen"));
}

void MainWindow::closeClickedShape() {
    // Clearing after the move leaves ClickedShape surely empty, since a moved-from vector is only
    // valid, not empty.
    std::vector<Point> corners = std::move(m_drawing.ClickedShape);
    m_drawing.ClickedShape.clear();
    // A double-click sets its corner twice.
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    updateDrawingShortcuts();
    m_tilingView->update();
    // Fewer than 3 corners drop the shape without a message; the shortcuts are already disabled.
    if (corners.size() < 3) return;
    Decoration d;
    d.Kind = DecorationKind::Shape;
    d.Points = std::move(corners);
    ApplyStyle(d, m_drawingToolBar->style());
    m_design.Decorations.push_back(std::move(d));
    if (const QString why = Unsavable(m_design.Decorations); !why.isEmpty()) {
        m_design.Decorations.pop_back();
        statusBar()->showMessage(QStringLiteral("Die Verzierung wird nicht übernommen: ") + why, kRefusalMessageMs);
        return;
    }
    paintTiling();
    recordStep(QStringLiteral("Verzierung zeichnen"));
}

void MainWindow::cancelDrawingGesture() {
    // Calls showSnapshot with m_shown, when set, rather than removing the gesture's provisional or
    // moved decoration here.
    if (m_drawing.Gesture == DrawingGesture::None) return;
    m_drawing.Gesture = DrawingGesture::None;
    m_drawing.Raw.clear();
    if (m_shown) showSnapshot(m_shown);
}

// Escape works in layers: first the gesture, then the clicked corners, and only then the drawing
// mode itself.
void MainWindow::drawingEscape() {
    if (m_drawing.Gesture != DrawingGesture::None) {
        cancelDrawingGesture();
        return;
    }
    if (!m_drawing.ClickedShape.empty()) {
        m_drawing.ClickedShape.clear();
        updateDrawingShortcuts();
        m_tilingView->update();
        return;
    }
    m_drawingModeAction->setChecked(false);
}

void MainWindow::styleEdited() {
    const std::optional<std::size_t> k = selectedDecoration();
    // Style edits change only a selected decoration and never during a gesture; an edit that
    // changes nothing records no step.
    if (!k || m_drawing.Gesture != DrawingGesture::None) return;
    Decoration& d = m_design.Decorations[*k];
    const Decoration before = d;
    ApplyStyle(d, m_drawingToolBar->style());
    if (d == before) return;
    paintTiling();
    recordStep(QStringLiteral("Verzierung ändern"));
}

void MainWindow::deleteSelectedDecoration() {
    const std::optional<std::size_t> k = selectedDecoration();
    if (!k || m_drawing.Gesture != DrawingGesture::None) return;
    // The selection is cleared after the erase, because the index no longer names the same
    // decoration.
    m_design.Decorations.erase(m_design.Decorations.begin() + static_cast<std::ptrdiff_t>(*k));
    selectDecoration(std::nullopt);
    paintTiling();
    recordStep(QStringLiteral("Verzierung löschen"));
}

// The gesture is dropped without showSnapshot, since the design has already been replaced. A
// still-valid selection is kept and its style reloaded, because the decoration at that index may
// now differ.
void MainWindow::designReplacedWhileDrawing() {
    m_drawing.Gesture = DrawingGesture::None;
    m_drawing.Raw.clear();
    if (!m_drawing.ClickedShape.empty()) {
        m_drawing.ClickedShape.clear();
        updateDrawingShortcuts();
    }
    if (m_drawing.Selected && !selectedDecoration()) selectDecoration(std::nullopt);
    else if (const std::optional<std::size_t> k = selectedDecoration()) m_drawingToolBar->showStyle(m_design.Decorations[*k]);
}

QString MainWindow::drawingHint() const {
    switch (m_drawingToolBar->tool()) {
        case DrawingTool::Freehand:
            return QStringLiteral("Zeichnen: mit gedrückter Maustaste in der Anfangsmasche zeichnen; ein Klick wählt "
                                  "eine Verzierung. Esc beendet das Zeichnen.");
        case DrawingTool::Line:
            return QStringLiteral("Zeichnen: eine Linie vom Drücken bis zum Loslassen ziehen. Esc beendet das "
                                  "Zeichnen.");
        case DrawingTool::Ellipse:
            return QStringLiteral("Zeichnen: eine Ellipse aufziehen, mit Umschalt einen Kreis. Esc beendet das "
                                  "Zeichnen.");
        case DrawingTool::Shape:
            // Only the Shape hint depends on state: whether corners have been clicked.
            return m_drawing.ClickedShape.empty()
                       ? QStringLiteral("Zeichnen: die Ecken einer Fläche anklicken oder die Fläche frei umfahren. "
                                        "Esc beendet das Zeichnen.")
                       : QStringLiteral("Zeichnen: weitere Ecken anklicken; Doppelklick oder Eingabe schließt die "
                                        "Fläche, Esc verwirft sie.");
        case DrawingTool::Select:
            return QStringLiteral("Zeichnen: eine Verzierung anklicken, ziehen verschiebt sie, Entf löscht sie. "
                                  "Esc beendet das Zeichnen.");
    }
    // Reached only for a tool value outside the listed cases.
    return QString();
}

// Only in drawing mode: thin outlines for the decorations, the one being drawn at its real width,
// the clicked corners with a rubber band, and the selection box.
void MainWindow::paintDrawingOverlay(QPainter& p) {
    if (!m_drawingModeAction->isChecked()) return;
    const ViewSettings v = CurrentFrameSettings();
    const double ratio = m_tilingView->PixelRatio();
    // Model units to device-independent pixels, like the frame's mapping.
    auto toView = [&](Point m) {
        // Example: scale 2, origin x 100, ratio 2 and model x 50 give (100 + 100) / 2 = 100.
        return QPointF((v.DisplayScale * m.x + OriginX(v)) / ratio, (v.DisplayScale * m.y + OriginY(v)) / ratio);
    };
    auto pathOf = [&](const Decoration& d) {
        QPainterPath path;
        // An ellipse is traced through its rim points. Shapes and ellipses are closed; freehand
        // strokes and lines are left open.
        std::vector<Point> points = d.Kind == DecorationKind::Ellipse ? EllipseRim(d) : d.Points;
        if (points.empty()) return path;
        path.moveTo(toView(points.front()));
        for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(toView(points[i]));
        if (d.Kind == DecorationKind::Ellipse || d.Kind == DecorationKind::Shape) path.closeSubpath();
        return path;
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Each aid line is drawn twice, a 3-pixel halo and then a 1-pixel line on top, so it shows on
    // any tile colour.
    auto thin = [&](const QPainterPath& path, Qt::PenStyle style) {
        p.setPen(QPen(kHaloColour, 3.0));
        p.drawPath(path);
        p.setPen(QPen(kAidColour, 1.0, style));
        p.drawPath(path);
    };
    // During a drawing gesture the provisional last decoration is left out of the outlines and
    // drawn below on its own; a Move changes a decoration in place, so nothing is left out.
    const bool drawing = m_drawing.Gesture != DrawingGesture::None && m_drawing.Gesture != DrawingGesture::Move &&
                         !m_design.Decorations.empty();
    const std::size_t count = m_design.Decorations.size() - (drawing ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) thin(pathOf(m_design.Decorations[i]), Qt::SolidLine);

    // What is being drawn, at its width and in its line colour.
    if (drawing) {
        const Decoration& d = m_design.Decorations.back();
        const QPainterPath path = pathOf(d);
        // A colour darker than the tile depends on each tile, so the overlay shows it in a fixed
        // grey.
        const QColor line = d.LineColour.DarkerThanTile ? QColor(60, 60, 60) : ToQColor(d.LineColour.Fixed);
        // The width is converted from model units to device-independent pixels and is never under
        // 1.
        p.setPen(QPen(line, std::max(1.0, d.LineWidth * v.DisplayScale / ratio), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawPath(path);
    }

    // The corners of a shape being clicked, and the side to the cursor.
    if (!m_drawing.ClickedShape.empty()) {
        QPainterPath path;
        path.moveTo(toView(m_drawing.ClickedShape.front()));
        for (std::size_t i = 1; i < m_drawing.ClickedShape.size(); ++i) path.lineTo(toView(m_drawing.ClickedShape[i]));
        if (m_drawing.Cursor) path.lineTo(toView(*m_drawing.Cursor));
        thin(path, Qt::DashLine);
        for (const Point& c : m_drawing.ClickedShape) {
            p.setPen(QPen(kAidColour, 1.0));
            p.setBrush(Qt::white);
            // Each corner is a 5-pixel white square centred on it.
            p.drawRect(QRectF(toView(c) - QPointF(2.5, 2.5), QSizeF(5, 5)));
        }
        p.setBrush(Qt::NoBrush);
    }

    // The selection: a dashed box around it and its points.
    if (const std::optional<std::size_t> k = selectedDecoration()) {
        const Decoration& d = m_design.Decorations[*k];
        const ModelBox box = BoundingBox(d);
        // Example: LineWidth 2 gives reach 1, so the box grows by one model unit and then by 4
        // pixels on each side.
        const double reach = std::max(0.0, d.LineWidth) / 2;
        const QRectF rect = QRectF(toView({box.Left - reach, box.Top - reach}),
                                   toView({box.Right + reach, box.Bottom + reach}))
                                .adjusted(-4, -4, 4, 4);
        p.setPen(QPen(Qt::white, 1.0));
        p.drawRect(rect);
        p.setPen(QPen(kAidColour, 1.0, Qt::DashLine));
        p.drawRect(rect);
        p.setPen(QPen(kAidColour, 1.0));
        p.setBrush(Qt::white);
        for (const Point& c : d.Points) p.drawRect(QRectF(toView(c) - QPointF(2, 2), QSizeF(4, 4)));
    }
}

}  // namespace tilora
