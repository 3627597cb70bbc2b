// What keeps a design from being lost: the question before closing or
// replacing unsaved changes, the whole design in the saved file, the
// recovery file, files opened from outside, recent files and remembered
// settings.
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <string>

#include "shell/qpainter_canvas.hpp"
#include "shell/recovery.hpp"
#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

// Widget pixel of the handle of outline point 5 in the starting tile; each drag that starts here
// moves point 5 by the same offset.
constexpr QPoint kHandle5(413, 376);

class SessionTest : public WindowTest {
protected:
    void SetUp() override {
        // The window built in WindowTest::SetUp may read remembered settings, so the store is
        // cleared before it exists and not just after the previous test.
        ClearSettings();
        WindowTest::SetUp();
    }
    // Clearing again afterwards keeps this test's recent files, colours and size out of the next
    // test's starting window.
    void TearDown() override { ClearSettings(); }

    // Organisation and application are both "Tilora". clear() drops every key in that scope, which
    // is the scope SettingsAreRememberedForTheNextStart relies on.
    static void ClearSettings() { QSettings(QStringLiteral("Tilora"), QStringLiteral("Tilora")).clear(); }

    // Press, one move and release, so the whole offset arrives in a single move event.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
    }

    // Writes the file into the temporary folder and returns its full path for openFile, drops and
    // recent-file checks.
    QString Write(const QString& name, const QByteArray& text) { return WriteTestFile(dir, name, text); }

    static QByteArray SquareFile() { return ClassicSquareFile(); }

    // A second window as the program makes it, its dialogs answered like the fixture's.
    std::unique_ptr<MainWindow> SecondWindow() {
        auto w = std::make_unique<MainWindow>();
        // Copies the fixture's dialog answers into the new window, so the save, open and colour
        // dialogs answer as they do for form.
        WindowDialogs& d = w->dialogs();
        d = form->dialogs();
        // Captures this, so recoveryAnswer is read when the offer is made and may be set after the
        // window exists. The offers are counted apart from the fixture's recoveryOffers.
        d.OfferRecovery = [this](QWidget*) {
            ++secondOffers;
            return recoveryAnswer;
        };
        return w;
    }

    // Holds the tile files each test writes and saves.
    QTemporaryDir dir;
    // Starts empty, so startSession pointed here finds no leftover recovery file to offer.
    QTemporaryDir recoveryDir;
    // Counts recovery offers made by any window from SecondWindow; it is never reset, so within
    // one test it only grows.
    int secondOffers = 0;
};

// ---- Unsaved changes ----

TEST_F(SessionTest, CloseAsksOnlyWithUnsavedChanges) {
    // A fresh window has no changes, so close() succeeds and the save question is never asked.
    EXPECT_TRUE(form->close()) << "nothing changed: no question";
    EXPECT_TRUE(saveQuestions.isEmpty());
}

TEST_F(SessionTest, CloseQuestionAnswers) {
    struct Case {
        const char* what;
        UnsavedChanges answer;
        QString saveTo;  // the save dialog's answer
        bool closes;
        bool written;
    };
    // A save to a path in a folder that does not exist fails, and the window then stays open and
    // still counts as modified.
    const Case cases[] = {
        {"Speichern", UnsavedChanges::Save, dir.filePath("a.tlr"), true, true},
        {"Speichern, Dialog abgebrochen", UnsavedChanges::Save, QString(), false, false},
        {"Speichern misslingt", UnsavedChanges::Save, dir.filePath("no/such/b.tlr"), false, false},
        {"Verwerfen", UnsavedChanges::Discard, QString(), true, false},
        {"Abbrechen", UnsavedChanges::Cancel, QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses a fresh window, because a case that closes the window would leave nothing
        // to close in the next one.
        std::unique_ptr<MainWindow> w = SecondWindow();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        saveQuestions.clear();
        // Changing the display size is enough to make the window modified.
        w->findChild<StepSpinBox*>(QStringLiteral("displaySizeSpin"))->setValue(6);
        ASSERT_TRUE(w->isWindowModified());
        saveChangesAnswer = c.answer;
        saveAnswer = c.saveTo;
        EXPECT_EQ(w->close(), c.closes);
        EXPECT_EQ(w->isVisible(), !c.closes);
        // Every case asks exactly once. A design without a file is named "Unbenannt" in the
        // question.
        EXPECT_EQ(saveQuestions, QStringList{QStringLiteral("Unbenannt")});
        // written can be true only when the dialog gave a path and the file really appeared there.
        // An empty saveTo counts as not written.
        EXPECT_EQ(!c.saveTo.isEmpty() && QFile::exists(c.saveTo), c.written);
        // The modified mark clears only when the save succeeded. Discard closes the window but
        // keeps the mark.
        EXPECT_EQ(w->isWindowModified(), !c.written);
    }
}

TEST_F(SessionTest, QuitShortcutAsksToo) {
    // Ctrl+Q reaches the window only while it is active.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Moves point 5 ten pixels down to create an unsaved change.
    Drag(kHandle5, kHandle5 + QPoint(0, 10));
    saveChangesAnswer = UnsavedChanges::Cancel;
    QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(saveQuestions.size(), 1);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SessionTest, OpeningOverUnsavedChangesAsks) {
    const QString square = Write("square.tlr", SquareFile());
    Drag(kHandle5, kHandle5 + QPoint(0, 10));
    const TileDesign shaped = design();

    saveChangesAnswer = UnsavedChanges::Cancel;
    // Cancel refuses the open, so the shaped outline and the modified mark both stay.
    EXPECT_FALSE(form->openFile(square));
    EXPECT_EQ(saveQuestions.size(), 1);
    EXPECT_EQ(design().Outline, shaped.Outline);
    EXPECT_TRUE(form->isWindowModified());

    saveChangesAnswer = UnsavedChanges::Discard;
    EXPECT_TRUE(form->openFile(square));
    // The square file gives tile type 1.
    EXPECT_EQ(design().TileType, 1);
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("square.tlr[*] – Tilora-Heesch-Konstruktionen"));

    // An unreadable file is reported before anything is asked.
    saveQuestions.clear();
    // Clicking a colouring makes a fresh change after the open, so a later question would be due.
    colouringButtons()->button(kNoColouring)->click();
    // "x\r\n" is not a tile. The file is read before the question, so the error comes and nothing
    // is asked.
    EXPECT_FALSE(form->openFile(Write("broken.tlr", "x\r\n")));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(saveQuestions.isEmpty());
}

// ---- The whole design in the file ----

TEST_F(SessionTest, EveryDesignFieldRoundTripsThroughSaveAndOpen) {
    // Uses an uneven offset (17, 23), so both coordinates of point 5 change.
    Drag(kHandle5, kHandle5 + QPoint(17, 23));
    // Includes black and white, so the extreme channel values must survive the file too.
    const std::array<QColor, 4> colours = {QColor(1, 2, 3), QColor(250, 128, 7), QColor(0, 0, 0),
                                           QColor(255, 255, 255)};
    for (int k = 1; k <= 4; ++k) {
        colourAnswer = colours[k - 1];
        colourButton(k)->click();
    }
    colouringButtons()->button(kSingleColours)->click();
    displaySizeSpin()->setValue(8);
    showHandlesCheck()->click();
    showBaseOutlineCheck()->click();
    const DesignSection saved = form->designSection();
    const TileDesign savedDesign = design();
    // A copy, because the view's frame is redrawn later and the reopened design is compared with
    // it pixel for pixel.
    const QImage savedFrame = view()->Frame().copy();

    saveAnswer = dir.filePath("muster.tlr");
    form->saveTileAs();
    ASSERT_TRUE(errors.isEmpty());
    // The file holds the section, and a reader of the classic form, which
    // stops after the last point, still finds the tile.
    QFile f(saveAnswer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Gestaltung"));
    const TileResult classic = ParseTile(std::string_view(text.constData(), static_cast<std::size_t>(
                                                                                 text.indexOf("Gestaltung"))));
    ASSERT_TRUE(classic.tile) << classic.error;
    EXPECT_EQ(classic.tile->Points[5], savedDesign.Outline[5]);

    // Everything back to other values, then open.
    exampleSpin()->setValue(3);
    colouringButtons()->button(kGradient)->click();
    displaySizeSpin()->setValue(4);
    showHandlesCheck()->click();
    showBaseOutlineCheck()->click();
    colourAnswer = QColor(9, 9, 9);
    colourButton(1)->click();
    ASSERT_NE(form->designSection(), saved);

    openAnswer = saveAnswer;
    // openTile takes its path from openAnswer.
    form->openTile();
    EXPECT_EQ(form->designSection(), saved);
    EXPECT_EQ(design().TileType, savedDesign.TileType);
    ASSERT_EQ(design().LastPointIndex, savedDesign.LastPointIndex);
    for (int i = 0; i <= savedDesign.LastPointIndex; ++i) EXPECT_EQ(design().Outline[i], savedDesign.Outline[i]) << i;
    EXPECT_EQ(design().TileColors, savedDesign.TileColors);
    // The scale is derived from the saved display size 8 through DisplayScaleOf, not stored on its
    // own.
    EXPECT_EQ(form->displayScale(), DisplayScaleOf(8));
    // Both checks were clicked once before saving, so the file must bring back false even though
    // they were clicked again since.
    EXPECT_EQ(action("showHandlesAction")->isChecked(), false);
    EXPECT_EQ(action("showBaseOutlineAction")->isChecked(), false);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(colourSwatch(k)->FillColor(), saved.TileColors[k - 1]) << k;
    EXPECT_TRUE(view()->Frame() == savedFrame) << "the reopened design looks different";
    // Opening is one step, back to everything before it.
    form->undoStack()->undo();
    EXPECT_EQ(colouringButtons()->checkedId(), int(kGradient));
    EXPECT_EQ(displaySizeSpin()->value(), 4);
}

// A file without a design section replaces only the tile. The colouring and display size set here
// must stay as they are.
TEST_F(SessionTest, ClassicFileKeepsTheCurrentSettings) {
    colouringButtons()->button(kNoColouring)->click();
    displaySizeSpin()->setValue(9);
    const DesignSection before = form->designSection();
    ASSERT_TRUE(form->openFile(Write("classic.tlr", SquareFile())));
    EXPECT_EQ(design().TileType, 1);
    EXPECT_EQ(form->designSection(), before);
}

TEST_F(SessionTest, BrokenSectionIsRefusedAndChangesNothing) {
    TileDesign d = design();
    std::string text = FormatTile(d, DesignSection{});
    // "Faerbung=1" is ten characters long, so the replacement swaps only the value, giving a
    // colouring number the reader must refuse.
    text.replace(text.find("Faerbung=1"), 10, "Faerbung=7");
    const QString path = Write("broken.tlr", QByteArray::fromStdString(text));
    const DesignSnapshot before = form->snapshot();
    const QImage frame = view()->Frame().copy();
    EXPECT_FALSE(form->openFile(path));
    ASSERT_EQ(errors.size(), 1);
    // The error names the line ("Zeile") where reading failed.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Zeile"))) << errors[0].toStdString();
    EXPECT_TRUE(SameSnapshot(form->snapshot(), before));
    EXPECT_TRUE(view()->Frame() == frame);
    // A refused open leaves no undo step behind.
    EXPECT_EQ(form->undoStack()->count(), 0);
}

// ---- Recovery ----

TEST_F(SessionTest, RecoveryIsWrittenAfterAChangeAndRestoredAfterACrash) {
    // No file to open, and the recovery folder is empty, so there is nothing to offer.
    form->startSession(QString(), recoveryDir.path());
    const QString recovery = form->recoveryFilePath();
    ASSERT_FALSE(recovery.isEmpty());
    EXPECT_EQ(recoveryOffers, 0) << "an empty folder offers nothing";

    // Saved to a file, then changed: the recovery keeps the file's name.
    saveAnswer = dir.filePath("fisch.tlr");
    form->saveTileAs();
    Drag(kHandle5, kHandle5 + QPoint(12, 20));
    colouringButtons()->button(kSingleColours)->click();
    QCoreApplication::processEvents();
    // The recovery file is written after a delay, so handling the pending events alone does not
    // create it.
    EXPECT_FALSE(QFile::exists(recovery)) << "written a little later, not at once";
    // A delay of 0 lets the pending write happen within the two-second wait.
    form->setRecoveryDelay(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(recovery); }, 2000));

    // The program is killed: its recovery file stays. A new program finds it.
    ASSERT_TRUE(QFile::copy(recovery, QDir(dir.path()).filePath("wiederherstellung-1.tlr")));
    std::unique_ptr<MainWindow> second = SecondWindow();
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    // The second program's session looks in dir and finds the copied file.
    second->startSession(QString(), dir.path());
    EXPECT_EQ(secondOffers, 1);
    for (int i = 0; i <= design().LastPointIndex; ++i) EXPECT_EQ(second->design().Outline[i], design().Outline[i]) << i;
    EXPECT_EQ(second->design().TileType, design().TileType);
    EXPECT_EQ(second->designSection(), form->designSection());
    // The restored design keeps the saved file's name, yet counts as unsaved and brings no undo
    // history with it.
    EXPECT_EQ(second->currentFilePath(), saveAnswer);
    EXPECT_TRUE(second->isWindowModified());
    EXPECT_EQ(second->windowTitle(), QStringLiteral("fisch.tlr[*] – Tilora-Heesch-Konstruktionen"));
    EXPECT_EQ(second->undoStack()->count(), 0);

    // Saving makes the recovery unneeded; a clean close removes it.
    form->saveTile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(recovery); }, 2000));
    // A new change writes it again. The close that follows must delete it even though the changes
    // are discarded.
    displaySizeSpin()->setValue(8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(recovery); }, 2000));
    saveChangesAnswer = UnsavedChanges::Discard;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFile::exists(recovery));
}

TEST_F(SessionTest, TwoRunningProgramsKeepTheirOwnRecoveryFiles) {
    // The first program's recovery file exists in the shared folder before the second one starts.
    form->startSession(QString(), recoveryDir.path());
    form->setRecoveryDelay(0);
    displaySizeSpin()->setValue(8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(form->recoveryFilePath()); }, 2000));
    std::unique_ptr<MainWindow> second = SecondWindow();
    second->show();
    second->startSession(QString(), recoveryDir.path());
    // A file that belongs to a running program is not treated as left over, and each program
    // writes to its own path.
    EXPECT_EQ(secondOffers, 0) << "the first program's file is not left over";
    EXPECT_NE(second->recoveryFilePath(), form->recoveryFilePath());
}

TEST_F(SessionTest, DeclinedRecoveryIsDeleted) {
    const QString left = QDir(recoveryDir.path()).filePath("wiederherstellung-1.tlr");
    QFile f(left);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A valid recovery text, so only the refusal decides what happens to the file.
    f.write(QByteArray::fromStdString(RecoveryText(design(), DesignSection{}, QString(), true)));
    f.close();
    recoveryAnswer = false;
    form->startSession(QString(), recoveryDir.path());
    EXPECT_EQ(recoveryOffers, 1);
    EXPECT_FALSE(QFile::exists(left));
    // A declined recovery leaves the default design unchanged.
    EXPECT_FALSE(form->isWindowModified());
}

TEST_F(SessionTest, UnreadableRecoveryIsMovedAside) {
    // Garbage, a classic tile file without the recovery form, and an empty file must all be moved
    // aside.
    for (const QByteArray& text : {QByteArray("kaputt\r\n"), SquareFile(), QByteArray()}) {
        SCOPED_TRACE(text.left(10).toStdString());
        QTemporaryDir folder;
        const QString left = QDir(folder.path()).filePath("wiederherstellung-1.tlr");
        QFile f(left);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        std::unique_ptr<MainWindow> w = SecondWindow();
        errors.clear();
        w->show();
        w->startSession(QString(), folder.path());
        // Nothing that cannot be read is offered. secondOffers stays 0 through all three rounds.
        EXPECT_EQ(secondOffers, 0);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("verschoben"))) << errors[0].toStdString();
        EXPECT_FALSE(QFile::exists(left));
        // The moved file keeps its name with ".unlesbar-" and a suffix added, so the pattern
        // matches it whatever that suffix is.
        const QStringList aside =
            QDir(folder.path()).entryList({QStringLiteral("wiederherstellung-1.tlr.unlesbar-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        QFile moved(QDir(folder.path()).filePath(aside[0]));
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), text) << "kept as it was";
        // The program starts normally.
        EXPECT_EQ(w->design().TileType, 3);
        EXPECT_FALSE(w->isWindowModified());
    }
}

// ---- Opening from outside ----

TEST_F(SessionTest, FileArgumentOpensTheFile) {
    const QString square = Write("square.tlr", SquareFile());
    form->startSession(square, recoveryDir.path());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(design().TileType, 1);
    EXPECT_EQ(form->currentFilePath(), square);
    EXPECT_FALSE(form->isWindowModified());
    // The file opens as the start of the history, so there is nothing to undo.
    EXPECT_FALSE(form->undoStack()->canUndo()) << "the history starts with the file";
}

TEST_F(SessionTest, UnreadableFileArgumentGivesTheDefaultTile) {
    // The file does not exist. The error names it, and the default tile of type 3 is shown without
    // a file path.
    form->startSession(dir.filePath("fehlt.tlr"), recoveryDir.path());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("fehlt.tlr")));
    EXPECT_EQ(design().TileType, 3);
    EXPECT_TRUE(form->currentFilePath().isEmpty());
}

TEST_F(SessionTest, DroppedTileFileOpensOthersAreRefused) {
    const QString square = Write("square.tlr", SquareFile());
    const QString picture = Write("bild.png", "png");
    // Returns whether the window accepts a drag that carries these URLs.
    auto enter = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent event(QPoint(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(enter({QUrl::fromLocalFile(picture)}));
    // A .tlr name on a remote URL is refused, so only local files count.
    EXPECT_FALSE(enter({QUrl(QStringLiteral("https://example.org/a.tlr"))}));
    EXPECT_FALSE(enter({}));
    EXPECT_TRUE(enter({QUrl::fromLocalFile(square)}));
    // One local tile file among other URLs is enough to accept the drag.
    EXPECT_TRUE(enter({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(square)}));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(square)});
    QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Handles whatever the drop left pending before the design is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(design().TileType, 1);
    EXPECT_EQ(form->currentFilePath(), square);
}

// ---- Recent files and remembered settings ----

TEST_F(SessionTest, RecentFilesListAndAMissingEntry) {
    QMenu* recent = child<QMenu>("recentFilesMenu");
    // The menu is disabled while the list is empty.
    EXPECT_FALSE(recent->isEnabled());
    const QString a = Write("a.tlr", SquareFile());
    const QString b = Write("b.tlr", SquareFile());
    ASSERT_TRUE(form->openFile(a));
    ASSERT_TRUE(form->openFile(b));
    // Opening a again moves it to the front instead of adding it twice.
    ASSERT_TRUE(form->openFile(a));
    EXPECT_EQ(form->recentFiles(), (QStringList{a, b}));
    ASSERT_TRUE(recent->isEnabled());
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[0]->text(), QStringLiteral("&1 a.tlr"));
    EXPECT_EQ(recent->actions()[1]->text(), QStringLiteral("&2 b.tlr"));

    recent->actions()[1]->trigger();
    EXPECT_EQ(form->currentFilePath(), b);

    QFile::remove(a);
    // After the previous trigger the list is b, then a.
    recent->actions()[1]->trigger();  // a, now second
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("a.tlr")));
    // A missing file is reported and dropped from the list, and the current file stays b.
    EXPECT_EQ(form->recentFiles(), QStringList{b});
    EXPECT_EQ(form->currentFilePath(), b);

    // At most eight, newest first.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(form->openFile(Write(QStringLiteral("n%1.tlr").arg(i), SquareFile())));
    EXPECT_EQ(form->recentFiles().size(), 8);
    EXPECT_EQ(form->recentFiles().front(), dir.filePath("n9.tlr"));
}

TEST_F(SessionTest, SettingsAreRememberedForTheNextStart) {
    // Reads the store that SetUp cleared, so the window starts from nothing remembered.
    form->restoreSettings();
    const QString a = Write("a.tlr", SquareFile());
    ASSERT_TRUE(form->openFile(a));
    colourAnswer = QColor(10, 20, 30);
    colourButton(2)->click();
    colouringButtons()->button(kSingleColours)->click();
    form->resize(900, 700);
    // The window has no unsaved change from opening a. The colour and colouring clicks, though,
    // are changes, so close relies on the fixture's save-changes answer.
    EXPECT_TRUE(form->close());

    std::unique_ptr<MainWindow> next = SecondWindow();
    next->restoreSettings();
    next->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(next.get()));
    EXPECT_EQ(next->recentFiles(), QStringList{a});
    EXPECT_EQ(next->lastFolder(), QFileInfo(a).absolutePath());
    // Colour button 2 is stored at index 1 of TileColors.
    EXPECT_EQ(next->design().TileColors[1], FromQRgb(QColor(10, 20, 30).rgb()));
    EXPECT_EQ(next->designSection().Colouring, int(kSingleColours));
    EXPECT_EQ(next->size(), QSize(900, 700));
    EXPECT_FALSE(next->isWindowModified()) << "remembered settings are not a change";
    // Settings applied at start do not create any undo steps.
    EXPECT_EQ(next->undoStack()->count(), 0);
}

}  // namespace
}  // namespace tilora::testing
