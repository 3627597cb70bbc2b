// Shaping the tile with real mouse events on the drawing area.
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

// At start the drawing area is 826 x 653, so model (0, 0) is pixel (413, 326);
// point 5 of the parallelogram (the middle of its bottom edge) is model (0, 50).
constexpr QPoint kHandle5(413, 376);

TEST_F(WindowTest, DragMovesThePointAndItsPartner) {
    TilingView* area = view();
    ASSERT_EQ(form->PixelAt(kHandle5.x(), kHandle5.y()), HandleColor);

    QTest::mousePress(area, Qt::LeftButton, {}, kHandle5);
    EXPECT_EQ(form->editor().DragIndex, 5);
    EXPECT_EQ(design().Outline[5], (Point{0, 50})) << "a press alone moves nothing";

    auto frames = form->FramesDrawn();
    QTest::mouseMove(area, QPoint(423, 400));
    EXPECT_EQ(design().Outline[5], (Point{10, 74}));
    // Segment 2 is segment 0 moved by (50, -100) and run backwards.
    EXPECT_EQ(design().Outline[25], (Point{60, -26}));
    // The frame comes with the next paint, not inside the move.
    EXPECT_EQ(form->FramesDrawn(), frames);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FramesDrawn(), frames + 1);
    EXPECT_EQ(form->PixelAt(423, 400), HandleColor) << "the handle follows the mouse";

    // The drawing area keeps the drag while the mouse is over the side panel.
    QTest::mouseMove(area, QPoint(-40, 300));
    EXPECT_EQ(design().Outline[5], (Point{-453, -26}));

    QTest::mouseMove(area, QPoint(413, 380));
    frames = form->FramesDrawn();
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(413, 380));
    EXPECT_EQ(form->editor().DragIndex, 0);
    EXPECT_EQ(form->FramesDrawn(), frames + 1);
    EXPECT_EQ(design().Outline[5], (Point{0, 54}));
    EXPECT_EQ(design().Outline[25], (Point{50, -46}));

    // Without a held point, moves and releases do nothing.
    frames = form->FramesDrawn();
    QTest::mouseMove(view(), QPoint(500, 500));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_EQ(form->FramesDrawn(), frames);
    EXPECT_EQ(design().Outline[5], (Point{0, 54}));
}

// Moves that arrive before the next paint are merged: one frame, of the
// latest position.
TEST_F(WindowTest, MovesBeforeAPaintMakeOneFrame) {
    TilingView* area = view();
    QTest::mousePress(area, Qt::LeftButton, {}, kHandle5);
    const auto frames = form->FramesDrawn();
    for (int dy = 1; dy <= 5; ++dy) QTest::mouseMove(area, kHandle5 + QPoint(0, 4 * dy));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FramesDrawn(), frames + 1);
    EXPECT_EQ(form->PixelAt(kHandle5.x(), kHandle5.y() + 20), HandleColor);
    EXPECT_FALSE(area->FrameWanted());
    QTest::mouseRelease(area, Qt::LeftButton, {}, kHandle5 + QPoint(0, 20));
    EXPECT_EQ(form->FramesDrawn(), frames + 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FramesDrawn(), frames + 2) << "the release drew the frame already";
}

// What the window shows (its backing store) is the frame: after a drag step,
// whose frame the canvas puts in place itself, and after paints of a part
// of the area or of the whole without a new frame, which copy it.
TEST_F(WindowTest, TheWindowShowsTheFrameHoweverItIsPainted) {
    TilingView* area = view();
    const auto shows = [&](const char* when) {
        const QPoint at = area->mapTo(area->window(), QPoint(0, 0));
        const QImage shot = area->screen()
                                ->grabWindow(area->window()->winId(), at.x(), at.y(), area->width(), area->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        const QImage& frame = area->Frame();
        ASSERT_EQ(shot.size(), frame.size()) << when;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                ASSERT_EQ(shot.pixel(x, y), frame.pixel(x, y)) << when << " at " << x << ", " << y;
    };
    QTest::mousePress(area, Qt::LeftButton, {}, kHandle5);
    const auto frames = form->FramesDrawn();
    QTest::mouseMove(area, kHandle5 + QPoint(7, 30));
    QCoreApplication::processEvents();
    ASSERT_EQ(form->FramesDrawn(), frames + 1);
    shows("a drag step");
    area->update(QRect(100, 80, 300, 200));
    QCoreApplication::processEvents();
    shows("a part repainted");
    area->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FramesDrawn(), frames + 1) << "no frame was asked for";
    shows("the whole repainted without a new frame");
    QTest::mouseMove(area, kHandle5 + QPoint(-20, 9));
    QCoreApplication::processEvents();
    shows("the next drag step");
    QTest::mouseRelease(area, Qt::LeftButton, {}, kHandle5 + QPoint(-20, 9));
}

TEST_F(WindowTest, OnlyTheLeftButtonDrags) {
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(b);
        QTest::mousePress(view(), b, {}, kHandle5);
        EXPECT_EQ(form->editor().DragIndex, 0);
        QTest::mouseMove(view(), kHandle5 + QPoint(10, 10));
        QTest::mouseRelease(view(), b, {}, kHandle5 + QPoint(10, 10));
        EXPECT_EQ(design().Outline[5], (Point{0, 50}));
        EXPECT_EQ(form->undoStack()->count(), 0);
        form->resetView();  // the middle button panned the view
    }
    // With a modifier the left button still drags.
    QTest::mousePress(view(), Qt::LeftButton, Qt::ShiftModifier, kHandle5);
    EXPECT_EQ(form->editor().DragIndex, 5);
    // Another button pressed and let go during the drag does not end it.
    QTest::mousePress(view(), Qt::RightButton, {}, kHandle5);
    QTest::mouseRelease(view(), Qt::RightButton, {}, kHandle5);
    EXPECT_EQ(form->editor().DragIndex, 5);
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::ShiftModifier, kHandle5);
    EXPECT_EQ(form->editor().DragIndex, 0);
}

TEST_F(WindowTest, PressBesideAHandleTakesItWithinEightPixels) {
    // 6 pixels below handle 5 (its neighbours are 10 pixels to the sides):
    // the press takes it and the drag moves it.
    const QPoint p = kHandle5 + QPoint(0, 6);
    ASSERT_NE(form->PixelAt(p.x(), p.y()), HandleColor);
    QTest::mousePress(view(), Qt::LeftButton, {}, p);
    EXPECT_EQ(form->editor().DragIndex, 5);
    EXPECT_EQ(view()->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(view(), kHandle5 + QPoint(0, 20));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, kHandle5 + QPoint(0, 20));
    EXPECT_EQ(design().Outline[5], (Point{0, 70}));
}

TEST_F(WindowTest, PressBesideAHandlePicksNothing) {
    // Inside a tile 9 and 12 pixels from the handle.
    for (QPoint p : {kHandle5 + QPoint(0, 9), kHandle5 + QPoint(0, 12)}) {
        SCOPED_TRACE(p.y());
        ASSERT_NE(form->PixelAt(p.x(), p.y()), HandleColor);
        QTest::mousePress(view(), Qt::LeftButton, {}, p);
        EXPECT_EQ(form->editor().DragIndex, 0);
        QTest::mouseMove(view(), p + QPoint(20, 20));
        QTest::mouseRelease(view(), Qt::LeftButton, {}, p + QPoint(20, 20));
        EXPECT_EQ(design().Outline[5], (Point{0, 50}));
    }
}

TEST_F(WindowTest, ChangingTheDisplaySizeKeepsPickingOnTheNewFrame) {
    displaySizeSpin()->setValue(10);  // DisplayScale 2
    const QPoint handle(413, 326 + 100);
    ASSERT_EQ(form->PixelAt(handle.x(), handle.y()), HandleColor);
    QTest::mousePress(view(), Qt::LeftButton, {}, handle);
    QTest::mouseMove(view(), handle + QPoint(0, 20));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, handle + QPoint(0, 20));
    EXPECT_EQ(design().Outline[5], (Point{0, 60}));
}

}  // namespace
}  // namespace tilora::testing
