// A main window shown on the offscreen platform, with dialogs that never
// open: each records that it was asked and answers what the test set.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "shell/main_window.hpp"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace tilora::testing {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MainWindow>();
        form->Dialogs.PickColor = [this](QWidget*, const QColor& initial) {
            colourDialogInitial.push_back(initial);
            return colourAnswer;
        };
        form->Dialogs.OpenFileName = [this](QWidget*) {
            ++openDialogs;
            return openAnswer;
        };
        form->Dialogs.SaveFileName = [this](QWidget*) {
            ++saveDialogs;
            return saveAnswer;
        };
        form->Dialogs.ExportFileName = [this](QWidget*) {
            ++exportDialogs;
            return exportAnswer;
        };
        form->Dialogs.ShowError = [this](QWidget*, const QString& message) { errors << message; };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    std::unique_ptr<MainWindow> form;
    std::optional<QColor> colourAnswer;  // nullopt: the user cancels
    std::vector<QColor> colourDialogInitial;
    QString openAnswer;  // empty: the user cancels
    QString saveAnswer;
    QString exportAnswer;
    int exportDialogs = 0;
    int openDialogs = 0;
    int saveDialogs = 0;
    QStringList errors;
};

}  // namespace tilora::testing
