// The undo history: every kind of step undoes to exactly the state before it
// and redoes to exactly the state after it; a drag is one step; Esc cancels
// a drag without a step.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

// Point 5 of the parallelogram at the start (model (0, 50)).
constexpr QPoint kHandle5(413, 376);

// Everything one step can change, and the frame it gives.
struct ShownState {
    DesignSnapshot snapshot;
    QImage frame;
    QString title;
};

class UndoTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The shortcuts work in the active window.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    ShownState Shown() const {
        QCoreApplication::processEvents();  // a frame asked for by a drag
        return {form->snapshot(), view()->Frame().copy(), form->windowTitle()};
    }

    void ExpectSame(const ShownState& want, const char* when) const {
        SCOPED_TRACE(when);
        const ShownState got = Shown();
        EXPECT_TRUE(SameSnapshot(got.snapshot, want.snapshot));
        EXPECT_EQ(got.snapshot.Design.Outline, want.snapshot.Design.Outline);
        EXPECT_EQ(got.snapshot.Design.TileColors, want.snapshot.Design.TileColors);
        EXPECT_EQ(got.snapshot.DisplaySize, want.snapshot.DisplaySize);
        EXPECT_EQ(got.snapshot.Colouring, want.snapshot.Colouring);
        EXPECT_EQ(got.snapshot.FilePath, want.snapshot.FilePath);
        EXPECT_TRUE(got.frame == want.frame) << "the frame differs";
        EXPECT_EQ(got.title, want.title);
        // The controls show the state: what the frame settings read from them.
        const ViewSettings v = form->CurrentFrameSettings();
        EXPECT_EQ(v.Colouring, want.snapshot.Colouring);
        EXPECT_EQ(v.ShowHandles, want.snapshot.ShowHandles);
        EXPECT_EQ(v.ShowBaseOutline, want.snapshot.ShowBaseOutline);
        EXPECT_EQ(action("showHandlesAction")->isChecked(), want.snapshot.ShowHandles);
        EXPECT_EQ(action("showBaseOutlineAction")->isChecked(), want.snapshot.ShowBaseOutline);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(colourSwatch(k)->FillColor(), want.snapshot.Design.TileColors[k - 1]) << k;
        EXPECT_EQ(pointsPerSegmentSpin()->value(), want.snapshot.Design.PointsPerSegment);
        EXPECT_EQ(form->editor().DragIndex, 0);
    }

    void Drag(QPoint from, QPoint to, int moves) {
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= moves; ++i) QTest::mouseMove(view(), from + (to - from) * i / moves);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
    }

    QTemporaryDir dir;
};

TEST_F(UndoTest, EveryKindOfStepUndoesAndRedoesExactly) {
    // A file with a design section that differs from the window's settings.
    const QString file = dir.filePath("fisch.tlr");
    {
        TileDesign other = design();
        other.Outline[5] = Point{3.25, 61};
        DesignSection section;
        section.TileColors = {0x00010203, 0x00040506, 0x00070809, 0x000A0B0C};
        section.Colouring = 2;
        section.DisplaySize = 7;
        section.ShowHandles = false;
        section.ShowBaseOutline = false;
        ASSERT_EQ(SaveTileFile(QFile::encodeName(file).toStdString(), other, section), "");
    }
    struct Case {
        const char* name;  // the step's name in the menu
        std::function<void()> step;
    };
    const Case cases[] = {
        {"Punkt ziehen", [&] { Drag(kHandle5 + QPoint(0, 10), kHandle5 + QPoint(-30, 40), 12); }},
        {"Typ wählen", [&] { typeList()->setCurrentRow(7); }},
        {"Punkte je Strecke ändern", [&] { QTest::keyClick(pointsPerSegmentSpin(), Qt::Key_Up); }},
        {"Beispiel laden", [&] { exampleSpin()->setValue(4); }},
        {"Datei öffnen", [&] {
             openAnswer = file;
             form->openTile();
         }},
        {"Farbe 1 wählen", [&] {
             colourAnswer = QColor(12, 34, 56);
             colourButton(1)->click();
         }},
        {"Färbung wählen", [&] { colouringButtons()->button(kNoColouring)->click(); }},
        {"Darstellungsgröße ändern", [&] { QTest::keyClick(displaySizeSpin(), Qt::Key_Up); }},
        {"Hilfspunkte verbergen", [&] { showHandlesCheck()->click(); }},
        {"Anfangsmasche verbergen", [&] { action("showBaseOutlineAction")->trigger(); }},
    };
    // The colours show only in the single-colour shading.
    colouringButtons()->button(kSingleColours)->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->undoStack()->clear();
        // A shaped tile first, so that a step that replaces the outline
        // has something to lose.
        Drag(kHandle5, kHandle5 + QPoint(0, 10), 3);
        const int steps = form->undoStack()->count();
        const ShownState before = Shown();

        c.step();
        ASSERT_EQ(form->undoStack()->count(), steps + 1) << "one step";
        EXPECT_EQ(action("undoAction")->text(), QStringLiteral("&Rückgängig: ") + QString::fromUtf8(c.name));
        EXPECT_TRUE(action("undoAction")->isEnabled());
        const ShownState after = Shown();
        ASSERT_FALSE(after.frame == before.frame) << "the step changes the picture";

        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        ExpectSame(before, "undone");
        EXPECT_EQ(action("redoAction")->text(), QStringLiteral("&Wiederherstellen: ") + QString::fromUtf8(c.name));

        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ExpectSame(after, "redone");
        form->undoStack()->undo();
        QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
        ExpectSame(after, "redone with Ctrl+Y");

        // Back to the start for the next case.
        while (form->undoStack()->canUndo()) form->undoStack()->undo();
    }
}

TEST_F(UndoTest, ADragOfManyMovesIsOneStepAndAClickIsNone) {
    const ShownState start = Shown();
    Drag(kHandle5, kHandle5 + QPoint(25, 30), 40);
    EXPECT_EQ(form->undoStack()->count(), 1);
    EXPECT_EQ(design().Outline[5], (Point{25, 80}));
    // A press and release on a handle without moving changes nothing.
    ASSERT_EQ(form->PixelAt(438, 406), HandleColor);
    Drag(QPoint(438, 406), QPoint(438, 406), 0);
    EXPECT_EQ(form->undoStack()->count(), 1);
    form->undoStack()->undo();
    ExpectSame(start, "undone");
    EXPECT_FALSE(action("undoAction")->isEnabled());
    EXPECT_EQ(action("undoAction")->text(), QStringLiteral("&Rückgängig"));
}

TEST_F(UndoTest, EscapeCancelsADragWithoutAStep) {
    Drag(kHandle5, kHandle5 + QPoint(0, 10), 2);
    const ShownState pressed = Shown();
    const QPoint handle = kHandle5 + QPoint(0, 10);
    QTest::mousePress(view(), Qt::LeftButton, {}, handle);
    ASSERT_EQ(form->editor().DragIndex, 5);
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(view(), handle + QPoint(5 * i, 4 * i));
    QCoreApplication::processEvents();
    ASSERT_NE(design().Outline[5], pressed.snapshot.Design.Outline[5]);
    // The key goes to whatever has the focus.
    QTest::keyClick(typeList(), Qt::Key_Escape);
    ExpectSame(pressed, "cancelled");
    // The rest of the mouse's way does nothing.
    QTest::mouseMove(view(), handle + QPoint(50, 50));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, handle + QPoint(50, 50));
    ExpectSame(pressed, "after the release");
    EXPECT_EQ(form->undoStack()->count(), 1);
    EXPECT_EQ(action("undoAction")->text(), QStringLiteral("&Rückgängig: Punkt ziehen"));
    // Esc without a drag is left to the controls.
    QTest::keyClick(typeList(), Qt::Key_Escape);
    ExpectSame(pressed, "Esc without a drag");
}

TEST_F(UndoTest, AStepAfterUndoReplacesTheRedoneSteps) {
    displaySizeSpin()->setValue(6);
    displaySizeSpin()->setValue(7);
    form->undoStack()->undo();
    EXPECT_TRUE(form->undoStack()->canRedo());
    colouringButtons()->button(kNoColouring)->click();
    EXPECT_FALSE(form->undoStack()->canRedo());
    EXPECT_EQ(form->undoStack()->count(), 2);
    form->undoStack()->undo();
    EXPECT_EQ(displaySizeSpin()->value(), 6);
    EXPECT_EQ(colouringButtons()->checkedId(), int(kGradient));
}

TEST_F(UndoTest, TheHistoryKeepsAThousandSteps) {
    const int limit = form->undoStack()->undoLimit();
    EXPECT_TRUE(limit == 0 || limit >= 1000) << limit;
}

// The title names the file (or "Unbenannt") and marks unsaved changes; undoing
// back to the saved state clears the mark.
TEST_F(UndoTest, ModifiedMarkerFollowsTheSavedState) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Unbenannt[*] – Tilora-Heesch-Konstruktionen"));
    EXPECT_FALSE(form->isWindowModified());
    Drag(kHandle5, kHandle5 + QPoint(0, 10), 2);
    EXPECT_TRUE(form->isWindowModified());
    form->undoStack()->undo();
    EXPECT_FALSE(form->isWindowModified());
    form->undoStack()->redo();

    saveAnswer = dir.filePath("fisch.tlr");
    form->saveTile();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("fisch.tlr[*] – Tilora-Heesch-Konstruktionen"));
    EXPECT_EQ(form->windowFilePath(), saveAnswer);
    EXPECT_FALSE(form->isWindowModified());

    displaySizeSpin()->setValue(8);
    EXPECT_TRUE(form->isWindowModified());
    // Undoing steps of before the save keeps the file: the design still belongs to it.
    form->undoStack()->undo();
    EXPECT_FALSE(form->isWindowModified());
    form->undoStack()->undo();
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_EQ(form->currentFilePath(), saveAnswer);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("fisch.tlr[*] – Tilora-Heesch-Konstruktionen"));

    // A new type is a new tile without a file; undoing it gives the file back.
    form->undoStack()->redo();
    typeList()->setCurrentRow(3);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Unbenannt[*] – Tilora-Heesch-Konstruktionen"));
    form->undoStack()->undo();
    EXPECT_EQ(form->currentFilePath(), saveAnswer);
    EXPECT_FALSE(form->isWindowModified());
}

}  // namespace
}  // namespace tilora::testing
