// The one way the program writes a file: tile files, exported pictures and
// every later output go through here. The new content goes to a temporary
// file in the target's folder (an unnamed one where the file system has
// them), is flushed to the disk, and only then replaces the target in one
// step. A failed write leaves the earlier file exactly as it was and no new
// file behind; the message names the cause in German.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tilora {

// Where in a save an error of the operating system came up; the same error
// number means different things at different steps (EACCES while creating the
// temporary file: the folder is not writable; while replacing: the file may
// not be replaced).
enum class WriteStep {
    FindTarget,       // following the path and symbolic links to the target
    CreateTemporary,  // creating the new file in the target's folder
    WriteData,        // writing, flushing and closing the new file
    Replace,          // putting the new file in the target's place
};

// The cause of a failed write as one German sentence, e.g. "Der Datenträger
// ist voll." folder is the target's folder as it may be shown.
std::string WriteFailureCause(int err, WriteStep step, const std::string& folder);

// True for names of the temporary files that saves create: ".NAME.tilora-XXXXXXXX.tmp",
// and ".NAME.tlr.XXXXXXXX.tmp" of earlier versions of the program.
bool IsOwnTemporaryName(std::string_view name);

// Writes a file piece by piece and replaces the target only on Commit().
//
// The target is path, or what its symbolic links lead to (also a link that
// points to a file that does not exist yet, as editors do). Targets that are
// not regular files — folders, FIFOs, device nodes, sockets, or links to
// them — are refused. An earlier file keeps its permissions and, where the
// system allows, its owner. Temporary files left in the folder by saves
// that were killed are removed when the file is opened.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();  // discards the new content unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Checks the target and creates the temporary file. Returns "" or the
    // German message (see Error()).
    std::string Open();

    // Appends bytes. After the first failure it does nothing and returns false.
    bool Write(std::string_view bytes);

    // Flushes everything to the disk and replaces the target. Returns "" or
    // the German message; on failure nothing at the target has changed.
    std::string Commit();

    // Drops the new content; the target stays as it was.
    void Discard();

    // The message of the first failure, or "".
    const std::string& Error() const { return error_; }

    // Marks the write as failed for a reason of the caller (e.g. an image
    // that could not be encoded); Commit() then discards and returns it.
    void Fail(std::string message);

private:
    bool Flush();
    bool SetError(int err, WriteStep step);
    bool SetMessage(std::string cause);
    bool CreateUnnamed();
    bool CreateNamed();
    bool LinkUnnamed(std::string& linkedPath);

    std::string path_;     // as the caller gave it, for messages
    std::string target_;   // after following symbolic links
    std::string folder_;   // the target's folder
    std::string name_;     // the target's name within it
    std::string tempPath_; // the named temporary file, once it has a name
    int fd_ = -1;
    bool unnamed_ = false;
    bool existed_ = false;
    unsigned oldMode_ = 0;
    unsigned oldUid_ = 0, oldGid_ = 0;
    std::vector<char> buffer_;
    std::string error_;
    bool committed_ = false;
    bool finished_ = false;  // committed or discarded
};

// Writes data as the whole new content of path through an AtomicFileWriter.
// Returns "" or a German message.
std::string WriteFileAtomically(const std::string& path, std::string_view data);

// Bytes as they may be shown to the user: valid UTF-8 stays, anything else
// (stray bytes, control characters) becomes "?"; long texts are cut.
std::string DisplayableText(std::string_view s, std::size_t maxBytes = std::string_view::npos);

}  // namespace tilora
