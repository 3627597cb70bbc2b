// Shaping the tile with real mouse events on the drawing area.
#include <QTest>

#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

// At start the drawing area is 826 x 653, so model (0, 0) is pixel (413, 326);
// point 5 of the parallelogram (the middle of its bottom edge) is model (0, 50).
constexpr QPoint kHandle5(413, 376);

TEST_F(WindowTest, DragMovesThePointAndItsPartner) {
    TilingView* area = form->tilingView;
    ASSERT_EQ(form->PixelAt(kHandle5.x(), kHandle5.y()), HandleColor);

    QTest::mousePress(area, Qt::LeftButton, {}, kHandle5);
    EXPECT_EQ(form->Editor.DragIndex, 5);
    EXPECT_EQ(form->State.Outline[5], (Point{0, 50})) << "a press alone moves nothing";

    auto frames = form->FramesDrawn();
    QTest::mouseMove(area, QPoint(423, 400));
    EXPECT_EQ(form->State.Outline[5], (Point{10, 74}));
    // Segment 2 is segment 0 moved by (50, -100) and run backwards.
    EXPECT_EQ(form->State.Outline[25], (Point{60, -26}));
    EXPECT_EQ(form->FramesDrawn(), frames + 1);
    EXPECT_EQ(form->PixelAt(423, 400), HandleColor) << "the handle follows the mouse";

    // The drawing area keeps the drag while the mouse is over the side panel.
    QTest::mouseMove(area, QPoint(-40, 300));
    EXPECT_EQ(form->State.Outline[5], (Point{-453, -26}));

    QTest::mouseMove(area, QPoint(413, 380));
    frames = form->FramesDrawn();
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(413, 380));
    EXPECT_EQ(form->Editor.DragIndex, 0);
    EXPECT_EQ(form->FramesDrawn(), frames + 1);
    EXPECT_EQ(form->State.Outline[5], (Point{0, 54}));
    EXPECT_EQ(form->State.Outline[25], (Point{50, -46}));

    // Without a held point, moves and releases do nothing.
    frames = form->FramesDrawn();
    form->mouseMoved(500, 500);
    form->mouseReleased();
    EXPECT_EQ(form->FramesDrawn(), frames);
    EXPECT_EQ(form->State.Outline[5], (Point{0, 54}));
}

TEST_F(WindowTest, AnyButtonPicks) {
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(b);
        QTest::mousePress(form->tilingView, b, Qt::ShiftModifier, kHandle5);
        EXPECT_EQ(form->Editor.DragIndex, 5);
        QTest::mouseRelease(form->tilingView, b, Qt::ShiftModifier, kHandle5);
        EXPECT_EQ(form->Editor.DragIndex, 0);
    }
}

TEST_F(WindowTest, PressBesideAHandlePicksNothing) {
    // Inside a tile next to the handle, and on the handle's black rim.
    for (QPoint p : {kHandle5 + QPoint(0, 8), kHandle5 + QPoint(0, 4)}) {
        SCOPED_TRACE(p.y());
        ASSERT_NE(form->PixelAt(p.x(), p.y()), HandleColor);
        QTest::mousePress(form->tilingView, Qt::LeftButton, {}, p);
        EXPECT_EQ(form->Editor.DragIndex, 0);
        QTest::mouseMove(form->tilingView, p + QPoint(20, 20));
        QTest::mouseRelease(form->tilingView, Qt::LeftButton, {}, p + QPoint(20, 20));
        EXPECT_EQ(form->State.Outline[5], (Point{0, 50}));
    }
}

TEST_F(WindowTest, ChangingTheDisplaySizeKeepsPickingOnTheNewFrame) {
    form->displaySizeSpin->setValue(10);  // DisplayScale 2
    const QPoint handle(413, 326 + 100);
    ASSERT_EQ(form->PixelAt(handle.x(), handle.y()), HandleColor);
    QTest::mousePress(form->tilingView, Qt::LeftButton, {}, handle);
    QTest::mouseMove(form->tilingView, handle + QPoint(0, 20));
    QTest::mouseRelease(form->tilingView, Qt::LeftButton, {}, handle + QPoint(0, 20));
    EXPECT_EQ(form->State.Outline[5], (Point{0, 60}));
}

}  // namespace
}  // namespace tilora::testing
