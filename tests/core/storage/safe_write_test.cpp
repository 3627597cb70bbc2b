// The shared atomic write: causes named per error number, the temporary
// file names that saves clean up, links and odd targets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/safe_write.hpp"

namespace tilora {
namespace {

namespace fs = std::filesystem;

// Each case pairs an error number with the step that failed. The same number can give different
// causes by step: EACCES at CreateTemporary blames the folder's write permission, while at
// FindTarget it blames opening the folder. A number with no case of its own, here EXDEV, falls
// back to a generic text that carries the raw number.
TEST(WriteFailureCause, EachErrorNamesItsCause) {
    struct Case {
        int err;
        WriteStep step;
        std::string cause;
    };
    const Case cases[] = {
        {ENOSPC, WriteStep::WriteData, "Der Datenträger ist voll."},
        {ENOSPC, WriteStep::CreateTemporary, "Der Datenträger ist voll."},
        {EDQUOT, WriteStep::WriteData, "Das Speicherkontingent (Quota) auf dem Datenträger ist erschöpft."},
        {EFBIG, WriteStep::WriteData, "Die Datei wäre größer als erlaubt (Grenze für die Dateigröße)."},
        {EROFS, WriteStep::CreateTemporary, "Der Datenträger ist schreibgeschützt (nur lesbar eingehängt)."},
        {EACCES, WriteStep::CreateTemporary, "Der Ordner „/d“ ist nicht beschreibbar (keine Berechtigung)."},
        {EPERM, WriteStep::CreateTemporary, "Der Ordner „/d“ ist nicht beschreibbar (keine Berechtigung)."},
        {EACCES, WriteStep::FindTarget, "Keine Berechtigung, den Ordner „/d“ zu öffnen."},
        {EPERM, WriteStep::Replace, "Keine Berechtigung, die Datei im Ordner „/d“ zu ersetzen."},
        {ENOENT, WriteStep::CreateTemporary, "Der Ordner „/d“ existiert nicht."},
        {ENOTDIR, WriteStep::FindTarget, "Der Pfad „/d“ ist kein Ordner."},
        {EISDIR, WriteStep::Replace, "Am Zielort liegt ein Ordner."},
        {ENAMETOOLONG, WriteStep::FindTarget, "Der Dateiname ist zu lang."},
        {ELOOP, WriteStep::FindTarget, "Der Pfad enthält zu viele symbolische Verweise (oder einen Kreis)."},
        {EMFILE, WriteStep::CreateTemporary, "Es sind zu viele Dateien geöffnet."},
        {EIO, WriteStep::WriteData, "Der Datenträger meldet einen Ein-/Ausgabefehler."},
        {EXDEV, WriteStep::Replace, "Schreibfehler (Betriebssystemfehler " + std::to_string(EXDEV) + ")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        // "/d" is already absolute, so the folder-related causes quote it unchanged inside the
        // German quotation marks.
        EXPECT_EQ(WriteFailureCause(c.err, c.step, "/d"), c.cause);
    }
}

// A relative folder such as "." is shown as the full working directory, so the expected text is
// built from getcwd rather than from the dot.
TEST(WriteFailureCause, TheWorkingFolderIsShownByItsName) {
    char cwd[4096];
    // getcwd returns null when the path does not fit the 4096-byte buffer; the ASSERT then stops
    // the test instead of comparing an undefined buffer.
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(WriteFailureCause(ENOENT, WriteStep::CreateTemporary, "."),
              "Der Ordner „" + std::string(cwd) + "“ existiert nicht.");
}

// The cases pin down the accepted pattern. A name must start with a dot and carry a non-empty
// target name. A "tilora-" tag then needs exactly eight lowercase letters or digits, so seven,
// nine or uppercase fail, followed by exactly ".tmp". The untagged eight-character form counts
// only after a ".tlr" name.
TEST(TemporaryNames, OnlyTheSavesOwnPatternIsTakenForStale) {
    struct Case {
        const char* name;
        bool own;
    };
    const Case cases[] = {
        {".k.tlr.tilora-abcd1234.tmp", true},
        {".bild.png.tilora-00000000.tmp", true},
        {".x.tilora-zzzzzzzz.tmp", true},
        {".k.tlr.a1b2c3d4.tmp", true},  // tile saves of earlier versions
        {".tilora-abcd1234.tmp", false},  // no name before the tag
        {".k.tlr.tilora-ABCD1234.tmp", false},
        {".k.tlr.tilora-abcd123.tmp", false},
        {".k.tlr.tilora-abcd12345.tmp", false},
        {"k.tlr.tilora-abcd1234.tmp", false},
        {".k.tlr.tilora-abcd1234.tmp~", false},
        {".k.png.a1b2c3d4.tmp", false},
        {".notizen.tmp", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsOwnTemporaryName(c.name), c.own);
    }
}

// Each test gets a fresh folder from mkdtemp, which rewrites the XXXXXX in place. That is why it
// receives the string's own writable buffer, and dir_ is taken only afterwards.
class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tilora-write-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        // A missing file fails to open and reads as an empty string.
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // Sorting makes the comparison independent of directory order; the list shows whether any
        // temporary file was left behind.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

TEST_F(AtomicWrite, PiecesAreWrittenOnlyOnCommit) {
    const std::string path = Path("a.txt");
    // The data overflows the writer's buffer, so part of it reaches the disk before Commit, yet
    // the target must still not exist.
    std::string big(200000, 'x');  // more than the writer's buffer
    {
        AtomicFileWriter w(path);
        ASSERT_EQ(w.Open(), "");
        EXPECT_TRUE(w.Write("anfang "));
        EXPECT_TRUE(w.Write(big));
        EXPECT_TRUE(w.Write(" ende"));
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(w.Commit(), "");
    }
    EXPECT_EQ(Read(path), "anfang " + big + " ende");
    {
        AtomicFileWriter w(path);
        ASSERT_EQ(w.Open(), "");
        // The writer is destroyed without Commit: the old content stays, and its temporary file
        // must be gone, as checked at the end.
        w.Write("verworfen");
    }  // not committed
    {
        AtomicFileWriter w(path);
        ASSERT_EQ(w.Open(), "");
        w.Write("auch verworfen");
        // After Fail, Commit returns that message instead of replacing the file.
        w.Fail("Das Bild konnte nicht erzeugt werden.");
        EXPECT_EQ(w.Commit(), "Das Bild konnte nicht erzeugt werden.");
    }
    EXPECT_EQ(Read(path), "anfang " + big + " ende");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.txt"});
}

// kette points to relativ by an absolute path, and relativ points to sub/ziel.txt relative to its
// own folder. The write must resolve both links, replace only ziel.txt and keep both links as
// links.
TEST_F(AtomicWrite, LinksAreFollowedAndStay) {
    fs::create_directory(Path("sub"));
    fs::create_symlink("sub/ziel.txt", Path("relativ"));
    fs::create_symlink(Path("relativ"), Path("kette"));
    ASSERT_EQ(WriteFileAtomically(Path("kette"), "neu"), "");
    EXPECT_TRUE(fs::is_symlink(Path("kette")));
    EXPECT_TRUE(fs::is_symlink(Path("relativ")));
    EXPECT_EQ(Read(Path("sub/ziel.txt")), "neu");

    // Two links pointing at each other never resolve. The ELOOP cause from the table follows the
    // file-level prefix.
    fs::create_symlink("kreis2", Path("kreis1"));
    fs::create_symlink("kreis1", Path("kreis2"));
    EXPECT_EQ(WriteFileAtomically(Path("kreis1"), "x"),
              "Die Datei „" + Path("kreis1") +
                  "“ konnte nicht gespeichert werden: Der Pfad enthält zu viele symbolische Verweise "
                  "(oder einen Kreis).");
}

TEST_F(AtomicWrite, ImmutableAndAppendOnlyFilesAreNamedAsSuch) {
    // Setting these attributes needs root and a file system that has them.
    struct Case {
        const char* attribute;
        std::string cause;
    };
    const Case cases[] = {
        {"+i", "Die Datei ist als unveränderlich markiert (Attribut „i“) und kann nicht ersetzt werden."},
        {"+a", "Die Datei darf nur ergänzt, nicht ersetzt werden (Attribut „a“)."},
    };
    for (const Case& c : cases) {
        const std::string path = Path("geschuetzt.tlr");
        { std::ofstream(path) << "alt"; }
        // The attribute is set through the shell, with stderr discarded. A failure skips the whole
        // test, including any later case.
        const std::string set = std::string("chattr ") + c.attribute + " '" + path + "' 2>/dev/null";
        if (std::system(set.c_str()) != 0) GTEST_SKIP() << "chattr " << c.attribute << " is not possible here";
        const std::string error = WriteFileAtomically(path, "neu");
        // The attributes are cleared before any expectation, so the file can still be removed and
        // TearDown can delete the folder.
        const std::string unset = std::string("chattr -ia '") + path + "'";
        ASSERT_EQ(std::system(unset.c_str()), 0);
        EXPECT_EQ(error, "Die Datei „" + path + "“ konnte nicht gespeichert werden: " + c.cause);
        EXPECT_EQ(Read(path), "alt");
        fs::remove(path);
    }
}

TEST_F(AtomicWrite, WritableFileInAReadOnlyFolderSaysSo) {
    // Root ignores permission bits, so the read-only folder would not stop the write.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write everywhere (the fault shim test covers it)";
    const std::string path = Path("datei.txt");
    { std::ofstream(path) << "alt"; }
    // The file stays writable, but without write permission on the folder no temporary file can be
    // created beside it. Permissions are restored before the checks so TearDown can clean up.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string error = WriteFileAtomically(path, "neu");
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_NE(error.find("Die Datei ist beschreibbar, aber der Ordner „" + dir_.string() + "“ nicht"),
              std::string::npos)
        << error;
    EXPECT_EQ(Read(path), "alt");
}

}  // namespace
}  // namespace tilora
