// The main window at start-up and its settings controls.
#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <string_view>

#include "model/catalogue.hpp"
#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

QString U(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// What a control shows: its text, a group's title, a picture button's hint.
QString ShownText(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* t = qobject_cast<const QToolButton*>(w)) return t->toolTip();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return {};
}

struct ControlRow {
    const char* name;
    QRect rect;
    const char* text;
    bool label;  // a label may grow to the right to fit its text
};

const ControlRow kControls[] = {
    {"typeHeading", {16, 20, 78, 14}, "Heesch-Typ", true},
    {"loadButton", {173, 18, 23, 23}, "Daten laden", false},
    {"saveButton", {196, 18, 23, 23}, "Daten speichern", false},
    {"typeList", {16, 48, 201, 172}, "", false},
    {"showBaseOutlineCheck", {24, 232, 185, 17}, "Anfangsmasche anzeigen", false},
    {"showHandlesCheck", {24, 252, 185, 17}, "Hilfspunkte anzeigen", false},
    {"displaySizeLabel", {24, 280, 115, 14}, "Darstellungsgröße", true},
    {"displaySizeSpin", {152, 276, 57, 23}, "", false},
    {"pointsPerSegmentLabel", {24, 304, 111, 14}, "Punkte je Strecke", true},
    {"pointsPerSegmentSpin", {152, 302, 57, 23}, "", false},
    {"colouringGroup", {24, 328, 185, 73}, "Färbung", false},
    {"colourButtons1", {16, 416, 65, 25}, "Farbe 1", false},
    {"colourSwatches1", {88, 416, 25, 25}, "", false},
    {"colourButtons2", {120, 416, 65, 25}, "Farbe 2", false},
    {"colourSwatches2", {192, 416, 25, 25}, "", false},
    {"colourButtons3", {16, 448, 65, 25}, "Farbe 3", false},
    {"colourSwatches3", {88, 448, 25, 25}, "", false},
    {"colourButtons4", {120, 448, 65, 25}, "Farbe 4", false},
    {"colourSwatches4", {192, 448, 25, 25}, "", false},
    {"hintLabel", {16, 488, 199, 42},
     "Verschieben der blauen Hilfs-\npunkte mit der Maus verändert \ndie Maschen", true},
    {"examplesLabel", {24, 544, 56, 14}, "Beispiele", true},
    {"exampleSpin", {88, 540, 49, 23}, "", false},
};

TEST_F(WindowTest, WindowFrameAndPanels) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tilora-Heesch-Konstruktionen"));
    EXPECT_EQ(form->size(), QSize(1059, 653));
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_EQ(form->pos(), QPoint(screen.x() + (screen.width() - 1075) / 2,
                                  screen.y() + (screen.height() - 692) / 2));
    EXPECT_EQ(form->centralPanel->geometry(), QRect(0, 0, 1059, 653));
    EXPECT_EQ(form->sidePanel->geometry(), QRect(0, 0, 233, 653));
    EXPECT_EQ(form->sidePanel->palette().color(QPalette::Window), QColor(240, 240, 240));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->tilingView->geometry(), QRect(233, 0, 826, 653));
    EXPECT_EQ(form->centralPanel->font().pixelSize(), 12);

    // The drawing area grows with the window; the side panel keeps its width.
    form->resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(form->sidePanel->width(), 233);
    EXPECT_EQ(form->tilingView->geometry(), QRect(233, 0, 967, 700));
    EXPECT_EQ(form->tilingView->Frame().size(), QSize(967, 700));
}

TEST_F(WindowTest, EveryControlAtItsPlaceWithItsText) {
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        auto* w = form->sidePanel->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), form->sidePanel);
        EXPECT_EQ(ShownText(w), QString::fromUtf8(row.text));
        if (row.label) {
            EXPECT_EQ(w->pos(), row.rect.topLeft());
            EXPECT_GE(w->width(), row.rect.width());
            EXPECT_EQ(w->height(), row.rect.height());
            EXPECT_LE(w->sizeHint().width(), w->width()) << "text cut off";
        } else {
            EXPECT_EQ(w->geometry(), row.rect);
        }
    }
    QFont labelFont = form->typeHeading->font();
    EXPECT_TRUE(labelFont.bold());
    EXPECT_EQ(form->typeHeading->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    for (QToolButton* b : {form->loadButton, form->saveButton}) {
        EXPECT_TRUE(b->autoRaise());
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(b->iconSize(), QSize(20, 20));
        EXPECT_TRUE(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
    }
}

TEST_F(WindowTest, StartValuesOfTheControls) {
    EXPECT_TRUE(form->showHandlesCheck->isChecked());
    EXPECT_TRUE(form->showBaseOutlineCheck->isChecked());
    EXPECT_EQ(form->colouringButtons->checkedId(), 1);
    const char* items[] = {"keine Färbung", "Farbabstufung", "Einzelfarben"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form->colouringButtons->button(i)->text(), QString::fromUtf8(items[i]));

    struct SpinRow {
        StepSpinBox* spin;
        int minimum, maximum, value;
    };
    for (const SpinRow& s : {SpinRow{form->exampleSpin, 1, 12, 1}, SpinRow{form->pointsPerSegmentSpin, 7, 19, 9},
                             SpinRow{form->displaySizeSpin, 3, 12, 5}}) {
        SCOPED_TRACE(s.spin->objectName().toStdString());
        EXPECT_EQ(s.spin->minimum(), s.minimum);
        EXPECT_EQ(s.spin->maximum(), s.maximum);
        EXPECT_EQ(s.spin->value(), s.value);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(form->colourSwatches[k]->FillColor(), kDefaultTileColors[k]);
    EXPECT_EQ(form->lastPickedColour(), QColor(Qt::black));
}

TEST_F(WindowTest, TypeListIsSortedWithTheParallelogramSelected) {
    ASSERT_EQ(form->typeList->count(), kTypeCount);
    for (int row = 0; row < kTypeCount; ++row) {
        EXPECT_EQ(form->typeList->item(row)->text(), U(SortedLabels()[row]));
        if (row > 0) {
            EXPECT_LT(form->typeList->item(row - 1)->text(), form->typeList->item(row)->text());
        }
    }
    EXPECT_EQ(form->typeList->SelectedText(), QStringLiteral("01: Parallelogramm TTTT"));
    EXPECT_EQ(form->typeList->currentRow(), 0);
    EXPECT_EQ(form->typeList->visualItemRect(form->typeList->item(0)).height(), 14);
    EXPECT_EQ(form->typeList->viewport()->height() % 14, 0) << "the list shows whole items";
}

TEST_F(WindowTest, StateAfterActivation) {
    const TileDesign& st = form->State;
    EXPECT_EQ(st.TileType, 3);
    EXPECT_EQ(st.PointsPerSegment, 9);
    EXPECT_EQ(st.SegmentStride, 10);
    EXPECT_EQ(st.LastPointIndex, 39);
    EXPECT_EQ(st.SlantOffset, 50);
    EXPECT_EQ(form->DisplayScale, 1.0);
    EXPECT_EQ(st.RowHeight, 86.60254037844386);
    EXPECT_EQ(st.Sin60, 0.8660254037844386);
    EXPECT_EQ(form->Editor.DragIndex, 0);
    EXPECT_FALSE(form->PaintSuppressed);
    EXPECT_EQ(st.Outline[20], (Point{100, -50}));

    // A frame of the full drawing area is on screen, with the handles of the
    // parallelogram's first two segments.
    EXPECT_GE(form->FramesDrawn(), 1u);
    EXPECT_EQ(form->tilingView->Frame().size(), QSize(826, 653));
    const ViewSettings fs = form->CurrentFrameSettings();
    for (int k : {1, 9, 11, 19}) {
        const IntPoint h = HandlePixel(st, fs, k);
        EXPECT_EQ(form->PixelAt(h.x, h.y), HandleColor) << "handle " << k;
    }
    EXPECT_NE(form->PixelAt(HandlePixel(st, fs, 21).x, HandlePixel(st, fs, 21).y), HandleColor);
}

TEST_F(WindowTest, ActivationRunsOnceOnly) {
    form->State.Outline[3] = Point{1, 2};
    form->hide();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->State.Outline[3], (Point{1, 2}));
}

// The name of the control that owns the focus widget.
QString FocusedControl(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QString n = w->objectName();
        if (n.startsWith(QLatin1String("colouringGroup"))) return QStringLiteral("colouringGroup");
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_"))) return n;
    }
    return {};
}

TEST_F(WindowTest, TabMovesThroughTheControlsInOrder) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->typeList->setFocus(Qt::TabFocusReason);
    QStringList seen{FocusedControl(QApplication::focusWidget())};
    for (int i = 0; i < 16; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = FocusedControl(QApplication::focusWidget());
        if (name != seen.back()) seen << name;
    }
    const QStringList cycle{"typeList",    "showHandlesCheck",   "showBaseOutlineCheck",   "colouringGroup",
                            "colourButtons1", "colourButtons2", "colourButtons3", "colourButtons4",
                            "exampleSpin",      "pointsPerSegmentSpin",      "displaySizeSpin"};
    ASSERT_GE(seen.size(), cycle.size() + 1);
    EXPECT_EQ(seen.mid(0, cycle.size()), cycle);
    EXPECT_EQ(seen[cycle.size()], QStringLiteral("typeList"));
    // Tabbing changed nothing.
    EXPECT_EQ(form->State.TileType, 3);
}

TEST_F(WindowTest, DisplaySizeScalesAndKeepsTheOutline) {
    const OutlineArray before = form->State.Outline;
    struct Case {
        int value;
        double scale;
    };
    for (const Case c : {Case{6, 1.2000000000000002}, Case{3, 0.6000000000000001}, Case{12, 2.4000000000000004},
                         Case{5, 1.0}}) {
        SCOPED_TRACE(c.value);
        const auto frames = form->FramesDrawn();
        form->displaySizeSpin->setValue(c.value);
        EXPECT_EQ(form->DisplayScale, c.scale);
        EXPECT_EQ(form->FramesDrawn(), frames + 1);
        EXPECT_EQ(form->State.Outline, before);
        // The handles moved with the scale.
        const IntPoint h = HandlePixel(form->State, form->CurrentFrameSettings(), 1);
        EXPECT_EQ(form->PixelAt(h.x, h.y), HandleColor);
    }
}

TEST_F(WindowTest, PointsPerSegmentRebuildsTheOutlineAndDiscardsEdits) {
    form->State.Outline[3] = Point{7, 7};
    form->Editor.DragIndex = 3;
    form->pointsPerSegmentSpin->setValue(11);
    const TileDesign& st = form->State;
    EXPECT_EQ(st.PointsPerSegment, 11);
    EXPECT_EQ(st.SegmentStride, 12);
    EXPECT_EQ(st.LastPointIndex, 47);
    EXPECT_EQ(form->Editor.DragIndex, 0);
    EXPECT_NEAR(st.Outline[3].x, -25, 1e-12);
    EXPECT_EQ(st.Outline[3].y, 50);
    EXPECT_EQ(st.Outline[24], (Point{100, -50}));
    EXPECT_EQ(st.TileType, 3);
}

TEST_F(WindowTest, SettingASpinEditToItsValueRunsNothing) {
    form->State.Outline[3] = Point{7, 7};
    const auto frames = form->FramesDrawn();
    form->pointsPerSegmentSpin->setValue(9);
    form->displaySizeSpin->setValue(5);
    form->exampleSpin->setValue(1);
    EXPECT_EQ(form->State.Outline[3], (Point{7, 7}));
    EXPECT_EQ(form->FramesDrawn(), frames);
    // Beyond the range the spin edit stays at its limit, so nothing runs either.
    form->pointsPerSegmentSpin->setValue(19);
    const auto atMax = form->FramesDrawn();
    form->pointsPerSegmentSpin->setValue(25);
    EXPECT_EQ(form->pointsPerSegmentSpin->value(), 19);
    EXPECT_EQ(form->FramesDrawn(), atMax);
    EXPECT_EQ(form->State.PointsPerSegment, 19);
}

TEST_F(WindowTest, TypeSelection) {
    // From code: nothing happens.
    const auto frames = form->FramesDrawn();
    form->typeList->SelectFromCode(5);
    EXPECT_EQ(form->State.TileType, 3);
    EXPECT_EQ(form->FramesDrawn(), frames);

    // By keyboard: the type is built and drawn.
    form->typeList->SelectFromCode(0);
    form->State.Outline[3] = Point{7, 7};
    QTest::keyClick(form->typeList, Qt::Key_Down);
    EXPECT_EQ(form->typeList->SelectedText(), QStringLiteral("01: Quadrat TT"));
    EXPECT_EQ(form->State.TileType, 1);
    EXPECT_EQ(form->State.SlantOffset, 0);
    EXPECT_EQ(form->State.Outline[3], (Point{-20, 50}));
    EXPECT_EQ(form->FramesDrawn(), frames + 1);

    // By mouse, on the entry of type 17.
    QListWidgetItem* pentagon = form->typeList->findItems(QStringLiteral("13: Fünfeck CC3C3C6C6"), Qt::MatchExactly).front();
    form->typeList->scrollToItem(pentagon);
    const QPoint at = form->typeList->visualItemRect(pentagon).center();
    QTest::mouseClick(form->typeList->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form->State.TileType, 17);
    EXPECT_EQ(form->State.LastPointIndex, 49);
    // A control-click on the selected entry keeps it selected.
    QTest::mouseClick(form->typeList->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(form->typeList->SelectedText(), QStringLiteral("13: Fünfeck CC3C3C6C6"));
}

TEST_F(WindowTest, CheckBoxesAndColouringOnlyRepaint) {
    const ViewSettings fs = form->CurrentFrameSettings();
    const IntPoint handle = HandlePixel(form->State, fs, 5);
    // A pixel inside a tile copy well away from the base tile.
    const int tx = 30, ty = 30;
    const Color graded = form->PixelAt(tx, ty);
    const OutlineArray outline = form->State.Outline;

    struct Step {
        std::function<void()> act;
        bool handles;
        std::optional<Color> tile;  // expected colour at (tx, ty), if fixed
    };
    const Step steps[] = {
        {[&] { form->showHandlesCheck->click(); }, false, graded},
        {[&] { form->showHandlesCheck->click(); }, true, graded},
        {[&] { form->colouringButtons->button(0)->click(); }, true, kWhite},
        {[&] { form->colouringButtons->button(2)->click(); }, true, std::nullopt},
        {[&] { form->colouringButtons->button(1)->click(); }, true, graded},
        {[&] { form->showBaseOutlineCheck->click(); }, true, graded},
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
        EXPECT_EQ(form->State.Outline, outline);
    }
    EXPECT_NE(graded, kWhite);
}

TEST_F(WindowTest, ColourDialogSetsTheColourAndRemembersIt) {
    colourAnswer = QColor(10, 20, 30);
    auto frames = form->FramesDrawn();
    QTest::mouseClick(form->colourButtons[2], Qt::LeftButton);
    ASSERT_EQ(colourDialogInitial.size(), 1u);
    EXPECT_EQ(colourDialogInitial[0], QColor(Qt::black));
    EXPECT_EQ(form->State.TileColors[2], 0x001E140Au);
    EXPECT_EQ(form->colourSwatches[2]->FillColor(), 0x001E140Au);
    EXPECT_EQ(form->FramesDrawn(), frames + 1);

    // The next opening, from another button, starts with that colour.
    colourAnswer = QColor(200, 100, 0);
    QTest::mouseClick(form->colourButtons[0], Qt::LeftButton);
    ASSERT_EQ(colourDialogInitial.size(), 2u);
    EXPECT_EQ(colourDialogInitial[1], QColor(10, 20, 30));
    EXPECT_EQ(form->State.TileColors[0], 0x000064C8u);
    EXPECT_EQ(form->State.TileColors[2], 0x001E140Au);
    EXPECT_EQ(form->State.TileColors[1], kDefaultTileColors[1]);
}

TEST_F(WindowTest, CancelledColourDialogChangesNothing) {
    colourAnswer.reset();
    const auto frames = form->FramesDrawn();
    const QImage shown = form->tilingView->Frame();
    for (QPushButton* b : form->colourButtons) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(colourDialogInitial.size(), 4u);
    EXPECT_EQ(form->FramesDrawn(), frames);
    EXPECT_EQ(form->tilingView->Frame(), shown);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(form->State.TileColors[k], kDefaultTileColors[k]);
        EXPECT_EQ(form->colourSwatches[k]->FillColor(), kDefaultTileColors[k]);
    }
    EXPECT_EQ(form->lastPickedColour(), QColor(Qt::black));
}

}  // namespace
}  // namespace tilora::testing
