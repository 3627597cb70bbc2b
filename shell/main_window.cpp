/*
 * Runs the program's one window: it builds the side panel, the drawing area, the actions and the
 * menus, and routes every user input into the design state m_design. After each change it redraws
 * through drawFrame, which paints an off-screen canvas the size of the drawing area. Each
 * completed change is recorded as a pair of shared snapshots on a QUndoStack, and undo or redo
 * restores a snapshot through showSnapshot. The window also reads and writes tile files, exports
 * and prints, keeps a recovery file written by a single-shot timer, and remembers settings in
 * QSettings. The calls must come in order: the constructor, then restoreSettings, then show (whose
 * first showEvent runs activate and starts the history), then startSession. Dialogs run through
 * the m_dialogs function table, the kind StandardDialogs fills, so they can be replaced.
 */
#include "shell/main_window.hpp"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSessionManager>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "raster/antialiased_frame.hpp"
#include "model/outline_check.hpp"
#include "shell/export.hpp"
#include "shell/export_dialog.hpp"
#include "shell/vector_output.hpp"
#include "shell/view_preferences.hpp"
#include "shell/glyphs.hpp"
#include "shell/guide.hpp"
#include "shell/qpainter_canvas.hpp"
#include "shell/recovery.hpp"
#include "shell/widgets.hpp"
#include "storage/apply_tile.hpp"
#include "storage/examples.hpp"

// The resources of a static library are registered by hand.
static void InitShellResources() { Q_INIT_RESOURCE(tilora); }

namespace tilora {

namespace {

// The design size of the window's client area: the side panel and a drawing
// area of 826 x 653 pixels, without menu bar and status bar.
constexpr int kClientWidth = 1059;
constexpr int kClientHeight = 653;
// The fixed width of the side panel's scroll area without its scroll bar; 1059 − 233 leaves the
// 826 pixels of the drawing area at the design size.
constexpr int kSidePanelWidth = 233;
// The height of each type list row; the list's minimum height is worked out from it.
constexpr int kListItemHeight = 14;
// The window frame assumed before the window system reports it.
constexpr QMargins kAssumedFrame(8, 31, 8, 8);
// One step of Vergrößern / Verkleinern and one notch of the wheel.
constexpr double kZoomStep = 1.25;
// The only name filter of the open and save dialogs.
const char* const kFileFilter = "Tilora (*.tlr)";
// The default suffix of the save dialog and the suffix of the name that suggestedPath offers for
// tile files.
const char* const kFileSuffix = "tlr";
// The undo history keeps this many steps (a step holds a few KB).
constexpr int kUndoLimit = 2000;
// The quiet time after the last change before the recovery file is written. Each change restarts
// the single-shot timer, so a burst of changes leads to one write.
constexpr int kRecoveryDelayMs = 2000;
// The length limit of the recent files list, used both when it is read from the settings and when
// a file is added.
constexpr int kRecentFileCount = 8;

// The remembered settings.
std::unique_ptr<QSettings> ProgramSettings() {
    // Each call makes a fresh QSettings store for organisation and application "Tilora". The names
    // are given explicitly, so the same store is used whatever names the application has set.
    // Callers keep the store only for the few reads or writes they need.
    return std::make_unique<QSettings>(QStringLiteral("Tilora"), QStringLiteral("Tilora"));
}
// The part before the slash is a QSettings group, so related keys sit together in the store.
const QString kGeometryKey = QStringLiteral("Fenster/Geometrie");
const QString kLastFolderKey = QStringLiteral("Dateien/LetzterOrdner");
const QString kRecentFilesKey = QStringLiteral("Dateien/ZuletztGeoeffnet");
const QString kColouringKey = QStringLiteral("Gestaltung/Faerbung");
// k counts from 0 and the key from 1: k = 0 gives "Gestaltung/Farbe1", k = 3 gives
// "Gestaltung/Farbe4".
QString ColourKey(int k) { return QStringLiteral("Gestaltung/Farbe%1").arg(k + 1); }

// The tile file a drag brings, if it brings one: a local file ending in .tlr.
QString DroppedTileFile(const QMimeData* data) {
    // No mime data or no URLs yields an empty string, which the drag and drop handlers take to
    // mean "nothing to accept".
    if (data == nullptr || !data->hasUrls()) return QString();
    // The first local URL whose path ends in .tlr wins, so from several dropped files only one is
    // opened. Remote URLs are skipped, and the case-insensitive test accepts "X.TLR" as well.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.endsWith(QStringLiteral(".tlr"), Qt::CaseInsensitive)) return path;
    }
    return QString();
}

// Converts with the view's explicit length, so the view does not need to end in a null character.
QString U(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Verdana at a character height of 12 pixels, or a close substitute.
QFont PanelFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), QStringLiteral("Bitstream Vera Sans")});
    f.setPixelSize(12);
    return f;
}

QIcon ProgramIcon() {
    InitShellResources();
    // InitShellResources runs first, so the resource is registered before this first read. An SVG
    // that cannot be read gives an empty icon, and the window keeps the platform's default icon.
    QSvgRenderer svg(QStringLiteral(":/tilora/tilora.svg"));
    QIcon icon;
    if (!svg.isValid()) return icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        // The SVG is rendered onto a transparent pixmap at each of five sizes. The painter is
        // ended before the pixmap is added, so the icon gets the finished picture.
        QPainter p(&pm);
        svg.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// QFile::encodeName turns the path into the file system's 8-bit encoding, which the storage
// functions take as a std::string.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The platform's keys for a standard command, and the program's documented
// key in any case (some platforms define none for Quit or Save As).
QList<QKeySequence> Keys(QKeySequence::StandardKey standard, const QKeySequence& documented) {
    // When the platform has no binding for the command (say Quit), the list is empty and becomes
    // just {Ctrl+Q}. The documented key goes first because a menu shows the first shortcut of an
    // action.
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    if (!keys.contains(documented)) keys.prepend(documented);
    return keys;
}

// Runs an open or save dialog with the given filters, starting at
// suggestedPath (a folder, or a file in a folder); the default suffix follows
// the chosen filter. A save dialog asks before replacing a file. Returns the
// chosen file, or an empty string when cancelled.
QString RunFileDialog(QWidget* parent, bool save, const QString& suggestedPath, const QStringList& filters,
                      const QStringList& suffixes) {
    // The dialog lives on the stack and runs modally through exec, so the lambda below may capture
    // locals by reference.
    QFileDialog dlg(parent);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
    // filters and suffixes run in parallel by index, and suffixes must not be empty. The first
    // filter's suffix is the default until the user picks another filter.
    dlg.setDefaultSuffix(suffixes.front());
    const QFileInfo suggested(suggestedPath);
    // A folder is the start directory. A file path gives its folder, and only a save dialog
    // preselects the file name, since an open dialog needs an existing file.
    if (suggested.isDir()) {
        dlg.setDirectory(suggestedPath);
    } else if (!suggestedPath.isEmpty()) {
        dlg.setDirectory(suggested.absolutePath());
        if (save) dlg.selectFile(suggested.fileName());
    }
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString& filter) {
        // A filter that is not in the list (k = −1), or has no matching suffix, leaves the default
        // suffix as it was.
        const qsizetype k = filters.indexOf(filter);
        if (k >= 0 && k < suffixes.size()) dlg.setDefaultSuffix(suffixes[k]);
    });
    // The replace question is switched on explicitly for save dialogs.
    if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    // Cancelling, or accepting with nothing selected, returns the empty string that every caller
    // treats as "do nothing".
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().front();
}

// A label of the side panel: a fixed row height, the text kept at its place
// in the row by the top margin, wide enough for its text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int width, int rowHeight,
                  int textTop, int textHeight) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // The bottom margin fills the rest of the row. With rowHeight 23, textTop 2 and textHeight 14,
    // the margins are 2 above and 7 below, so the text begins 2 pixels down in a 23-pixel row.
    l->setContentsMargins(0, textTop, 0, rowHeight - textTop - textHeight);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFixedHeight(rowHeight);
    // The label is at least as wide as the design width, but wider when its text needs more room
    // (a substitute font, for example).
    l->setMinimumWidth(std::max(width, l->sizeHint().width()));
    return l;
}

// No spacing between widgets, so only the margins and the explicit addSpacing calls put distance
// between them.
QHBoxLayout* Row(int left, int right) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(left, 0, right, 0);
    row->setSpacing(0);
    return row;
}

}  // namespace

// Removes control characters and the characters that are not allowed in file names on common file
// systems, then turns every run of whitespace into one space and trims both ends. Example: "T / C"
// first becomes "T  C", then "T C".
QString FileNameForLabel(const QString& label) {
    QString name;
    for (const QChar c : label) {
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c)) continue;
        name += c;
    }
    name.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // An empty result, or one made only of dots such as "..", falls back to "Kachel".
    name = name.trimmed();
    // A name of dots alone would mean a folder.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size()) return QStringLiteral("Kachel");
    return name;
}

QSize DefaultWindowSize(QSize designSize, const QRect& available, const QMargins& frame) {
    // The usable room is the available screen area minus the assumed window frame. Each dimension
    // of the design size is cut to that room on its own.
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    // Example: a design of 1059 × 700 on an available area of 1280 × 720 with the frame (8, 31, 8,
    // 8) has room 1264 × 681 and gives 1059 × 681.
    return designSize.boundedTo(room);
}

WindowDialogs StandardDialogs() {
    WindowDialogs d;
    // QColorDialog returns an invalid colour when it is cancelled, and that becomes nullopt.
    d.PickColor = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, parent);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    // These lists are captured by value, so the lambdas keep their own copies after this function
    // returns.
    const QStringList tileFilter{QString::fromLatin1(kFileFilter)};
    const QStringList tileSuffix{QString::fromLatin1(kFileSuffix)};
    d.OpenFileName = [=](QWidget* parent, const QString& suggested) {
        return RunFileDialog(parent, false, suggested, tileFilter, tileSuffix);
    };
    d.SaveFileName = [=](QWidget* parent, const QString& suggested) {
        return RunFileDialog(parent, true, suggested, tileFilter, tileSuffix);
    };
    // The three filters and suffixes are in the same order, so picking "SVG-Grafik" switches the
    // default suffix to svg.
    d.ExportFileName = [](QWidget* parent, const QString& suggested) {
        return RunFileDialog(parent, true, suggested,
                             {QStringLiteral("PNG-Bild (*.png)"), QStringLiteral("SVG-Grafik (*.svg)"),
                              QStringLiteral("PDF-Dokument (*.pdf)")},
                             {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")});
    };
    d.ExportOptions = [](QWidget* parent, const TileDesign& design, const ViewSettings& window,
                         const OutputOptions& initial, bool forPrint) {
        return RunExportDialog(parent, design, window, initial, forPrint);
    };
    d.SetUpPrinter = [](QWidget* parent, QPrinter& printer) {
        QPrintDialog dialog(&printer, parent);
        // True only when the user accepted, so the printer then has the user's choices.
        return dialog.exec() == QDialog::Accepted;
    };
    d.ShowError = [](QWidget* parent, const QString& message) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kProgramTitle), message, QMessageBox::Ok,
                        parent);
        box.exec();
    };
    d.ShowAbout = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::about(parent, title, text);
    };
    d.AskSaveChanges = [](QWidget* parent, const QString& fileName) {
        // The dialog has three explicit buttons: Enter means Save and Esc means Cancel.
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kProgramTitle),
                        QStringLiteral("Die Kachel „%1“ wurde geändert.").arg(fileName), QMessageBox::NoButton,
                        parent);
        box.setInformativeText(QStringLiteral("Sollen die Änderungen gespeichert werden?"));
        QPushButton* save = box.addButton(QStringLiteral("&Speichern"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(QStringLiteral("&Verwerfen"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QStringLiteral("&Abbrechen"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        box.exec();
        // Any way of closing other than Save or Discard, including closing the box without a
        // button, ends in Cancel.
        if (box.clickedButton() == save) return UnsavedChanges::Save;
        if (box.clickedButton() == discard) return UnsavedChanges::Discard;
        return UnsavedChanges::Cancel;
    };
    d.OfferRecovery = [](QWidget* parent) {
        QMessageBox box(QMessageBox::Question, QString::fromUtf8(kProgramTitle),
                        QStringLiteral("Nicht gespeicherte Kachel wiederherstellen?"), QMessageBox::NoButton, parent);
        box.setInformativeText(QStringLiteral("Tilora wurde zuletzt beendet, ohne die bearbeitete Kachel zu "
                                              "speichern. „Verwerfen“ löscht sie endgültig."));
        QPushButton* restore = box.addButton(QStringLiteral("Wiederherstellen"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(QStringLiteral("Verwerfen"), QMessageBox::DestructiveRole);
        box.setDefaultButton(restore);
        // Esc also chooses restore. Closing the box without a button leaves clickedButton null,
        // which is not discard, so the design is restored.
        box.setEscapeButton(restore);
        box.exec();
        // Only an explicit "Verwerfen" loses the design.
        return box.clickedButton() != discard;
    };
    return d;
}

// The constructor builds every widget and action but draws nothing. The first frame and the first
// history state wait for the first showEvent.
MainWindow::MainWindow() {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);

    // The stack belongs to the window. Beyond 2000 steps the oldest steps are dropped.
    m_undoStack = new QUndoStack(this);
    m_undoStack->setUndoLimit(kUndoLimit);
    // Single-shot: scheduleRecovery restarts it after each change, and writeRecovery runs once the
    // changes have paused for the delay.
    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setSingleShot(true);
    m_recoveryTimer->setInterval(kRecoveryDelayMs);
    connect(m_recoveryTimer, &QTimer::timeout, this, [this] { writeRecovery(); });

    // The first folder the file dialogs show is the documents folder if it exists, else the home
    // folder; restoreSettings may replace it with the remembered one.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    m_lastFolder = QDir(documents).exists() ? documents : QDir::homePath();

    // The white background the drawing area sits on; the side panel gets its own grey.
    m_centralPanel = new QWidget(this);
    m_centralPanel->setObjectName(QStringLiteral("centralPanel"));
    m_centralPanel->setFont(PanelFont());
    m_centralPanel->setAutoFillBackground(true);
    QPalette white = m_centralPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_centralPanel->setPalette(white);
    setCentralWidget(m_centralPanel);

    auto* row = new QHBoxLayout(m_centralPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The side panel scrolls when the window is too low for it.
    m_sideScroll = new QScrollArea(m_centralPanel);
    // Without focus, the scroll area does not take a Tab stop away from the panel's controls.
    m_sideScroll->setObjectName(QStringLiteral("sideScroll"));
    m_sideScroll->setFrameShape(QFrame::NoFrame);
    m_sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sideScroll->setWidgetResizable(true);
    m_sideScroll->setFocusPolicy(Qt::NoFocus);
    m_sideScroll->setFixedWidth(kSidePanelWidth);
    // Created without a parent, because setWidget gives the scroll area ownership of it.
    m_sidePanel = new QWidget;
    m_sidePanel->setObjectName(QStringLiteral("sidePanel"));
    QPalette grey = m_sidePanel->palette();
    grey.setColor(QPalette::Window, QColor(240, 240, 240));
    m_sidePanel->setPalette(grey);
    m_sidePanel->setAutoFillBackground(true);
    // The viewport gets the same grey, so no other colour shows below a panel that is shorter than
    // the window.
    m_sideScroll->viewport()->setPalette(grey);
    // This runs before buildActions, which reads the check boxes' states and gives the picture
    // buttons their actions.
    buildSidePanel(m_sidePanel);
    m_sideScroll->setWidget(m_sidePanel);
    row->addWidget(m_sideScroll);
    // The scroll bar, when shown, comes beside the panel, not over it.
    connect(m_sideScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        // A maximum above zero means the panel is taller than the viewport. The scroll area then
        // grows by the bar's width, so the panel itself stays 233 pixels wide.
        const int bar = maximum > 0 ? m_sideScroll->verticalScrollBar()->sizeHint().width() : 0;
        m_sideScroll->setFixedWidth(kSidePanelWidth + bar);
    });

    // With stretch 1 the drawing area takes all the width left over: 1059 − 233 = 826 pixels at
    // the design size.
    m_tilingView = new TilingView(m_centralPanel);
    m_tilingView->setObjectName(QStringLiteral("tilingView"));
    m_tilingView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tilingView->setMinimumSize(120, 120);
    row->addWidget(m_tilingView, 1);

    // The order matters: the actions read side panel widgets, the menus use the actions,
    // bindEvents connects both, and the title goes last.
    buildActions();
    buildMenus();
    buildStatusBar();
    setToolTips();
    bindEvents();
    updateTitle();

    // The design's client area plus the menu bar and the status bar, within
    // the screen; centred on it.
    const QSize design(kClientWidth,
                       kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // The design height is 653 plus the menu bar's and the status bar's preferred heights.
    QSize size = design;
    // Without a screen the window only gets the design size, with no cut to the screen and no
    // centring.
    if (const QScreen* s = screen()) {
        const QRect a = s->availableGeometry();
        size = DefaultWindowSize(design, a, kAssumedFrame);
        resize(size);
        // Centred with the frame taken into account. Example: an available width of 1920 at x = 0
        // with a window width of 1059 gives x = (1920 − 1059 − 16) / 2 = 422.
        move(a.x() + (a.width() - size.width() - kAssumedFrame.left() - kAssumedFrame.right()) / 2,
             a.y() + (a.height() - size.height() - kAssumedFrame.top() - kAssumedFrame.bottom()) / 2);
    } else {
        resize(size);
    }
}

MainWindow::~MainWindow() {
    // A drag still in progress left this window as an application-wide event filter; it is taken
    // off before the window is destroyed.
    if (m_escapeWatched) qApp->removeEventFilter(this);
    // The window goes away in order: its design needs no recovery.
    if (m_recovery) m_recovery->Remove();
}

void MainWindow::buildActions() {
    // Each action is owned by the window and gets an object name (so it can be found by name) and
    // the text the status bar shows while it is hovered.
    auto make = [this](const char* name, const QString& text, const QString& statusTip) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setStatusTip(statusTip);
        return a;
    };
    m_openAction = make("openAction", QStringLiteral("Ö&ffnen…"), QStringLiteral("Eine gespeicherte Kachel laden"));
    m_openAction->setShortcuts(Keys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    m_openAction->setIcon(GlyphIcon(LoadGlyph));
    m_openAction->setToolTip(QStringLiteral("Daten laden"));
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openTile);

    m_saveAction = make("saveAction", QStringLiteral("&Speichern"),
                        QStringLiteral("Die Kachel in ihre Datei schreiben (ohne Datei: wie „Speichern unter…“)"));
    m_saveAction->setShortcuts(Keys(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)));
    m_saveAction->setIcon(GlyphIcon(SaveGlyph));
    m_saveAction->setToolTip(QStringLiteral("Daten speichern"));
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::saveTile);

    m_saveAsAction = make("saveAsAction", QStringLiteral("Speichern &unter…"),
                          QStringLiteral("Die Kachel in eine neue Datei schreiben"));
    m_saveAsAction->setShortcuts(Keys(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    connect(m_saveAsAction, &QAction::triggered, this, &MainWindow::saveTileAs);

    m_exportAction = make("exportAction", QStringLiteral("Bild &exportieren…"),
                          QStringLiteral("Das gezeigte Bild als PNG oder SVG speichern"));
    m_exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_exportAction->setIcon(GlyphIcon(ExportGlyph));
    m_exportAction->setToolTip(QStringLiteral("Bild exportieren"));
    connect(m_exportAction, &QAction::triggered, this, &MainWindow::exportImage);

    m_printAction = make("printAction", QStringLiteral("&Drucken…"),
                         QStringLiteral("Die Parkettierung auf Papier drucken (Format, Kachelgröße, Kanten wählbar)"));
    m_printAction->setShortcuts(Keys(QKeySequence::Print, QKeySequence(Qt::CTRL | Qt::Key_P)));
    connect(m_printAction, &QAction::triggered, this, &MainWindow::printTiling);

    // The view preferences are read once, for the initial check states of the two actions below.
    const ViewPreferences preferences = LoadViewPreferences();
    m_smoothEdgesAction = make("smoothEdgesAction", QStringLiteral("Kanten als &Kurven"),
                               QStringLiteral("Jede Kante der Kachel als glatte Kurve durch ihre Punkte zeichnen"));
    m_smoothEdgesAction->setCheckable(true);
    m_smoothEdgesAction->setChecked(preferences.SmoothEdges);
    m_antialiasAction = make("antialiasAction", QStringLiteral("Kanten&glättung"),
                             QStringLiteral("Kanten ohne Treppenstufen zeichnen (Kantenglättung)"));
    m_antialiasAction->setCheckable(true);
    m_antialiasAction->setChecked(preferences.Antialias);
    for (QAction* a : {m_smoothEdgesAction, m_antialiasAction})
        connect(a, &QAction::toggled, this, [this] {
            ViewPreferences p = LoadViewPreferences();
            p.SmoothEdges = m_smoothEdgesAction->isChecked();
            p.Antialias = m_antialiasAction->isChecked();
            SaveViewPreferences(p);
            paintTiling();
        });

    m_quitAction = make("quitAction", QStringLiteral("&Beenden"), QStringLiteral("Das Programm beenden"));
    m_quitAction->setShortcuts(Keys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    m_quitAction->setMenuRole(QAction::QuitRole);
    // Quitting only closes the window, so closeEvent asks about unsaved changes.
    connect(m_quitAction, &QAction::triggered, this, &QWidget::close);

    m_undoAction = make("undoAction", QStringLiteral("&Rückgängig"),
                        QStringLiteral("Den letzten Schritt zurücknehmen"));
    m_undoAction->setShortcuts(Keys(QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z)));
    // Undo and redo go straight to the stack. Each pushed DesignStep carries showSnapshot as its
    // callback (see recordStep).
    connect(m_undoAction, &QAction::triggered, m_undoStack, &QUndoStack::undo);
    m_redoAction = make("redoAction", QStringLiteral("&Wiederherstellen"),
                        QStringLiteral("Den zuletzt zurückgenommenen Schritt wiederholen"));
    // Ctrl+Shift+Z first (the menu shows it), Ctrl+Y too, and the platform's keys.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
    // The platform's Redo bindings are added after the two fixed keys, skipping any that are
    // already in the list.
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(k)) redoKeys << k;
    m_redoAction->setShortcuts(redoKeys);
    connect(m_redoAction, &QAction::triggered, m_undoStack, &QUndoStack::redo);
    // indexChanged fires on every push, undo and redo. The menu texts follow it, and the recovery
    // timer restarts.
    connect(m_undoStack, &QUndoStack::indexChanged, this, [this] {
        updateUndoActions();
        scheduleRecovery();
    });
    // Reaching or leaving the clean state updates the title's modified mark. It also schedules a
    // recovery write, which removes the file when the design is clean.
    connect(m_undoStack, &QUndoStack::cleanChanged, this, [this] {
        updateTitle();
        scheduleRecovery();
    });
    updateUndoActions();

    m_showHandlesAction = make("showHandlesAction", QStringLiteral("&Hilfspunkte anzeigen"),
                               QStringLiteral("Die türkisen Hilfspunkte zeigen oder verbergen"));
    m_showHandlesAction->setCheckable(true);
    // The actions start in the state of their check boxes (both checked), which is why the side
    // panel is built first.
    m_showHandlesAction->setChecked(m_showHandlesCheck->isChecked());
    m_showBaseOutlineAction = make("showBaseOutlineAction", QStringLiteral("&Anfangsmasche anzeigen"),
                                   QStringLiteral("Den Umriss der Ausgangskachel zeigen oder verbergen"));
    m_showBaseOutlineAction->setCheckable(true);
    m_showBaseOutlineAction->setChecked(m_showBaseOutlineCheck->isChecked());

    m_zoomInAction = make("zoomInAction", QStringLiteral("&Vergrößern"),
                          QStringLiteral("Die Kacheln größer zeigen (auch: Mausrad)"));
    m_zoomInAction->setShortcuts(Keys(QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)));
    // Keyboard zoom keeps the centre of the drawing area in place, measured in device pixels.
    connect(m_zoomInAction, &QAction::triggered, this, [this] {
        const QSize d = m_tilingView->DeviceSize();
        zoomBy(kZoomStep, d.width() / 2, d.height() / 2);
    });
    m_zoomOutAction = make("zoomOutAction", QStringLiteral("Ver&kleinern"),
                           QStringLiteral("Die Kacheln kleiner zeigen (auch: Mausrad)"));
    m_zoomOutAction->setShortcuts(Keys(QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)));
    connect(m_zoomOutAction, &QAction::triggered, this, [this] {
        const QSize d = m_tilingView->DeviceSize();
        // 1 / 1.25 = 0.8, which undoes exactly one step of zooming in.
        zoomBy(1 / kZoomStep, d.width() / 2, d.height() / 2);
    });
    m_classicViewAction = make("classicViewAction", QStringLiteral("&Ursprüngliche Ansicht"),
                               QStringLiteral("Zentriert, in der eingestellten Darstellungsgröße"));
    m_classicViewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(m_classicViewAction, &QAction::triggered, this, &MainWindow::resetView);
    m_showSymmetryAction = make("showSymmetryAction", QStringLiteral("&Symmetrie anzeigen"),
                                QStringLiteral("Drehzentren, Gleitspiegelachsen und die Verschiebungen des Gitters zeigen"));
    m_showSymmetryAction->setCheckable(true);
    m_showSymmetryAction->setChecked(false);
    // Symmetry display is not part of the snapshot and is not saved, so toggling it only redraws.
    connect(m_showSymmetryAction, &QAction::toggled, this, [this] { paintTiling(); });

    m_guideAction = make("guideAction", QStringLiteral("&Kurzanleitung"),
                         QStringLiteral("Was das Programm tut und was die Typnamen bedeuten"));
    m_guideAction->setShortcuts(Keys(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
    connect(m_guideAction, &QAction::triggered, this, &MainWindow::showGuide);
    m_aboutAction = make("aboutAction", QStringLiteral("Ü&ber Tilora"), QStringLiteral("Version und Lizenz"));
    m_aboutAction->setMenuRole(QAction::AboutRole);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);

    buildDrawingTools();

    // The picture buttons are the same commands as the menu entries.
    m_loadButton->setDefaultAction(m_openAction);
    // With a default action, each picture button shows the action's icon and tooltip and triggers
    // it, so button and menu entry are one command.
    m_saveButton->setDefaultAction(m_saveAction);
    m_exportButton->setDefaultAction(m_exportAction);
}

void MainWindow::buildMenus() {
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&Datei"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_fileMenu->addAction(m_openAction);
    // The submenu is filled now (still empty) and rebuilt on every change to the list. At this
    // point remembering settings is still off, so nothing is written.
    m_recentFilesMenu = m_fileMenu->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    m_recentFilesMenu->setObjectName(QStringLiteral("recentFilesMenu"));
    rebuildRecentFilesMenu();
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_saveAction);
    m_fileMenu->addAction(m_saveAsAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_exportAction);
    m_fileMenu->addAction(m_printAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_quitAction);

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    m_editMenu->addAction(m_undoAction);
    m_editMenu->addAction(m_redoAction);

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    m_viewMenu->setObjectName(QStringLiteral("viewMenu"));
    m_viewMenu->addAction(m_showHandlesAction);
    m_viewMenu->addAction(m_showBaseOutlineAction);
    m_viewMenu->addAction(m_showSymmetryAction);
    m_viewMenu->addAction(m_showDecorationsAction);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_drawingModeAction);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_zoomInAction);
    m_viewMenu->addAction(m_zoomOutAction);
    m_viewMenu->addAction(m_classicViewAction);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_smoothEdgesAction);
    m_viewMenu->addAction(m_antialiasAction);

    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
    m_helpMenu->addAction(m_guideAction);
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(m_aboutAction);
}

void MainWindow::buildStatusBar() {
    // Plain text, so a type label containing "<" or "&" is shown as it is and is not read as
    // markup.
    m_statusLine = new QLabel(statusBar());
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_statusLine->setTextFormat(Qt::PlainText);
    // A long line must not keep the window from getting narrow.
    m_statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stretch 1 gives the line the whole width of the status bar left of any permanent widgets.
    statusBar()->addWidget(m_statusLine, 1);
}

// The panel keeps the design's places at the default window size: every row
// has the design's height and distance from the row above; a taller window
// gives the type list the extra height, a lower one scrolls the panel.
void MainWindow::buildSidePanel(QWidget* p) {
    auto* column = new QVBoxLayout(p);
    // The 18-pixel top margin puts the heading row at its place in the design.
    column->setContentsMargins(0, 18, 0, 0);
    column->setSpacing(0);

    // Heading and the three picture buttons.
    m_typeHeading = MakeLabel(p, "typeHeading", QStringLiteral("Heesch-Typ"), 78, 23, 2, 14);
    // The heading is bold and navy. Its minimum width is worked out again after the font change,
    // because bold text is wider.
    QFont bold = m_typeHeading->font();
    bold.setBold(true);
    m_typeHeading->setFont(bold);
    m_typeHeading->setMinimumWidth(std::max(78, m_typeHeading->sizeHint().width()));
    QPalette navy = m_typeHeading->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_typeHeading->setPalette(navy);
    // Picture buttons are flat, 23 × 23 with 20-pixel icons, and take focus only by Tab, so a
    // click leaves the keyboard focus where it was.
    auto makePictureButton = [p](const char* name) {
        auto* b = new QToolButton(p);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(23, 23);
        b->setFocusPolicy(Qt::TabFocus);
        // A flat button shows no focus of its own in every style.
        b->setStyleSheet(QStringLiteral("QToolButton:focus { border: 1px solid palette(highlight); "
                                        "border-radius: 2px; }"));
        return b;
    };
    m_exportButton = makePictureButton("exportButton");
    m_loadButton = makePictureButton("loadButton");
    m_saveButton = makePictureButton("saveButton");
    // Margins of 16 on the left and 14 on the right. The stretch pushes the three buttons to the
    // right edge.
    QHBoxLayout* heading = Row(16, 14);
    heading->addWidget(m_typeHeading);
    heading->addStretch(1);
    heading->addWidget(m_exportButton);
    heading->addWidget(m_loadButton);
    heading->addWidget(m_saveButton);
    column->addLayout(heading);
    column->addSpacing(7);

    // The type list: its design height of 12 entries at least, more in a
    // taller window.
    m_typeList = new TypeListWidget(p);
    m_typeList->setObjectName(QStringLiteral("typeList"));
    // Every item has the same 14-pixel height, so uniform sizes let the list skip measuring each
    // row.
    m_typeList->setUniformItemSizes(true);
    // The rows follow SortedLabels, not the type numbers. That is why selectTypeEntry looks for a
    // row by its text.
    for (std::string_view label : SortedLabels()) {
        auto* item = new QListWidgetItem(U(label), m_typeList);
        item->setSizeHint(QSize(0, kListItemHeight));
    }
    m_typeList->setFixedWidth(201);
    // A little more than 12 rows of 14 pixels (168 pixels). A lower window scrolls the whole panel
    // rather than shrinking the list.
    m_typeList->setMinimumHeight(172);
    // Vertical Expanding together with stretch 1 in the column gives the list all the extra height
    // of a taller window.
    m_typeList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QHBoxLayout* list = Row(16, 16);
    list->addWidget(m_typeList);
    column->addLayout(list, 1);
    column->addSpacing(12);

    // Both check boxes start checked; buildActions copies these states into the Ansicht entries.
    m_showBaseOutlineCheck = new QCheckBox(QStringLiteral("Anfangsmasche anzeigen"), p);
    m_showBaseOutlineCheck->setObjectName(QStringLiteral("showBaseOutlineCheck"));
    m_showBaseOutlineCheck->setChecked(true);
    m_showHandlesCheck = new QCheckBox(QStringLiteral("Hilfspunkte anzeigen"), p);
    m_showHandlesCheck->setObjectName(QStringLiteral("showHandlesCheck"));
    m_showHandlesCheck->setChecked(true);
    for (QCheckBox* check : {m_showBaseOutlineCheck, m_showHandlesCheck}) {
        check->setFixedSize(185, 17);
        QHBoxLayout* r = Row(24, 24);
        r->addWidget(check);
        column->addLayout(r);
        column->addSpacing(3);
    }
    column->addSpacing(4);

    // Label and spin edit rows: the spin edit sets the row's height, the
    // label's text sits a little lower.
    auto spinRow = [&](QLabel* label, StepSpinBox* spin, int spinLeft, int spinWidth) {
        // The right margin is worked out from the spin edit's left edge: 233 − 152 − 57 = 24, so
        // the spin edit's left edge sits at x = 152 and its right edge 24 pixels from the panel's
        // edge.
        spin->setFixedSize(spinWidth, 23);
        QHBoxLayout* r = Row(24, kSidePanelWidth - spinLeft - spinWidth);
        r->addWidget(label);
        r->addStretch(1);
        r->addWidget(spin);
        // The buddy ties the label to its spin edit, so the label names that control.
        label->setBuddy(spin);
        return r;
    };
    m_displaySizeLabel = MakeLabel(p, "displaySizeLabel", QStringLiteral("Darstellungsgröße"), 115, 23, 4, 14);
    m_displaySizeSpin = new StepSpinBox(3, 12, 5, p);
    m_displaySizeSpin->setObjectName(QStringLiteral("displaySizeSpin"));
    column->addLayout(spinRow(m_displaySizeLabel, m_displaySizeSpin, 152, 57));
    column->addSpacing(3);
    m_pointsPerSegmentLabel =
        MakeLabel(p, "pointsPerSegmentLabel", QStringLiteral("Punkte je Strecke"), 111, 23, 2, 14);
    m_pointsPerSegmentSpin = new StepSpinBox(7, 19, 9, p);
    m_pointsPerSegmentSpin->setObjectName(QStringLiteral("pointsPerSegmentSpin"));
    column->addLayout(spinRow(m_pointsPerSegmentLabel, m_pointsPerSegmentSpin, 152, 57));
    column->addSpacing(3);

    m_colouringGroup = new QGroupBox(QStringLiteral("Färbung"), p);
    m_colouringGroup->setObjectName(QStringLiteral("colouringGroup"));
    m_colouringGroup->setFixedSize(185, 73);
    // The button ids are 0, 1 and 2 in the order of the items. checkedId() is the colouring value
    // that snapshots, settings, the design section and ViewSettings carry.
    m_colouringButtons = new QButtonGroup(m_colouringGroup);
    m_colouringButtons->setObjectName(QStringLiteral("colouringButtons"));
    const QString items[3] = {QStringLiteral("keine Färbung"), QStringLiteral("Farbabstufung"),
                              QStringLiteral("Einzelfarben")};
    // The items share the room below the group's title evenly.
    auto* radios = new QVBoxLayout(m_colouringGroup);
    // Zero spacing and small margins leave the layout to spread the three radio buttons evenly
    // over the fixed 73-pixel group.
    radios->setContentsMargins(8, 0, 4, 2);
    radios->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(items[i], m_colouringGroup);
        rb->setObjectName(QStringLiteral("colouringGroupItem%1").arg(i));
        radios->addWidget(rb);
        m_colouringButtons->addButton(rb, i);
    }
    // The gradient colouring is checked at start. restoreSettings may pick another one, with
    // signals blocked.
    m_colouringButtons->button(kGradient)->setChecked(true);
    QHBoxLayout* group = Row(24, 24);
    group->addWidget(m_colouringGroup);
    column->addLayout(group);
    column->addSpacing(15);

    // Two rows of two colour buttons, each with its swatch.
    for (int pair = 0; pair < 2; ++pair) {
        // Two rows of two pairs: k = 0, 1 in the first row and k = 2, 3 in the second.
        QHBoxLayout* r = Row(16, 16);
        for (int k = 2 * pair; k < 2 * pair + 2; ++k) {
            m_colourButtons[k] = new QPushButton(QStringLiteral("Farbe %1").arg(k + 1), p);
            m_colourButtons[k]->setObjectName(QStringLiteral("colourButton%1").arg(k + 1));
            m_colourButtons[k]->setFixedSize(65, 25);
            m_colourSwatches[k] = new ColourSwatch(p);
            m_colourSwatches[k]->setObjectName(QStringLiteral("colourSwatch%1").arg(k + 1));
            m_colourSwatches[k]->setFixedSize(25, 25);
            // The second pair of a row gets an extra 7 pixels before its button, which keeps the
            // two pairs apart.
            if (k % 2 == 1) r->addSpacing(7);
            r->addWidget(m_colourButtons[k]);
            r->addSpacing(7);
            r->addWidget(m_colourSwatches[k]);
        }
        column->addLayout(r);
        // 7 pixels between the two colour rows, 15 after the second.
        column->addSpacing(pair == 0 ? 7 : 15);
    }

    m_hintLabel = new QLabel(QStringLiteral("Verschieben der türkisen\nHilfspunkte mit der Maus\nverändert die Maschen"),
                             p);
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A fixed height of 42 pixels for the three lines of the hint.
    m_hintLabel->setFixedHeight(42);
    m_hintLabel->setMinimumWidth(199);
    QHBoxLayout* hint = Row(16, 16);
    hint->addWidget(m_hintLabel);
    column->addLayout(hint);
    column->addSpacing(10);

    m_examplesLabel = MakeLabel(p, "examplesLabel", QStringLiteral("Beispiele"), 56, 23, 4, 14);
    // One example per number, from 1 to kExampleCount; changing the value loads that example at
    // once.
    m_exampleSpin = new StepSpinBox(1, kExampleCount, 1, p);
    m_exampleSpin->setObjectName(QStringLiteral("exampleSpin"));
    m_exampleSpin->setFixedSize(49, 23);
    m_examplesLabel->setBuddy(m_exampleSpin);
    QHBoxLayout* examples = Row(24, 0);
    examples->addWidget(m_examplesLabel);
    // The spin edit starts at x = 88: a 24-pixel margin, then the label, then this spacing. A
    // label 56 pixels wide gives 8 pixels; a label wider than 64 pixels gives 0.
    examples->addSpacing(std::max(0, 88 - 24 - m_examplesLabel->minimumWidth()));
    examples->addWidget(m_exampleSpin);
    examples->addStretch(1);
    column->addLayout(examples);
    // Below the examples: the design's free room at the default size, at
    // least a margin when the panel is cramped.
    column->addSpacing(16);
    // 653 − 563 − 16 = 74 pixels preferred. As a Preferred spacer it can shrink in a lower window.
    column->addSpacerItem(new QSpacerItem(0, kClientHeight - 563 - 16, QSizePolicy::Minimum, QSizePolicy::Preferred));

    // Keyboard focus: top to bottom, left to right.
    QWidget* order[] = {m_exportButton,
                        m_loadButton,
                        m_saveButton,
                        m_typeList,
                        m_showBaseOutlineCheck,
                        m_showHandlesCheck,
                        m_displaySizeSpin,
                        m_pointsPerSegmentSpin,
                        m_colouringButtons->button(0),
                        m_colouringButtons->button(1),
                        m_colouringButtons->button(2),
                        m_colourButtons[0],
                        m_colourButtons[1],
                        m_colourButtons[2],
                        m_colourButtons[3],
                        m_exampleSpin};
    // Each control is chained to the next one, so Tab walks the sixteen controls from the picture
    // buttons to the example spin edit.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainWindow::setToolTips() {
    // Appended only to the tips of the type list and the points per segment controls: changing
    // either one rebuilds the outline.
    const QString newTile = QStringLiteral(" Das beginnt eine neue Kachel: die bisherige Form geht verloren.");
    m_typeHeading->setToolTip(QStringLiteral("Heeschs Typ der Kachel: Nummer, Grundform und die Art jeder Kante "
                                             "(Hilfe → Kurzanleitung erklärt die Buchstaben)."));
    m_typeList->setToolTip(QStringLiteral("Der Heesch-Typ der Kachel: welche Kanten wie zueinander passen.") +
                           newTile);
    m_showBaseOutlineCheck->setToolTip(
        QStringLiteral("Die Anfangsmasche ist die Ausgangskachel, die Sie mit den Hilfspunkten formen; "
                       "alle anderen Kacheln sind ihre Kopien. Zeigt ihren Umriss dunkelblau."));
    m_showHandlesCheck->setToolTip(
        QStringLiteral("Zeigt die türkisen Hilfspunkte auf dem Umriss der Anfangsmasche, an denen Sie die "
                       "Kachel mit der Maus verformen."));
    const QString displaySize =
        QStringLiteral("Der Maßstab der Zeichnung, von 3 (klein) bis 12 (groß); 5 ist die "
                       "Ausgangsgröße. Die Kachel selbst bleibt unverändert.");
    m_displaySizeLabel->setToolTip(displaySize);
    m_displaySizeSpin->setToolTip(displaySize);
    const QString points =
        QStringLiteral("Wie viele Hilfspunkte jede Kante der Kachel hat (7 bis 19).") + newTile;
    m_pointsPerSegmentLabel->setToolTip(points);
    m_pointsPerSegmentSpin->setToolTip(points);
    m_colouringGroup->setToolTip(QStringLiteral("Wie die Kacheln gefüllt werden."));
    m_colouringButtons->button(kNoColouring)->setToolTip(QStringLiteral("Alle Kacheln weiß, nur die Umrisse."));
    m_colouringButtons->button(kGradient)->setToolTip(
        QStringLiteral("Jede Kachel bekommt nach ihrer Lage im Gitter einen Ton zwischen Gelb und Blau."));
    m_colouringButtons->button(kSingleColours)->setToolTip(
        QStringLiteral("Die Kacheln in den vier Farben darunter, so verteilt, dass die Symmetrie sichtbar "
                       "wird."));
    for (int k = 0; k < 4; ++k) {
        m_colourButtons[k]->setToolTip(
            QStringLiteral("Farbe %1 der Färbung „Einzelfarben“ wählen.").arg(k + 1));
        m_colourSwatches[k]->setToolTip(QStringLiteral("Farbe %1 der Färbung „Einzelfarben“.").arg(k + 1));
    }
    m_hintLabel->setToolTip(
        QStringLiteral("Die Punkte, die die Symmetrie des Typs an den gezogenen Punkt bindet, folgen ihm; so "
                       "füllt die Kachel die Ebene weiter lückenlos."));
    const QString examples =
        QStringLiteral("Eines der zwölf mitgelieferten Beispiele laden; es ersetzt die aktuelle Kachel.");
    m_examplesLabel->setToolTip(examples);
    m_exampleSpin->setToolTip(examples);
    // An empty tooltip, so the drawing area shows none.
    m_tilingView->setToolTip(QString());
}

void MainWindow::bindEvents() {
    // typeSelected rebuilds the outline for the chosen label, drops the file path and records a
    // step.
    connect(m_typeList, &TypeListWidget::UserSelectionChanged, this, [this] { typeSelected(); });
    // The check boxes and the Ansicht entries show the same setting.
    connect(m_showHandlesCheck, &QCheckBox::toggled, m_showHandlesAction, &QAction::setChecked);
    // Check box and action are linked both ways without a loop: setChecked with the value already
    // set emits no toggled signal.
    connect(m_showHandlesAction, &QAction::toggled, m_showHandlesCheck, &QCheckBox::setChecked);
    connect(m_showBaseOutlineCheck, &QCheckBox::toggled, m_showBaseOutlineAction, &QAction::setChecked);
    connect(m_showBaseOutlineAction, &QAction::toggled, m_showBaseOutlineCheck, &QCheckBox::setChecked);
    // Only the check box has the handler. A menu toggle reaches it through the link above, so each
    // change records one step.
    connect(m_showHandlesCheck, &QCheckBox::toggled, this, [this](bool shown) {
        paintTiling();
        updateStatusLine();
        recordStep(shown ? QStringLiteral("Hilfspunkte zeigen") : QStringLiteral("Hilfspunkte verbergen"));
    });
    connect(m_showBaseOutlineCheck, &QCheckBox::toggled, this, [this](bool shown) {
        paintTiling();
        recordStep(shown ? QStringLiteral("Anfangsmasche zeigen") : QStringLiteral("Anfangsmasche verbergen"));
    });
    connect(m_colouringButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // idToggled fires for the button turned off as well as for the one turned on; only the one
        // turned on counts, so a choice makes one step.
        if (!checked) return;
        paintTiling();
        rememberColours();
        recordStep(QStringLiteral("Färbung wählen"));
    });
    // Each spin edit change goes to its handler: loading an example, rebuilding the outline, or
    // resetting the view.
    connect(m_exampleSpin, &QSpinBox::valueChanged, this, [this] { exampleChanged(); });
    connect(m_pointsPerSegmentSpin, &QSpinBox::valueChanged, this, [this] { pointsPerSegmentChanged(); });
    connect(m_displaySizeSpin, &QSpinBox::valueChanged, this, [this] { displaySizeChanged(); });
    // The buttons are numbered 1 to 4 for chooseColour; k is captured by value for each button.
    for (int k = 0; k < 4; ++k)
        connect(m_colourButtons[k], &QPushButton::clicked, this, [this, k] { chooseColour(k + 1); });

    // Before activation, or while painting is suppressed, nothing is drawn and the view keeps what
    // it has.
    m_tilingView->OnPaint = [this] {
        // A frame asked for by a drag step is drawn here; the toolkit's own
        // repaints (after a resize) get a full frame too.
        if (m_activated && !m_paintSuppressed &&
            (m_tilingView->FrameWanted() || m_tilingView->Frame().size() != m_tilingView->DeviceSize() ||
             m_tilingView->Frame().devicePixelRatio() != m_tilingView->PixelRatio()))
            drawFrame();
    };
    m_tilingView->OnWheelZoom = [this](double x, double y, double steps) {
        // Steps may be fractional: one notch is 1.25, one notch back is 1 / 1.25 = 0.8, half a
        // notch is about 1.118.
        zoomBy(std::pow(kZoomStep, steps), x, y);
    };
    m_tilingView->OnPan = [this](int dx, int dy) { panBy(dx, dy); };
    m_tilingView->OnOverlay = [this](QPainter& painter) { paintDrawingOverlay(painter); };
    m_tilingView->OnMouseDown = [this](int x, int y) { mousePressed(x, y); };
    m_tilingView->OnMouseMove = [this](int x, int y) { mouseMoved(x, y); };
    m_tilingView->OnMouseLeave = [this] {
        // Forgetting the hover point stops paintTiling from ringing a handle under a cursor that
        // is no longer there.
        m_hoverAt.reset();
        // The cursor is reset only when no handle drag and no pan is going on.
        if (m_editor.DragIndex == 0 && !m_tilingView->Panning()) m_tilingView->unsetCursor();
    };
    m_tilingView->OnMouseUp = [this](int x, int y) {
        if (drawingMode()) {
            // In drawing mode only a left release counts, and it never reaches the handle release
            // code.
            if (m_viewButton == Qt::LeftButton) drawingReleased(x, y);
            return;
        }
        // The drag ends first, and then the handle under the release point is ringed again.
        mouseReleased();
        updateHover(x, y);
    };
    // Which button a press or release on the drawing area is.
    m_tilingView->installEventFilter(this);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show runs activate; m_activated also lets painting and recording steps begin.
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

void MainWindow::activate() {
    // The first row of the type list is chosen without going through typeSelected;
    // rebuildSelectedType below builds its outline.
    m_typeList->SelectFromCode(0);
    // The points per segment are set before the outline is built, which uses them.
    SetPointsPerSegment(m_design, m_pointsPerSegmentSpin->value());
    m_displayScale = 1.0;
    for (int k = 0; k < 4; ++k) m_colourSwatches[k]->SetFillColor(m_design.TileColors[k]);
    // InitLatticeConstants runs once, before the first outline is built.
    InitLatticeConstants(m_design);
    m_editor.DragIndex = 0;
    m_paintSuppressed = false;
    // Builds the outline, draws, writes the status, and only then takes the first history state.
    rebuildSelectedType();
    paintTiling();
    updateStatusLine();
    // The first tile is where the history starts.
    resetHistory();
    // The keyboard starts at the type list, the panel's main control.
    m_typeList->setFocus(Qt::OtherFocusReason);
}

void MainWindow::buildOutline(int p) {
    // Any drag is ended first, because its handle index belongs to the outline being replaced.
    m_editor.DragIndex = 0;
    BuildInitialOutline(m_design, p);
    // Counts every outline build, whether from a type choice or from loading a tile.
    ++m_outlineBuilds;
}

void MainWindow::rebuildSelectedType() {
    // The label is passed as UTF-8 bytes; the QByteArray keeps them alive for the call.
    const QByteArray label = m_typeList->SelectedText().toUtf8();
    buildOutline(TypeLabelPosition(std::string_view(label.constData(), label.size())));
}

void MainWindow::typeSelected() {
    rebuildSelectedType();
    // A freshly built outline belongs to no file, so the title becomes "Unbenannt".
    setCurrentFilePath(QString());
    paintTiling();
    updateStatusLine();
    recordStep(QStringLiteral("Typ wählen"));
}

void MainWindow::pointsPerSegmentChanged() {
    // The new count goes into the design before the outline is rebuilt with it; the current shape
    // is lost.
    SetPointsPerSegment(m_design, m_pointsPerSegmentSpin->value());
    rebuildSelectedType();
    setCurrentFilePath(QString());
    paintTiling();
    updateStatusLine();
    recordStep(QStringLiteral("Punkte je Strecke ändern"));
}

void MainWindow::displaySizeChanged() {
    // A new display size also clears any zoom and pan, so the tiling is centred again.
    resetView();
    recordStep(QStringLiteral("Darstellungsgröße ändern"));
}

void MainWindow::resetView() {
    m_displayScale = DisplayScaleOf(m_displaySizeSpin->value());
    // A zero offset shows the tiling centred.
    m_viewOffset = QPointF();
    paintTiling();
    updateStatusLine();
}

void MainWindow::zoomBy(double factor, double x, double y) {
    const double ratio = m_tilingView->PixelRatio();
    // The new scale is clamped. At a limit the clamped value equals the current one and the early
    // return skips the redraw and the status update.
    const double scale = ClampedDisplayScale(m_displayScale * factor);
    if (scale == m_displayScale) return;
    ViewSettings v = CurrentFrameSettings();
    // ZoomAbout works in device pixels, so the scale is multiplied by the pixel ratio, and the
    // offsets it returns are divided back into logical pixels.
    ZoomAbout(v, scale * ratio, x, y);
    m_displayScale = scale;
    // Example: with a pixel ratio of 2, a device offset of 100 is stored as 50 logical pixels.
    m_viewOffset = QPointF(v.OffsetX / ratio, v.OffsetY / ratio);
    paintTiling();
    updateStatusLine();
}

void MainWindow::panBy(int dx, int dy) {
    const double ratio = m_tilingView->PixelRatio();
    ViewSettings v = CurrentFrameSettings();
    PanBy(v, dx, dy);
    m_viewOffset = QPointF(v.OffsetX / ratio, v.OffsetY / ratio);
    // The pan only asks for a frame. Moves that arrive before the next paint are merged into one
    // drawing.
    if (!m_paintSuppressed) m_tilingView->RequestFrame();
    updateStatusLine();
}

void MainWindow::chooseColour(int k) {
    // The colour dialog opens with the colour chosen last, not the colour of the button clicked. A
    // cancelled dialog changes nothing.
    const std::optional<QColor> chosen = m_dialogs.PickColor(this, m_colourDialogColour);
    if (!chosen || !chosen->isValid()) return;
    m_colourDialogColour = *chosen;
    // k counts from 1 and the colour slots from 0: button 1 sets TileColors[0] and swatch 0.
    const Color c = FromQRgb(chosen->rgb());
    m_design.TileColors[k - 1] = c;
    m_colourSwatches[k - 1]->SetFillColor(c);
    paintTiling();
    rememberColours();
    recordStep(QStringLiteral("Farbe %1 wählen").arg(k));
}

void MainWindow::selectTypeEntry(int t) {
    // Numbers outside 1 to kTypeCount are ignored.
    if (t < 1 || t > kTypeCount) return;
    const QString label = U(TypeLabels()[static_cast<std::size_t>(t - 1)]);
    // The row is found by its label text because the list is sorted. A label that matches no row
    // leaves the selection unchanged.
    for (int row = 0; row < m_typeList->count(); ++row) {
        if (m_typeList->item(row)->text() == label) {
            m_typeList->SelectFromCode(row);
            return;
        }
    }
}

void MainWindow::applyTile(const TileData& tile) {
    // The spin edit shows the stored number within its range, and the state
    // takes what it shows; its change handler would rebuild the outline a
    // second time, so it stays silent.
    {
        // The blocker ends with this inner block, so the spin edit's later changes reach their
        // handler again.
        const QSignalBlocker silent(m_pointsPerSegmentSpin);
        m_pointsPerSegmentSpin->setValue(tile.PointsPerSegment);
    }
    TileData shown = tile;
    // The spin edit clamps the stored number to its range, so a file that stores 25 points per
    // segment is shown and built with the largest number the spin edit allows.
    shown.PointsPerSegment = m_pointsPerSegmentSpin->value();
    // This comes before ApplyTileData, so no mouse move that arrives late can refer to a handle of
    // the old outline.
    m_editor.DragIndex = 0;  // a load ends a drag: a late move must not bend the new tile
    // The type row follows the file's type number, without a step and without a rebuild.
    selectTypeEntry(tile.TileType);
    ApplyTileData(m_design, shown);
    // Loading a tile counts as an outline build, like buildOutline.
    ++m_outlineBuilds;
    // A file with a design section brings its settings; without one the
    // current settings stay.
    if (tile.Design) applySection(*tile.Design);
    designReplacedWhileDrawing();
    // Painting is switched back on, so the loaded tile is drawn at once.
    m_paintSuppressed = false;
    paintTiling();
    updateStatusLine();
}

void MainWindow::openTile() {
    // The dialog starts in the last folder; cancelling returns an empty path and nothing happens.
    const QString path = m_dialogs.OpenFileName(this, m_lastFolder);
    if (path.isEmpty()) return;
    openFile(path);
}

bool MainWindow::openFile(const QString& path) {
    // The folder is remembered even when loading fails, so the next dialog starts there.
    rememberFolderOf(path);
    // The whole file is read and checked before anything changes.
    const TileResult r = LoadTileFile(LocalPath(path));
    // A file that cannot be read or checked shows its error and leaves the current design and its
    // history untouched.
    if (!r.tile) {
        m_dialogs.ShowError(this, QString::fromStdString(r.error));
        return false;
    }
    // The unsaved changes question comes only after the file has loaded successfully, so a bad
    // file never costs them. Cancel returns false and nothing changes.
    if (!maybeSaveChanges()) return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    applyTile(*r.tile);
    setCurrentFilePath(absolute);
    // The opened state is recorded as a step and then marked clean, so undoing back to the
    // previous design marks the window as modified again.
    recordStep(QStringLiteral("Datei öffnen"));
    m_undoStack->setClean();
    addRecentFile(absolute);
    return true;
}

bool MainWindow::writeTile(const QString& path) {
    const std::string error = SaveTileFile(LocalPath(path), m_design, designSection());
    // On a write error the path, the clean state and the recent list all stay as they were.
    if (!error.empty()) {
        m_dialogs.ShowError(this, QString::fromStdString(error));
        return false;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Runs before setCurrentFilePath, because it compares snapshot paths with the old path. After
    // "Speichern unter" the steps of the same file carry the new name, so undo does not bring back
    // the old title.
    renameInHistory(m_currentFilePath, absolute);
    setCurrentFilePath(absolute);
    // The stack's current index becomes clean, so the title loses its mark and the recovery file
    // is removed.
    m_undoStack->setClean();
    addRecentFile(absolute);
    return true;
}

// Without a file, Save behaves like Save As.
void MainWindow::saveTile() {
    if (m_currentFilePath.isEmpty()) {
        saveTileAs();
        return;
    }
    writeTile(m_currentFilePath);
}

void MainWindow::saveTileAs() {
    const QString path = m_dialogs.SaveFileName(this, suggestedPath(QString::fromLatin1(kFileSuffix)));
    if (path.isEmpty()) return;
    // The folder is remembered only once a name has been chosen.
    rememberFolderOf(path);
    writeTile(path);
}

// Writes the frame the drawing area shows: as PNG the same pixels, as SVG the
// same frame drawn as vectors.
void MainWindow::exportImage() {
    // Exports use the same frame settings as the screen, in device pixels.
    const ViewSettings window = CurrentFrameSettings();
    // The options dialog comes before the file dialog. The chosen options are kept for the next
    // export even when the file dialog is then cancelled.
    const std::optional<OutputOptions> chosen = m_dialogs.ExportOptions(this, m_design, window, m_outputOptions, false);
    if (!chosen) return;
    m_outputOptions = *chosen;
    const QString path = m_dialogs.ExportFileName(this, suggestedPath(QStringLiteral("png")));
    if (path.isEmpty()) return;
    rememberFolderOf(path);
    QString error;
    // Unless the options ask for the frame as shown, WriteChosenOutput writes with the chosen
    // options.
    if (!chosen->AsShown) {
        error = WriteChosenOutput(LocalFileName(path), m_design, window, *chosen);
    } else {
        // The format comes from the path's suffix, which the dialog's default suffix tied to the
        // chosen filter.
        switch (ExportFormatOf(path)) {
            case ExportFormat::Png: error = SavePng(m_tilingView->Frame(), path); break;
            case ExportFormat::Svg: error = SaveSvg(m_design, window, path); break;
            case ExportFormat::Pdf: {
                // The frame as vectors on a page of its size.
                OutputOptions frame = *chosen;
                // PDF of the frame as shown: the page is the frame's pixel size at 96 dpi, with a
                // 1-pixel black border, no paper size, and the screen's antialiasing, smoothing,
                // handles and base outline.
                frame.AsShown = false;
                frame.Paper = PaperSize::None;
                frame.PixelWidth = window.Width;
                frame.PixelHeight = window.Height;
                frame.Dpi = 96;
                frame.TileMm = 0;
                frame.BorderWidth = 1;
                frame.BorderColour = kBlack;
                frame.Antialias = m_antialiasAction->isChecked();
                frame.SmoothEdges = window.SmoothEdges;
                frame.ShowHandles = window.ShowHandles;
                frame.ShowBaseOutline = window.ShowBaseOutline;
                error = WriteChosenOutput(LocalFileName(path), m_design, window, frame);
                break;
            }
            // A suffix other than png, svg or pdf is reported as an error and nothing is written.
            case ExportFormat::Unknown:
                error = QStringLiteral("„%1“: Bilder werden als PNG (.png), SVG (.svg) oder PDF (.pdf) exportiert.")
                            .arg(path);
                break;
        }
    }
    // Every path ends here: an empty error means success, any other text is shown.
    if (!error.isEmpty()) m_dialogs.ShowError(this, error);
}

void MainWindow::printTiling() {
    const ViewSettings window = CurrentFrameSettings();
    OutputOptions initial = m_outputOptions;
    // Printing starts on A4 when the last options had no paper size. This initial value is not
    // stored back into m_outputOptions.
    if (initial.Paper == PaperSize::None) initial.Paper = PaperSize::A4;
    const std::optional<OutputOptions> chosen = m_dialogs.ExportOptions(this, m_design, window, initial, true);
    if (!chosen) return;
    QPrinter printer(QPrinter::HighResolution);
    // The printer is prepared from the chosen options before the print dialog, so the dialog opens
    // with them.
    PreparePrinter(printer, *chosen);
    // Cancelling the print dialog prints nothing.
    if (!m_dialogs.SetUpPrinter(this, printer)) return;
    const QString error = PrintPage(printer, m_design, window, *chosen);
    if (!error.isEmpty()) m_dialogs.ShowError(this, error);
}

QString MainWindow::suggestedPath(const QString& suffix) const {
    // Without a file the name comes from the type label; with a file it is the file's name without
    // its last suffix. "Stern.v2.tlr" gives "Stern.v2", so the PNG suggestion becomes
    // "Stern.v2.png" in the last folder.
    const QString base = m_currentFilePath.isEmpty() ? FileNameForLabel(m_typeList->SelectedText())
                                                     : QFileInfo(m_currentFilePath).completeBaseName();
    return QDir(m_lastFolder).filePath(base + QLatin1Char('.') + suffix);
}

void MainWindow::rememberFolderOf(const QString& path) {
    m_lastFolder = QFileInfo(path).absolutePath();
    // Written to the settings only once restoreSettings has switched remembering on.
    if (m_rememberSettings) ProgramSettings()->setValue(kLastFolderKey, m_lastFolder);
}

// Every change of the file path also updates the window title.
void MainWindow::setCurrentFilePath(const QString& path) {
    m_currentFilePath = path;
    updateTitle();
}

void MainWindow::exampleChanged() {
    applyTile(Example(m_exampleSpin->value()));
    // An example belongs to no file, so saving it asks for a name.
    setCurrentFilePath(QString());
    recordStep(QStringLiteral("Beispiel laden"));
}

void MainWindow::showGuide() {
    // The guide window is created once, kept as a child of this window, and only shown and raised
    // again later.
    if (!m_guide) m_guide = CreateGuideWindow(this);
    m_guide->show();
    m_guide->raise();
    m_guide->activateWindow();
}

void MainWindow::showAbout() {
    m_dialogs.ShowAbout(this, QStringLiteral("Über Tilora"), AboutText());
}

QString MainWindow::statusLine() const { return m_statusLine->text(); }

void MainWindow::updateStatusLine() {
    const QString type = QStringLiteral("Typ „%1“ – ").arg(m_typeList->SelectedText());
    QString next;
    // One message is chosen in this priority: tiling cut, outline crossing itself, drawing mode,
    // drag in progress, handles shown, handles hidden.
    if (m_tilingCut)
        next = QString::fromUtf8(kTilingCutNote);
    else if (OutlineCrossesItself(m_design))
        next = QStringLiteral("Die Kachel überschneidet sich selbst – die Kopien überlappen.");
    else if (drawingMode())
        next = drawingHint();
    else if (m_editor.DragIndex != 0)
        next = QStringLiteral("Die Punkte, die die Symmetrie an den gezogenen Punkt bindet, folgen ihm. "
                              "Loslassen beendet das Verschieben.");
    else if (m_showHandlesCheck->isChecked())
        next = QStringLiteral("Ziehen Sie die türkisen Hilfspunkte mit der Maus, um die Kachel zu formen.");
    else
        next = QStringLiteral("Blenden Sie die Hilfspunkte ein (Ansicht → Hilfspunkte anzeigen), um die Kachel "
                              "zu formen.");
    // The scale in percent (of display size 5) while the view is zoomed
    // off the steps of "Darstellungsgröße".
    bool onStep = false;
    // The scale counts as "on a step" only when it equals one of the ten display size scales
    // exactly, which keyboard zoom and wheel zoom seldom hit.
    for (int d = 3; d <= 12; ++d) onStep = onStep || m_displayScale == DisplayScaleOf(d);
    // The percentage is taken against display size 5: a scale 1.25 times DisplayScaleOf(5) shows
    // "Maßstab 125 %".
    if (!onStep)
        next += QStringLiteral(" – Maßstab %1 %").arg(std::lround(m_displayScale / DisplayScaleOf(5) * 100));
    m_statusLine->setText(type + next);
}

ViewSettings MainWindow::CurrentFrameSettings() const {
    // Device pixels: on a scaled screen the frame has the screen's pixels.
    const double ratio = m_tilingView->PixelRatio();
    // The size and the scale are in device pixels: with a ratio of 1.5 a logical 800-pixel width
    // reads as 1200.
    const QSize device = m_tilingView->DeviceSize();
    ViewSettings s;
    s.Width = device.width();
    s.Height = device.height();
    s.DisplayScale = m_displayScale * ratio;
    // Offsets are rounded to whole device pixels: 10.3 logical at ratio 1.5 is lround(15.45) = 15.
    s.OffsetX = static_cast<std::int32_t>(std::lround(m_viewOffset.x() * ratio));
    s.OffsetY = static_cast<std::int32_t>(std::lround(m_viewOffset.y() * ratio));
    s.ShowSymmetry = m_showSymmetryAction->isChecked();
    // The screen always asks for crowded handles to be thinned out.
    s.ThinCrowdedHandles = true;
    s.PixelRatio = ratio;
    s.Colouring = m_colouringButtons->checkedId();
    s.ShowHandles = m_showHandlesCheck->isChecked();
    s.ShowBaseOutline = m_showBaseOutlineCheck->isChecked();
    s.SmoothEdges = m_smoothEdgesAction->isChecked();
    s.ShowDecorations = m_showDecorationsAction->isChecked();
    return s;
}

// One complete frame into the off-screen canvas the size of the drawing
// area, which the drawing area then shows in one step.
void MainWindow::drawFrame() {
    // The antialias action chooses which of the two member canvases paints. Either canvas keeps
    // its pixels alive for the QImage that the view shows.
    const ViewSettings settings = CurrentFrameSettings();
    uchar* bits = nullptr;
    FrameResult result;
    if (m_antialiasAction->isChecked()) {
        m_antialiasedCanvas.Reset(settings.Width, settings.Height);
        result = PaintAntialiasedFrame(m_design, settings, m_antialiasedCanvas);
        bits = const_cast<uchar*>(reinterpret_cast<const uchar*>(m_antialiasedCanvas.Pixels()));
    } else {
        m_frameCanvas.Reset(settings.Width, settings.Height);
        result = PaintFrame(m_design, settings, m_frameCanvas);
        // In a paint of the whole area the canvas puts its rows on screen itself.
        std::ptrdiff_t stride = 0;
        // Only the plain canvas can copy its finished rows straight into rows the view hands out.
        // A null pointer means there is no such place, and only the canvas holds the frame.
        if (std::uint32_t* rows = m_tilingView->TakePresentRows(settings.Width, settings.Height, stride))
            m_frameCanvas.CopyFinishedRowsTo(rows, stride);
        bits = reinterpret_cast<uchar*>(m_frameCanvas.Pixels());
    }
    const QImage& shown = m_tilingView->Frame();
    // The QImage wraps the canvas memory without copying it. A new wrapper is made only when the
    // buffer's address or size changed; otherwise the view already shows the new pixels.
    if (shown.constBits() != bits || shown.width() != settings.Width || shown.height() != settings.Height) {
        // A new view only when the buffer changed (a resize); the pixels are not copied.
        QImage frame(bits, settings.Width, settings.Height, static_cast<qsizetype>(settings.Width) * 4,
                     QImage::Format_RGB32);
        frame.setDevicePixelRatio(m_tilingView->PixelRatio());
        m_tilingView->SetFrame(frame);
    } else if (shown.devicePixelRatio() != m_tilingView->PixelRatio()) {
        // The same pixels with a new pixel ratio, for example after the window moved to a screen
        // with another scale.
        QImage frame = shown;
        frame.setDevicePixelRatio(m_tilingView->PixelRatio());
        m_tilingView->SetFrame(frame);
    }
    m_tilingView->FrameDrawn();
    ++m_framesDrawn;
    const bool crosses = result.OutlineCrosses;
    // The status line is rewritten only when the crossing or cut state changes, not on every
    // frame.
    if (crosses != m_outlineCrosses || result.TilingCut != m_tilingCut) {
        m_outlineCrosses = crosses;
        m_tilingCut = result.TilingCut;
        updateStatusLine();
    }
}

void MainWindow::paintTiling() {
    // While painting is suppressed nothing is drawn and nothing is ringed.
    if (m_paintSuppressed) return;
    drawFrame();
    // The design or the view may have changed under a resting cursor (an
    // example loaded, an undo, a zoom by key): ring what is there now.
    if (m_hoverAt && m_editor.DragIndex == 0 && !drawingMode()) updateHover(m_hoverAt->x(), m_hoverAt->y());
    // repaint, not update: the new frame is on screen before this call returns.
    m_tilingView->repaint();
}

Color MainWindow::PixelAt(int x, int y) const {
    const QImage& frame = m_tilingView->Frame();
    // Coordinates outside the frame read as white.
    if (!frame.valid(x, y)) return kWhite;
    return FromQRgb(frame.pixel(x, y));
}

void MainWindow::mousePressed(int x, int y) {
    // Only the left button shapes the tile.
    if (m_viewButton != Qt::LeftButton) return;
    // Drawing mode takes the press itself; no handle can be picked then.
    if (drawingMode()) {
        drawingPressed(x, y);
        return;
    }
    // The pick gets the colour under the cursor and a radius scaled to device pixels.
    HandlePress(m_editor, m_design, CurrentFrameSettings(), x, y, PixelAt(x, y),
                NearHandlePixels * m_tilingView->PixelRatio());
    // A non-zero DragIndex means a handle was taken: the hover ring goes, the cursor closes, and
    // the status line tells how to end the drag.
    if (m_editor.DragIndex != 0) {
        m_tilingView->SetHoverRing(std::nullopt, 0);
        m_tilingView->setCursor(Qt::ClosedHandCursor);
        updateStatusLine();
        // Esc goes wherever the keyboard focus is; it cancels the drag.
        if (!m_escapeWatched) {
            // The filter is installed once per drag; endDrag takes it off again.
            qApp->installEventFilter(this);
            m_escapeWatched = true;
        }
    }
}

void MainWindow::mouseMoved(int x, int y) {
    if (drawingMode()) {
        drawingMoved(x, y);
        return;
    }
    // Drawn at the next paint: moves that arrive before it are merged.
    if (DragStep(m_editor, m_design, CurrentFrameSettings(), x, y)) {
        // While DragStep reports a drag, the frame is only asked for; hovering is not checked
        // during a drag.
        if (!m_paintSuppressed) m_tilingView->RequestFrame();
        return;
    }
    // Without a drag, the move only updates the ringed handle.
    updateHover(x, y);
}

// Rings the handle a press at (x, y) would take and shows an open hand.
void MainWindow::updateHover(int x, int y) {
    // The point is kept so that paintTiling can ring again after the design or the view changes
    // under a resting cursor.
    m_hoverAt = QPoint(x, y);
    const ViewSettings view = CurrentFrameSettings();
    // During a drag no handle is looked up, so k is 0 and the ring is cleared.
    const std::int32_t k = m_editor.DragIndex == 0
                               ? HandleAt(m_design, view, x, y, PixelAt(x, y), NearHandlePixels * m_tilingView->PixelRatio())
                               : 0;
    if (k == 0) {
        m_tilingView->SetHoverRing(std::nullopt, 0);
        if (!m_tilingView->Panning()) m_tilingView->unsetCursor();
        return;
    }
    // The ring is drawn at the handle's own pixel, not at the cursor, with the radius the handles
    // are drawn with.
    const IntPoint p = HandlePixel(m_design, view, k);
    m_tilingView->SetHoverRing(QPoint(p.x, p.y), HandleRadius(m_design, view));
    m_tilingView->setCursor(Qt::OpenHandCursor);
}

void MainWindow::mouseReleased() {
    if (m_viewButton != Qt::LeftButton) return;
    // Only when HandleRelease reports true is the drag finished, drawn and recorded.
    if (HandleRelease(m_editor)) {
        m_tilingView->unsetCursor();
        paintTiling();
        updateStatusLine();
        // The whole drag, however many moves, is one step.
        recordStep(QStringLiteral("Punkt ziehen"));
    }
}

// ---- Undo history ----

DesignSnapshot MainWindow::snapshot() const {
    // A step restores the design, the scale, the spin edit values, the colouring, both check
    // boxes, the type row, the example number and the file path. Pan offset, symmetry display,
    // smoothing and antialiasing are not included.
    DesignSnapshot s;
    s.Design = m_design;
    s.DisplayScale = m_displayScale;
    s.DisplaySize = m_displaySizeSpin->value();
    s.Colouring = m_colouringButtons->checkedId();
    s.ShowHandles = m_showHandlesCheck->isChecked();
    s.ShowBaseOutline = m_showBaseOutlineCheck->isChecked();
    s.TypeRow = m_typeList->currentRow();
    s.ExampleNumber = m_exampleSpin->value();
    s.FilePath = m_currentFilePath;
    return s;
}

// Unsaved means the undo stack is not at its clean index, so undoing back to the saved state
// counts as saved.
bool MainWindow::hasUnsavedChanges() const { return !m_undoStack->isClean(); }

void MainWindow::recordStep(const QString& name) {
    // While a snapshot is being shown, the setters of the controls must record nothing; before
    // activation there is no history yet.
    if (m_showingSnapshot || !m_activated) return;
    endDrag();
    // Any drag is ended before the current state is captured.
    auto after = std::make_shared<DesignSnapshot>(snapshot());
    // The first capture becomes the shown state without a step.
    if (!m_shown) {
        m_shown = after;
        return;
    }
    // A change that leaves the same snapshot records nothing, for example choosing the colouring
    // that is already checked.
    if (SameSnapshot(*m_shown, *after)) return;
    SnapshotPtr before = m_shown;
    m_shown = after;
    // The step's before is the previous after, so neighbouring steps share one snapshot;
    // renameInHistory relies on that sharing.
    m_undoStack->push(new DesignStep(name, before, after, [this](const SnapshotPtr& s) { showSnapshot(s); }));
}

void MainWindow::showSnapshot(const SnapshotPtr& shown) {
    const DesignSnapshot& s = *shown;
    // The flag keeps recordStep quiet while the controls are set below.
    m_showingSnapshot = true;
    endDrag();
    m_design = s.Design;
    m_displayScale = s.DisplayScale;
    {
        // The signals of every control that is set are blocked, so their handlers neither rebuild
        // the outline nor record steps.
        const QSignalBlocker b1(m_displaySizeSpin), b2(m_pointsPerSegmentSpin), b3(m_exampleSpin),
            b4(m_colouringButtons), b5(m_showHandlesCheck), b6(m_showHandlesAction), b7(m_showBaseOutlineCheck),
            b8(m_showBaseOutlineAction);
        m_displaySizeSpin->setValue(s.DisplaySize);
        m_pointsPerSegmentSpin->setValue(s.Design.PointsPerSegment);
        m_exampleSpin->setValue(s.ExampleNumber);
        // A colouring id with no button leaves the checked button unchanged.
        if (QAbstractButton* b = m_colouringButtons->button(s.Colouring)) b->setChecked(true);
        m_showHandlesCheck->setChecked(s.ShowHandles);
        m_showHandlesAction->setChecked(s.ShowHandles);
        m_showBaseOutlineCheck->setChecked(s.ShowBaseOutline);
        m_showBaseOutlineAction->setChecked(s.ShowBaseOutline);
    }
    // The type row is set without its user signal, so the outline is not rebuilt from the label;
    // the snapshot's design is kept.
    m_typeList->SelectFromCode(s.TypeRow);
    for (int k = 0; k < 4; ++k) m_colourSwatches[k]->SetFillColor(m_design.TileColors[k]);
    designReplacedWhileDrawing();
    // The snapshot becomes the shown state, so the next recorded step takes it as its before.
    m_shown = shown;
    setCurrentFilePath(s.FilePath);
    // The flag is cleared and painting allowed again before the redraw.
    m_showingSnapshot = false;
    m_paintSuppressed = false;
    paintTiling();
    updateStatusLine();
    rememberColours();
}

void MainWindow::resetHistory() {
    endDrag();
    // Clearing the stack also makes it clean, so the current state counts as saved.
    m_undoStack->clear();
    // The current state is the base for the next step.
    m_shown = std::make_shared<DesignSnapshot>(snapshot());
    updateTitle();
    updateUndoActions();
}

void MainWindow::renameInHistory(const QString& oldPath, const QString& newPath) {
    // Nothing to do when the path did not change or there is no history yet.
    if (oldPath == newPath || !m_shown) return;
    // The run of snapshots around the current one that belong to the same
    // file; neighbouring steps share a snapshot, which is renamed once.
    std::vector<const DesignSnapshot*> renamed;
    auto rename = [&](const SnapshotPtr& s) {
        // A snapshot seen before counts as renamed, so a snapshot shared by two steps is renamed
        // only once and the walk goes on.
        if (std::find(renamed.begin(), renamed.end(), s.get()) != renamed.end()) return true;
        if (s->FilePath != oldPath) return false;
        s->FilePath = newPath;
        renamed.push_back(s.get());
        return true;
    };
    // When the shown state belongs to another file, no snapshot is renamed.
    if (!rename(m_shown)) return;
    const auto step = [this](int i) { return dynamic_cast<const DesignStep*>(m_undoStack->command(i)); };
    // Backward from the current index: each step's after, then its before. The walk stops at the
    // first snapshot of another file. Example: open A, edit twice, save as B; the three states
    // since the opening become B, and the walk stops at the state before the opening.
    for (int i = m_undoStack->index() - 1; i >= 0; --i) {
        const DesignStep* c = step(i);
        if (c == nullptr || !rename(c->after()) || !rename(c->before())) break;
    }
    // Forward through the redo steps in the same way, before first, then after.
    for (int i = m_undoStack->index(); i < m_undoStack->count(); ++i) {
        const DesignStep* c = step(i);
        if (c == nullptr || !rename(c->before()) || !rename(c->after())) break;
    }
}

void MainWindow::updateUndoActions() {
    const bool canUndo = m_undoStack->canUndo();
    const bool canRedo = m_undoStack->canRedo();
    m_undoAction->setEnabled(canUndo);
    m_redoAction->setEnabled(canRedo);
    // The step names become part of the menu text, for example "Rückgängig: Typ wählen".
    QString undo = QStringLiteral("&Rückgängig");
    if (canUndo) undo += QStringLiteral(": ") + m_undoStack->undoText();
    QString redo = QStringLiteral("&Wiederherstellen");
    if (canRedo) redo += QStringLiteral(": ") + m_undoStack->redoText();
    m_undoAction->setText(undo);
    m_redoAction->setText(redo);
}

void MainWindow::updateTitle() {
    const QString name =
        m_currentFilePath.isEmpty() ? QStringLiteral("Unbenannt") : QFileInfo(m_currentFilePath).fileName();
    // The window file path lets the platform show the document, for instance as a proxy icon.
    setWindowFilePath(m_currentFilePath);
    // "[*]" is where Qt shows the modified mark once setWindowModified is true.
    setWindowTitle(name + QStringLiteral("[*] – ") + QString::fromUtf8(kProgramTitle));
    setWindowModified(hasUnsavedChanges());
}

bool MainWindow::maybeSaveChanges() {
    if (!hasUnsavedChanges()) return true;
    const QString name =
        m_currentFilePath.isEmpty() ? QStringLiteral("Unbenannt") : QFileInfo(m_currentFilePath).fileName();
    // The file name is the current file's name, or "Unbenannt" when the design has none.
    switch (m_dialogs.AskSaveChanges(this, name)) {
        case UnsavedChanges::Save:
            saveTile();
            // saveTile may open the save dialog. When that is cancelled or the write fails, the
            // stack stays unclean and the answer is false, so the caller stops.
            return !hasUnsavedChanges();
        case UnsavedChanges::Discard: return true;
        case UnsavedChanges::Cancel: break;
    }
    return false;
}

// ---- Dragging ----

void MainWindow::endDrag() {
    // The application-wide filter is removed whether or not a drag is running.
    if (m_escapeWatched) {
        qApp->removeEventFilter(this);
        m_escapeWatched = false;
    }
    // Ending a drag keeps the design as it is and only clears the drag index.
    if (m_editor.DragIndex != 0) {
        m_editor.DragIndex = 0;
        updateStatusLine();
    }
}

void MainWindow::cancelDrag() {
    // A drag records no step until release, so m_shown still holds the state from before the drag,
    // and showing it undoes the whole drag.
    if (m_editor.DragIndex == 0 || !m_shown) return;
    showSnapshot(m_shown);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            // Only events of the drawing area set the button and modifiers, which the view's own
            // handlers read afterwards. The application-wide filter sees every object's events.
            if (watched == m_tilingView) {
                m_viewButton = static_cast<QMouseEvent*>(event)->button();
                m_viewModifiers = static_cast<QMouseEvent*>(event)->modifiers();
                // The double-click flag changes on presses only, so the release that follows keeps
                // it.
                if (event->type() != QEvent::MouseButtonRelease)
                    m_viewDoubleClick = event->type() == QEvent::MouseButtonDblClick;
            }
            break;
        case QEvent::MouseMove:
            if (watched == m_tilingView) m_viewModifiers = static_cast<QMouseEvent*>(event)->modifiers();
            break;
        case QEvent::KeyPress:
            // Esc during a drag is consumed here, so the focused widget never sees it.
            if (m_escapeWatched && m_editor.DragIndex != 0 &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                cancelDrag();
                return true;
            }
            break;
        default: break;
    }
    // All other events go on to their target.
    return QMainWindow::eventFilter(watched, event);
}

// ---- The design section ----

DesignSection MainWindow::designSection() const {
    // The settings saved with a tile file: the four colours, the colouring, the display size and
    // both check boxes.
    DesignSection d;
    d.TileColors = m_design.TileColors;
    d.Colouring = m_colouringButtons->checkedId();
    d.DisplaySize = m_displaySizeSpin->value();
    d.ShowHandles = m_showHandlesCheck->isChecked();
    d.ShowBaseOutline = m_showBaseOutlineCheck->isChecked();
    return d;
}

void MainWindow::applySection(const DesignSection& d) {
    {
        // Signals are blocked, so applying a file's settings records no steps of its own.
        const QSignalBlocker b1(m_displaySizeSpin), b4(m_colouringButtons), b5(m_showHandlesCheck),
            b6(m_showHandlesAction), b7(m_showBaseOutlineCheck), b8(m_showBaseOutlineAction);
        m_displaySizeSpin->setValue(d.DisplaySize);
        // A colouring id with no button keeps the current colouring.
        if (QAbstractButton* b = m_colouringButtons->button(d.Colouring)) b->setChecked(true);
        m_showHandlesCheck->setChecked(d.ShowHandles);
        m_showHandlesAction->setChecked(d.ShowHandles);
        m_showBaseOutlineCheck->setChecked(d.ShowBaseOutline);
        m_showBaseOutlineAction->setChecked(d.ShowBaseOutline);
    }
    // The scale follows the file's display size, which undoes any zoom.
    m_displayScale = DisplayScaleOf(m_displaySizeSpin->value());
    m_design.TileColors = d.TileColors;
    for (int k = 0; k < 4; ++k) m_colourSwatches[k]->SetFillColor(m_design.TileColors[k]);
    // A file's colours and colouring become the remembered ones too.
    rememberColours();
}

// ---- Closing, dropping ----

void MainWindow::closeEvent(QCloseEvent* event) {
    // When the session manager has already asked, the question is skipped.
    if (!m_closeConfirmed && !maybeSaveChanges()) {
        event->ignore();
        return;
    }
    // The window geometry is stored only once remembering is on.
    if (m_rememberSettings) ProgramSettings()->setValue(kGeometryKey, saveGeometry());
    // The design has been saved or discarded by now, so no recovery write may follow and the file
    // is removed.
    m_recoveryTimer->stop();
    if (m_recovery) m_recovery->Remove();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only a local .tlr file is accepted; any other drag shows the "no drop" cursor.
    if (DroppedTileFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // The file is looked up again from the drop's own data.
    const QString path = DroppedTileFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    // The drop is accepted at once; opening follows through a zero-delay timer, once the drop has
    // ended, because opening may ask questions.
    event->acceptProposedAction();
    // After the drop has ended: opening may ask questions.
    QTimer::singleShot(0, this, [this, path] { openFile(path); });
}

// ---- Remembered settings ----

void MainWindow::restoreSettings() {
    // From here on, folders, colours, recent files and geometry are written back to the settings.
    m_rememberSettings = true;
    const std::unique_ptr<QSettings> settings = ProgramSettings();
    // A missing geometry keeps the size and position that the constructor chose.
    const QByteArray geometry = settings->value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    const QString folder = settings->value(kLastFolderKey).toString();
    // A remembered folder that no longer exists is ignored.
    if (!folder.isEmpty() && QDir(folder).exists()) m_lastFolder = folder;
    // At most the first eight entries are kept.
    m_recentFiles = settings->value(kRecentFilesKey).toStringList().mid(0, kRecentFileCount);
    rebuildRecentFilesMenu();
    for (int k = 0; k < 4; ++k) {
        // A stored value that is not a valid colour keeps that colour as it was; each swatch shows
        // its resulting colour.
        const QColor c(settings->value(ColourKey(k)).toString());
        if (c.isValid()) m_design.TileColors[k] = FromQRgb(c.rgb());
        m_colourSwatches[k]->SetFillColor(m_design.TileColors[k]);
    }
    bool ok = false;
    const int colouring = settings->value(kColouringKey).toInt(&ok);
    // Only a number that names one of the colouring buttons is taken, and it is set silently, so
    // it records no step.
    if (ok && m_colouringButtons->button(colouring) != nullptr) {
        const QSignalBlocker silent(m_colouringButtons);
        m_colouringButtons->button(colouring)->setChecked(true);
    }
    // When the window is already showing, the settings are drawn and become the new start of the
    // history rather than a step.
    if (m_activated) {
        paintTiling();
        resetHistory();
    }
}

void MainWindow::rememberColours() {
    if (!m_rememberSettings) return;
    const std::unique_ptr<QSettings> settings = ProgramSettings();
    // Each colour is stored as its QColor name ("#rrggbb"), which restoreSettings reads back with
    // the QColor constructor.
    for (int k = 0; k < 4; ++k) settings->setValue(ColourKey(k), ToQColor(m_design.TileColors[k]).name());
    settings->setValue(kColouringKey, m_colouringButtons->checkedId());
}

// The path moves to the front without duplicates, and the list is cut to eight: reopening the
// third entry makes it the first and moves the first two down.
void MainWindow::addRecentFile(const QString& path) {
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount) m_recentFiles.removeLast();
    // The menu and the stored list follow each change.
    rebuildRecentFilesMenu();
}

void MainWindow::rebuildRecentFilesMenu() {
    m_recentFilesMenu->clear();
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        const QString path = m_recentFiles[i];
        QString name = QFileInfo(path).fileName();
        // "&" is doubled so that a file name containing it is shown literally and not read as a
        // mnemonic.
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Entries are numbered from 1, so the number works as the entry's mnemonic.
        QAction* a = m_recentFilesMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        a->setStatusTip(path);
        a->setToolTip(path);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { openRecentFile(path); });
    }
    m_recentFilesMenu->setEnabled(!m_recentFiles.isEmpty());
    // The list is written back to the settings on every rebuild once remembering is on.
    if (m_rememberSettings) ProgramSettings()->setValue(kRecentFilesKey, m_recentFiles);
}

void MainWindow::openRecentFile(const QString& path) {
    // A file that has vanished is dropped from the list, with a message, before any open is tried.
    if (!QFileInfo(path).isFile()) {
        m_recentFiles.removeAll(path);
        rebuildRecentFilesMenu();
        m_dialogs.ShowError(this, QStringLiteral("Die Datei „%1“ gibt es nicht mehr; sie wurde aus der Liste "
                                                 "„Zuletzt geöffnet“ entfernt.")
                                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    openFile(path);
}

// ---- Recovery ----

void MainWindow::setRecoveryDelay(int milliseconds) { m_recoveryTimer->setInterval(milliseconds); }

// Empty when no session has started.
QString MainWindow::recoveryFilePath() const { return m_recovery ? m_recovery->Path() : QString(); }

void MainWindow::startSession(const QString& fileToOpen, const QString& recoveryFolder) {
    // Without a given folder, the recovery file lives in the application's data location, which
    // depends on the names set in main.
    const QString folder = recoveryFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : recoveryFolder;
    // The store replaces any earlier one.
    m_recovery = std::make_unique<RecoveryStore>(folder);
    bool restored = false;
    // Only a store this window claims is checked for a design left over from an earlier run.
    if (m_recovery->Claim() && m_recovery->HasLeftOver()) {
        offerLeftOverRecovery();
        // A restored design is marked unsaved, so this tells whether the recovery was taken.
        restored = hasUnsavedChanges();
    }
#ifndef QT_NO_SESSIONMANAGER
    // Logging out: the same question as closing; without a chance to ask,
    // the recovery file keeps the design.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // A saved design needs nothing at logout.
        if (!hasUnsavedChanges()) return;
        if (manager.allowsInteraction()) {
            const bool goOn = maybeSaveChanges();
            // The session manager is released after the question, whatever the answer.
            manager.release();
            if (!goOn) {
                manager.cancel();
                return;
            }
            // Once the question has been answered, closeEvent does not ask it a second time, and
            // the recovery file is no longer needed.
            m_closeConfirmed = true;
            if (m_recovery) m_recovery->Remove();
        } else {
            // When no question may be asked, the current design goes into the recovery file
            // instead.
            writeRecovery();
        }
    });
#endif
    // The start file opens after any recovery, so openFile asks first about the restored changes.
    // The history is reset only when nothing was restored, so the restored design stays reachable
    // by undo.
    if (!fileToOpen.isEmpty() && openFile(fileToOpen) && !restored) {
        // The file the program was started with is where the history starts.
        resetHistory();
    }
}

void MainWindow::scheduleRecovery() {
    // Only a window whose store was claimed writes recovery files; otherwise the timer never
    // starts.
    if (m_recovery && m_recovery->Claimed()) m_recoveryTimer->start();
}

void MainWindow::writeRecovery() {
    // The timer is stopped, so a direct call, for example from the session manager, is not
    // followed by a second write.
    if (!m_recovery || !m_recovery->Claimed()) return;
    m_recoveryTimer->stop();
    // A saved design needs no recovery.
    if (!hasUnsavedChanges()) {
        // Clean means saved, or back at the saved state, so the recovery file is removed.
        m_recovery->Remove();
        return;
    }
    // Stores the design, its settings, the file path and the unsaved flag.
    const QString error =
        m_recovery->Write(RecoveryText(m_design, designSection(), m_currentFilePath, hasUnsavedChanges()));
    // A failed write does not interrupt editing; the message stays in the status bar for 10
    // seconds.
    if (!error.isEmpty())
        statusBar()->showMessage(QStringLiteral("Die Sicherungskopie der Kachel konnte nicht geschrieben werden: ") +
                                     error,
                                 10000);
}

void MainWindow::offerLeftOverRecovery() {
    const QString path = m_recovery->Path();
    QFile file(path);
    QString error;
    std::optional<RecoveredDesign> recovered;
    // An unopenable file, an oversized file and an unreadable text all fall to the same branch
    // below.
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        // At most one byte more than the limit is read, so a file that is too big is recognised
        // without reading all of it.
        const QByteArray text = file.read(static_cast<qint64>(kMaxTileFileBytes) + 1);
        file.close();
        if (static_cast<std::uintmax_t>(text.size()) > kMaxTileFileBytes)
            error = QStringLiteral("Die Datei ist zu groß.");
        else
            recovered = ParseRecovery(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), error);
    }
    if (!recovered) {
        // A recovery file that cannot be used is moved aside; an empty result means it could not
        // be moved, and the message says it was deleted.
        const QString aside = m_recovery->MoveAside();
        const QString where = aside.isEmpty()
                                  ? QStringLiteral("Sie ließ sich nicht verschieben und wurde gelöscht.")
                                  : QStringLiteral("Sie wurde nach „%1“ verschoben.").arg(QDir::toNativeSeparators(aside));
        m_dialogs.ShowError(this, QStringLiteral("Die nicht gespeicherte Kachel der letzten Sitzung kann nicht "
                                                 "wiederhergestellt werden: %1\n%2")
                                      .arg(error, where));
        return;
    }
    // Declining removes the file for good, which the dialog's text warns about.
    if (!m_dialogs.OfferRecovery(this)) {
        m_recovery->Remove();
        return;
    }
    // Restoring goes through applyTile like opening a file, then takes the path the design had.
    applyTile(recovered->Tile);
    setCurrentFilePath(recovered->FilePath);
    // The restored design is the start of the new history.
    resetHistory();
    // A design that was unsaved is marked unclean again, so the title shows the mark and closing
    // asks.
    if (recovered->Modified) m_undoStack->resetClean();
    updateTitle();
    // The recovery file is written again from the restored state once the delay has passed.
    scheduleRecovery();
}

}  // namespace tilora
