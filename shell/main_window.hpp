// The main window: menu bar, side panel with all settings, the drawing area
// and the status bar, and the handlers that tie them to the program state
// and the core.
#pragma once

#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QMargins>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "edit/editing.hpp"
#include "model/design.hpp"
#include "raster/aa_canvas.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"
#include "shell/design_step.hpp"
#include "shell/output_options.hpp"
#include "storage/tile_file.hpp"

class QAction;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QPainter;
class QScrollArea;
class QShortcut;
class QTimer;
class QToolButton;
class QUndoStack;

namespace tilora {

class ColourSwatch;
class DrawingToolBar;
class RecoveryStore;
class StepSpinBox;
class TilingView;
class TypeListWidget;

inline constexpr const char* kProgramTitle = "Tilora-Heesch-Konstruktionen";

// The answer to "save the changes?" before a modified design is closed or
// replaced.
enum class UnsavedChanges { Save, Discard, Cancel };

// The dialogs the window opens. Each is a replaceable function so that the
// window can be driven without modal loops (tests replace them).
struct WindowDialogs {
    // The colour picker, opened with the given colour; nullopt when cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> PickColor;
    // The open and save dialogs; an empty string when cancelled. They open in
    // the folder of suggestedPath; the save dialog proposes its file name.
    std::function<QString(QWidget* parent, const QString& suggestedPath)> OpenFileName;
    std::function<QString(QWidget* parent, const QString& suggestedPath)> SaveFileName;
    // The export dialog ("PNG-Bild (*.png)", "SVG-Grafik (*.svg)"); the file
    // name gets the chosen filter's extension when it has none.
    std::function<QString(QWidget* parent, const QString& suggestedPath)> ExportFileName;
    // An error report with the program's title and an error icon.
    std::function<void(QWidget* parent, const QString& message)> ShowError;
    // The "Über Tilora" box: a title and a rich text.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> ShowAbout;
    // Asks whether the changes of the design (shown by its file name, or
    // "Unbenannt") are saved first: Speichern / Verwerfen / Abbrechen.
    std::function<UnsavedChanges(QWidget* parent, const QString& fileName)> AskSaveChanges;
    // Offers the design a program left behind when it ended without saving:
    // true restores it ("Wiederherstellen" is the default button).
    std::function<bool(QWidget* parent)> OfferRecovery;
    // The export dialog's options (before the file dialog; forPrint before
    // printing); nullopt when cancelled.
    std::function<std::optional<OutputOptions>(QWidget* parent, const TileDesign& design, const ViewSettings& window,
                                               const OutputOptions& initial, bool forPrint)>
        ExportOptions;
    // The print dialog for the prepared printer; false when cancelled.
    std::function<bool(QWidget* parent, QPrinter& printer)> SetUpPrinter;
};

// The standard dialogs (file filter "Tilora (*.tlr)", default suffix "tlr";
// the save dialogs ask before replacing a file).
WindowDialogs StandardDialogs();

// A file name (without folder and suffix) made from a type label: characters
// that a file system refuses or that confuse shells (/ \ : * ? " < > | and
// control characters) are dropped, runs of blanks become one blank.
// "01: Parallelogramm TTTT" gives "01 Parallelogramm TTTT".
QString FileNameForLabel(const QString& label);

// The window's first size: the design size, smaller where the screen's
// available area (less the window frame) is smaller.
QSize DefaultWindowSize(QSize designSize, const QRect& available, const QMargins& frame);

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // The program's window (main.cpp) also remembers settings and keeps a
    // recovery file; windows made without these calls (tests, benchmarks)
    // start with the defaults and write nothing.
    //
    // Reads the remembered settings (window geometry, last folder, recent
    // files, colours and colouring) and from now on writes them when they
    // change. Called before the window is shown.
    void restoreSettings();
    // Starts keeping the recovery file in folder (empty: the user's data
    // folder). A file left behind there by a program that ended without
    // removing it is offered for restoring; an unreadable one is moved aside
    // with a message. Then fileToOpen, when given, is opened. Called once the
    // window is shown.
    void startSession(const QString& fileToOpen = QString(), const QString& recoveryFolder = QString());
    // How long after a change the recovery file is written (ms; 2000).
    void setRecoveryDelay(int milliseconds);
    // The recovery file of this window ("" before startSession).
    QString recoveryFilePath() const;

    // Opens a tile file as "Öffnen…" does after its dialog: asks first when
    // the design has unsaved changes; an unreadable file is reported and
    // changes nothing. True when the file was opened.
    bool openFile(const QString& path);

    // The undo history of the design.
    QUndoStack* undoStack() const { return m_undoStack; }
    // The design and the controls as one step would record them.
    DesignSnapshot snapshot() const;
    // Whether the design has changes that are not saved.
    bool hasUnsavedChanges() const;
    // The recently opened or saved files, newest first (at most 8).
    QStringList recentFiles() const { return m_recentFiles; }
    // The design section that saving writes: colours, colouring, display
    // size and the two show options as the window has them.
    DesignSection designSection() const;

    // The design, the display scale and the editor's state; the window owns
    // them and hands them to the core.
    TileDesign& design() { return m_design; }
    const TileDesign& design() const { return m_design; }
    const EditorState& editor() const { return m_editor; }
    double displayScale() const { return m_displayScale; }
    // The dialogs; tests replace them.
    WindowDialogs& dialogs() { return m_dialogs; }

    // The file the tile was last loaded from or saved to; empty for a new
    // tile (a type chosen, "Punkte je Strecke" changed, an example loaded).
    // "Speichern" writes there without asking.
    QString currentFilePath() const { return m_currentFilePath; }
    // The folder the file dialogs open in next.
    QString lastFolder() const { return m_lastFolder; }
    // The text of the status-bar line (type and what to do next).
    QString statusLine() const;

    // The colour (0x00BBGGRR) of pixel (x, y) of the frame last shown;
    // white outside it.
    Color PixelAt(int x, int y) const;
    // How many frames have been drawn so far.
    std::uint64_t FramesDrawn() const { return m_framesDrawn; }
    // How many times the outline has been built from its type's layout
    // (a type chosen, a load: once each).
    std::uint64_t outlineBuilds() const { return m_outlineBuilds; }
    // The colour the colour picker opens with next.
    QColor lastPickedColour() const { return m_colourDialogColour; }
    // The settings the next frame is drawn with.
    ViewSettings CurrentFrameSettings() const;
    // The drawing area.
    TilingView* tilingView() const { return m_tilingView; }
    // Where the model origin lies, in device-independent pixels from the
    // drawing area's centre (0, 0: the classic, centred view).
    QPointF viewOffset() const { return m_viewOffset; }
    // Zooms by factor about device pixel (x, y) of the drawing area, within
    // the zoom range; the model point there stays there.
    void zoomBy(double factor, double x, double y);
    // Moves the view by (dx, dy) device pixels.
    void panBy(int dx, int dy);
    // The classic view: centred, at the scale of "Darstellungsgröße".
    void resetView();

    // The drawing mode ("Ansicht → Zeichnen"): presses on the drawing area
    // draw decorations in the base tile or select them instead of taking
    // handles.
    bool drawingMode() const;
    DrawingToolBar* drawingToolBar() const { return m_drawingToolBar; }
    // The decoration selected in the drawing mode (an index into the
    // design's decorations), or nothing.
    std::optional<std::size_t> selectedDecoration() const;

public slots:
    void openTile();
    // Writes to the current file, or asks like saveTileAs() when there is none.
    void saveTile();
    void saveTileAs();
    void exportImage();
    void printTiling();
    void showGuide();
    void showAbout();
    void paintTiling();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildSidePanel(QWidget* panel);
    void buildStatusBar();
    void bindEvents();
    void setToolTips();

    void activate();
    void typeSelected();
    void exampleChanged();
    void pointsPerSegmentChanged();
    void displaySizeChanged();
    void chooseColour(int k);  // k = 1..4
    void mousePressed(int x, int y);
    void mouseMoved(int x, int y);
    void mouseReleased();
    // Esc during a drag: the tile as it was at the press, and no step.
    void cancelDrag();
    void endDrag();

    // Records what has just changed as one undo step (nothing when nothing
    // changed); ends a drag under way, whose moves become part of the step.
    void recordStep(const QString& name);
    // Shows a snapshot: the design, the controls (silently) and one frame.
    void showSnapshot(const SnapshotPtr& s);
    // Takes the state as the start of the history: no step, nothing to save.
    void resetHistory();
    // Gives every snapshot of the history that belongs to the same file as the
    // current one the file path, after "Speichern unter…".
    void renameInHistory(const QString& oldPath, const QString& newPath);
    void updateTitle();
    void updateUndoActions();
    // Asks about unsaved changes; true when the caller may go on (saved or
    // discarded).
    bool maybeSaveChanges();
    // The section's settings into the controls and the state, silently.
    void applySection(const DesignSection& section);

    void scheduleRecovery();
    void writeRecovery();
    void offerLeftOverRecovery();

    void addRecentFile(const QString& path);
    void rebuildRecentFilesMenu();
    void openRecentFile(const QString& path);
    void rememberColours();

    void drawFrame();
    // Builds the initial outline of the type at position p of the type table
    // (counts the builds).
    void buildOutline(int p);
    // Selects the type list's entry of type t without raising its event.
    void selectTypeEntry(int t);
    // Puts a tile that has been read and checked into the state in one step:
    // no signal handler and no pending event runs in between, and the outline
    // is built once.
    void applyTile(const TileData& tile);
    // Builds the outline of the type selected in the list.
    void rebuildSelectedType();
    bool writeTile(const QString& path);
    // The path the save and export dialogs propose: the current file's
    // name, or the type's label for a new tile, in the last folder.
    QString suggestedPath(const QString& suffix) const;
    void rememberFolderOf(const QString& path);
    void setCurrentFilePath(const QString& path);
    void updateStatusLine();

    void updateHover(int x, int y);

    // ---- Decorations (main_window_drawing.cpp) ----
    void buildDrawingTools();
    void setDrawingMode(bool on);
    void drawingPressed(int x, int y);
    void drawingMoved(int x, int y);
    void drawingReleased(int x, int y);
    // Esc in the drawing mode: cancels what is being drawn, or else leaves
    // the mode.
    void drawingEscape();
    // Ends a stroke or a move under way: the design as at the press, no step.
    void cancelDrawingGesture();
    // Closes the shape whose corners have been clicked (three at least).
    void closeClickedShape();
    void selectDecoration(std::optional<std::size_t> k);
    void styleEdited();
    void deleteSelectedDecoration();
    // After a snapshot or a tile has replaced the design: nothing is being
    // drawn (a shape being clicked is dropped too), and a selection that no
    // longer exists ends.
    void designReplacedWhileDrawing();
    void updateDrawingShortcuts();
    QString drawingHint() const;
    // The editing aids over the frame: the base tile's decorations as thin
    // outlines, what is being drawn and the selection.
    void paintDrawingOverlay(QPainter& painter);
    // The model point at device pixel (x, y), and model units per pixel of
    // the screen (for tolerances).
    Point modelAt(int x, int y) const;
    double modelPerScreenPixel() const;

    TileDesign m_design;
    double m_displayScale = 1.0;  // device-independent pixels per model unit
    QPointF m_viewOffset;
    bool m_outlineCrosses = false;  // as last drawn
    bool m_tilingCut = false;       // the last frame drew only part of the tiling
    EditorState m_editor;
    bool m_paintSuppressed = false;
    WindowDialogs m_dialogs = StandardDialogs();
    QString m_currentFilePath;
    QString m_lastFolder;

    // Commands: one action each, shared by menu, shortcut and picture button.
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_smoothEdgesAction = nullptr;  // "Kanten als Kurven"
    QAction* m_antialiasAction = nullptr;    // "Kantenglättung"
    QAction* m_quitAction = nullptr;
    QAction* m_undoAction = nullptr;  // "Rückgängig: <Schritt>"
    QAction* m_redoAction = nullptr;  // "Wiederherstellen: <Schritt>"
    QAction* m_showHandlesAction = nullptr;
    QAction* m_showBaseOutlineAction = nullptr;
    QAction* m_zoomInAction = nullptr;
    QAction* m_zoomOutAction = nullptr;
    QAction* m_classicViewAction = nullptr;
    QAction* m_showSymmetryAction = nullptr;
    QAction* m_showDecorationsAction = nullptr;  // "Verzierungen anzeigen"
    QAction* m_drawingModeAction = nullptr;      // "Zeichnen"
    QAction* m_guideAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_recentFilesMenu = nullptr;  // disabled while empty
    QMenu* m_editMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_helpMenu = nullptr;

    // Controls.
    QWidget* m_centralPanel = nullptr;
    QScrollArea* m_sideScroll = nullptr;
    QWidget* m_sidePanel = nullptr;
    TilingView* m_tilingView = nullptr;
    QLabel* m_typeHeading = nullptr;
    QToolButton* m_exportButton = nullptr;
    QToolButton* m_loadButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    TypeListWidget* m_typeList = nullptr;
    QCheckBox* m_showBaseOutlineCheck = nullptr;
    QCheckBox* m_showHandlesCheck = nullptr;
    QLabel* m_displaySizeLabel = nullptr;
    StepSpinBox* m_displaySizeSpin = nullptr;
    QLabel* m_pointsPerSegmentLabel = nullptr;
    StepSpinBox* m_pointsPerSegmentSpin = nullptr;
    QGroupBox* m_colouringGroup = nullptr;
    QButtonGroup* m_colouringButtons = nullptr;
    std::array<QPushButton*, 4> m_colourButtons{};
    std::array<ColourSwatch*, 4> m_colourSwatches{};
    QLabel* m_hintLabel = nullptr;
    QLabel* m_examplesLabel = nullptr;
    StepSpinBox* m_exampleSpin = nullptr;
    QLabel* m_statusLine = nullptr;
    QPointer<QDialog> m_guide;

    // The canvas of the frames; it keeps its pixel buffer while the drawing
    // area keeps its size, and the drawing area shows that buffer.
    RasterCanvas m_frameCanvas;
    AaCanvas m_antialiasedCanvas;  // the frames with "Kantenglättung"
    OutputOptions m_outputOptions;  // the export dialog's last choice
    bool m_activated = false;
    std::uint64_t m_framesDrawn = 0;
    std::uint64_t m_outlineBuilds = 0;
    QColor m_colourDialogColour{Qt::black};

    // The undo history; m_shown is the snapshot the window shows since the
    // last step (a drag starts from it, Esc returns to it).
    QUndoStack* m_undoStack = nullptr;
    SnapshotPtr m_shown;
    bool m_showingSnapshot = false;
    // The button of the last press or release on the drawing area.
    Qt::MouseButton m_viewButton = Qt::NoButton;
    bool m_escapeWatched = false;
    // Where the cursor last rested over the view (device pixels), while it is there.
    std::optional<QPoint> m_hoverAt;
    bool m_closeConfirmed = false;

    // The drawing mode: its tool bar and keys, and what the mouse is doing.
    enum class DrawingGesture { None, Stroke, Line, Ellipse, ShapeDrag, Move };
    struct DrawingState {
        DrawingGesture Gesture = DrawingGesture::None;
        std::vector<Point> Raw;  // the points of a freehand drag, in model units
        Point PressAt;           // model point of the press
        QPoint PressPixel;       // device pixel of the press
        bool MovedAway = false;  // the mouse has left the press (a drag, not a click)
        Decoration Original;     // a moved decoration as at the press
        std::vector<Point> ClickedShape;  // the corners of a shape being clicked
        std::optional<Point> Cursor;      // model point under the mouse (rubber band)
        std::optional<std::size_t> Selected;
    };
    DrawingToolBar* m_drawingToolBar = nullptr;
    QShortcut* m_drawingEscapeShortcut = nullptr;
    std::array<QShortcut*, 2> m_closeShapeShortcuts{};  // Return and Enter
    DrawingState m_drawing;
    bool m_viewDoubleClick = false;  // the last press on the drawing area was a double-click
    Qt::KeyboardModifiers m_viewModifiers;  // held at the last mouse event on the drawing area

    bool m_rememberSettings = false;
    QStringList m_recentFiles;
    std::unique_ptr<RecoveryStore> m_recovery;
    QTimer* m_recoveryTimer = nullptr;
};

}  // namespace tilora
