// Every file the program writes (tile, PNG, SVG) against a full disk, a
// quota, a read-only folder, special targets and odd names. The writes run
// in child processes with a preloaded shim that makes write() or the file's
// creation fail, so these run as root too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "shell/export.hpp"
#include "storage/tile_file.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

namespace fs = std::filesystem;

// code is the child's exit status, or 128 plus the signal number when it was killed (SIGKILL, 9,
// gives 137); err collects every byte the child wrote to stderr.
struct RunResult {
    int code = -1;
    std::string err;
};

// Runs a program with arguments given as bytes (QProcess would re-encode
// them) and extra environment variables; collects stderr.
RunResult RunRaw(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    // The child's stderr (fd 2) is joined to the write end of this pipe; the parent keeps only the
    // read end and reads until end of file.
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // The environment is changed only in the forked child, so the test process keeps its own;
        // QT_QPA_PLATFORM is set after the caller's entries and so overrides any value the map
        // gives for it.
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The argv pointers borrow from args, which outlives the exec. execv does not search PATH,
        // so args[0] must be a path. If exec fails, _exit(127) ends the child without running the
        // test process's exit handlers.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    RunResult r;
    char buf[4096];
    // End of file arrives only once every write end is closed, which is why the parent closed its
    // copy first. Draining stderr before waitpid means a child that writes more than the pipe
    // buffer holds is not left blocked.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit with 1 gives code 1; a kill by SIGKILL gives 137.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Creates or truncates the file; binary mode keeps "\r\n" byte for byte.
void Write(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Sorted, so comparisons do not depend on directory order; dot files are listed too, which lets
// tests see leftover temporaries.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh temporary folder, and every path the test builds lies inside it.
class WriteFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Qt cannot remove names that are not UTF-8.
    void TearDown() override {
        // The error_code overload keeps teardown from throwing; QTemporaryDir's destructor then
        // finds the folder already gone.
        std::error_code ec;
        fs::remove_all(dir_.path().toStdString(), ec);
    }
    // Joined as bytes: names need not be UTF-8.
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    QTemporaryDir dir_;
};

// How each output is written in a child process.
enum class Output { Tile, Png, Svg };

// Png and Svg run the same command; only the target name (alt.png or alt.svg) tells them apart.
std::vector<std::string> WriteCommand(Output out, const std::string& target) {
    switch (out) {
        case Output::Tile: return {TILORA_SAVE_TILE_TOOL, target};
        case Output::Png: return {TILORA_RENDER_PATH, "--type", "32", "--size", "800x600", "-o", target};
        case Output::Svg: return {TILORA_RENDER_PATH, "--type", "32", "--size", "800x600", "-o", target};
    }
    return {};
}

const char* NameOf(Output out) {
    return out == Output::Tile ? "alt.tlr" : out == Output::Png ? "alt.png" : "alt.svg";
}

// For each output and each fault: exit code 1, one stderr line naming the target and the cause,
// the old bytes untouched, and no other file left in the folder.
TEST_F(WriteFaults, FailedWritesKeepTheOldFileAndNameTheCause) {
    struct Fault {
        const char* what;
        std::map<std::string, std::string> env;
        std::string cause;
    };
    // The folder in the same quotes the messages use, for the cause that names the folder.
    const std::string shownDir = "„" + dir_.path().toStdString() + "“";
    // Entries with TILORA_FAULT_WRITE_AFTER make write() fail at different points, optionally with
    // a chosen errno; TILORA_FAULT_CREATE_ERRNO makes creating the file fail instead.
    const Fault faults[] = {
        {"disk full at once", {{"TILORA_FAULT_WRITE_AFTER", "0"}}, "Der Datenträger ist voll."},
        {"disk full part way", {{"TILORA_FAULT_WRITE_AFTER", "700"}}, "Der Datenträger ist voll."},
        {"disk full near the end", {{"TILORA_FAULT_WRITE_AFTER", "1200"}}, "Der Datenträger ist voll."},
        {"quota", {{"TILORA_FAULT_WRITE_AFTER", "100"}, {"TILORA_FAULT_ERRNO", std::to_string(EDQUOT)}},
         "Das Speicherkontingent (Quota) auf dem Datenträger ist erschöpft."},
        {"i/o error", {{"TILORA_FAULT_WRITE_AFTER", "10"}, {"TILORA_FAULT_ERRNO", std::to_string(EIO)}},
         "Der Datenträger meldet einen Ein-/Ausgabefehler."},
        {"folder not writable", {{"TILORA_FAULT_CREATE_ERRNO", std::to_string(EACCES)}},
         "Die Datei ist beschreibbar, aber der Ordner " + shownDir + " nicht (keine Berechtigung)"},
        {"read-only file system", {{"TILORA_FAULT_CREATE_ERRNO", std::to_string(EROFS)}},
         "Der Datenträger ist schreibgeschützt (nur lesbar eingehängt)."},
    };
    // The "\r\n" makes any rewrite or text-mode conversion visible in the byte comparison.
    const std::string old = "die alte Datei\r\n";
    for (Output out : {Output::Tile, Output::Png, Output::Svg}) {
        const std::string target = Path(NameOf(out));
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(NameOf(out)) + ": " + fault.what);
            // Rewritten before every fault so each case starts from the same file, whatever the
            // previous case left.
            Write(target, old);
            std::map<std::string, std::string> env = fault.env;
            env["LD_PRELOAD"] = TILORA_WRITE_FAULT_SHIM;
            const RunResult r = RunRaw(WriteCommand(out, target), env);
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_NE(r.err.find("„" + target + "“ konnte nicht gespeichert werden: " + fault.cause),
                      std::string::npos)
                << r.err;
            // Exactly one newline: the cause is reported as a single line and nothing else is
            // printed.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(Read(target), old);
            // Only the target remains, so a failed save removed any temporary file it made.
            EXPECT_EQ(Entries(dir_.path().toStdString()), std::vector<std::string>{NameOf(out)});
        }
        // Without a fault the same command replaces the file.
        const RunResult r = RunRaw(WriteCommand(out, target), {{"LD_PRELOAD", TILORA_WRITE_FAULT_SHIM}});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(Read(target), old);
        fs::remove(target);
    }
}

// With no earlier file, a write that fails part way must leave the folder empty, so a partial new
// file is removed too.
TEST_F(WriteFaults, NewFileOnAFullDiskLeavesNothing) {
    for (Output out : {Output::Tile, Output::Png, Output::Svg}) {
        SCOPED_TRACE(NameOf(out));
        const RunResult r = RunRaw(WriteCommand(out, Path(NameOf(out))),
                                   {{"LD_PRELOAD", TILORA_WRITE_FAULT_SHIM}, {"TILORA_FAULT_WRITE_AFTER", "1000"}});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("Der Datenträger ist voll."), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir_.path().toStdString()));
    }
}

// The functions the window calls, in this process: a file size limit stops
// the write part way (EFBIG), as a full disk would, also for root.
TEST_F(WriteFaults, WindowSavesUnderAFileSizeLimitKeepTheOldFile) {
    // These calls run in the test process, so no preload shim is used; the file size limit
    // produces the failure instead.
    TileDesign st = InitialDesign(32, 19);
    const ViewSettings settings{800, 600};
    const QImage frame = RenderFrameImage(st, settings);
    const std::string old = "alt\r\n";
    struct Case {
        std::string name;
        std::function<std::string(const std::string&)> save;
    };
    const Case cases[] = {
        {"k.tlr", [&](const std::string& p) { return SaveTileFile(p, st, DesignSection{}); }},
        {"k.png", [&](const std::string& p) { return SavePng(frame, QString::fromStdString(p)).toStdString(); }},
        {"k.svg", [&](const std::string& p) { return SaveSvg(st, settings, QString::fromStdString(p)).toStdString(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        Write(path, old);
        // Only the soft limit is lowered, to 1000 bytes, and later restored from saved. SIGXFSZ is
        // ignored first: its default action would kill the test process, and with it ignored the
        // write fails with EFBIG.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        small.rlim_cur = 1000;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // Each save returns an error message, empty on success. The limit and handler are restored
        // right after the call so the checks below can read files freely.
        const std::string error = c.save(path);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(error, "Die Datei „" + path +
                             "“ konnte nicht gespeichert werden: Die Datei wäre größer als erlaubt "
                             "(Grenze für die Dateigröße).");
        EXPECT_EQ(Read(path), old);
        EXPECT_EQ(Entries(dir_.path().toStdString()), std::vector<std::string>{c.name});
        fs::remove(path);
    }
}

TEST_F(WriteFaults, SpecialFilesAreNeverReplaced) {
    // A pipe, a link to a device, a link to the pipe and a folder with a PNG name serve as targets
    // that are not regular files.
    ASSERT_EQ(::mkfifo(Path("rohr").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", Path("null"));
    fs::create_symlink(Path("rohr"), Path("zum-rohr"));
    fs::create_directory(Path("ordner.png"));
    struct Target {
        std::string name;
        std::string cause;
    };
    const Target targets[] = {
        {"rohr", "Am Zielort liegt eine Pipe (FIFO), keine gewöhnliche Datei; sie wird nicht ersetzt."},
        {"zum-rohr", "Am Zielort liegt eine Pipe (FIFO), keine gewöhnliche Datei; sie wird nicht ersetzt."},
        {"null", "Am Zielort liegt ein Gerät, keine gewöhnliche Datei; sie wird nicht ersetzt."},
        {"ordner.png", "Am Zielort liegt ein Ordner."},
    };
    TileDesign st = InitialDesign(3, 9);
    const ViewSettings settings{100, 80};
    for (const Target& t : targets) {
        // Each target is tried under no extension, .png and .svg.
        for (const char* ext : {"", ".png", ".svg"}) {
            // The PNG and SVG names are links to the target.
            std::string name = t.name;
            // When the target's name lacks the extension, a link named "<target>-verweis<ext>"
            // pointing to it is made, so the export sees a known extension but reaches the special
            // file. "ordner.png" already ends in .png and is used directly.
            if (*ext && !t.name.ends_with(ext)) {
                name = t.name + "-verweis" + ext;
                fs::create_symlink(Path(t.name), Path(name));
            }
            const std::string path = Path(name);
            SCOPED_TRACE(name);
            const std::string expected = "„" + path + "“ konnte nicht gespeichert werden: " + t.cause;
            std::string error;
            // Names without a known export format go to the tile save. Export names are saved both
            // in this process and by the render tool in a child, and both must report the same
            // cause.
            if (ExportFormatOf(name) == ExportFormat::Unknown) {
                error = SaveTileFile(path, st, DesignSection{});
            } else {
                error = (ExportFormatOf(name) == ExportFormat::Png
                             ? SavePng(RenderFrameImage(st, settings), QString::fromStdString(path))
                             : SaveSvg(st, settings, QString::fromStdString(path)))
                            .toStdString();
                const RunResult r = RunRaw({TILORA_RENDER_PATH, "--type", "3", "-o", path});
                EXPECT_EQ(r.code, 1);
                EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
            }
            EXPECT_NE(error.find(expected), std::string::npos) << error;
        }
    }
    // After every attempt the pipe is still a pipe (lstat, so the name itself is checked),
    // /dev/null is still a character device, and the folder is still empty.
    struct stat info {};
    ASSERT_EQ(::lstat(Path("rohr").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_TRUE(fs::is_empty(Path("ordner.png")));
}

// A link to a file that does not exist yet is followed, as editors do: the
// file is created where the link points, and the link stays.
TEST_F(WriteFaults, DanglingLinkIsFollowed) {
    fs::create_directory(Path("ziel"));
    // The link target is relative, so it resolves inside the link's own folder.
    fs::create_symlink("ziel/bild.png", Path("verweis.png"));
    const RunResult r = RunRaw({TILORA_RENDER_PATH, "--type", "3", "-o", Path("verweis.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(Path("verweis.png")));
    EXPECT_FALSE(QImage(QString::fromStdString(Path("ziel/bild.png"))).isNull());

    // A link into a missing folder names that folder.
    fs::create_symlink("fehlt/bild.png", Path("ins-leere.png"));
    // The message names the folder that the link's target would need, not the link.
    const RunResult missing = RunRaw({TILORA_RENDER_PATH, "--type", "3", "-o", Path("ins-leere.png")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("Der Ordner „" + dir_.path().toStdString() + "/fehlt“ existiert nicht."),
              std::string::npos)
        << missing.err;
}

TEST_F(WriteFaults, NamesThatAreNotUtf8KeepTheirBytes) {
    TileDesign st = InitialDesign(12, 7);
    // Moving one outline point makes the design differ from an unchanged one, so the final image
    // comparison depends on the tile file that was read.
    st.Outline[3].y += 9;
    const std::string tile = Path("k\xff\xfe.tlr");
    ASSERT_EQ(SaveTileFile(tile, st, DesignSection{}), "");
    for (const char* out : {"n\xff\xfe.png", "n\xe4.svg"}) {
        SCOPED_TRACE(out);
        // The tile's raw-byte name is passed unchanged through RunRaw.
        const RunResult r = RunRaw({TILORA_RENDER_PATH, "--file", tile, "-o", Path(out)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::exists(Path(out)));
    }
    // std::string compares chars as unsigned, so "\xe4" sorts before "\xff" and 'k' before 'n'.
    EXPECT_EQ(Entries(dir_.path().toStdString()),
              (std::vector<std::string>{"k\xff\xfe.tlr", "n\xe4.svg", "n\xff\xfe.png"}));
    // The PNG holds the tile's frame.
    const int fd = ::open(Path("n\xff\xfe.png").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    QFile file;
    ASSERT_TRUE(file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QImage back;
    ASSERT_TRUE(back.load(&file, "PNG"));
    // Converted to RGB32 so the comparison concerns pixels, not the loaded format.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), RenderFrameImage(st, ViewSettings{826, 653}));
}

// Temporary files of saves that were killed are removed by the next save
// into the folder; files that only look alike, and a temporary file that a
// running save still holds, stay.
TEST_F(WriteFaults, StaleTemporariesAreRemovedByTheNextSave) {
    // The kept names each differ from the stale ones in one detail, such as uppercase letters, no
    // leading dot or one character fewer.
    const std::vector<std::string> stale = {".k.tlr.tilora-abcd1234.tmp", ".bild.png.tilora-0000zzzz.tmp",
                                            ".k.tlr.q1w2e3r4.tmp"};
    const std::vector<std::string> kept = {".notizen.tmp", ".k.tlr.tilora-ABCD1234.tmp", "k.tlr.tilora-abcd1234.tmp",
                                           ".k.tlr.tilora-abcd123.tmp", ".k.png.x1y2z3w4.tmp"};
    for (const std::string& n : stale) Write(Path(n), "rest");
    for (const std::string& n : kept) Write(Path(n), "eigen");
    // The busy file stands for a running save: it is held with an exclusive flock on a descriptor
    // of this process during the save, then released.
    const std::string busy = ".k.tlr.tilora-busy0000.tmp";
    Write(Path(busy), "wird geschrieben");
    const int lockFd = ::open(Path(busy).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);

    // Saving k.tlr clears the stale files; only the target, the look-alikes and the locked file
    // may remain.
    ASSERT_EQ(SaveTileFile(Path("k.tlr"), InitialDesign(3, 9), DesignSection{}), "");
    ::close(lockFd);

    std::vector<std::string> expected = kept;
    expected.push_back(busy);
    expected.push_back("k.tlr");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir_.path().toStdString()), expected);
}

// A save killed at any moment leaves the old file or the new one, and the
// next save leaves no temporary file behind.
TEST_F(WriteFaults, KilledSavesLeaveNoTemporaryAfterTheNextSave) {
    // A first complete save gives the bytes each killed save must leave behind. The same design is
    // written each time, so the old and new file are equal and only a partial file would differ.
    const std::string target = Path("k.tlr");
    ASSERT_EQ(RunRaw({TILORA_SAVE_TILE_TOOL, target}).code, 0);
    const std::string saved = Read(target);
    // Sixty kills, each after 0 to 2900 µs in 100 µs steps, twice over, so the kill lands at many
    // points of the save.
    for (int round = 0; round < 60; ++round) {
        // argv is built before fork so the child only has to exec.
        char* argv[] = {const_cast<char*>(TILORA_SAVE_TILE_TOOL), const_cast<char*>(target.c_str()), nullptr};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::usleep(static_cast<useconds_t>(100 * (round % 30)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ASSERT_EQ(Read(target), saved);
    }
    // One save without a kill must remove the temporaries the killed saves left.
    ASSERT_EQ(RunRaw({TILORA_SAVE_TILE_TOOL, target}).code, 0);
    EXPECT_EQ(Entries(dir_.path().toStdString()), std::vector<std::string>{"k.tlr"});
}

}  // namespace
}  // namespace tilora
