// Loading and saving tile files, and the built-in examples, through the window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "storage/examples.hpp"
#include "tests/gui/window_fixture.hpp"

namespace tilora::testing {
namespace {

class FileWindowTest : public WindowTest {
protected:
    QString Write(const QString& name, const std::string& text) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    // A square of type 1 ("01: Quadrat TT") with N = 7: 32 points, point i at (i, -i).
    static std::string SquareFile(int storedN) {
        std::string s = "1\r\n" + std::to_string(storedN) + "\r\n31\r\n";
        for (int i = 0; i < 32; ++i) s += std::to_string(i) + "\r\n" + std::to_string(-i) + "\r\n";
        return s;
    }

    void ExpectSquareLoaded(int shownN) {
        const TileDesign& st = design();
        EXPECT_EQ(st.TileType, 1);
        EXPECT_EQ(typeList()->SelectedText(), QStringLiteral("01: Quadrat TT"));
        EXPECT_EQ(pointsPerSegmentSpin()->value(), shownN);
        EXPECT_EQ(st.PointsPerSegment, shownN);
        EXPECT_EQ(st.SegmentStride, shownN + 1);
        EXPECT_EQ(st.LastPointIndex, 31);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(st.Outline[i], (Point{double(i), double(-i)})) << i;
        EXPECT_EQ(form->editor().DragIndex, 0);
    }

    QTemporaryDir dir;
};

TEST_F(FileWindowTest, LoadSelectsTheTypeAndTakesThePoints) {
    const auto frames = form->FramesDrawn();
    openAnswer = Write("square.tlr", SquareFile(7));
    QTest::mouseClick(loadButton(), Qt::LeftButton);
    EXPECT_EQ(openDialogs, 1);
    EXPECT_TRUE(errors.isEmpty());
    ExpectSquareLoaded(7);
    // Only the final repaint draws; the rebuilds inside the load are silent.
    EXPECT_EQ(form->FramesDrawn(), frames + 1);
    EXPECT_EQ(view()->Frame().size(), view()->size());
}

TEST_F(FileWindowTest, StoredPointsPerSegmentIsLimitedByTheSpinEdit) {
    // The spin edit already shows its maximum, so a stored 25 changes nothing
    // in it: the state still takes the 19 it shows.
    pointsPerSegmentSpin()->setValue(19);
    openAnswer = Write("wide.tlr", SquareFile(25));
    form->openTile();
    EXPECT_TRUE(errors.isEmpty());
    ExpectSquareLoaded(19);

    pointsPerSegmentSpin()->setValue(9);
    form->openTile();
    ExpectSquareLoaded(19);

    openAnswer = Write("narrow.tlr", SquareFile(2));
    form->openTile();
    ExpectSquareLoaded(7);
}

TEST_F(FileWindowTest, RefusedFileChangesNothing) {
    pointsPerSegmentSpin()->setValue(11);
    design().Outline[4] = Point{3, 4};
    form->paintTiling();
    const TileDesign before = design();
    // A deep copy: the frame shown wraps the canvas's buffer, which a new frame overwrites.
    const QImage shown = view()->Frame().copy();
    const auto frames = form->FramesDrawn();

    const std::pair<const char*, std::string> files[] = {
        {"type 40", "40\r\n9\r\n0\r\n-50\r\n50\r\n"},
        {"comma", SquareFile(7).replace(SquareFile(7).find("\r\n5\r\n"), 5, "\r\n5,5\r\n")},
        {"empty", ""},
        {"too many points", "3\r\n9\r\n251\r\n"},
    };
    for (const auto& [what, text] : files) {
        SCOPED_TRACE(what);
        errors.clear();
        openAnswer = Write(QString::fromLatin1(what) + ".tlr", text);
        form->openTile();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_FALSE(errors[0].isEmpty());
    }
    errors.clear();
    openAnswer = dir.filePath("missing.tlr");
    form->openTile();
    EXPECT_EQ(errors.size(), 1);

    const TileDesign& st = design();
    EXPECT_EQ(st.TileType, before.TileType);
    EXPECT_EQ(st.Outline, before.Outline);
    EXPECT_EQ(st.LastPointIndex, before.LastPointIndex);
    EXPECT_EQ(st.PointsPerSegment, 11);
    EXPECT_EQ(pointsPerSegmentSpin()->value(), 11);
    EXPECT_EQ(typeList()->SelectedText(), QStringLiteral("01: Parallelogramm TTTT"));
    EXPECT_EQ(form->FramesDrawn(), frames);
    EXPECT_EQ(view()->Frame(), shown);
}

TEST_F(FileWindowTest, SavedTileLoadsBack) {
    design().Outline[3] = Point{-20.125, 47.1};
    design().Outline[27] = Point{30.125, -52.9};
    const TileDesign saved = design();
    saveAnswer = dir.filePath("mine.tlr");
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(QFile::exists(saveAnswer));

    typeList()->setCurrentRow(4);  // another type, by "user"
    ASSERT_NE(design().TileType, 3);
    openAnswer = saveAnswer;
    form->openTile();
    EXPECT_EQ(design().TileType, 3);
    EXPECT_EQ(design().LastPointIndex, 39);
    for (int i = 0; i <= 39; ++i) {
        EXPECT_NEAR(design().Outline[i].x, saved.Outline[i].x, 1e-12) << i;
        EXPECT_NEAR(design().Outline[i].y, saved.Outline[i].y, 1e-12) << i;
    }
}

TEST_F(FileWindowTest, FailedSaveIsReported) {
    saveAnswer = dir.filePath("no/such/folder/tile.tlr");
    const auto frames = form->FramesDrawn();
    form->saveTile();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].isEmpty());
    EXPECT_EQ(form->FramesDrawn(), frames);
}

TEST_F(FileWindowTest, CancelledDialogsChangeNothing) {
    const TileDesign before = design();
    const auto frames = form->FramesDrawn();
    form->openTile();
    form->saveTile();
    EXPECT_EQ(openDialogs, 1);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(design().Outline, before.Outline);
    EXPECT_EQ(design().TileType, before.TileType);
    EXPECT_EQ(form->FramesDrawn(), frames);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FileWindowTest, Examples) {
    // At start the spin edit shows 1, but the tile is still the parallelogram.
    EXPECT_EQ(exampleSpin()->value(), 1);
    EXPECT_EQ(design().TileType, 3);

    pointsPerSegmentSpin()->setValue(15);
    const auto frames = form->FramesDrawn();
    QTest::keyClick(exampleSpin(), Qt::Key_Up);
    QTest::keyClick(exampleSpin(), Qt::Key_Up);
    QTest::keyClick(exampleSpin(), Qt::Key_Up);  // example 4: type 7, N = 9
    EXPECT_EQ(form->FramesDrawn(), frames + 3);
    const TileData four = Example(4);
    EXPECT_EQ(design().TileType, 7);
    EXPECT_EQ(typeList()->SelectedText(), QStringLiteral("09: Sechseck 6xC3"));
    EXPECT_EQ(pointsPerSegmentSpin()->value(), 9);
    EXPECT_EQ(design().PointsPerSegment, 9);
    EXPECT_EQ(design().LastPointIndex, 59);
    for (int i = 0; i <= 59; ++i) EXPECT_EQ(design().Outline[i], four.Points[i]) << i;

    exampleSpin()->setValue(1);
    EXPECT_EQ(design().TileType, 2);
    EXPECT_EQ(typeList()->SelectedText(), QStringLiteral("01: Quadrat TTTT"));
    EXPECT_EQ(pointsPerSegmentSpin()->value(), 15);
    EXPECT_EQ(design().PointsPerSegment, 15);
    EXPECT_EQ(design().LastPointIndex, 63);
    EXPECT_EQ(design().Outline[16], (Point{50, 50}));
    EXPECT_EQ(design().Outline[1], (Point{-47.5, 47.9167}));
}

// Loading is one step: the outline is built once, and no pending event (a
// key on the example spin edit, a mouse move of a drag) runs in the middle.
TEST_F(FileWindowTest, LoadBuildsTheOutlineOnce) {
    // Each load here also changes "Punkte je Strecke", whose own handler
    // would build the outline of the type a second time.
    struct Case {
        const char* what;
        std::function<void()> load;
    };
    openAnswer = Write("square.tlr", SquareFile(7));
    const Case cases[] = {
        {"file", [this] { form->openTile(); }},
        {"example 4", [this] { exampleSpin()->setValue(4); }},
        {"example 1", [this] { exampleSpin()->setValue(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = pointsPerSegmentSpin()->value();
        const auto builds = form->outlineBuilds();
        const auto frames = form->FramesDrawn();
        c.load();
        ASSERT_NE(pointsPerSegmentSpin()->value(), before);
        EXPECT_EQ(form->outlineBuilds(), builds + 1);
        EXPECT_EQ(form->FramesDrawn(), frames + 1);
        EXPECT_EQ(design().PointsPerSegment, pointsPerSegmentSpin()->value());
    }
}

TEST_F(FileWindowTest, PendingKeyOnTheExampleSpinRunsAfterTheLoad) {
    // The user presses the up key twice quickly: the second press is still
    // queued when the first load starts.
    QApplication::postEvent(exampleSpin(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
    QTest::keyClick(exampleSpin(), Qt::Key_Up);  // example 2
    QApplication::processEvents();               // the queued press: example 3
    ASSERT_EQ(exampleSpin()->value(), 3);
    // What the spin edit shows is what is loaded.
    const TileData three = Example(3);
    EXPECT_EQ(design().TileType, three.TileType);
    EXPECT_EQ(design().LastPointIndex, three.LastPointIndex);
    for (int i = 0; i <= three.LastPointIndex; ++i) EXPECT_EQ(design().Outline[i], three.Points[i]) << i;
}

TEST_F(FileWindowTest, QueuedDragStepDoesNotRunInsideALoad) {
    // A drag is under way on the parallelogram's point 5 when example 4 (another
    // type) is chosen, with a move of the drag still queued.
    QTest::mousePress(view(), Qt::LeftButton, {}, QPoint(413, 376));
    ASSERT_EQ(form->editor().DragIndex, 5);
    bool loading = false;
    std::vector<std::pair<bool, int>> moves;  // (during the load, type at the move)
    const auto move = view()->OnMouseMove;
    view()->OnMouseMove = [&](int x, int y) {
        moves.emplace_back(loading, design().TileType);
        move(x, y);
    };
    const QPoint to(440, 400);
    QApplication::postEvent(view(), new QMouseEvent(QEvent::MouseMove, QPointF(to), view()->mapToGlobal(QPointF(to)),
                                                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    loading = true;
    exampleSpin()->setValue(4);
    loading = false;
    QApplication::processEvents();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FALSE(moves[0].first) << "the move ran in the middle of the load";
    // The load ended the drag: the example is untouched by the late move.
    const TileData four = Example(4);
    EXPECT_EQ(form->editor().DragIndex, 0);
    EXPECT_EQ(design().TileType, four.TileType);
    for (int i = 0; i <= four.LastPointIndex; ++i) EXPECT_EQ(design().Outline[i], four.Points[i]) << i;
    QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
}

}  // namespace
}  // namespace tilora::testing
