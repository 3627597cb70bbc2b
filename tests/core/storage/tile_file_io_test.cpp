// Loading and saving tile files on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "storage/tile_file.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

namespace fs = std::filesystem;

// Each test gets its own fresh temporary folder, which is deleted afterwards, so files created by
// one test never show up in another.
class TileFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing X's in place and creates the folder; pattern.data() gives
        // it a writable buffer, so pattern holds the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "tilora-tile-XXXXXX").string();
        // If the folder cannot be created, the ASSERT ends the test here and dir_ stays empty.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights on the folder again so remove_all can delete its entries;
        // the error_code overloads keep TearDown from throwing.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // A name containing a slash gives a nested path that need not exist, which several error cases
    // rely on.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Binary mode writes the "\r\n" line ends byte for byte, with no newline translation.
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream f(path, std::ios::binary);
        f << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        // Reads the raw bytes; for a file that cannot be opened the iterator range is empty, so
        // the result is "".
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Every entry of the folder, to see that no temporary file is left over.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        // directory_iterator has no fixed order, so sorting makes the comparison with the expected
        // lists stable.
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(TileFileOnDisk, SavedTileLoadsAgain) {
    const TileDesign st = InitialDesign(3, 9);  // the tile at start-up
    const std::string path = Path("start.tlr");
    // A mask of 022 removes write rights for group and others, so a new file is expected to get
    // mode 0644 whatever mask the test runner inherited; the old mask is restored right after the
    // save.
    const mode_t oldMask = ::umask(022);
    const std::string error = SaveTileFile(path, st);
    ::umask(oldMask);
    ASSERT_EQ(error, "");
    // The file must be exactly FormatTile's text, with nothing added.
    EXPECT_EQ(Read(path), FormatTile(st));
    // Masking with perms::all drops the bits above the nine permission bits before comparing.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    // Only the target is left in the folder: the save leaves no temporary file behind.
    EXPECT_EQ(Entries(), std::vector<std::string>{"start.tlr"});

    const TileResult r = LoadTileFile(path);
    ASSERT_TRUE(r.tile) << r.error;
    EXPECT_EQ(r.tile->TileType, 3);
    EXPECT_EQ(r.tile->PointsPerSegment, 9);
    // InitialDesign(3, 9) gives LastPointIndex 39, so the loop below checks all 40 points, 0
    // through 39.
    EXPECT_EQ(r.tile->LastPointIndex, 39);
    // Points are compared as FormatReal text, the form in which they are stored in the file.
    for (int i = 0; i <= 39; ++i) EXPECT_EQ(FormatReal(r.tile->Points[i].x), FormatReal(st.Outline[i].x));
}

TEST_F(TileFileOnDisk, SavingOverAFileReplacesItAndKeepsItsPermissions) {
    const std::string path = Path("alt.tlr");
    Write(path, "altes\r\n");
    // An earlier mode of 0600 must survive the replacement instead of being reset to a default.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const TileDesign st = InitialDesign(19, 15);
    ASSERT_EQ(SaveTileFile(path, st), "");
    EXPECT_EQ(Read(path), FormatTile(st));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Entries(), std::vector<std::string>{"alt.tlr"});
}

TEST_F(TileFileOnDisk, SavingThroughALinkWritesTheFileItPointsTo) {
    const std::string target = Path("ziel.tlr");
    const std::string link = Path("verweis.tlr");
    Write(target, "alt\r\n");
    fs::create_symlink(target, link);
    const TileDesign st = InitialDesign(5, 9);
    ASSERT_EQ(SaveTileFile(link, st), "");
    // The link is still a link, so the save did not replace it with an ordinary file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), FormatTile(st));
}

TEST_F(TileFileOnDisk, FailedSaveLeavesTheEarlierFileAlone) {
    const std::string old = "1\r\n7\r\n0\r\n0\r\n0\r\n";
    const std::string path = Path("alt.tlr");
    Write(path, old);
    // "datei" is an ordinary empty file, used below as if it were a folder.
    Write(Path("datei"), "");
    fs::create_directory(Path("ordner"));
    const TileDesign st = InitialDesign(4, 19);

    struct Case {
        std::string target;
        std::string message;
    };
    // The cases are: the target is a folder, the parent is a file, the parent is missing, the name
    // is empty, and the name ends in a slash; each expected message is matched as a substring of
    // the error.
    const Case cases[] = {
        {Path("ordner"), "„" + Path("ordner") + "“ konnte nicht gespeichert werden: Am Zielort liegt ein Ordner."},
        {Path("datei/neu.tlr"), "Der Pfad „" + Path("datei") + "“ ist kein Ordner."},
        {Path("fehlt/neu.tlr"), "Der Ordner „" + Path("fehlt") + "“ existiert nicht."},
        {"", "Der Dateiname ist ungültig."},
        {Path("ordner/"), "Der Dateiname ist ungültig."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string error = SaveTileFile(c.target, st);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Nothing was written into the folder, not even for the "ordner/" target.
    EXPECT_TRUE(fs::is_empty(Path("ordner")));
    EXPECT_EQ(Read(path), old);
    // The extra parentheses keep the commas of the braced list from splitting the macro arguments.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"alt.tlr", "datei", "ordner"}));
}

TEST_F(TileFileOnDisk, WriteThatFailsHalfwayLeavesTheEarlierFileAlone) {
    // A file size limit stops the write part way, as a full disk would,
    // also for root.
    const std::string old = "1\r\n7\r\n0\r\n0\r\n0\r\n";
    const std::string path = Path("alt.tlr");
    Write(path, old);
    const TileDesign st = InitialDesign(32, 19);  // a few kilobytes

    // saved keeps both the soft and the hard limit so they can be restored exactly.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, to 512 bytes, which is below the few kilobytes the design
    // formats to.
    small.rlim_cur = 512;
    // By default SIGXFSZ ends the process when a write goes past the limit; ignoring it first
    // makes the write fail with an error instead.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the handler are restored before any check, so later writes by the test process
    // are not cut short.
    const std::string error = SaveTileFile(path, st);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(error.find("konnte nicht gespeichert werden"), std::string::npos) << error;
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"alt.tlr"});
}

TEST_F(TileFileOnDisk, WriteProtectedFileStaysAsItIs) {
    // Root ignores file permissions, so the save would succeed and the test would mean nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write everywhere";
    const std::string path = Path("geschuetzt.tlr");
    Write(path, "alt\r\n");
    fs::permissions(path, fs::perms::owner_read);
    const std::string error = SaveTileFile(path, InitialDesign(3, 9));
    EXPECT_NE(error.find("Keine Berechtigung"), std::string::npos) << error;
    EXPECT_EQ(Read(path), "alt\r\n");
}

TEST_F(TileFileOnDisk, PointsBeyondTheNumberRangeAreNotSaved) {
    // A drag far out can leave values that no file can hold; the save is
    // refused before the earlier file is touched.
    const std::string path = Path("alt.tlr");
    Write(path, "alt\r\n");
    // Infinities, NaN and DBL_MAX, which is finite, are all refused.
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), DBL_MAX}) {
        SCOPED_TRACE(bad);
        // A fresh design for each value, so point 5 is the only point that differs.
        TileDesign st = InitialDesign(3, 9);
        st.Outline[5].y = bad;
        EXPECT_EQ(SaveTileFile(path, st),
                  "Die Kachel kann nicht gespeichert werden: Punkt 5 liegt außerhalb des "
                  "darstellbaren Zahlenbereichs (er wurde zu weit gezogen).");
        EXPECT_EQ(Read(path), "alt\r\n");
    }
    // Huge but representable values are kept.
    TileDesign st = InitialDesign(3, 9);
    // A huge but accepted value reads back exactly equal, so the stored text keeps the full
    // double.
    st.Outline[5].y = -1.5e300;
    ASSERT_EQ(SaveTileFile(path, st), "");
    const TileResult r = LoadTileFile(path);
    ASSERT_TRUE(r.tile) << r.error;
    EXPECT_EQ(r.tile->Points[5].y, -1.5e300);
}

TEST_F(TileFileOnDisk, LoadErrorsSayWhatIsWrong) {
    Write(Path("datei"), "");
    fs::create_directory(Path("ordner"));
    // The named pipe, mode 0600, exists but is not an ordinary file.
    ASSERT_EQ(::mkfifo(Path("rohr").c_str(), 0600), 0);
    Write(Path("kaputt.tlr"), "1\r\n7\r\n0\r\n12,5\r\n0\r\n");

    // The largest file that is read: a tile padded with blanks to 1 MiB.
    std::string big = "1\r\n7\r\n0\r\n3\r\n4\r\n";
    // Spaces pad the file to exactly kMaxTileFileBytes; one byte more, in zu_gross.tlr, must be
    // refused, so the limit includes its own value.
    big.resize(kMaxTileFileBytes, ' ');
    Write(Path("gross.tlr"), big);
    Write(Path("zu_gross.tlr"), big + " ");

    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {Path("fehlt.tlr"), "Die Datei „" + Path("fehlt.tlr") + "“ wurde nicht gefunden."},
        {Path("fehlt/a.tlr"), "wurde nicht gefunden."},
        {Path("ordner"), "„" + Path("ordner") + "“ ist ein Ordner und keine Datei."},
        {Path("rohr"), "ist keine gewöhnliche Datei."},
        {Path("datei/a.tlr"), "Der Dateiname „" + Path("datei/a.tlr") + "“ ist ungültig."},
        {"", "Der Dateiname „“ ist ungültig."},
        {std::string("a\0b", 3), "ist ungültig."},
        {Path("zu_gross.tlr"), "ist zu groß für eine Kacheldatei (höchstens 1 MiB)."},
        {Path("datei"), "„" + Path("datei") + "“ ist keine gültige Kacheldatei. Die Datei ist leer."},
        {Path("kaputt.tlr"), "keine gültige Kacheldatei. Zeile 4: „12,5“ ist keine gültige Zahl."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TileResult r = LoadTileFile(c.path);
        EXPECT_FALSE(r.tile);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }

    const TileResult r = LoadTileFile(Path("gross.tlr"));
    ASSERT_TRUE(r.tile) << r.error;
    // The file of exactly the limit loads; the padding blanks are ignored and the tile keeps its
    // single point (3, 4).
    EXPECT_EQ(r.tile->Points, (std::vector<Point>{{3, 4}}));
}

TEST_F(TileFileOnDisk, UnreadableFileIsReportedAsSuch) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may read everything";
    const std::string path = Path("geheim.tlr");
    Write(path, "1\r\n7\r\n0\r\n0\r\n0\r\n");
    // perms::none removes every right, so the file exists but cannot be opened.
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(LoadTileFile(path).error,
              "Auf die Datei „" + path + "“ kann nicht zugegriffen werden (keine Berechtigung).");
}

}  // namespace
}  // namespace tilora
