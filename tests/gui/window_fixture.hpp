// A main window shown on the offscreen platform, with dialogs that never
// open: each records that it was asked and answers what the test set. The
// window's controls are reached by their object names.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "shell/main_window.hpp"
#include "shell/widgets.hpp"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace tilora::testing {

// Writes text to the file name in dir; returns its path.
inline QString WriteTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// A square of type 1 with N = 7 in the classic form (the outline only):
// 32 points, point i at (i, -i).
inline QByteArray ClassicSquareFile() {
    QByteArray s = "1\r\n7\r\n31\r\n";
    for (int i = 0; i < 32; ++i) s += QByteArray::number(i) + "\r\n" + QByteArray::number(-i) + "\r\n";
    return s;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MainWindow>();
        WindowDialogs& d = form->dialogs();
        d.PickColor = [this](QWidget*, const QColor& initial) {
            colourDialogInitial.push_back(initial);
            return colourAnswer;
        };
        d.OpenFileName = [this](QWidget*, const QString& suggested) {
            ++openDialogs;
            suggestions << suggested;
            return openAnswer;
        };
        d.SaveFileName = [this](QWidget*, const QString& suggested) {
            ++saveDialogs;
            suggestions << suggested;
            return saveAnswer;
        };
        d.ExportFileName = [this](QWidget*, const QString& suggested) {
            ++exportDialogs;
            suggestions << suggested;
            return exportAnswer;
        };
        d.ExportOptions = [this](QWidget*, const TileDesign&, const ViewSettings&, const OutputOptions& initial,
                                 bool forPrint) {
            (forPrint ? printOptionDialogs : exportOptionDialogs).push_back(initial);
            return forPrint ? printOptionsAnswer : exportOptionsAnswer;
        };
        d.SetUpPrinter = [this](QWidget*, QPrinter& printer) {
            ++printDialogs;
            return printerAnswer ? printerAnswer(printer) : false;
        };
        d.ShowError = [this](QWidget*, const QString& message) { errors << message; };
        d.ShowAbout = [this](QWidget*, const QString& title, const QString& text) {
            aboutShown << title + QLatin1Char('\n') + text;
        };
        d.AskSaveChanges = [this](QWidget*, const QString& fileName) {
            saveQuestions << fileName;
            return saveChangesAnswer;
        };
        d.OfferRecovery = [this](QWidget*) {
            ++recoveryOffers;
            return recoveryAnswer;
        };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // A child of the window by object name; the test fails without it.
    template <class T>
    T* child(const char* name) const {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TypeListWidget* typeList() const { return child<TypeListWidget>("typeList"); }
    QCheckBox* showHandlesCheck() const { return child<QCheckBox>("showHandlesCheck"); }
    QCheckBox* showBaseOutlineCheck() const { return child<QCheckBox>("showBaseOutlineCheck"); }
    StepSpinBox* displaySizeSpin() const { return child<StepSpinBox>("displaySizeSpin"); }
    StepSpinBox* pointsPerSegmentSpin() const { return child<StepSpinBox>("pointsPerSegmentSpin"); }
    StepSpinBox* exampleSpin() const { return child<StepSpinBox>("exampleSpin"); }
    QButtonGroup* colouringButtons() const { return child<QButtonGroup>("colouringButtons"); }
    QPushButton* colourButton(int k) const {  // k = 1..4
        return child<QPushButton>(QStringLiteral("colourButton%1").arg(k).toLatin1().constData());
    }
    ColourSwatch* colourSwatch(int k) const {  // k = 1..4
        return child<ColourSwatch>(QStringLiteral("colourSwatch%1").arg(k).toLatin1().constData());
    }
    QToolButton* loadButton() const { return child<QToolButton>("loadButton"); }
    QToolButton* saveButton() const { return child<QToolButton>("saveButton"); }
    QToolButton* exportButton() const { return child<QToolButton>("exportButton"); }
    QAction* action(const char* name) const { return child<QAction>(name); }
    TilingView* view() const { return form->tilingView(); }
    TileDesign& design() const { return form->design(); }

    std::unique_ptr<MainWindow> form;
    std::optional<QColor> colourAnswer;  // nullopt: the user cancels
    std::vector<QColor> colourDialogInitial;
    QString openAnswer;  // empty: the user cancels
    QString saveAnswer;
    QString exportAnswer;
    // The export dialog's answer: "wie angezeigt" unless a test chooses.
    std::optional<OutputOptions> exportOptionsAnswer = OutputOptions{};
    std::optional<OutputOptions> printOptionsAnswer;
    std::vector<OutputOptions> exportOptionDialogs, printOptionDialogs;  // the initial options shown
    std::function<bool(QPrinter&)> printerAnswer;  // empty: the print dialog is cancelled
    int printDialogs = 0;
    int exportDialogs = 0;
    int openDialogs = 0;
    int saveDialogs = 0;
    QStringList suggestions;  // the paths the file dialogs were opened with
    QStringList errors;
    QStringList aboutShown;
    UnsavedChanges saveChangesAnswer = UnsavedChanges::Discard;
    QStringList saveQuestions;  // the file names the save question named
    bool recoveryAnswer = true;
    int recoveryOffers = 0;
};

}  // namespace tilora::testing
