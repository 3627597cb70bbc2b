// The main window: the side panel with all settings, the drawing area, and
// the handlers that tie them to the program state and the core.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "edit/editing.hpp"
#include "model/design.hpp"
#include "render/frame.hpp"
#include "raster/raster_canvas.hpp"
#include "shell/widgets.hpp"
#include "storage/tile_file.hpp"

namespace tilora {

inline constexpr const char* kProgramTitle = "Tilora-Heesch-Konstruktionen";

// The dialogs the window opens. Each is a replaceable function so that the
// window can be driven without modal loops (tests replace them).
struct WindowDialogs {
    // The colour picker, opened with the given colour; nullopt when cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> PickColor;
    // The open and save dialogs; an empty string when cancelled.
    std::function<QString(QWidget* parent)> OpenFileName;
    std::function<QString(QWidget* parent)> SaveFileName;
    // The export dialog ("PNG-Bild (*.png)", "SVG-Grafik (*.svg)"); the file
    // name gets the chosen filter's extension when it has none.
    std::function<QString(QWidget* parent)> ExportFileName;
    // An error report with the program's title and an error icon.
    std::function<void(QWidget* parent, const QString& message)> ShowError;
};

// The standard dialogs (file filter "Tilora (*.tlr)", default suffix "tlr";
// the save dialog asks before replacing a file).
WindowDialogs StandardDialogs();

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    MainWindow();

    // The design, the display scale and the editor's state; the window owns
    // them and hands them to the core.
    TileDesign State;
    double DisplayScale = 1.0;
    EditorState Editor;
    bool PaintSuppressed = false;
    WindowDialogs Dialogs = StandardDialogs();

    // Controls, named as in the window's design.
    QWidget* centralPanel = nullptr;
    QWidget* sidePanel = nullptr;
    TilingView* tilingView = nullptr;
    QLabel* typeHeading = nullptr;
    QToolButton* loadButton = nullptr;
    QToolButton* saveButton = nullptr;
    QToolButton* exportButton = nullptr;
    TypeListWidget* typeList = nullptr;
    QCheckBox* showBaseOutlineCheck = nullptr;
    QCheckBox* showHandlesCheck = nullptr;
    QLabel* displaySizeLabel = nullptr;
    StepSpinBox* displaySizeSpin = nullptr;
    QLabel* pointsPerSegmentLabel = nullptr;
    StepSpinBox* pointsPerSegmentSpin = nullptr;
    QGroupBox* colouringGroup = nullptr;
    QButtonGroup* colouringButtons = nullptr;
    std::array<QPushButton*, 4> colourButtons{};
    std::array<ColourSwatch*, 4> colourSwatches{};
    QLabel* hintLabel = nullptr;
    QLabel* examplesLabel = nullptr;
    StepSpinBox* exampleSpin = nullptr;

    // Handlers.
    void activate();
    void typeSelected();
    void exampleChanged();
    void pointsPerSegmentChanged();
    void displaySizeChanged();
    void chooseColour(int k);  // k = 1..4
    void loadTile();
    void saveTile();
    void exportImage();
    void paintTiling();
    void mousePressed(int x, int y);
    void mouseMoved(int x, int y);
    void mouseReleased();

    // The colour (0x00BBGGRR) of pixel (x, y) of the frame last shown;
    // white outside it.
    Color PixelAt(int x, int y) const;
    // How many frames have been drawn so far.
    std::uint64_t FramesDrawn() const { return framesDrawn_; }
    // The colour the colour picker opens with next.
    QColor lastPickedColour() const { return colorDialogColor_; }
    // The settings the next frame is drawn with.
    ViewSettings CurrentFrameSettings() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BindEvents();
    void DrawFrame();
    // Selects the typeList entry of type t without raising its event.
    void SelectTypeEntry(int t);
    // Steps 3 to 12 of a load, with a tile that has been read and checked.
    void ApplyTile(const TileData& tile, bool letPendingEventsRun);

    // The canvas of the frames; it keeps its pixel buffer while the drawing
    // area keeps its size, and the drawing area shows that buffer.
    RasterCanvas frameCanvas_;
    bool activated_ = false;
    std::uint64_t framesDrawn_ = 0;
    QColor colorDialogColor_{Qt::black};
};

}  // namespace tilora
