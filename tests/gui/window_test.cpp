// The main window at start-up, its layout at several sizes and its settings
// controls.
#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <string_view>

#include "model/catalogue.hpp"
#include "raster/raster_canvas.hpp"
#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

// Builds the QString from the view's pointer and length, since a string_view need not end in a
// null character.
QString U(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// What a control shows: its text, a group's title, a picture button's hint.
QString ShownText(const QWidget* w) {
    // Tool buttons are tested before the general button case because they show only an icon, so
    // their tooltip stands for their text. Spin boxes, the list and swatches fall through to an
    // empty string, matching their empty rows.
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* t = qobject_cast<const QToolButton*>(w)) return t->toolTip();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return {};
}

// One expected side-panel control: its object name and the text ShownText must return for it.
struct ControlRow {
    const char* name;
    const char* text;  // what it shows; empty for spin edits, the list and swatches
};

// Every control of the side panel, top to bottom.
const ControlRow kControls[] = {
    {"typeHeading", "Heesch-Typ"},
    {"exportButton", "Bild exportieren"},
    {"loadButton", "Daten laden"},
    {"saveButton", "Daten speichern"},
    {"typeList", ""},
    {"showBaseOutlineCheck", "Anfangsmasche anzeigen"},
    {"showHandlesCheck", "Hilfspunkte anzeigen"},
    {"displaySizeLabel", "Darstellungsgröße"},
    {"displaySizeSpin", ""},
    {"pointsPerSegmentLabel", "Punkte je Strecke"},
    {"pointsPerSegmentSpin", ""},
    {"colouringGroup", "Färbung"},
    {"colouringGroupItem0", "keine Färbung"},
    {"colouringGroupItem1", "Farbabstufung"},
    {"colouringGroupItem2", "Einzelfarben"},
    {"colourButton1", "Farbe 1"},
    {"colourSwatch1", ""},
    {"colourButton2", "Farbe 2"},
    {"colourSwatch2", ""},
    {"colourButton3", "Farbe 3"},
    {"colourSwatch3", ""},
    {"colourButton4", "Farbe 4"},
    {"colourSwatch4", ""},
    {"hintLabel", "Verschieben der türkisen\nHilfspunkte mit der Maus\nverändert die Maschen"},
    {"examplesLabel", "Beispiele"},
    {"exampleSpin", ""},
};

class LayoutTest : public WindowTest {
protected:
    QScrollArea* sideScroll() const { return child<QScrollArea>("sideScroll"); }
    QWidget* sidePanel() const { return child<QWidget>("sidePanel"); }

    // Every control can be seen, if need be after scrolling the panel to it,
    // and no two controls overlap.
    void ExpectEveryControlReachable() {
        QScrollArea* scroll = sideScroll();
        std::vector<std::pair<QString, QRect>> placed;
        for (const ControlRow& row : kControls) {
            SCOPED_TRACE(row.name);
            auto* w = sidePanel()->findChild<QWidget*>(QString::fromLatin1(row.name));
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            EXPECT_GT(w->width(), 0);
            EXPECT_GT(w->height(), 0);
            // Scroll with zero margins so the control can sit flush against the viewport edge,
            // then let the scroll take effect before measuring.
            scroll->ensureWidgetVisible(w, 0, 0);
            QApplication::processEvents();
            const QRect inViewport(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
                << "at " << inViewport.x() << "," << inViewport.y() << " " << inViewport.width() << "x"
                << inViewport.height() << " in a viewport of " << scroll->viewport()->width() << "x"
                << scroll->viewport()->height();
            // The window shows the viewport.
            const QRect inWindow(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(form->rect().contains(inWindow));
            // Only direct children of the panel enter the overlap check. The colouring radio
            // buttons sit inside their group box, so their geometry is in the group's coordinates
            // and cannot be compared with the panel's.
            if (w->parentWidget() == sidePanel()) placed.emplace_back(w->objectName(), w->geometry());
        }
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                EXPECT_FALSE(placed[i].second.intersects(placed[j].second))
                    << placed[i].first.toStdString() << " overlaps " << placed[j].first.toStdString();
            }
        // The drawing area keeps a usable size right of the panel.
        EXPECT_GE(view()->width(), 100);
        EXPECT_GE(view()->height(), 100);
        // 233 is the side scroll area's width, so the drawing area must begin at or right of the
        // panel's right edge.
        EXPECT_GE(view()->mapTo(form.get(), QPoint(0, 0)).x(), scroll->mapTo(form.get(), QPoint(0, 0)).x() + 233);
        EXPECT_EQ(view()->Frame().size(), view()->size());
    }

    void ResizeTo(QSize size) {
        form->resize(size);
        QApplication::processEvents();
    }
};

TEST_F(LayoutTest, DefaultSizeKeepsTheDesignOfPanelAndDrawingArea) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Unbenannt[*] – Tilora-Heesch-Konstruktionen"));
    EXPECT_EQ(view()->size(), QSize(826, 653));
    // 826 for the drawing area plus 233 for the panel gives 1059; the height is the area's 653
    // plus the menu bar and the status bar.
    EXPECT_EQ(form->size(), QSize(1059, 653 + form->menuBar()->height() + form->statusBar()->height()));
    EXPECT_EQ(sideScroll()->width(), 233);
    EXPECT_EQ(sidePanel()->height(), 653) << "no scrolling at the default size";
    EXPECT_EQ(sideScroll()->verticalScrollBar()->maximum(), 0);
    // The window opens on the screen.
    EXPECT_TRUE(form->screen()->availableGeometry().contains(form->frameGeometry()));
    EXPECT_EQ(sidePanel()->palette().color(QPalette::Window), QColor(240, 240, 240));
    EXPECT_EQ(child<QWidget>("centralPanel")->font().pixelSize(), 12);
    // The list shows its twelve whole entries, the heading is bold navy.
    EXPECT_EQ(typeList()->height(), 172);
    EXPECT_EQ(typeList()->viewport()->height() % 14, 0) << "the list shows whole items";
    QLabel* heading = child<QLabel>("typeHeading");
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    ExpectEveryControlReachable();

    // The frame shown is the frame the core paints for the state and settings.
    RasterCanvas canvas;
    const ViewSettings settings = form->CurrentFrameSettings();
    canvas.Reset(settings.Width, settings.Height);
    PaintFrame(design(), settings, canvas);
    // The QImage wraps the canvas's pixels without copying, with a row stride of width × 4 bytes
    // computed in qsizetype. The canvas lives until the end of this scope, which the comparison
    // below needs.
    const QImage painted(reinterpret_cast<const uchar*>(canvas.Pixels()), settings.Width, settings.Height,
                         static_cast<qsizetype>(settings.Width) * 4, QImage::Format_RGB32);
    EXPECT_EQ(view()->Frame().convertToFormat(QImage::Format_RGB32), painted);
}

TEST_F(LayoutTest, EveryControlShowsItsTextInFullWithATooltip) {
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        auto* w = sidePanel()->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(w, nullptr);
        // A control whose shown text differs from its row fails here, including one that shows
        // text where the row is empty.
        EXPECT_EQ(ShownText(w), QString::fromUtf8(row.text));
        EXPECT_FALSE(w->toolTip().isEmpty());
        // Labels, check boxes and radio buttons show their text in full; a
        // push button has room for its text and a margin.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            EXPECT_LE(w->sizeHint().width(), w->width()) << "text cut off";
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            // Besides its text, a push button must leave at least 8 pixels of width for margin.
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width()) << "text cut off";
        }
    }
    // The three file buttons are icon-only, flat until hovered (autoRaise) and use 20-pixel icons,
    // and each must accept Tab focus.
    for (QToolButton* b : {loadButton(), saveButton(), exportButton()}) {
        EXPECT_TRUE(b->autoRaise());
        EXPECT_EQ(b->iconSize(), QSize(20, 20));
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_NE(b->focusPolicy() & Qt::TabFocus, 0) << "reachable by keyboard";
    }
}

TEST_F(LayoutTest, SmallWindowScrollsThePanel) {
    // The window must not come out larger than asked, and at this size the panel needs its scroll
    // bar.
    ResizeTo(QSize(500, 350));
    EXPECT_LE(form->width(), 500);
    EXPECT_LE(form->height(), 350);
    EXPECT_GT(sideScroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(sideScroll()->verticalScrollBar()->isVisible());
    ExpectEveryControlReachable();
    // Tab to the last control scrolls it into view.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Focus is given with TabFocusReason, as a Tab press would give it, to the panel's last
    // control, which must then lie inside the scrolled viewport.
    exampleSpin()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QRect at(exampleSpin()->mapTo(sideScroll()->viewport(), QPoint(0, 0)), exampleSpin()->size());
    EXPECT_TRUE(sideScroll()->viewport()->rect().contains(at));
}

TEST_F(LayoutTest, TallWindowGivesTheTypeListTheHeight) {
    // Runs once resized to 1300 × 1000 and once maximised, on the same window.
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised);
        if (maximised) {
            form->showMaximized();
            QApplication::processEvents();
        } else {
            ResizeTo(QSize(1300, 1000));
        }
        // Height the drawing area gained over its default 653, all of which must go to the list:
        // 150 extra pixels, for example, make the list 322 high, and the panel still has nothing
        // to scroll.
        const int extra = view()->height() - 653;
        ASSERT_GT(extra, 100);
        EXPECT_EQ(typeList()->height(), 172 + extra);
        EXPECT_EQ(sideScroll()->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(view()->width(), form->width() - 233);
        ExpectEveryControlReachable();
    }
}

TEST(WindowSize, DefaultSizeFitsTheScreen) {
    // Frame margins of 8 left, 31 top, 8 right and 8 bottom add 16 to the width and 39 to the
    // height.
    const QMargins frame(8, 31, 8, 8);
    struct Case {
        QRect available;
        QSize expected;
    };
    // With its frame, 1059 × 700 needs 1075 × 739. That fits on 1920 × 1080 and fits exactly in
    // the third case despite its offset origin. On 1024 × 600 the size shrinks to 1024 − 16 = 1008
    // by 600 − 39 = 561.
    for (const Case& c : {Case{{0, 0, 1920, 1080}, {1059, 700}}, Case{{0, 0, 1024, 600}, {1008, 561}},
                          Case{{100, 50, 1075, 739}, {1059, 700}}}) {
        EXPECT_EQ(DefaultWindowSize(QSize(1059, 700), c.available, frame), c.expected);
    }
}

TEST_F(WindowTest, StartValuesOfTheControls) {
    EXPECT_TRUE(showHandlesCheck()->isChecked());
    EXPECT_TRUE(showBaseOutlineCheck()->isChecked());
    // Id 1 is Farbabstufung, the middle of the three choices.
    EXPECT_EQ(colouringButtons()->checkedId(), 1);
    const char* items[] = {"keine Färbung", "Farbabstufung", "Einzelfarben"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colouringButtons()->button(i)->text(), QString::fromUtf8(items[i]));

    struct SpinRow {
        StepSpinBox* spin;
        int minimum, maximum, value;
    };
    for (const SpinRow& s : {SpinRow{exampleSpin(), 1, 12, 1}, SpinRow{pointsPerSegmentSpin(), 7, 19, 9},
                             SpinRow{displaySizeSpin(), 3, 12, 5}}) {
        SCOPED_TRACE(s.spin->objectName().toStdString());
        EXPECT_EQ(s.spin->minimum(), s.minimum);
        EXPECT_EQ(s.spin->maximum(), s.maximum);
        EXPECT_EQ(s.spin->value(), s.value);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(colourSwatch(k + 1)->FillColor(), kDefaultTileColors[k]);
    EXPECT_EQ(form->lastPickedColour(), QColor(Qt::black));
}

TEST_F(WindowTest, TypeListIsSortedWithTheParallelogramSelected) {
    // Rows must match SortedLabels in order and rise strictly by QString comparison, so no two
    // labels may be equal.
    ASSERT_EQ(typeList()->count(), kTypeCount);
    for (int row = 0; row < kTypeCount; ++row) {
        EXPECT_EQ(typeList()->item(row)->text(), U(SortedLabels()[row]));
        if (row > 0) {
            EXPECT_LT(typeList()->item(row - 1)->text(), typeList()->item(row)->text());
        }
    }
    EXPECT_EQ(typeList()->SelectedText(), QStringLiteral("01: Parallelogramm TTTT"));
    EXPECT_EQ(typeList()->currentRow(), 0);
    // Each entry is 14 pixels high, the unit the viewport height is checked against.
    EXPECT_EQ(typeList()->visualItemRect(typeList()->item(0)).height(), 14);
    EXPECT_EQ(typeList()->viewport()->height() % 14, 0) << "the list shows whole items";
}

TEST_F(WindowTest, StateAfterActivation) {
    const TileDesign& st = design();
    EXPECT_EQ(st.TileType, 3);
    EXPECT_EQ(st.PointsPerSegment, 9);
    // With 9 points per segment the stride is 10, and the four segments end at index 4 × 10 − 1 =
    // 39.
    EXPECT_EQ(st.SegmentStride, 10);
    EXPECT_EQ(st.LastPointIndex, 39);
    EXPECT_EQ(st.SlantOffset, 50);
    EXPECT_EQ(form->displayScale(), 1.0);
    // RowHeight is 100 times Sin60 to the digits shown; both are compared exactly.
    EXPECT_EQ(st.RowHeight, 86.60254037844386);
    EXPECT_EQ(st.Sin60, 0.8660254037844386);
    EXPECT_EQ(form->editor().DragIndex, 0);
    // Index 20 is 2 × stride, the first point of the third segment, at (100, −50).
    EXPECT_EQ(st.Outline[20], (Point{100, -50}));

    // A frame of the full drawing area is on screen, with the handles of the
    // parallelogram's first two segments.
    EXPECT_GE(form->FramesDrawn(), 1u);
    EXPECT_EQ(view()->Frame().size(), QSize(826, 653));
    const ViewSettings fs = form->CurrentFrameSettings();
    // With stride 10, handles 1–9 and 11–19 are the inner points of the first two segments, and 1,
    // 9, 11 and 19 are their ends. Point 21, inside the third segment, must show no handle.
    for (int k : {1, 9, 11, 19}) {
        const IntPoint h = HandlePixel(st, fs, k);
        EXPECT_EQ(form->PixelAt(h.x, h.y), HandleColor) << "handle " << k;
    }
    EXPECT_NE(form->PixelAt(HandlePixel(st, fs, 21).x, HandlePixel(st, fs, 21).y), HandleColor);
}

TEST_F(WindowTest, ActivationRunsOnceOnly) {
    // A hand edit to the outline; if showing the window again rebuilt the design, this point would
    // be overwritten.
    design().Outline[3] = Point{1, 2};
    form->hide();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(design().Outline[3], (Point{1, 2}));
}

// The name of the control that owns the focus widget.
QString FocusedControl(QWidget* w) {
    // Walks from the focus widget up through its parents to the first named control.
    for (; w; w = w->parentWidget()) {
        const QString n = w->objectName();
        // The colouring radio buttons are named colouringGroupItem0–2. Folding them into
        // colouringGroup makes the group a single stop however focus moves inside it.
        if (n.startsWith(QLatin1String("colouringGroup"))) return QStringLiteral("colouringGroup");
        // Skips unnamed widgets and Qt's internal children, whose names start with qt_, such as a
        // spin box's line edit.
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_"))) return n;
    }
    return {};
}

TEST_F(WindowTest, TabMovesThroughTheControlsInOrder) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    typeList()->setFocus(Qt::TabFocusReason);
    QStringList seen{FocusedControl(QApplication::focusWidget())};
    // Twenty Tabs cover the fourteen-stop cycle and its wrap. Only a change of control is
    // recorded, so a Tab that stays within one control adds nothing.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = FocusedControl(QApplication::focusWidget());
        if (name != seen.back()) seen << name;
    }
    const QStringList cycle{"typeList",          "showBaseOutlineCheck", "showHandlesCheck", "displaySizeSpin",
                            "pointsPerSegmentSpin", "colouringGroup",     "colourButton1",    "colourButton2",
                            "colourButton3",     "colourButton4",        "exampleSpin",      "exportButton",
                            "loadButton",        "saveButton"};
    // Fourteen stops, then typeList again, which proves the cycle wraps back to its first stop.
    ASSERT_GE(seen.size(), cycle.size() + 1);
    EXPECT_EQ(seen.mid(0, cycle.size()), cycle);
    EXPECT_EQ(seen[cycle.size()], QStringLiteral("typeList"));
    // Tabbing changed nothing.
    EXPECT_EQ(design().TileType, 3);
}

TEST_F(WindowTest, DisplaySizeScalesAndKeepsTheOutline) {
    const OutlineArray before = design().Outline;
    struct Case {
        int value;
        double scale;
    };
    // The expected scales are value × 0.2 as rounded in doubles and are compared exactly: 6 × 0.2
    // gives 1.2000000000000002, where 6 / 5 would give 1.2. The value 5 ends the loop at the start
    // scale of 1.0.
    for (const Case c : {Case{6, 1.2000000000000002}, Case{3, 0.6000000000000001}, Case{12, 2.4000000000000004},
                         Case{5, 1.0}}) {
        SCOPED_TRACE(c.value);
        const auto frames = form->FramesDrawn();
        displaySizeSpin()->setValue(c.value);
        EXPECT_EQ(form->displayScale(), c.scale);
        // Each change draws exactly one frame, and only the view scale moves, never the model
        // outline.
        EXPECT_EQ(form->FramesDrawn(), frames + 1);
        EXPECT_EQ(design().Outline, before);
        // The handles moved with the scale.
        const IntPoint h = HandlePixel(design(), form->CurrentFrameSettings(), 1);
        EXPECT_EQ(form->PixelAt(h.x, h.y), HandleColor);
    }
}

TEST_F(WindowTest, PointsPerSegmentRebuildsTheOutlineAndDiscardsEdits) {
    const IntPoint handle = HandlePixel(design(), form->CurrentFrameSettings(), 3);
    // The press on handle 3 starts a drag, which the rebuild must then end.
    QTest::mousePress(view(), Qt::LeftButton, {}, QPoint(handle.x, handle.y));
    ASSERT_EQ(form->editor().DragIndex, 3);
    // A hand edit that the rebuild must discard.
    design().Outline[3] = Point{7, 7};
    pointsPerSegmentSpin()->setValue(11);
    const TileDesign& st = design();
    // 11 points give stride 12 and a last index of 4 × 12 − 1 = 47; the point (100, −50) moves
    // from index 20 to 2 × 12 = 24.
    EXPECT_EQ(st.PointsPerSegment, 11);
    EXPECT_EQ(st.SegmentStride, 12);
    EXPECT_EQ(st.LastPointIndex, 47);
    EXPECT_EQ(form->editor().DragIndex, 0);
    // x comes from a computation, so it is compared within 1e-12 rather than exactly.
    EXPECT_NEAR(st.Outline[3].x, -25, 1e-12);
    EXPECT_EQ(st.Outline[3].y, 50);
    EXPECT_EQ(st.Outline[24], (Point{100, -50}));
    EXPECT_EQ(st.TileType, 3);
}

TEST_F(WindowTest, SettingASpinEditToItsValueRunsNothing) {
    // This point would be lost if any of the setValue calls below rebuilt the outline.
    design().Outline[3] = Point{7, 7};
    const auto frames = form->FramesDrawn();
    // Each value equals the control's current one, so no signal fires and no frame is drawn.
    pointsPerSegmentSpin()->setValue(9);
    displaySizeSpin()->setValue(5);
    exampleSpin()->setValue(1);
    EXPECT_EQ(design().Outline[3], (Point{7, 7}));
    EXPECT_EQ(form->FramesDrawn(), frames);
    // Beyond the range the spin edit stays at its limit, so nothing runs either.
    pointsPerSegmentSpin()->setValue(19);
    const auto atMax = form->FramesDrawn();
    pointsPerSegmentSpin()->setValue(25);
    EXPECT_EQ(pointsPerSegmentSpin()->value(), 19);
    EXPECT_EQ(form->FramesDrawn(), atMax);
    EXPECT_EQ(design().PointsPerSegment, 19);
}

TEST_F(WindowTest, TypeSelection) {
    // From code: nothing happens.
    const auto frames = form->FramesDrawn();
    typeList()->SelectFromCode(5);
    EXPECT_EQ(design().TileType, 3);
    EXPECT_EQ(form->FramesDrawn(), frames);

    // By keyboard: the type is built and drawn.
    typeList()->SelectFromCode(0);
    design().Outline[3] = Point{7, 7};
    QTest::keyClick(typeList(), Qt::Key_Down);
    EXPECT_EQ(typeList()->SelectedText(), QStringLiteral("01: Quadrat TT"));
    EXPECT_EQ(design().TileType, 1);
    EXPECT_EQ(design().SlantOffset, 0);
    // (−20, 50) is point 3 of the rebuilt square; the hand edit {7, 7} is gone.
    EXPECT_EQ(design().Outline[3], (Point{-20, 50}));
    // Counted from the first frame count: the silent selections drew nothing, so the key press
    // drew exactly one frame.
    EXPECT_EQ(form->FramesDrawn(), frames + 1);

    // By mouse, on the entry of type 17.
    QListWidgetItem* pentagon = typeList()->findItems(QStringLiteral("13: Fünfeck CC3C3C6C6"), Qt::MatchExactly).front();
    // The pentagon's entry may lie below the visible rows, so the list scrolls to it before its
    // rectangle is taken for the click.
    typeList()->scrollToItem(pentagon);
    const QPoint at = typeList()->visualItemRect(pentagon).center();
    QTest::mouseClick(typeList()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(design().TileType, 17);
    // Five segments of stride 10 end at index 5 × 10 − 1 = 49.
    EXPECT_EQ(design().LastPointIndex, 49);
    // A control-click on the selected entry keeps it selected.
    QTest::mouseClick(typeList()->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(typeList()->SelectedText(), QStringLiteral("13: Fünfeck CC3C3C6C6"));
}

TEST_F(WindowTest, CheckBoxesAndColouringOnlyRepaint) {
    const ViewSettings fs = form->CurrentFrameSettings();
    const IntPoint handle = HandlePixel(design(), fs, 5);
    // A pixel inside a tile copy well away from the base tile.
    const int tx = 30, ty = 30;
    // The graded colour at (30, 30) is read once and then expected after each step that leaves
    // grading on.
    const Color graded = form->PixelAt(tx, ty);
    const OutlineArray outline = design().Outline;

    // One user action and the state it must leave: whether handle 5's pixel is HandleColor, and
    // the colour expected at (tx, ty) if it is fixed.
    struct Step {
        std::function<void()> act;
        bool handles;
        std::optional<Color> tile;  // expected colour at (tx, ty), if fixed
    };
    // The steps build on each other. Handles go off and on again; colouring goes to none, then
    // Einzelfarben, then back to grading; the base outline is toggled last. Einzelfarben has no
    // fixed expected colour.
    const Step steps[] = {
        {[&] { showHandlesCheck()->click(); }, false, graded},
        {[&] { showHandlesCheck()->click(); }, true, graded},
        {[&] { colouringButtons()->button(0)->click(); }, true, kWhite},
        {[&] { colouringButtons()->button(2)->click(); }, true, std::nullopt},
        {[&] { colouringButtons()->button(1)->click(); }, true, graded},
        {[&] { showBaseOutlineCheck()->click(); }, true, graded},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const auto frames = form->FramesDrawn();
        steps[i].act();
        EXPECT_EQ(form->FramesDrawn(), frames + 1);
        EXPECT_EQ(form->PixelAt(handle.x, handle.y) == HandleColor, steps[i].handles);
        if (steps[i].tile) {
            EXPECT_EQ(form->PixelAt(tx, ty), *steps[i].tile);
        }
        EXPECT_EQ(design().Outline, outline);
    }
    // If grading already gave white, the keine Färbung step would prove nothing.
    EXPECT_NE(graded, kWhite);
}

TEST_F(WindowTest, ColourDialogSetsTheColourAndRemembersIt) {
    colourAnswer = QColor(10, 20, 30);
    auto frames = form->FramesDrawn();
    QTest::mouseClick(colourButton(3), Qt::LeftButton);
    ASSERT_EQ(colourDialogInitial.size(), 1u);
    // The first opening starts from black, the initial remembered colour.
    EXPECT_EQ(colourDialogInitial[0], QColor(Qt::black));
    // QColor(10, 20, 30) is stored with red in the lowest byte: 0x0A, 0x14 and 0x1E, read from the
    // bottom up, give 0x001E140A.
    EXPECT_EQ(design().TileColors[2], 0x001E140Au);
    EXPECT_EQ(colourSwatch(2 + 1)->FillColor(), 0x001E140Au);
    EXPECT_EQ(form->FramesDrawn(), frames + 1);

    // The next opening, from another button, starts with that colour.
    colourAnswer = QColor(200, 100, 0);
    QTest::mouseClick(colourButton(1), Qt::LeftButton);
    ASSERT_EQ(colourDialogInitial.size(), 2u);
    // The dialog opens with the last colour picked, not the colour of the clicked button's own
    // entry.
    EXPECT_EQ(colourDialogInitial[1], QColor(10, 20, 30));
    // 200, 100, 0 in the same byte order gives 0x000064C8; entry 2 keeps its earlier pick and
    // entry 1 keeps its default.
    EXPECT_EQ(design().TileColors[0], 0x000064C8u);
    EXPECT_EQ(design().TileColors[2], 0x001E140Au);
    EXPECT_EQ(design().TileColors[1], kDefaultTileColors[1]);
}

TEST_F(WindowTest, CancelledColourDialogChangesNothing) {
    colourAnswer.reset();
    const auto frames = form->FramesDrawn();
    // A deep copy: the frame shown wraps the canvas's buffer, which a new frame overwrites.
    const QImage shown = view()->Frame().copy();
    // Each button still asks the dialog once, four times in all. Every cancel leaves the colours,
    // swatches, frame and remembered colour as they were.
    for (int k = 1; k <= 4; ++k) QTest::mouseClick(colourButton(k), Qt::LeftButton);
    EXPECT_EQ(colourDialogInitial.size(), 4u);
    EXPECT_EQ(form->FramesDrawn(), frames);
    EXPECT_EQ(view()->Frame(), shown);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(design().TileColors[k], kDefaultTileColors[k]);
        EXPECT_EQ(colourSwatch(k + 1)->FillColor(), kDefaultTileColors[k]);
    }
    EXPECT_EQ(form->lastPickedColour(), QColor(Qt::black));
}


// A tile whose points reach thousands of units out is drawn only in part;
// the status line says so, and says it no more once the tile is back.
TEST_F(WindowTest, FarReachingTileIsDrawnInPartWithANote) {
    const TileDesign before = design();
    // A fixed seed gives the same scattered outline on every run.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        // A linear congruential step modulo 2^32 through unsigned wrap-around. The top 24 bits
        // divided by 2^24 lie in [0, 1) and are scaled to [−4000, 4000).
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 8000.0 - 4000.0;
    };
    // Points 1 to LastPointIndex − 1 are scattered, while point 0 and the last point keep their
    // places.
    for (int k = 1; k < design().LastPointIndex; ++k) design().Outline[static_cast<std::size_t>(k)] = {next(), next()};
    form->paintTiling();
    EXPECT_TRUE(form->statusLine().contains(QStringLiteral("reicht zu weit"))) << form->statusLine().toStdString();
    // Restores the whole design, then repaints so that the note can clear.
    design() = before;
    form->paintTiling();
    EXPECT_FALSE(form->statusLine().contains(QStringLiteral("reicht zu weit")));
}

}  // namespace
}  // namespace tilora::testing
