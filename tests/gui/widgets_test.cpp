// The control behaviours the window relies on.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "shell/widgets.hpp"

namespace tilora::testing {
namespace {

// The box runs from 7 to 19 and starts at 9. Each row sets a value and gives what the box then
// shows and whether valueChanged fired. 25 is clamped to 19 and -3 to 7, and only a value that
// differs from the one shown emits, so repeating a clamped value emits nothing.
TEST(SpinEdit, ValueFromCodeRunsTheHandlerInsideTheCallOnlyOnChange) {
    StepSpinBox spin(7, 19, 9, nullptr);
    std::vector<int> seen;
    QObject::connect(&spin, &QSpinBox::valueChanged, [&](int v) { seen.push_back(v); });

    struct Case {
        int set;
        int shown;
        bool runs;
    };
    for (const Case c : {Case{9, 9, false}, Case{12, 12, true}, Case{12, 12, false}, Case{25, 19, true},
                         Case{25, 19, false}, Case{-3, 7, true}, Case{7, 7, false}}) {
        SCOPED_TRACE(c.set);
        const std::size_t before = seen.size();
        spin.setValue(c.set);
        // The handler has run (or not) by the time setValue returns.
        ASSERT_EQ(seen.size(), before + (c.runs ? 1 : 0));
        if (c.runs) {
            EXPECT_EQ(seen.back(), c.shown);
        }
        EXPECT_EQ(spin.value(), c.shown);
    }
}

// The range is 3 to 12, starting at 5: Up gives 6 and two Downs give 4, which is three emissions
// in all.
TEST(SpinEdit, ArrowsAndUpDownKeysStepByOneTypingDoesNothing) {
    StepSpinBox spin(3, 12, 5, nullptr);
    spin.show();
    QSignalSpy changes(&spin, &QSpinBox::valueChanged);

    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.value(), 6);
    QTest::keyClick(&spin, Qt::Key_Down);
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.value(), 4);
    EXPECT_EQ(changes.count(), 3);

    // Typing, page keys and the wheel change nothing.
    QTest::keyClicks(&spin, "9");
    QTest::keyClick(&spin, Qt::Key_Backspace);
    QTest::keyClick(&spin, Qt::Key_PageUp);
    QTest::keyClick(&spin, Qt::Key_PageDown);
    QWheelEvent wheel(QPointF(5, 5), spin.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // One notch of the wheel; afterwards both the value and its text must still read 4, with no
    // new emission.
    QApplication::sendEvent(&spin, &wheel);
    EXPECT_EQ(spin.value(), 4);
    EXPECT_EQ(spin.text(), QStringLiteral("4"));
    EXPECT_EQ(changes.count(), 3);

    // The keys stop at the limits.
    for (int i = 0; i < 20; ++i) QTest::keyClick(&spin, Qt::Key_Up);
    // Eight of the twenty Up presses take the value from 4 to 12, and the rest are held at the
    // maximum.
    EXPECT_EQ(spin.value(), 12);
}

// SelectFromCode(2) leaves row 2 current, so Key_Up lands on b and is the first user change; the
// click on row 0 is the second.
TEST(ListBox, SelectionFromCodeIsSilentUserSelectionIsNot) {
    TypeListWidget list(nullptr);
    list.addItems({"a", "b", "c"});
    list.show();
    QSignalSpy user(&list, &TypeListWidget::UserSelectionChanged);

    list.SelectFromCode(1);
    EXPECT_EQ(list.SelectedText(), QStringLiteral("b"));
    list.SelectFromCode(2);
    EXPECT_EQ(user.count(), 0);

    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.SelectedText(), QStringLiteral("b"));
    EXPECT_EQ(user.count(), 1);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(list.SelectedText(), QStringLiteral("a"));
    EXPECT_EQ(user.count(), 2);
}

}  // namespace
}  // namespace tilora::testing
