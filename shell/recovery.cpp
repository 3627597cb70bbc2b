/*
 * Writes and reads the recovery file and manages its slot in a shared folder. RecoveryText appends
 * a trailer to the tile text: a start line, then the owning file's path percent-encoded and a 0/1
 * modified flag, each line ending in CRLF. ParseRecovery parses the tile first, then scans every
 * line for that trailer. RecoveryStore must Claim a slot before Path, Write, Remove or MoveAside
 * act; until then they return an empty string or do nothing. The claimed slot's QLockFile is held
 * in m_lock, so other running programs skip that slot.
 */
#include "shell/recovery.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QUrl>

#include "storage/safe_write.hpp"

namespace tilora {

namespace {

// The lines after the design section's end line.
constexpr std::string_view kTrailerStart = "Wiederherstellung";
constexpr std::string_view kFileKey = "Datei=";
constexpr std::string_view kModifiedKey = "Geaendert=";

// Bytes up to 32 (spaces and control characters) are stripped from both ends, which also removes
// the \r of CRLF lines.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string RecoveryText(const TileDesign& design, const DesignSection& section, const QString& filePath,
                         bool modified) {
    std::string text = FormatTile(design, section);
    text += std::string(kTrailerStart) + "\r\n";
    // Percent-encoded, so that no file name can break the line.
    text += std::string(kFileKey) + QUrl::toPercentEncoding(filePath, "/").toStdString() + "\r\n";
    text += std::string(kModifiedKey) + (modified ? "1" : "0") + "\r\n";
    return text;
}

std::optional<RecoveredDesign> ParseRecovery(std::string_view text, QString& error) {
    // The tile parser gets the whole text; the trailer lines after the design section are handled
    // by the loop below.
    TileResult r = ParseTile(text);
    if (!r.tile) {
        error = QString::fromStdString(r.error);
        return std::nullopt;
    }
    if (!r.tile->Design) {
        error = QStringLiteral("Die Gestaltung fehlt.");
        return std::nullopt;
    }
    RecoveredDesign recovered;
    recovered.Tile = std::move(*r.tile);
    // The trailer follows the section's end line.
    bool inTrailer = false;
    bool sawFile = false, sawModified = false;
    std::size_t start = 0;
    // Every line is split on \n, trimmed and compared. Key lines before the start line are
    // ignored, and a later key line overwrites an earlier one.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line == kTrailerStart) {
            inTrailer = true;
        } else if (inTrailer && line.substr(0, kFileKey.size()) == kFileKey) {
            const std::string_view v = line.substr(kFileKey.size());
            recovered.FilePath =
                QUrl::fromPercentEncoding(QByteArray(v.data(), static_cast<qsizetype>(v.size())));
            sawFile = true;
        } else if (inTrailer && line.substr(0, kModifiedKey.size()) == kModifiedKey) {
            const std::string_view v = line.substr(kModifiedKey.size());
            // Any other value stops the scan without setting sawModified, so unless a valid line
            // came before it, the text is rejected below.
            if (v != "0" && v != "1") break;
            recovered.Modified = v == "1";
            sawModified = true;
        }
    }
    // Both trailer lines are required; a text lacking either is treated as cut off while it was
    // being written.
    if (!sawFile || !sawModified) {
        error = QStringLiteral("Die Angaben zur Datei fehlen, die Datei ist wohl abgeschnitten.");
        return std::nullopt;
    }
    return recovered;
}

RecoveryStore::RecoveryStore(QString folder) : m_folder(std::move(folder)) {}

RecoveryStore::~RecoveryStore() = default;

// Slot 3 with the suffix "lock" gives wiederherstellung-3.lock inside the folder.
QString RecoveryStore::SlotPath(int k, const char* suffix) const {
    return QDir(m_folder).filePath(QStringLiteral("wiederherstellung-%1.%2").arg(k).arg(QLatin1String(suffix)));
}

QString RecoveryStore::Path() const { return m_slot == 0 ? QString() : SlotPath(m_slot, "tlr"); }

bool RecoveryStore::HasLeftOver() const { return m_slot != 0 && QFile::exists(Path()); }

// Slots 1..8 are tried in order with a non-blocking tryLock. The first lockable slot that still
// has a .tlr file is kept at once; otherwise the lowest lockable slot is kept. Locks taken on
// other free slots are released when their unique_ptr is destroyed at the end of the loop step.
bool RecoveryStore::Claim() {
    if (m_slot != 0) return true;
    if (!QDir().mkpath(m_folder)) return false;
    int freeSlot = 0;
    std::unique_ptr<QLockFile> freeLock;
    for (int k = 1; k <= kSlots; ++k) {
        auto lock = std::make_unique<QLockFile>(SlotPath(k, "lock"));
        // A lock is stale only when its program no longer runs, however old.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) continue;
        if (QFile::exists(SlotPath(k, "tlr"))) {
            m_slot = k;
            m_lock = std::move(lock);
            return true;
        }
        if (freeSlot == 0) {
            freeSlot = k;
            freeLock = std::move(lock);
        }
    }
    if (freeSlot == 0) return false;
    m_slot = freeSlot;
    m_lock = std::move(freeLock);
    return true;
}

QString RecoveryStore::Write(const std::string& text) {
    if (m_slot == 0) return QString();
    // QFile::encodeName turns the path into the system's file-name bytes. WriteFileAtomically's
    // string result becomes the returned message.
    return QString::fromStdString(WriteFileAtomically(QFile::encodeName(Path()).toStdString(), text));
}

void RecoveryStore::Remove() {
    if (m_slot != 0) QFile::remove(Path());
}

// An earlier file with the same name is removed so that the rename can succeed. If the rename
// still fails, the slot's file is deleted and an empty string is returned, so an unreadable file
// does not stay in the slot.
QString RecoveryStore::MoveAside() {
    if (m_slot == 0) return QString();
    const QString aside =
        Path() + QStringLiteral(".unlesbar-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::remove(aside);
    if (!QFile::rename(Path(), aside)) {
        QFile::remove(Path());
        return QString();
    }
    return aside;
}

}  // namespace tilora
