// The export dialog (Datei → Bild exportieren…) and the page dialog before
// printing: "wie angezeigt" or a chosen output — size in pixels or a paper
// page with margins and resolution, the tile's size, borders, anti-aliasing,
// smooth edges, helpers — with a preview of the page.
#pragma once

#include <QDialog>
#include <optional>

#include "model/design.hpp"
#include "model/view.hpp"
#include "shell/output_options.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tilora {

class ExportDialog final : public QDialog {
    Q_OBJECT
public:
    // forPrint: no "wie angezeigt" and no size in pixels (a printer has paper).
    ExportDialog(QWidget* parent, const TileDesign& design, const ViewSettings& window,
                 const OutputOptions& initial, bool forPrint);

    OutputOptions options() const;
    void setOptions(const OutputOptions& options);
    // The preview as last drawn.
    QImage preview() const { return m_previewImage; }

private:
    void updateControls();
    void updatePreview();

    const TileDesign& m_design;
    ViewSettings m_window;
    bool m_forPrint;
    Color m_borderColour = kBlack;
    QImage m_previewImage;

    QRadioButton* m_asShownRadio = nullptr;
    QRadioButton* m_chosenRadio = nullptr;
    QComboBox* m_sizeCombo = nullptr;  // "Größe in Pixeln", A4, A3, A2, A1, Letter
    QSpinBox* m_widthSpin = nullptr;
    QSpinBox* m_heightSpin = nullptr;
    QCheckBox* m_landscapeCheck = nullptr;
    QDoubleSpinBox* m_marginSpin = nullptr;
    QComboBox* m_dpiCombo = nullptr;
    QRadioButton* m_tileMmRadio = nullptr;
    QRadioButton* m_windowScaleRadio = nullptr;
    QDoubleSpinBox* m_tileMmSpin = nullptr;
    QDoubleSpinBox* m_borderWidthSpin = nullptr;
    QPushButton* m_borderColourButton = nullptr;
    QCheckBox* m_antialiasCheck = nullptr;
    QCheckBox* m_smoothCheck = nullptr;
    QCheckBox* m_handlesCheck = nullptr;
    QCheckBox* m_outlineCheck = nullptr;
    QLabel* m_previewLabel = nullptr;
    QWidget* m_chosenPanel = nullptr;
};

// Runs the dialog modally; nullopt when cancelled.
std::optional<OutputOptions> RunExportDialog(QWidget* parent, const TileDesign& design, const ViewSettings& window,
                                             const OutputOptions& initial, bool forPrint);

}  // namespace tilora
