// The recovery file: the design as it is on screen, written a little after
// every change, so that a crash or a kill loses nothing. It is a tile file
// with the design section, followed by the file the design belongs to and
// whether it has unsaved changes; readers of tile files stop before those.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/design.hpp"
#include "storage/tile_file.hpp"

class QLockFile;

namespace tilora {

struct RecoveredDesign {
    TileData Tile;  // with its design section
    QString FilePath;
    bool Modified = true;
};

std::string RecoveryText(const TileDesign& design, const DesignSection& section, const QString& filePath,
                         bool modified);

// The recovered design, or nullopt and a German message in error.
std::optional<RecoveredDesign> ParseRecovery(std::string_view text, QString& error);

// The recovery files of one folder. Each running program holds one of a few
// slots (a lock file each), so that two programs never write the same file,
// and a program that starts finds the files of programs that ended without
// removing theirs.
class RecoveryStore {
public:
    static constexpr int kSlots = 8;

    explicit RecoveryStore(QString folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // Takes a slot, preferring one whose file was left behind. False when the
    // folder cannot be made or every slot is taken (then nothing is written).
    bool Claim();
    bool Claimed() const { return m_slot != 0; }
    // The claimed slot's file.
    QString Path() const;
    // Whether the claimed slot holds a file left behind.
    bool HasLeftOver() const;

    // Writes text atomically to the slot's file; "" or a German message.
    QString Write(const std::string& text);
    void Remove();
    // Renames the slot's file to "NAME.unlesbar-JJJJMMTT-hhmmss" and returns the new path.
    QString MoveAside();

private:
    QString SlotPath(int k, const char* suffix) const;

    QString m_folder;
    int m_slot = 0;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace tilora
