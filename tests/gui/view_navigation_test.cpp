// Looking around the tiling with the mouse and keys: the wheel zooms about
// the cursor, the middle button and Space + left button pan, Ctrl+0 goes
// back to the classic view, the hover rings the handle a press would take,
// and the overlay and the self-crossing warning show.
#include <QApplication>
#include <QWheelEvent>
#include <cstring>

#include "model/outline_check.hpp"
#include "render/symmetry.hpp"
#include "window_fixture.hpp"

namespace tilora::testing {
namespace {

// Point 5 of the start tile (0, 50) at display size 5.
constexpr QPoint kPoint5(413, 376);

QImage Copy(const QImage& frame) { return frame.copy(); }

void Wheel(QWidget* w, QPoint at, int notches) {
    QWheelEvent e(QPointF(at), w->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The model point under pixel p of the window's current view.
Point ModelAt(const MainWindow& form, QPoint p) {
    const ViewSettings v = form.CurrentFrameSettings();
    return Point{(p.x() - OriginX(v)) / v.DisplayScale, (p.y() - OriginY(v)) / v.DisplayScale};
}

TEST_F(WindowTest, WheelZoomsAboutTheCursor) {
    const QPoint at(200, 150);
    const Point before = ModelAt(*form, at);
    Wheel(view(), at, 2);
    EXPECT_NEAR(form->displayScale(), 1.25 * 1.25, 1e-12);
    const Point after = ModelAt(*form, at);
    EXPECT_NEAR(after.x, before.x, 0.5 / form->displayScale());
    EXPECT_NEAR(after.y, before.y, 0.5 / form->displayScale());
    EXPECT_TRUE(form->statusLine().contains(QStringLiteral("Maßstab 156 %"))) << form->statusLine().toStdString();
    // The zoom stops at its ends.
    Wheel(view(), at, -100);
    EXPECT_NEAR(form->displayScale(), kSmallestDisplayScale, 1e-12);
}

TEST_F(WindowTest, CtrlZeroGivesBackTheStartFramePixelForPixel) {
    QApplication::processEvents();
    const QImage start = Copy(view()->Frame());
    Wheel(view(), QPoint(100, 500), 3);
    QTest::mousePress(view(), Qt::MiddleButton, {}, QPoint(300, 300));
    QTest::mouseMove(view(), QPoint(350, 260));
    QTest::mouseRelease(view(), Qt::MiddleButton, {}, QPoint(350, 260));
    QApplication::processEvents();
    EXPECT_NE(form->viewOffset(), QPointF());
    EXPECT_NE(Copy(view()->Frame()), start);
    QTest::keyClick(form.get(), Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(form->viewOffset(), QPointF());
    EXPECT_EQ(Copy(view()->Frame()), start);
    EXPECT_FALSE(form->statusLine().contains(QStringLiteral("Maßstab")));
}

TEST_F(WindowTest, MiddleButtonAndSpaceDragPan) {
    QTest::mousePress(view(), Qt::MiddleButton, {}, QPoint(300, 300));
    QTest::mouseMove(view(), QPoint(340, 290));
    QTest::mouseRelease(view(), Qt::MiddleButton, {}, QPoint(340, 290));
    EXPECT_EQ(form->viewOffset(), QPointF(40, -10));
    EXPECT_EQ(form->editor().DragIndex, 0);
    // Space held over the drawing area: the left button pans, taking no handle.
    QTest::mouseMove(view(), kPoint5 + QPoint(40, -10));
    QTest::keyPress(view(), Qt::Key_Space);
    QTest::mousePress(view(), Qt::LeftButton, {}, kPoint5 + QPoint(40, -10));
    EXPECT_EQ(form->editor().DragIndex, 0);
    QTest::mouseMove(view(), kPoint5 + QPoint(50, -10));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, kPoint5 + QPoint(50, -10));
    QTest::keyRelease(view(), Qt::Key_Space);
    EXPECT_EQ(form->viewOffset(), QPointF(50, -10));
    // The display size sets its scale and centres again.
    displaySizeSpin()->setValue(7);
    EXPECT_EQ(form->viewOffset(), QPointF());
    EXPECT_EQ(form->displayScale(), DisplayScaleOf(7));
}

TEST_F(WindowTest, HoverRingsTheHandleAPressWouldTake) {
    QTest::mouseMove(view(), kPoint5 + QPoint(5, 3));
    ASSERT_TRUE(view()->HoverRing().has_value());
    EXPECT_EQ(*view()->HoverRing(), kPoint5);
    EXPECT_EQ(view()->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(view(), kPoint5 + QPoint(0, 30));
    EXPECT_FALSE(view()->HoverRing().has_value());
    EXPECT_EQ(view()->cursor().shape(), Qt::ArrowCursor);
}

// The ring never stays where no handle is under the cursor: not after the
// view changed under a resting cursor, not once the cursor has left.
TEST_F(WindowTest, HoverRingFollowsChangesAndGoesWithTheCursor) {
    QTest::mouseMove(view(), kPoint5 + QPoint(5, 3));
    ASSERT_TRUE(view()->HoverRing().has_value());
    displaySizeSpin()->setValue(8);  // the handle moves away from the cursor
    EXPECT_FALSE(view()->HoverRing().has_value());
    EXPECT_EQ(view()->cursor().shape(), Qt::ArrowCursor);
    displaySizeSpin()->setValue(5);  // and back under it
    ASSERT_TRUE(view()->HoverRing().has_value());
    EXPECT_EQ(*view()->HoverRing(), kPoint5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view(), &leave);
    EXPECT_FALSE(view()->HoverRing().has_value());
    EXPECT_EQ(view()->cursor().shape(), Qt::ArrowCursor);
    displaySizeSpin()->setValue(8);
    displaySizeSpin()->setValue(5);  // a cursor that has left rings nothing
    EXPECT_FALSE(view()->HoverRing().has_value());
}

TEST_F(WindowTest, HandlesAndPickingInAZoomedMovedView) {
    Wheel(view(), kPoint5 + QPoint(20, 10), 3);
    QTest::mousePress(view(), Qt::MiddleButton, {}, QPoint(300, 300));
    QTest::mouseMove(view(), QPoint(250, 330));
    QTest::mouseRelease(view(), Qt::MiddleButton, {}, QPoint(250, 330));
    QApplication::processEvents();
    const IntPoint h = HandlePixel(design(), form->CurrentFrameSettings(), 5);
    EXPECT_EQ(form->PixelAt(h.x, h.y), HandleColor);
    QTest::mousePress(view(), Qt::LeftButton, {}, QPoint(h.x + 5, h.y));
    EXPECT_EQ(form->editor().DragIndex, 5);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(h.x + 5, h.y));
}

TEST_F(WindowTest, SymmetryOverlayIsOffByDefaultAndDrawsOverTheTiling) {
    auto* action = form->findChild<QAction*>(QStringLiteral("showSymmetryAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(form->CurrentFrameSettings().ShowSymmetry);
    QApplication::processEvents();
    const QImage plain = Copy(view()->Frame());
    action->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form->CurrentFrameSettings().ShowSymmetry);
    EXPECT_NE(Copy(view()->Frame()), plain);
}

TEST_F(WindowTest, ASelfCrossingTileIsDrawnAndReported) {
    // Handle 5 (0, 50) dragged up across the top edge.
    QTest::mousePress(view(), Qt::LeftButton, {}, kPoint5);
    QTest::mouseMove(view(), kPoint5 + QPoint(0, -120));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, kPoint5 + QPoint(0, -120));
    ASSERT_TRUE(OutlineCrossesItself(design()));
    EXPECT_TRUE(form->statusLine().contains(
        QStringLiteral("Die Kachel überschneidet sich selbst – die Kopien überlappen.")));
    EXPECT_EQ(design().Outline[5], (Point{0, -70}));
}

}  // namespace
}  // namespace tilora::testing
