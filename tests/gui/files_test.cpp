// Loading and saving tile files, and the built-in examples, through the window.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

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
        const TileDesign& st = form->State;
        EXPECT_EQ(st.TileType, 1);
        EXPECT_EQ(form->typeList->SelectedText(), QStringLiteral("01: Quadrat TT"));
        EXPECT_EQ(form->pointsPerSegmentSpin->value(), shownN);
        EXPECT_EQ(st.PointsPerSegment, shownN);
        EXPECT_EQ(st.SegmentStride, shownN + 1);
        EXPECT_EQ(st.LastPointIndex, 31);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(st.Outline[i], (Point{double(i), double(-i)})) << i;
        EXPECT_FALSE(form->PaintSuppressed);
        EXPECT_EQ(form->Editor.DragIndex, 0);
    }

    QTemporaryDir dir;
};

TEST_F(FileWindowTest, LoadSelectsTheTypeAndTakesThePoints) {
    const auto frames = form->FramesDrawn();
    openAnswer = Write("square.tlr", SquareFile(7));
    QTest::mouseClick(form->loadButton, Qt::LeftButton);
    EXPECT_EQ(openDialogs, 1);
    EXPECT_TRUE(errors.isEmpty());
    ExpectSquareLoaded(7);
    // Only the final repaint draws; the rebuilds inside the load are silent.
    EXPECT_EQ(form->FramesDrawn(), frames + 1);
    EXPECT_EQ(form->tilingView->Frame().size(), form->tilingView->size());
}

TEST_F(FileWindowTest, StoredPointsPerSegmentIsLimitedByTheSpinEdit) {
    // The spin edit already shows its maximum, so a stored 25 changes nothing
    // in it: the state still takes the 19 it shows.
    form->pointsPerSegmentSpin->setValue(19);
    openAnswer = Write("wide.tlr", SquareFile(25));
    form->loadTile();
    EXPECT_TRUE(errors.isEmpty());
    ExpectSquareLoaded(19);

    form->pointsPerSegmentSpin->setValue(9);
    form->loadTile();
    ExpectSquareLoaded(19);

    openAnswer = Write("narrow.tlr", SquareFile(2));
    form->loadTile();
    ExpectSquareLoaded(7);
}

TEST_F(FileWindowTest, RefusedFileChangesNothing) {
    form->pointsPerSegmentSpin->setValue(11);
    form->State.Outline[4] = Point{3, 4};
    form->paintTiling();
    const TileDesign before = form->State;
    const QImage shown = form->tilingView->Frame();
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
        form->loadTile();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_FALSE(errors[0].isEmpty());
    }
    errors.clear();
    openAnswer = dir.filePath("missing.tlr");
    form->loadTile();
    EXPECT_EQ(errors.size(), 1);

    const TileDesign& st = form->State;
    EXPECT_EQ(st.TileType, before.TileType);
    EXPECT_EQ(st.Outline, before.Outline);
    EXPECT_EQ(st.LastPointIndex, before.LastPointIndex);
    EXPECT_EQ(st.PointsPerSegment, 11);
    EXPECT_FALSE(form->PaintSuppressed);
    EXPECT_EQ(form->pointsPerSegmentSpin->value(), 11);
    EXPECT_EQ(form->typeList->SelectedText(), QStringLiteral("01: Parallelogramm TTTT"));
    EXPECT_EQ(form->FramesDrawn(), frames);
    EXPECT_EQ(form->tilingView->Frame(), shown);
}

TEST_F(FileWindowTest, SavedTileLoadsBack) {
    form->State.Outline[3] = Point{-20.125, 47.1};
    form->State.Outline[27] = Point{30.125, -52.9};
    const TileDesign saved = form->State;
    saveAnswer = dir.filePath("mine.tlr");
    QTest::mouseClick(form->saveButton, Qt::LeftButton);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(QFile::exists(saveAnswer));

    form->typeList->setCurrentRow(4);  // another type, by "user"
    ASSERT_NE(form->State.TileType, 3);
    openAnswer = saveAnswer;
    form->loadTile();
    EXPECT_EQ(form->State.TileType, 3);
    EXPECT_EQ(form->State.LastPointIndex, 39);
    for (int i = 0; i <= 39; ++i) {
        EXPECT_NEAR(form->State.Outline[i].x, saved.Outline[i].x, 1e-12) << i;
        EXPECT_NEAR(form->State.Outline[i].y, saved.Outline[i].y, 1e-12) << i;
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
    const TileDesign before = form->State;
    const auto frames = form->FramesDrawn();
    form->loadTile();
    form->saveTile();
    EXPECT_EQ(openDialogs, 1);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(form->State.Outline, before.Outline);
    EXPECT_EQ(form->State.TileType, before.TileType);
    EXPECT_EQ(form->FramesDrawn(), frames);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FileWindowTest, Examples) {
    // At start the spin edit shows 1, but the tile is still the parallelogram.
    EXPECT_EQ(form->exampleSpin->value(), 1);
    EXPECT_EQ(form->State.TileType, 3);

    form->pointsPerSegmentSpin->setValue(15);
    const auto frames = form->FramesDrawn();
    QTest::keyClick(form->exampleSpin, Qt::Key_Up);
    QTest::keyClick(form->exampleSpin, Qt::Key_Up);
    QTest::keyClick(form->exampleSpin, Qt::Key_Up);  // example 4: type 7, N = 9
    EXPECT_EQ(form->FramesDrawn(), frames + 3);
    const TileData four = Example(4);
    EXPECT_EQ(form->State.TileType, 7);
    EXPECT_EQ(form->typeList->SelectedText(), QStringLiteral("09: Sechseck 6xC3"));
    EXPECT_EQ(form->pointsPerSegmentSpin->value(), 9);
    EXPECT_EQ(form->State.PointsPerSegment, 9);
    EXPECT_EQ(form->State.LastPointIndex, 59);
    for (int i = 0; i <= 59; ++i) EXPECT_EQ(form->State.Outline[i], four.Points[i]) << i;

    form->exampleSpin->setValue(1);
    EXPECT_EQ(form->State.TileType, 2);
    EXPECT_EQ(form->typeList->SelectedText(), QStringLiteral("01: Quadrat TTTT"));
    EXPECT_EQ(form->pointsPerSegmentSpin->value(), 15);
    EXPECT_EQ(form->State.PointsPerSegment, 15);
    EXPECT_EQ(form->State.LastPointIndex, 63);
    EXPECT_EQ(form->State.Outline[16], (Point{50, 50}));
    EXPECT_EQ(form->State.Outline[1], (Point{-47.5, 47.9167}));
    EXPECT_FALSE(form->PaintSuppressed);
}

}  // namespace
}  // namespace tilora::testing
