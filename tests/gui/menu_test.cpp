// The window's commands: menus, shortcuts, the picture buttons, the file
// dialogs' suggestions, the Ansicht entries, the status line and the help.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <functional>

#include "shell/guide.hpp"
#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

class MenuTest : public WindowTest {
protected:
    // The window is activated and the test waits until it is active, since the keyboard shortcuts
    // below only reach an active window.
    void SetUp() override {
        WindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Finds the menu by its object name, not by its title.
    QMenu* menu(const char* name) const { return child<QMenu>(name); }

    // The texts of a menu's entries, separators as "-".
    static QStringList Entries(const QMenu* m) {
        QStringList texts;
        // Separators show as "-", so a list comparison also checks where the groups split.
        for (const QAction* a : m->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    // Opens a menu with Alt and its letter, then chooses an entry with its letter.
    void ChooseFromMenu(Qt::Key menuKey, Qt::Key entryKey) {
        QTest::keyClick(form.get(), menuKey, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr) << "the menu did not open";
        QTest::keyClick(popup, entryKey);
        // Waits until no popup is active, meaning the chosen entry closed the menu.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        // Lets the events queued by the entry's action run before activation is restored.
        QTest::qWait(10);
        // The offscreen platform leaves the closed menu's window active,
        // where a window system gives the activation back.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Writes the test file into this fixture's own temporary folder.
    QString Write(const QString& name, const QByteArray& text) { return WriteTestFile(dir, name, text); }

    static QByteArray SquareFile() { return ClassicSquareFile(); }

    QTemporaryDir dir;
};

TEST_F(MenuTest, MenusHaveTheirEntriesAndShortcuts) {
    QStringList titles;
    for (const QAction* a : form->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&Datei", "&Bearbeiten", "&Ansicht", "&Hilfe"}));
    EXPECT_EQ(Entries(menu("fileMenu")), (QStringList{"Ö&ffnen…", "&Zuletzt geöffnet", "-", "&Speichern",
                                                      "Speichern &unter…", "-", "Bild &exportieren…", "&Drucken…",
                                                      "-", "&Beenden"}));
    // The settings start empty, so there is no recent file and the submenu stays disabled.
    EXPECT_FALSE(menu("recentFilesMenu")->isEnabled());
    EXPECT_EQ(Entries(menu("editMenu")), (QStringList{"&Rückgängig", "&Wiederherstellen"}));
    EXPECT_EQ(Entries(menu("viewMenu")),
              (QStringList{"&Hilfspunkte anzeigen", "&Anfangsmasche anzeigen", "&Symmetrie anzeigen",
                           "Ver&zierungen anzeigen", "-", "Zeich&nen", "-", "&Vergrößern", "Ver&kleinern",
                           "&Ursprüngliche Ansicht", "-", "Kanten als &Kurven", "Kanten&glättung"}));
    EXPECT_EQ(Entries(menu("helpMenu")), (QStringList{"&Kurzanleitung", "-", "Ü&ber Tilora"}));

    struct Row {
        const char* action;
        QKeySequence key;
    };
    // Each command's shortcut list must contain the key, so further shortcuts on the same action
    // would still pass.
    for (const Row& r : {Row{"openAction", QKeySequence(Qt::CTRL | Qt::Key_O)},
                         Row{"saveAction", QKeySequence(Qt::CTRL | Qt::Key_S)},
                         Row{"saveAsAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                         Row{"exportAction", QKeySequence(Qt::CTRL | Qt::Key_E)},
                         Row{"printAction", QKeySequence(Qt::CTRL | Qt::Key_P)},
                         Row{"quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                         Row{"guideAction", QKeySequence(Qt::Key_F1)},
                         Row{"drawingModeAction", QKeySequence(Qt::Key_D)}}) {
        SCOPED_TRACE(r.action);
        EXPECT_TRUE(action(r.action)->shortcuts().contains(r.key));
        // Every listed command also needs a status tip for the status line.
        EXPECT_FALSE(action(r.action)->statusTip().isEmpty());
    }
    // Nothing to undo or redo yet.
    EXPECT_FALSE(action("undoAction")->isEnabled());
    EXPECT_FALSE(action("redoAction")->isEnabled());
}

TEST_F(MenuTest, PictureButtonsAreTheMenuCommands) {
    // Each button carries the menu's own QAction, so a click runs the same handler and shares its
    // enabled state.
    EXPECT_EQ(loadButton()->defaultAction(), action("openAction"));
    EXPECT_EQ(saveButton()->defaultAction(), action("saveAction"));
    EXPECT_EQ(exportButton()->defaultAction(), action("exportAction"));
    EXPECT_EQ(loadButton()->toolTip(), QStringLiteral("Daten laden"));
    EXPECT_EQ(saveButton()->toolTip(), QStringLiteral("Daten speichern"));
    EXPECT_EQ(exportButton()->toolTip(), QStringLiteral("Bild exportieren"));
}

// Each command, reached by menu, shortcut and (where there is one) button,
// opens its dialog once and does the same.
TEST_F(MenuTest, MenuShortcutAndButtonDoTheSame) {
    openAnswer = Write("square.tlr", SquareFile());
    struct Route {
        const char* what;
        std::function<void()> run;
    };
    struct Command {
        const char* name;
        int* dialogs;
        std::vector<Route> routes;
        std::function<void()> check;
    };
    // Each command counts its dialogs through a pointer to the fixture counter; save as has no
    // button, so it has two routes.
    const std::vector<Command> commands = {
        {"open",
         &openDialogs,
         {{"shortcut", [this] { QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier); }},
          {"menu", [this] { ChooseFromMenu(Qt::Key_D, Qt::Key_F); }},
          {"button", [this] { QTest::mouseClick(loadButton(), Qt::LeftButton); }}},
         [this] {
             EXPECT_EQ(design().TileType, 1);
             EXPECT_EQ(design().Outline[5], (Point{5, -5}));
             EXPECT_EQ(form->currentFilePath(), QFileInfo(openAnswer).absoluteFilePath());
         }},
        {"save as",
         &saveDialogs,
         {{"menu", [this] { ChooseFromMenu(Qt::Key_D, Qt::Key_U); }},
          {"shortcut", [this] { QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }}},
         {}},
        {"export",
         &exportDialogs,
         {{"menu", [this] { ChooseFromMenu(Qt::Key_D, Qt::Key_E); }},
          {"shortcut", [this] { QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier); }},
          {"button", [this] { QTest::mouseClick(exportButton(), Qt::LeftButton); }}},
         {}},
    };
    for (const Command& c : commands) {
        for (const Route& r : c.routes) {
            SCOPED_TRACE(std::string(c.name) + " by " + r.what);
            // Resets the type before every route, so the open check can only pass if that route
            // really loaded the square.
            typeList()->setCurrentRow(6);  // a new tile of another type, by "user"
            const int before = *c.dialogs;
            r.run();
            EXPECT_EQ(*c.dialogs, before + 1);
            // Only open has a check; save as and export are judged by their dialog count alone.
            if (c.check) c.check();
        }
    }
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(aboutShown.isEmpty());
}

TEST_F(MenuTest, SaveWritesToTheCurrentFileAndAsksOnlyWithoutOne) {
    // A new tile: Speichern asks, with the type's label as the file name.
    saveAnswer = dir.filePath("mine.tlr");
    // There is no current file yet, so Ctrl+S must open the save dialog.
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saveDialogs, 1);
    // The suggestion is the type label after FileNameForLabel: the colon is dropped and .tlr is
    // added.
    EXPECT_EQ(QFileInfo(suggestions.back()).fileName(), QStringLiteral("01 Parallelogramm TTTT.tlr"));
    ASSERT_TRUE(QFile::exists(saveAnswer));
    EXPECT_EQ(form->currentFilePath(), QFileInfo(saveAnswer).absoluteFilePath());

    // Now it writes there without asking.
    QFile::remove(saveAnswer);
    design().Outline[3] = Point{-20.5, 47};
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(saveDialogs, 1);
    ASSERT_TRUE(QFile::exists(saveAnswer));
    QFile saved(saveAnswer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The moved point appears in the file as the lines "-20.5" and "47", separated by CRLF.
    EXPECT_TRUE(saved.readAll().contains("\r\n-20.5\r\n47\r\n"));

    // Speichern unter asks, proposing the current file's name.
    saveAnswer.clear();
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(saveDialogs, 2);
    EXPECT_EQ(QFileInfo(suggestions.back()).fileName(), QStringLiteral("mine.tlr"));

    // Another type starts a new tile, which has no file yet.
    typeList()->setCurrentRow(12);
    EXPECT_TRUE(form->currentFilePath().isEmpty());
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saveDialogs, 3);
    EXPECT_EQ(QFileInfo(suggestions.back()).completeBaseName(), FileNameForLabel(typeList()->SelectedText()));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MenuTest, DialogsOpenInTheLastFolderWithAName) {
    QTemporaryDir other;
    const QString file = QDir(other.path()).filePath("fisch.tlr");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(SquareFile());
    f.close();

    openAnswer = file;
    form->openTile();
    QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    // suggestions[0] comes from the open dialog and suggestions[1] from the export dialog.
    ASSERT_EQ(suggestions.size(), 2);
    EXPECT_EQ(QFileInfo(suggestions[1]).absolutePath(), QFileInfo(other.path()).absoluteFilePath());
    // The export suggestion keeps the opened file's base name and swaps .tlr for .png, in the same
    // folder.
    EXPECT_EQ(QFileInfo(suggestions[1]).fileName(), QStringLiteral("fisch.png"));
    form->openTile();
    // A second open starts in the folder of the last opened file.
    EXPECT_EQ(QFileInfo(suggestions[2]).absoluteFilePath(), QFileInfo(other.path()).absoluteFilePath());
    EXPECT_EQ(form->lastFolder(), QFileInfo(other.path()).absoluteFilePath());
}

TEST(FileNames, LabelsBecomeFileNames) {
    struct Case {
        const char* label;
        const char* name;
    };
    // Characters that file systems reject are removed, whitespace runs collapse to one space and
    // are trimmed, and a name that ends up empty or ".." becomes "Kachel".
    for (const Case& c : {Case{"01: Parallelogramm TTTT", "01 Parallelogramm TTTT"},
                          Case{"13: Fünfeck CC3C3C6C6", "13 Fünfeck CC3C3C6C6"},
                          Case{"a/b\\c*d?e\"f<g>h|i", "abcdefghi"}, Case{"  x \t y  ", "x y"},
                          Case{"..", "Kachel"}, Case{"", "Kachel"}}) {
        EXPECT_EQ(FileNameForLabel(QString::fromUtf8(c.label)), QString::fromUtf8(c.name)) << c.label;
    }
}

TEST_F(MenuTest, ViewEntriesAndCheckBoxesShowTheSameSetting) {
    struct Pair {
        const char* action;
        QCheckBox* check;
    };
    for (const Pair& p : {Pair{"showHandlesAction", showHandlesCheck()},
                          Pair{"showBaseOutlineAction", showBaseOutlineCheck()}}) {
        SCOPED_TRACE(p.action);
        QAction* a = action(p.action);
        EXPECT_TRUE(a->isCheckable());
        EXPECT_TRUE(a->isChecked());
        // Each change, from either side, must cost exactly one repaint.
        auto frames = form->FramesDrawn();
        // Triggering the action must clear the check box, and clicking the box must move the
        // action, so both always show one setting.
        a->trigger();
        EXPECT_FALSE(p.check->isChecked());
        EXPECT_EQ(form->FramesDrawn(), frames + 1) << "one repaint";
        p.check->click();
        EXPECT_TRUE(a->isChecked());
        frames = form->FramesDrawn();
        p.check->click();
        EXPECT_FALSE(a->isChecked());
        EXPECT_EQ(form->FramesDrawn(), frames + 1);
        a->trigger();
        EXPECT_TRUE(p.check->isChecked());
    }
    // By keyboard from the menu: Alt+A, then H hides the handles.
    const IntPoint h = HandlePixel(design(), form->CurrentFrameSettings(), 5);
    ASSERT_EQ(form->PixelAt(h.x, h.y), HandleColor);
    ChooseFromMenu(Qt::Key_A, Qt::Key_H);
    EXPECT_FALSE(showHandlesCheck()->isChecked());
    EXPECT_NE(form->PixelAt(h.x, h.y), HandleColor);
}

TEST_F(MenuTest, StatusLineNamesTheTypeAndTheNextStep) {
    EXPECT_TRUE(form->statusLine().contains(QStringLiteral("01: Parallelogramm TTTT")));
    EXPECT_TRUE(form->statusLine().contains(QStringLiteral("Ziehen Sie die türkisen Hilfspunkte")));
    // Moves the type list to the next row, whose label the status line must then show.
    QTest::keyClick(typeList(), Qt::Key_Down);
    EXPECT_TRUE(form->statusLine().contains(QStringLiteral("01: Quadrat TT")));
    showHandlesCheck()->click();
    EXPECT_FALSE(form->statusLine().contains(QStringLiteral("Ziehen Sie")));
    EXPECT_TRUE(form->statusLine().contains(QStringLiteral("Hilfspunkte anzeigen")));
    showHandlesCheck()->click();
    // Loading an example changes the type, and the status line must follow the list's selected
    // label.
    exampleSpin()->setValue(3);
    EXPECT_TRUE(form->statusLine().contains(typeList()->SelectedText()));
    // The hint in the panel names the handles by their colour.
    const QString hint = child<QLabel>("hintLabel")->text();
    EXPECT_TRUE(hint.contains(QStringLiteral("türkisen")));
    EXPECT_FALSE(hint.contains(QStringLiteral("blau")));
}

TEST_F(MenuTest, F1OpensTheGuideOnce) {
    QTest::keyClick(form.get(), Qt::Key_F1);
    auto* guide = form->findChild<QDialog*>(QStringLiteral("guideWindow"));
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    auto* text = guide->findChild<QTextBrowser*>(QStringLiteral("guideText"));
    ASSERT_NE(text, nullptr);
    const QString plain = text->toPlainText();
    // Words from each part of the guide, so a missing section fails by name.
    for (const char* words : {"Anfangsmasche", "türkisen Hilfspunkte", "Gleitspiegelung", "Färbungen",
                              "Bild exportieren", "Drehung um 120°"}) {
        EXPECT_TRUE(plain.contains(QString::fromUtf8(words))) << words;
    }
    // A picture for every letter of the notation.
    for (const QString& letter : NotationLetters()) {
        SCOPED_TRACE(letter.toStdString());
        // Each notation letter's picture is looked up as a "notation:" image resource of the
        // guide's document.
        const QVariant image = text->document()->resource(QTextDocument::ImageResource,
                                                          QUrl(QStringLiteral("notation:") + letter));
        ASSERT_TRUE(image.canConvert<QImage>());
        const QImage picture = image.value<QImage>();
        EXPECT_FALSE(picture.isNull());
        // Something is drawn on the white.
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != qRgb(255, 255, 255);
        // More than 200 non-white pixels shows that a figure was drawn, not just a blank image.
        EXPECT_GT(drawn, 200);
    }
    // An unknown letter gives a null picture rather than a blank one.
    EXPECT_TRUE(NotationPicture(QStringLiteral("X")).isNull());

    // Again: the same window.
    guide->close();
    QTest::keyClick(form.get(), Qt::Key_F1);
    // A second F1 shows the existing guide again instead of creating another.
    EXPECT_EQ(form->findChildren<QDialog*>(QStringLiteral("guideWindow")).size(), 1);
    EXPECT_TRUE(guide->isVisible());
    guide->close();
}

TEST_F(MenuTest, AboutNamesVersionLicenceAndHeeschsTypes) {
    ChooseFromMenu(Qt::Key_H, Qt::Key_B);
    ASSERT_EQ(aboutShown.size(), 1);
    const QString about = aboutShown[0];
    // The about text starts with its title as its own line.
    EXPECT_TRUE(about.startsWith(QStringLiteral("Über Tilora\n")));
    for (const QString& words : {QStringLiteral("Tilora-Heesch-Konstruktionen"),
                                 QStringLiteral("Version ") + QStringLiteral(TILORA_VERSION),
                                 QStringLiteral("Lizenz"), QStringLiteral("28 Typen")}) {
        EXPECT_TRUE(about.contains(words)) << words.toStdString();
    }
}

TEST_F(MenuTest, QuitClosesTheWindow) {
    QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q must hide the window; the test checks visibility only.
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace tilora::testing
