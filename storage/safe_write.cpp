/*
 * Replaces a file whole or not at all. AtomicFileWriter::Open follows symbolic links to the real
 * target, checks that it is a replaceable regular file and creates a temporary file in the same
 * folder, an unnamed O_TMPFILE file where possible and otherwise a locked dot name. Write collects
 * bytes in a buffer, and Commit flushes, fsyncs, names an unnamed file, renames the temporary file
 * over the target and syncs the folder. Only the first German message is kept, and Discard removes
 * what was created. The calls run in the order Open, Write, Commit; WriteFileAtomically does all
 * three.
 */
#include "storage/safe_write.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace tilora {
namespace {

// Write keeps at most this many bytes before handing them to the file; a single larger piece goes
// straight to the file.
constexpr std::size_t kBufferBytes = 64 * 1024;
// Open stops with ELOOP after this many links, so a circle of links ends.
constexpr int kMaxLinkHops = 40;
// The longest temporary name is then 1 + 200 + 8 + 8 + 4 = 221 bytes: the dot, the name, the tag,
// the suffix and ".tmp".
constexpr std::size_t kMaxNameInTemporary = 200;  // bytes of the target's name kept
constexpr std::string_view kTemporaryTag = ".tilora-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// Passes through DisplayableText first, so control bytes and broken UTF-8 in a path show as '?'.
std::string Quoted(std::string_view s) { return "„" + DisplayableText(s) + "“"; }

// "a/b/c" gives "a/b", a bare "c" gives the working folder ".", and "/c" gives "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// "a/b/c" gives "c"; a path ending in '/' gives an empty name, which Open refuses.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder as the user knows it: the working folder by its name.
std::string ShownFolder(const std::string& folder) {
    // Only "." is replaced; if getcwd fails, "." itself is shown.
    if (folder != ".") return folder;
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : folder;
}

// Exactly the characters RandomSuffix draws from.
bool IsSuffixChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Eight characters that make a temporary name unlikely to be taken.
std::string RandomSuffix() {
    static unsigned long long counter = 0;
    // The clock, the process id and a per-call counter are mixed, so that two calls in one
    // process, or two processes at once, differ; the shifts and the multiplication spread the bits
    // before the digits are taken.
    unsigned long long x =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    // Eight base-36 digits taken from the low end of x.
    for (int k = 0; k < 8; ++k, x /= 36) suffix += kAlphabet[x % 36];
    return suffix;
}

// Repeats write until every byte is taken: a short write continues with the rest and EINTR
// retries. A write of zero bytes is reported as EIO, so on false errno always holds a cause.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The file attributes that forbid replacing a file, as a sentence, or "".
std::string ProtectedFileCause(const std::string& path) {
    // Opened without following a link and non-blocking, so a FIFO cannot stall the call; failing
    // to open the file or to read its flags counts as no protection.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (!known) return {};
    if (flags & FS_IMMUTABLE_FL)
        return "Die Datei ist als unveränderlich markiert (Attribut „i“) und kann nicht ersetzt werden.";
    if (flags & FS_APPEND_FL)
        return "Die Datei darf nur ergänzt, nicht ersetzt werden (Attribut „a“).";
    return {};
}

// The result follows "Am Zielort liegt" in Open's message, so each value is a German noun with its
// article.
std::string KindOfSpecialFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "eine Pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "ein Gerät";
    if (S_ISSOCK(mode)) return "ein Socket";
    return "keine gewöhnliche Datei";
}

// Removes temporary files of earlier saves into folder that are no longer
// being written: a save holds a lock on its temporary file until the file
// has replaced its target, and the lock goes with the process that held it.
void RemoveStaleTemporaries(const std::string& folder) {
    // Missing or unreadable folders are skipped silently; cleaning is only a side task of a save.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsOwnTemporaryName(name)) continue;
        const std::string path = folder + "/" + std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat open {}, now {};
        // A file is removed only if it is a regular file of this user, its lock is free (no live
        // writer holds it), and the name still leads to the file that was locked, so a name
        // replaced in between is left alone.
        if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &now) == 0 &&
            now.st_dev == open.st_dev && now.st_ino == open.st_ino) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

std::string DisplayableText(std::string_view s, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (out.size() >= maxBytes) {
            out += "…";
            break;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        if (c < 0x80) len = 1;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2) len = 2;
        else if ((c & 0xF0) == 0xE0) len = 3;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4) len = 4;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && len == 3) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
        } else if (ok && len == 4) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (!ok || (len == 1 && (c < 32 || c == 127))) {
            out += '?';
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

// Only permission errors depend on the step, naming the folder or the file by what was being done;
// any other number, and a step the inner switch does not list, gives the generic message with the
// number.
std::string WriteFailureCause(int err, WriteStep step, const std::string& folder) {
    const std::string shownFolder = Quoted(ShownFolder(folder));
    switch (err) {
        case ENOSPC: return "Der Datenträger ist voll.";
        case EDQUOT: return "Das Speicherkontingent (Quota) auf dem Datenträger ist erschöpft.";
        case EFBIG: return "Die Datei wäre größer als erlaubt (Grenze für die Dateigröße).";
        case EROFS: return "Der Datenträger ist schreibgeschützt (nur lesbar eingehängt).";
        case EACCES:
        case EPERM:
            switch (step) {
                case WriteStep::FindTarget:
                    return "Keine Berechtigung, den Ordner " + shownFolder + " zu öffnen.";
                case WriteStep::CreateTemporary:
                    return "Der Ordner " + shownFolder + " ist nicht beschreibbar (keine Berechtigung).";
                case WriteStep::WriteData: return "Keine Berechtigung zum Schreiben der Datei.";
                case WriteStep::Replace:
                    return "Keine Berechtigung, die Datei im Ordner " + shownFolder + " zu ersetzen.";
            }
            break;
        case ENOENT: return "Der Ordner " + shownFolder + " existiert nicht.";
        case ENOTDIR: return "Der Pfad " + shownFolder + " ist kein Ordner.";
        case EISDIR: return "Am Zielort liegt ein Ordner.";
        case ENAMETOOLONG: return "Der Dateiname ist zu lang.";
        case ELOOP: return "Der Pfad enthält zu viele symbolische Verweise (oder einen Kreis).";
        case EMFILE:
        case ENFILE: return "Es sind zu viele Dateien geöffnet.";
        case EMLINK: return "Der Ordner " + shownFolder + " kann keine weiteren Einträge aufnehmen.";
        case EIO: return "Der Datenträger meldet einen Ein-/Ausgabefehler.";
        case EBUSY: return "Die Datei ist in Benutzung und kann nicht ersetzt werden.";
        case ETXTBSY: return "Die Datei wird gerade ausgeführt und kann nicht ersetzt werden.";
        case ENOMEM: return "Es ist nicht genug Speicher frei.";
        default: break;
    }
    return "Schreibfehler (Betriebssystemfehler " + std::to_string(err) + ").";
}

// Requires a leading '.', at least one name character, then the tag, eight suffix characters and
// ".tmp". ".bild.svg.tilora-a1b2c3d4.tmp" matches; ".tilora-a1b2c3d4.tmp" has 21 bytes, fewer than
// 2 + 20, and does not. The tag ".tlr." is accepted too, so such files are cleaned as well.
bool IsOwnTemporaryName(std::string_view name) {
    // ".NAME" + tag + 8 characters + ".tmp", NAME not empty.
    const auto matches = [&](std::string_view tag) {
        const std::size_t tail = tag.size() + 8 + kTemporarySuffix.size();
        if (name.size() < 2 + tail || name[0] != '.') return false;
        if (name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) return false;
        const std::string_view middle = name.substr(name.size() - tail, tail - kTemporarySuffix.size());
        if (middle.substr(0, tag.size()) != tag) return false;
        for (char c : middle.substr(tag.size()))
            if (!IsSuffixChar(c)) return false;
        return true;
    };
    return matches(kTemporaryTag) || matches(".tlr.");
}

// Nothing touches the disk until Open.
AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {}

// A writer neither committed nor discarded leaves no temporary file behind.
AtomicFileWriter::~AtomicFileWriter() {
    if (!finished_) Discard();
}

// Keeps only the first message and always returns false, so that callers can write "ok ||
// SetError(...)".
bool AtomicFileWriter::SetMessage(std::string cause) {
    if (error_.empty()) error_ = "Die Datei " + Quoted(path_) + " konnte nicht gespeichert werden: " + cause;
    return false;
}

// Before Open has resolved folder_, the folder of the given path is named.
bool AtomicFileWriter::SetError(int err, WriteStep step) {
    return SetMessage(WriteFailureCause(err, step, folder_.empty() ? FolderOf(path_) : folder_));
}

// Takes a complete message as it is, without the "could not be saved" prefix; as with SetMessage,
// the first one wins, and afterwards Write refuses and Commit discards.
void AtomicFileWriter::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
}

std::string AtomicFileWriter::Open() {
    // An empty path, an embedded NUL, which the C calls would cut at, or a trailing slash names no
    // file.
    if (path_.empty() || path_.find('\0') != std::string::npos || path_.back() == '/') {
        SetMessage("Der Dateiname ist ungültig.");
        return error_;
    }
    // Follow symbolic links to the file they lead to, also when that file
    // does not exist yet; the links themselves stay.
    std::string p = path_;
    struct stat info {};
    // A relative link target continues from the link's own folder: "d/a" pointing to "b" goes on
    // at "d/b". ENOENT ends the walk with existed_ false; a missing folder then shows when the
    // file is created.
    for (int hops = 0;; ++hops) {
        if (::lstat(p.c_str(), &info) != 0) {
            const int err = errno;
            if (err != ENOENT) {
                folder_ = FolderOf(p);
                SetError(err, WriteStep::FindTarget);
                return error_;
            }
            existed_ = false;
            break;
        }
        existed_ = true;
        if (!S_ISLNK(info.st_mode)) break;
        if (hops >= kMaxLinkHops) {
            SetError(ELOOP, WriteStep::FindTarget);
            return error_;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        // An empty result, or one that fills the buffer and may be cut, is reported as
        // ENAMETOOLONG.
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
            SetError(n < 0 ? errno : ENAMETOOLONG, WriteStep::FindTarget);
            return error_;
        }
        link.resize(static_cast<std::size_t>(n));
        p = link[0] == '/' ? link : FolderOf(p) + "/" + link;
    }
    target_ = p;
    folder_ = FolderOf(target_);
    name_ = NameOf(target_);
    // Catches a link pointing to "." or "..", which Open's first check cannot see.
    if (name_.empty() || name_ == "." || name_ == "..") {
        SetMessage("Der Dateiname ist ungültig.");
        return error_;
    }

    if (existed_) {
        if (S_ISDIR(info.st_mode)) {
            SetMessage("Am Zielort liegt ein Ordner.");
            return error_;
        }
        if (!S_ISREG(info.st_mode)) {
            SetMessage("Am Zielort liegt " + KindOfSpecialFile(info.st_mode) +
                       ", keine gewöhnliche Datei; sie wird nicht ersetzt.");
            return error_;
        }
        if (std::string cause = ProtectedFileCause(target_); !cause.empty()) {
            SetMessage(cause);
            return error_;
        }
        // A write-protected file stays protected, as it would if written in place.
        if (::access(target_.c_str(), W_OK) != 0) {
            const int err = errno;
            // A read-only medium gets its own sentence; any other refusal gets the fixed
            // write-protected one.
            if (err == EROFS) SetError(err, WriteStep::WriteData);
            else SetMessage("Die Datei ist schreibgeschützt (keine Berechtigung zum Schreiben der Datei).");
            return error_;
        }
        // Includes the setuid, setgid and sticky bits, so the new file gets exactly the old
        // permissions.
        oldMode_ = info.st_mode & 07777;
        oldUid_ = info.st_uid;
        oldGid_ = info.st_gid;
    }

    // Runs before creating, so the new file cannot be taken for a stale one by this save.
    RemoveStaleTemporaries(folder_);
    // CreateUnnamed returns false without an error where O_TMPFILE is not available; only then is
    // a named file tried, and an error from it stands.
    if (!CreateUnnamed() && error_.empty()) CreateNamed();
    if (!error_.empty()) return error_;

    if (existed_) {
        // Keep the earlier file's permissions and, where allowed, its owner.
        if (::fchmod(fd_, static_cast<mode_t>(oldMode_)) != 0) {
            SetError(errno, WriteStep::WriteData);
            return error_;
        }
        if (oldUid_ != ::geteuid() || oldGid_ != ::getegid()) {
            // Only root may give a file away, and only members keep its group.
            (void)!::fchown(fd_, oldUid_, oldGid_);
        }
    }
    buffer_.reserve(kBufferBytes);
    return error_;
}

// An unnamed file in the folder (O_TMPFILE): if the program dies, nothing is
// left over. False, with no error set, where the file system has none.
bool AtomicFileWriter::CreateUnnamed() {
    // Giving the file its name later goes through /proc.
    if (::access("/proc/self/fd", X_OK) != 0) return false;
    // O_TMPFILE opens the folder itself and gives a file with no name; mode 0666 goes through the
    // umask as for a file created in place.
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const int err = errno;
        // These errors mean that no unnamed file can be made here, so the caller falls back to a
        // named one.
        if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) return false;
        // Replacing needs write access to the folder, not to the file, hence the own message when
        // the file exists.
        if ((err == EACCES || err == EPERM) && existed_) {
            SetMessage("Die Datei ist beschreibbar, aber der Ordner " + Quoted(ShownFolder(folder_)) +
                       " nicht (keine Berechtigung); ersetzt wird die Datei über ihren Ordner.");
        } else {
            SetError(err, WriteStep::CreateTemporary);
        }
        return false;
    }
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
    // The lock taken above stays with the descriptor, so the name LinkUnnamed gives the file later
    // is seen as in use by other saves' cleaning.
    unnamed_ = true;
    return true;
}

// A named temporary file ".NAME.tilora-XXXXXXXX.tmp", locked while it is written.
// Created with mode 0666 so that the umask (and any default ACL of the
// folder) applies exactly as to a file created in place.
bool AtomicFileWriter::CreateNamed() {
    // The temporary file lies next to the target, so the final rename stays within one file
    // system.
    const std::string stem =
        folder_ + "/." + name_.substr(0, kMaxNameInTemporary) + std::string(kTemporaryTag);
    int err = EEXIST;
    // Up to 100 names are tried; EEXIST moves on to a new suffix, and any other error stops.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = stem + RandomSuffix() + std::string(kTemporarySuffix);
        // O_EXCL with O_NOFOLLOW creates the name fresh, never opening an existing file or link.
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            err = errno;
            if (err == EEXIST) continue;
            break;
        }
        // A save that cleans the folder may have taken the new file for a
        // stale one before the lock was set; then take another name.
        struct stat own {};
        // A lock refused with EWOULDBLOCK means another process holds it, so this name is given
        // up; flock failing for another reason does not stop the save. st_nlink 0 means a cleaning
        // save already unlinked the name.
        const bool locked = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && ::fstat(fd_, &own) == 0 && own.st_nlink > 0) return true;
        ::close(fd_);
        fd_ = -1;
        err = EEXIST;
    }
    tempPath_.clear();
    // Same message as in CreateUnnamed: the file is writable but its folder is not.
    if ((err == EACCES || err == EPERM) && existed_) {
        SetMessage("Die Datei ist beschreibbar, aber der Ordner " + Quoted(ShownFolder(folder_)) +
                   " nicht (keine Berechtigung); ersetzt wird die Datei über ihren Ordner.");
    } else {
        SetError(err, WriteStep::CreateTemporary);
    }
    return false;
}

// The buffer is emptied even on failure, so failed bytes are not written again; the cause is
// WriteAll's errno.
bool AtomicFileWriter::Flush() {
    if (buffer_.empty()) return true;
    const bool ok = WriteAll(fd_, std::string_view(buffer_.data(), buffer_.size()));
    buffer_.clear();
    return ok || SetError(errno, WriteStep::WriteData);
}

// Refuses after any error or before Open. If the new bytes would overfill the buffer it is flushed
// first; a piece of kBufferBytes or more then goes straight to the file, and a smaller one is
// buffered. E.g. with 60 KiB buffered, 10 KiB more flushes the 60 KiB and buffers the 10 KiB.
bool AtomicFileWriter::Write(std::string_view bytes) {
    if (!error_.empty() || fd_ < 0) return false;
    if (buffer_.size() + bytes.size() > kBufferBytes) {
        if (!Flush()) return false;
        if (bytes.size() >= kBufferBytes) {
            return WriteAll(fd_, bytes) || SetError(errno, WriteStep::WriteData);
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return true;
}

// Gives the unnamed file a temporary name in the folder; replacing the
// target then is one rename, as for a named temporary file.
bool AtomicFileWriter::LinkUnnamed(std::string& linkedPath) {
    // The fd entry under /proc is a link to the open file, and AT_SYMLINK_FOLLOW makes linkat link
    // that file itself.
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
    const std::string stem =
        folder_ + "/." + name_.substr(0, kMaxNameInTemporary) + std::string(kTemporaryTag);
    // Same naming and retries as CreateNamed, so a linked name that survives is one
    // RemoveStaleTemporaries recognises.
    for (int attempt = 0; attempt < 100; ++attempt) {
        linkedPath = stem + RandomSuffix() + std::string(kTemporarySuffix);
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, linkedPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    const int err = errno;
    linkedPath.clear();
    return SetError(err, WriteStep::Replace);
}

std::string AtomicFileWriter::Commit() {
    // A second call returns the stored result: "" after a commit, the error if one was set, or a
    // discarded message after Discard.
    if (finished_) return error_.empty() && !committed_ ? "Die Datei wurde verworfen." : error_;
    if (error_.empty() && fd_ < 0) SetMessage("Die Datei wurde nicht geöffnet.");
    // Each step runs only while no error is set, so the first failure is the one reported and the
    // later steps are skipped.
    if (error_.empty()) Flush();
    // The data is on disk before the rename, so the target name never leads to an incomplete file.
    if (error_.empty() && ::fsync(fd_) != 0) SetError(errno, WriteStep::WriteData);
    if (error_.empty() && unnamed_) {
        std::string linked;
        if (LinkUnnamed(linked)) tempPath_ = linked;
    }
    if (error_.empty() && ::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        // On a refused rename the immutable and append-only flags are checked again, to give their
        // own sentence.
        std::string cause = (err == EPERM || err == EACCES) ? ProtectedFileCause(target_) : "";
        if (!cause.empty()) SetMessage(cause);
        else SetError(err, WriteStep::Replace);
    }
    if (!error_.empty()) {
        Discard();
        return error_;
    }
    // tempPath_ is cleared because that name is now the target's and must not be unlinked.
    committed_ = finished_ = true;
    tempPath_.clear();
    ::close(fd_);  // the data is on the disk already; this also drops the lock
    fd_ = -1;
    // Make the new directory entry itself durable; the file is complete either way.
    const int dirFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

void AtomicFileWriter::Discard() {
    // A named temporary file is unlinked; an unnamed one disappears when its descriptor is closed.
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    // Marks the writer finished, so the destructor does nothing more and Commit reports the
    // discard.
    finished_ = true;
}

std::string WriteFileAtomically(const std::string& path, std::string_view data) {
    AtomicFileWriter writer(path);
    if (std::string error = writer.Open(); !error.empty()) return error;
    // Write's result need not be checked: an error it sets is returned by Commit.
    writer.Write(data);
    return writer.Commit();
}

}  // namespace tilora
