/*
 * Builds and runs the dialog that collects OutputOptions for exporting or printing, with a live
 * preview drawn from the design and the window's view settings. The constructor lays out the
 * controls and fills them once through setOptions. Only after that does it wire every control to a
 * shared handler that calls updateControls and then updatePreview, so the first fill does not
 * redraw once per control. options() reads the controls back into an OutputOptions, and setOptions
 * does the reverse. In print mode the "as shown" choice and the pixel-size entry are absent, so
 * the result always describes a chosen paper page.
 */
#include "shell/export_dialog.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shell/vector_output.hpp"

namespace tilora {

namespace {

// Side of the square preview label in pixels; the preview image itself is drawn 10 pixels smaller,
// at 250 × 250.
constexpr int kPreviewSize = 260;
// Order of the size combo's entries; each entry's data is the enum value as int, which options()
// casts back and setOptions looks up with findData.
const PaperSize kPapers[] = {PaperSize::None, PaperSize::A4, PaperSize::A3, PaperSize::A2, PaperSize::A1,
                             PaperSize::Letter};
// The offered resolutions; setOptions falls back to the second entry, 300 dpi, when the options
// hold any other value.
const int kDpis[] = {150, 300, 600};

// Shows a colour on a button in two ways: as "#" followed by its RrggbbText, and as a 16 × 16
// swatch filled with its red, green and blue channels.
void ShowColour(QPushButton* button, Color c) {
    button->setText(QStringLiteral("#%1").arg(QString::fromStdString(RrggbbText(c))));
    QPixmap swatch(16, 16);
    swatch.fill(QColor(int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c))));
    button->setIcon(QIcon(swatch));
}

}  // namespace

// The design is kept by reference, so it must outlive the dialog; the view settings are copied.
// Every widget and button group has this dialog or the chosen panel as its Qt parent, so it is
// deleted with the dialog.
ExportDialog::ExportDialog(QWidget* parent, const TileDesign& design, const ViewSettings& window,
                           const OutputOptions& initial, bool forPrint)
    : QDialog(parent), m_design(design), m_window(window), m_forPrint(forPrint) {
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(forPrint ? QStringLiteral("Drucken") : QStringLiteral("Bild exportieren"));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);

    m_asShownRadio = new QRadioButton(QStringLiteral("&wie angezeigt"), this);
    m_asShownRadio->setObjectName(QStringLiteral("asShownRadio"));
    m_asShownRadio->setToolTip(QStringLiteral("Genau das Bild der Zeichenfläche (PNG: dieselben Pixel)"));
    m_chosenRadio = new QRadioButton(QStringLiteral("&nach Wahl:"), this);
    m_chosenRadio->setObjectName(QStringLiteral("chosenRadio"));
    m_chosenRadio->setToolTip(QStringLiteral("Größe, Papier, Kachelgröße und Kanten selbst bestimmen"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_asShownRadio);
    modes->addButton(m_chosenRadio);
    left->addWidget(m_asShownRadio);
    left->addWidget(m_chosenRadio);
    // Hidden in print mode; the mode buttons still exist there, and options() and updateControls
    // ignore them through m_forPrint.
    m_asShownRadio->setVisible(!forPrint);
    m_chosenRadio->setVisible(!forPrint);

    m_chosenPanel = new QWidget(this);
    auto* form = new QFormLayout(m_chosenPanel);
    m_sizeCombo = new QComboBox(m_chosenPanel);
    m_sizeCombo->setObjectName(QStringLiteral("sizeCombo"));
    for (const PaperSize p : kPapers) {
        // For printing the pixel-size entry is left out, so the combo holds only paper sizes and
        // index 0 is A4.
        if (p == PaperSize::None && forPrint) continue;
        m_sizeCombo->addItem(p == PaperSize::None ? QStringLiteral("Größe in Pixeln") : QString::fromLatin1(PaperName(p)),
                             static_cast<int>(p));
    }
    form->addRow(QStringLiteral("&Format:"), m_sizeCombo);
    auto* pixels = new QHBoxLayout;
    m_widthSpin = new QSpinBox(m_chosenPanel);
    m_widthSpin->setObjectName(QStringLiteral("widthSpin"));
    // Both pixel spin boxes accept 1 to 60000; setValue clamps a zero or larger value from the
    // options into that range.
    m_widthSpin->setRange(1, 60000);
    m_heightSpin = new QSpinBox(m_chosenPanel);
    m_heightSpin->setObjectName(QStringLiteral("heightSpin"));
    m_heightSpin->setRange(1, 60000);
    pixels->addWidget(m_widthSpin);
    pixels->addWidget(new QLabel(QStringLiteral("×"), m_chosenPanel));
    pixels->addWidget(m_heightSpin);
    // A row whose field is a layout: the label's shortcut goes to its first field.
    const auto labelFor = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, m_chosenPanel);
        label->setBuddy(buddy);
        return label;
    };
    form->addRow(labelFor(QStringLiteral("&Pixel:"), m_widthSpin), pixels);
    m_landscapeCheck = new QCheckBox(QStringLiteral("&quer"), m_chosenPanel);
    m_landscapeCheck->setObjectName(QStringLiteral("landscapeCheck"));
    m_landscapeCheck->setToolTip(QStringLiteral("Das Papier liegend statt hoch"));
    form->addRow(QString(), m_landscapeCheck);
    m_marginSpin = new QDoubleSpinBox(m_chosenPanel);
    m_marginSpin->setObjectName(QStringLiteral("marginSpin"));
    m_marginSpin->setRange(0, 100);
    m_marginSpin->setSuffix(QStringLiteral(" mm"));
    m_marginSpin->setToolTip(QStringLiteral("Weißer Rand rund um die Parkettierung"));
    form->addRow(QStringLiteral("&Rand:"), m_marginSpin);
    m_dpiCombo = new QComboBox(m_chosenPanel);
    m_dpiCombo->setObjectName(QStringLiteral("dpiCombo"));
    for (const int d : kDpis) m_dpiCombo->addItem(QStringLiteral("%1 dpi").arg(d), d);
    form->addRow(QStringLiteral("&Auflösung:"), m_dpiCombo);
    // The tile-size radio and its spin box share one row, and "wie im Fenster" sits on the next
    // row; both radios form one exclusive group.
    auto* tile = new QHBoxLayout;
    m_tileMmRadio = new QRadioButton(QStringLiteral("&mm je Kachelkante:"), m_chosenPanel);
    m_tileMmRadio->setObjectName(QStringLiteral("tileMmRadio"));
    m_tileMmSpin = new QDoubleSpinBox(m_chosenPanel);
    m_tileMmSpin->setObjectName(QStringLiteral("tileMmSpin"));
    m_tileMmSpin->setRange(1, 2000);
    m_tileMmSpin->setSuffix(QStringLiteral(" mm"));
    m_windowScaleRadio = new QRadioButton(QStringLiteral("wie im &Fenster"), m_chosenPanel);
    m_windowScaleRadio->setObjectName(QStringLiteral("windowScaleRadio"));
    m_windowScaleRadio->setToolTip(QStringLiteral("Der Maßstab der Darstellungsgröße (ein Bildschirmpixel als 1/96 Zoll)"));
    auto* scales = new QButtonGroup(this);
    scales->addButton(m_tileMmRadio);
    scales->addButton(m_windowScaleRadio);
    tile->addWidget(m_tileMmRadio);
    tile->addWidget(m_tileMmSpin);
    form->addRow(QStringLiteral("Kachelgröße:"), tile);
    form->addRow(QString(), m_windowScaleRadio);
    auto* border = new QHBoxLayout;
    m_borderWidthSpin = new QDoubleSpinBox(m_chosenPanel);
    m_borderWidthSpin->setObjectName(QStringLiteral("borderWidthSpin"));
    m_borderWidthSpin->setRange(0, 100);
    m_borderWidthSpin->setSingleStep(0.5);
    m_borderWidthSpin->setSuffix(QStringLiteral(" px"));
    m_borderWidthSpin->setToolTip(QStringLiteral("Breite der Kachelkanten in Pixeln der Ausgabe; 0 = keine Kanten"));
    m_borderColourButton = new QPushButton(m_chosenPanel);
    m_borderColourButton->setObjectName(QStringLiteral("borderColourButton"));
    m_borderColourButton->setToolTip(QStringLiteral("Farbe der Kachelkanten wählen"));
    border->addWidget(m_borderWidthSpin);
    border->addWidget(m_borderColourButton);
    form->addRow(labelFor(QStringLiteral("&Kanten:"), m_borderWidthSpin), border);
    m_antialiasCheck = new QCheckBox(QStringLiteral("Kanten&glättung"), m_chosenPanel);
    m_antialiasCheck->setObjectName(QStringLiteral("antialiasCheck"));
    m_smoothCheck = new QCheckBox(QStringLiteral("Kanten als K&urven"), m_chosenPanel);
    m_smoothCheck->setObjectName(QStringLiteral("smoothCheck"));
    m_handlesCheck = new QCheckBox(QStringLiteral("&Hilfspunkte"), m_chosenPanel);
    m_handlesCheck->setObjectName(QStringLiteral("handlesCheck"));
    m_outlineCheck = new QCheckBox(QStringLiteral("Anfangs&masche"), m_chosenPanel);
    m_outlineCheck->setObjectName(QStringLiteral("outlineCheck"));
    form->addRow(QString(), m_antialiasCheck);
    form->addRow(QString(), m_smoothCheck);
    form->addRow(QString(), m_handlesCheck);
    form->addRow(QString(), m_outlineCheck);
    left->addWidget(m_chosenPanel);

    // Accept and cancel map to QDialog's accept and reject, which end exec() in RunExportDialog.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(forPrint ? QStringLiteral("&Weiter…") : QStringLiteral("&Weiter…"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    left->addStretch(1);
    left->addWidget(buttons);

    auto* previewBox = new QGroupBox(QStringLiteral("Vorschau"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_previewLabel = new QLabel(previewBox);
    m_previewLabel->setObjectName(QStringLiteral("previewLabel"));
    m_previewLabel->setFixedSize(kPreviewSize, kPreviewSize);
    m_previewLabel->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(m_previewLabel);
    columns->addWidget(previewBox);

    // Runs before the signal connections below exist, so no handler fires during the fill;
    // setOptions updates the controls and the preview once at its end.
    setOptions(initial);

    // Every change first enables or disables controls, then redraws the preview from options(),
    // which reads the controls just updated.
    const auto changed = [this] {
        updateControls();
        updatePreview();
    };
    connect(modes, &QButtonGroup::buttonToggled, this, changed);
    connect(scales, &QButtonGroup::buttonToggled, this, changed);
    connect(m_sizeCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(m_dpiCombo, &QComboBox::currentIndexChanged, this, changed);
    for (QSpinBox* s : {m_widthSpin, m_heightSpin}) connect(s, &QSpinBox::valueChanged, this, changed);
    for (QDoubleSpinBox* s : {m_marginSpin, m_tileMmSpin, m_borderWidthSpin})
        connect(s, &QDoubleSpinBox::valueChanged, this, changed);
    for (QCheckBox* c : {m_landscapeCheck, m_antialiasCheck, m_smoothCheck, m_handlesCheck, m_outlineCheck})
        connect(c, &QCheckBox::toggled, this, changed);
    // QColorDialog returns an invalid colour when cancelled, and then the earlier border colour
    // stays. Otherwise the colour is stored as a Color built from its red, green and blue
    // channels, and the button and the preview are refreshed.
    connect(m_borderColourButton, &QPushButton::clicked, this, [this, changed] {
        const QColor c = QColorDialog::getColor(
            QColor(int(RedOf(m_borderColour)), int(GreenOf(m_borderColour)), int(BlueOf(m_borderColour))), this);
        if (!c.isValid()) return;
        m_borderColour = ColorFromRgb(uint32_t(c.red()), uint32_t(c.green()), uint32_t(c.blue()));
        ShowColour(m_borderColourButton, m_borderColour);
        changed();
    });
}

void ExportDialog::setOptions(const OutputOptions& o) {
    const QSignalBlocker block(this);
    // The two radios are always set to opposite states; in print mode "nach Wahl" is checked
    // whatever AsShown holds.
    m_asShownRadio->setChecked(o.AsShown && !m_forPrint);
    m_chosenRadio->setChecked(!o.AsShown || m_forPrint);
    int sizeIndex = m_sizeCombo->findData(static_cast<int>(o.Paper));
    // A paper that is not in the combo falls back to the first entry: "Größe in Pixeln" for
    // export, and A4 for printing, where the pixel entry is absent.
    m_sizeCombo->setCurrentIndex(sizeIndex >= 0 ? sizeIndex : 0);
    m_widthSpin->setValue(o.PixelWidth);
    m_heightSpin->setValue(o.PixelHeight);
    m_landscapeCheck->setChecked(o.Landscape);
    m_marginSpin->setValue(o.MarginMm);
    const int dpiIndex = m_dpiCombo->findData(o.Dpi);
    m_dpiCombo->setCurrentIndex(dpiIndex >= 0 ? dpiIndex : 1);
    // A TileMm of zero or less stands for the window's scale. The spin box still shows 40 mm then,
    // so switching to the mm radio starts from that value; options() writes 0 back while the
    // window-scale radio is checked.
    m_tileMmRadio->setChecked(o.TileMm > 0);
    m_windowScaleRadio->setChecked(o.TileMm <= 0);
    m_tileMmSpin->setValue(o.TileMm > 0 ? o.TileMm : 40);
    m_borderWidthSpin->setValue(o.BorderWidth);
    m_borderColour = o.BorderColour;
    ShowColour(m_borderColourButton, m_borderColour);
    m_antialiasCheck->setChecked(o.Antialias);
    m_smoothCheck->setChecked(o.SmoothEdges);
    m_handlesCheck->setChecked(o.ShowHandles);
    m_outlineCheck->setChecked(o.ShowBaseOutline);
    updateControls();
    updatePreview();
}

OutputOptions ExportDialog::options() const {
    OutputOptions o;
    // AsShown is false in print mode even if the hidden radio is checked.
    o.AsShown = !m_forPrint && m_asShownRadio->isChecked();
    o.Paper = static_cast<PaperSize>(m_sizeCombo->currentData().toInt());
    o.PixelWidth = m_widthSpin->value();
    o.PixelHeight = m_heightSpin->value();
    o.Landscape = m_landscapeCheck->isChecked();
    o.MarginMm = m_marginSpin->value();
    o.Dpi = m_dpiCombo->currentData().toInt();
    // 0 encodes "wie im Fenster", the same value setOptions reads as window scale.
    o.TileMm = m_tileMmRadio->isChecked() ? m_tileMmSpin->value() : 0;
    o.BorderWidth = m_borderWidthSpin->value();
    o.BorderColour = m_borderColour;
    o.Antialias = m_antialiasCheck->isChecked();
    o.SmoothEdges = m_smoothCheck->isChecked();
    o.ShowHandles = m_handlesCheck->isChecked();
    o.ShowBaseOutline = m_outlineCheck->isChecked();
    return o;
}

// Only changes which controls are enabled, never their values. Example: with A3 chosen, the pixel
// spins are disabled and landscape and margin are enabled; with "Größe in Pixeln" it is the other
// way round. The whole chosen panel is enabled in print mode or when "nach Wahl" is checked.
void ExportDialog::updateControls() {
    m_chosenPanel->setEnabled(m_forPrint || m_chosenRadio->isChecked());
    const bool paper = static_cast<PaperSize>(m_sizeCombo->currentData().toInt()) != PaperSize::None;
    m_widthSpin->setEnabled(!paper);
    m_heightSpin->setEnabled(!paper);
    m_landscapeCheck->setEnabled(paper);
    m_marginSpin->setEnabled(paper);
    m_tileMmSpin->setEnabled(m_tileMmRadio->isChecked());
}

void ExportDialog::updatePreview() {
    OutputOptions o = options();
    // In "as shown" mode the chosen settings are overridden for the preview only, so that it
    // matches the canvas. It uses the window's pixel size and scale, a 1-pixel black border
    // without anti-aliasing, and the window's own flags for smooth edges, helpers and base
    // outline. options() still returns the values of the controls.
    if (o.AsShown) {
        // the window's frame as it is
        o.Paper = PaperSize::None;
        o.PixelWidth = m_window.Width;
        o.PixelHeight = m_window.Height;
        o.TileMm = 0;
        o.BorderWidth = 1;
        o.BorderColour = kBlack;
        o.Antialias = false;
        o.SmoothEdges = m_window.SmoothEdges;
        o.ShowHandles = m_window.ShowHandles;
        o.ShowBaseOutline = m_window.ShowBaseOutline;
    }
    // Kept in m_previewImage for preview(). At 250 × 250 it leaves a 5-pixel gap on each side
    // inside the centred 260-pixel label.
    m_previewImage = RenderPagePreview(m_design, m_window, o, kPreviewSize - 10, kPreviewSize - 10);
    QImage framed = m_previewImage;
    m_previewLabel->setPixmap(QPixmap::fromImage(framed));
}

std::optional<OutputOptions> RunExportDialog(QWidget* parent, const TileDesign& design, const ViewSettings& window,
                                             const OutputOptions& initial, bool forPrint) {
    // The dialog lives on the stack, and its options are read after exec() returns Accepted and
    // before it is destroyed. Cancel, Escape or closing the window all give nullopt.
    ExportDialog dialog(parent, design, window, initial, forPrint);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.options();
}

}  // namespace tilora
