#include "shell/main_window.hpp"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <algorithm>
#include <string_view>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "shell/export.hpp"
#include "shell/glyphs.hpp"
#include "shell/qpainter_canvas.hpp"
#include "storage/examples.hpp"

// The resources of a static library are registered by hand.
static void InitShellResources() { Q_INIT_RESOURCE(tilora); }

namespace tilora {

namespace {

constexpr int kClientWidth = 1059;
constexpr int kClientHeight = 653;
constexpr int kOuterWidth = 1075;
constexpr int kOuterHeight = 692;
constexpr int kSidePanelWidth = 233;
constexpr int kListItemHeight = 14;
const char* const kFileFilter = "Tilora (*.tlr)";
const char* const kFileSuffix = "tlr";

QString U(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Verdana at a character height of 12 pixels, or a close substitute.
QFont PanelFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), QStringLiteral("Bitstream Vera Sans")});
    f.setPixelSize(12);
    return f;
}

// A label at its design place; it grows to the right when the font in use
// needs more room than the design gave it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect r) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    const QSize need = l->sizeHint();
    l->resize(std::max(r.width(), need.width()), std::max(r.height(), need.height()));
    return l;
}

QIcon ProgramIcon() {
    InitShellResources();
    QSvgRenderer svg(QStringLiteral(":/tilora/tilora.svg"));
    QIcon icon;
    if (!svg.isValid()) return icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Runs an open or save dialog with the given filters; the default suffix
// follows the chosen filter. A save dialog asks before replacing a file.
// Returns the chosen file, or an empty string when cancelled.
QString RunFileDialog(QWidget* parent, bool save, const QStringList& filters, const QStringList& suffixes) {
    QFileDialog dlg(parent);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
    dlg.setDefaultSuffix(suffixes.front());
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString& filter) {
        const qsizetype k = filters.indexOf(filter);
        if (k >= 0 && k < suffixes.size()) dlg.setDefaultSuffix(suffixes[k]);
    });
    if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().front();
}

}  // namespace

WindowDialogs StandardDialogs() {
    WindowDialogs d;
    d.PickColor = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, parent);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    const QStringList tileFilter{QString::fromLatin1(kFileFilter)};
    const QStringList tileSuffix{QString::fromLatin1(kFileSuffix)};
    d.OpenFileName = [=](QWidget* parent) { return RunFileDialog(parent, false, tileFilter, tileSuffix); };
    d.SaveFileName = [=](QWidget* parent) { return RunFileDialog(parent, true, tileFilter, tileSuffix); };
    d.ExportFileName = [](QWidget* parent) {
        return RunFileDialog(parent, true, {QStringLiteral("PNG-Bild (*.png)"), QStringLiteral("SVG-Grafik (*.svg)")},
                             {QStringLiteral("png"), QStringLiteral("svg")});
    };
    d.ShowError = [](QWidget* parent, const QString& message) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kProgramTitle), message, QMessageBox::Ok,
                        parent);
        box.exec();
    };
    return d;
}

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("TiloraForm1"));
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    setWindowIcon(ProgramIcon());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    BuildControls();
    BindEvents();

    resize(kClientWidth, kClientHeight);
    if (const QScreen* s = screen()) {
        const QRect a = s->availableGeometry();
        move(a.x() + (a.width() - kOuterWidth) / 2, a.y() + (a.height() - kOuterHeight) / 2);
    }
}

void MainWindow::BuildControls() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    centralPanel = new QWidget(this);
    centralPanel->setObjectName(QStringLiteral("centralPanel"));
    centralPanel->setFont(PanelFont());
    outer->addWidget(centralPanel);

    auto* row = new QHBoxLayout(centralPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidePanel = new QWidget(centralPanel);
    sidePanel->setObjectName(QStringLiteral("sidePanel"));
    sidePanel->setFixedWidth(kSidePanelWidth);
    sidePanel->setAutoFillBackground(true);
    QPalette grey = sidePanel->palette();
    grey.setColor(QPalette::Window, QColor(240, 240, 240));
    sidePanel->setPalette(grey);
    row->addWidget(sidePanel);

    tilingView = new TilingView(centralPanel);
    tilingView->setObjectName(QStringLiteral("tilingView"));
    tilingView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(tilingView, 1);

    QWidget* p = sidePanel;

    typeHeading = MakeLabel(p, "typeHeading", QStringLiteral("Heesch-Typ"), QRect(16, 20, 78, 14));
    QFont bold = typeHeading->font();
    bold.setBold(true);
    typeHeading->setFont(bold);
    typeHeading->resize(std::max(78, typeHeading->sizeHint().width()), 14);
    QPalette navy = typeHeading->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    typeHeading->setPalette(navy);

    auto makePictureButton = [p](const char* name, const QPixmap& glyph, const QString& hint, QRect r) {
        auto* b = new QToolButton(p);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setIcon(QIcon(glyph));
        b->setIconSize(glyph.size());
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(r);
        return b;
    };
    loadButton = makePictureButton("loadButton", LoadGlyph(), QStringLiteral("Daten laden"), QRect(173, 18, 23, 23));
    saveButton = makePictureButton("saveButton", SaveGlyph(), QStringLiteral("Daten speichern"),
                                 QRect(196, 18, 23, 23));
    exportButton = makePictureButton("exportButton", ExportGlyph(), QStringLiteral("Bild exportieren"),
                                 QRect(150, 18, 23, 23));

    typeList = new TypeListWidget(p);
    typeList->setObjectName(QStringLiteral("typeList"));
    typeList->setGeometry(16, 48, 201, 172);
    typeList->setUniformItemSizes(true);
    for (std::string_view label : SortedLabels()) {
        auto* item = new QListWidgetItem(U(label), typeList);
        item->setSizeHint(QSize(0, kListItemHeight));
    }

    showBaseOutlineCheck = new QCheckBox(QStringLiteral("Anfangsmasche anzeigen"), p);
    showBaseOutlineCheck->setObjectName(QStringLiteral("showBaseOutlineCheck"));
    showBaseOutlineCheck->setGeometry(24, 232, 185, 17);
    showBaseOutlineCheck->setChecked(true);

    showHandlesCheck = new QCheckBox(QStringLiteral("Hilfspunkte anzeigen"), p);
    showHandlesCheck->setObjectName(QStringLiteral("showHandlesCheck"));
    showHandlesCheck->setGeometry(24, 252, 185, 17);
    showHandlesCheck->setChecked(true);

    displaySizeLabel = MakeLabel(p, "displaySizeLabel", QStringLiteral("Darstellungsgröße"), QRect(24, 280, 115, 14));
    displaySizeSpin = new StepSpinBox(3, 12, 5, p);
    displaySizeSpin->setObjectName(QStringLiteral("displaySizeSpin"));
    displaySizeSpin->setGeometry(152, 276, 57, 23);

    pointsPerSegmentLabel = MakeLabel(p, "pointsPerSegmentLabel", QStringLiteral("Punkte je Strecke"), QRect(24, 304, 111, 14));
    pointsPerSegmentSpin = new StepSpinBox(7, 19, 9, p);
    pointsPerSegmentSpin->setObjectName(QStringLiteral("pointsPerSegmentSpin"));
    pointsPerSegmentSpin->setGeometry(152, 302, 57, 23);

    colouringGroup = new QGroupBox(QStringLiteral("Färbung"), p);
    colouringGroup->setObjectName(QStringLiteral("colouringGroup"));
    colouringGroup->setGeometry(24, 328, 185, 73);
    colouringButtons = new QButtonGroup(colouringGroup);
    const QString items[3] = {QStringLiteral("keine Färbung"), QStringLiteral("Farbabstufung"),
                              QStringLiteral("Einzelfarben")};
    // The items share the room below the group's title evenly.
    auto* column = new QVBoxLayout(colouringGroup);
    column->setContentsMargins(8, 0, 4, 2);
    column->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(items[i], colouringGroup);
        rb->setObjectName(QStringLiteral("colouringGroupItem%1").arg(i));
        column->addWidget(rb);
        colouringButtons->addButton(rb, i);
    }
    colouringButtons->button(kGradient)->setChecked(true);

    const QPoint buttonPos[4] = {{16, 416}, {120, 416}, {16, 448}, {120, 448}};
    for (int k = 0; k < 4; ++k) {
        colourButtons[k] = new QPushButton(QStringLiteral("Farbe %1").arg(k + 1), p);
        colourButtons[k]->setObjectName(QStringLiteral("colourButtons%1").arg(k + 1));
        colourButtons[k]->setGeometry(QRect(buttonPos[k], QSize(65, 25)));
        colourSwatches[k] = new ColourSwatch(p);
        colourSwatches[k]->setObjectName(QStringLiteral("colourSwatches%1").arg(k + 1));
        colourSwatches[k]->setGeometry(QRect(buttonPos[k] + QPoint(72, 0), QSize(25, 25)));
    }

    hintLabel = MakeLabel(p, "hintLabel",
                       QStringLiteral("Verschieben der blauen Hilfs-\npunkte mit der Maus verändert \ndie Maschen"),
                       QRect(16, 488, 199, 42));

    examplesLabel = MakeLabel(p, "examplesLabel", QStringLiteral("Beispiele"), QRect(24, 544, 56, 14));
    exampleSpin = new StepSpinBox(1, kExampleCount, 1, p);
    exampleSpin->setObjectName(QStringLiteral("exampleSpin"));
    exampleSpin->setGeometry(88, 540, 49, 23);

    // Keyboard focus order.
    QWidget* order[] = {typeList,
                        showHandlesCheck,
                        showBaseOutlineCheck,
                        colouringButtons->button(0),
                        colouringButtons->button(1),
                        colouringButtons->button(2),
                        colourButtons[0],
                        colourButtons[1],
                        colourButtons[2],
                        colourButtons[3],
                        exampleSpin,
                        pointsPerSegmentSpin,
                        displaySizeSpin};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainWindow::BindEvents() {
    connect(typeList, &TypeListWidget::UserSelectionChanged, this, [this] { typeSelected(); });
    connect(showHandlesCheck, &QCheckBox::toggled, this, [this] { paintTiling(); });
    connect(showBaseOutlineCheck, &QCheckBox::toggled, this, [this] { paintTiling(); });
    connect(colouringButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) paintTiling();
    });
    connect(exampleSpin, &QSpinBox::valueChanged, this, [this] { exampleChanged(); });
    connect(pointsPerSegmentSpin, &QSpinBox::valueChanged, this, [this] { pointsPerSegmentChanged(); });
    connect(displaySizeSpin, &QSpinBox::valueChanged, this, [this] { displaySizeChanged(); });
    for (int k = 0; k < 4; ++k)
        connect(colourButtons[k], &QPushButton::clicked, this, [this, k] { chooseColour(k + 1); });
    connect(loadButton, &QToolButton::clicked, this, [this] { loadTile(); });
    connect(saveButton, &QToolButton::clicked, this, [this] { saveTile(); });
    connect(exportButton, &QToolButton::clicked, this, [this] { exportImage(); });

    tilingView->OnPaint = [this] {
        // The toolkit's own repaints (after a resize) get a full frame too.
        if (activated_ && !PaintSuppressed && tilingView->Frame().size() != tilingView->size()) DrawFrame();
    };
    tilingView->OnMouseDown = [this](int x, int y) { mousePressed(x, y); };
    tilingView->OnMouseMove = [this](int x, int y) { mouseMoved(x, y); };
    tilingView->OnMouseUp = [this](int, int) { mouseReleased(); };
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!activated_) {
        activated_ = true;
        activate();
    }
}

void MainWindow::activate() {
    typeList->SelectFromCode(0);
    SetPointsPerSegment(State, pointsPerSegmentSpin->value());
    DisplayScale = 1.0;
    for (int k = 0; k < 4; ++k) colourSwatches[k]->SetFillColor(State.TileColors[k]);
    InitLatticeConstants(State);
    Editor.DragIndex = 0;
    PaintSuppressed = false;
    typeSelected();
}

void MainWindow::typeSelected() {
    const QByteArray label = typeList->SelectedText().toUtf8();
    Editor.DragIndex = 0;
    BuildInitialOutline(State, TypeLabelPosition(std::string_view(label.constData(), label.size())));
    paintTiling();
}

void MainWindow::pointsPerSegmentChanged() {
    SetPointsPerSegment(State, pointsPerSegmentSpin->value());
    typeSelected();
}

void MainWindow::displaySizeChanged() {
    DisplayScale = DisplayScaleOf(displaySizeSpin->value());
    paintTiling();
}

void MainWindow::chooseColour(int k) {
    const std::optional<QColor> chosen = Dialogs.PickColor(this, colorDialogColor_);
    if (!chosen || !chosen->isValid()) return;
    colorDialogColor_ = *chosen;
    const Color c = FromQRgb(chosen->rgb());
    State.TileColors[k - 1] = c;
    colourSwatches[k - 1]->SetFillColor(c);
    paintTiling();
}

void MainWindow::SelectTypeEntry(int t) {
    if (t < 1 || t > kTypeCount) return;
    const QString label = U(TypeLabels()[static_cast<std::size_t>(t - 1)]);
    for (int row = 0; row < typeList->count(); ++row) {
        if (typeList->item(row)->text() == label) {
            typeList->SelectFromCode(row);
            return;
        }
    }
}

void MainWindow::ApplyTile(const TileData& tile, bool letPendingEventsRun) {
    State.TileType = tile.TileType;
    PaintSuppressed = true;
    if (letPendingEventsRun) QCoreApplication::processEvents();
    SelectTypeEntry(tile.TileType);
    // Runs pointsPerSegmentChanged (which rebuilds the outline) if the shown value
    // changes. The spin edit keeps the value within its range, and the state
    // takes the value it shows, so an out-of-range stored number never
    // reaches the outline layout.
    pointsPerSegmentSpin->setValue(tile.PointsPerSegment);
    SetPointsPerSegment(State, pointsPerSegmentSpin->value());
    typeSelected();
    PaintSuppressed = false;
    State.LastPointIndex = tile.LastPointIndex;
    const int count = std::min<int>({tile.LastPointIndex + 1, static_cast<int>(tile.Points.size()), kOutlineCapacity});
    for (int i = 0; i < count; ++i) State.Outline[static_cast<std::size_t>(i)] = tile.Points[static_cast<std::size_t>(i)];
    paintTiling();
}

void MainWindow::loadTile() {
    const QString path = Dialogs.OpenFileName(this);
    if (path.isEmpty()) return;
    // The whole file is read and checked before anything changes.
    const TileResult r = LoadTileFile(LocalPath(path));
    if (!r.tile) {
        Dialogs.ShowError(this, QString::fromStdString(r.error));
        return;
    }
    ApplyTile(*r.tile, false);
}

void MainWindow::saveTile() {
    const QString path = Dialogs.SaveFileName(this);
    if (path.isEmpty()) return;
    const std::string error = SaveTileFile(LocalPath(path), State);
    if (!error.empty()) Dialogs.ShowError(this, QString::fromStdString(error));
}

// Writes the frame the drawing area shows: as PNG the same pixels, as SVG the
// same frame drawn as vectors.
void MainWindow::exportImage() {
    const QString path = Dialogs.ExportFileName(this);
    if (path.isEmpty()) return;
    QString error;
    switch (ExportFormatOf(path)) {
        case ExportFormat::Png: error = SavePng(tilingView->Frame(), path); break;
        case ExportFormat::Svg: error = SaveSvg(State, CurrentFrameSettings(), path); break;
        case ExportFormat::Unknown:
            error = QStringLiteral("„%1“: Bilder werden als PNG (.png) oder SVG (.svg) exportiert.").arg(path);
            break;
    }
    if (!error.isEmpty()) Dialogs.ShowError(this, error);
}

void MainWindow::exampleChanged() { ApplyTile(Example(exampleSpin->value()), true); }

ViewSettings MainWindow::CurrentFrameSettings() const {
    ViewSettings s;
    s.Width = tilingView->width();
    s.Height = tilingView->height();
    s.DisplayScale = DisplayScale;
    s.Colouring = colouringButtons->checkedId();
    s.ShowHandles = showHandlesCheck->isChecked();
    s.ShowBaseOutline = showBaseOutlineCheck->isChecked();
    return s;
}

// One complete frame into the off-screen canvas the size of the drawing
// area, which the drawing area then shows in one step.
void MainWindow::DrawFrame() {
    const ViewSettings settings = CurrentFrameSettings();
    frameCanvas_.Reset(settings.Width, settings.Height);
    PaintFrame(State, settings, frameCanvas_);
    uchar* bits = reinterpret_cast<uchar*>(frameCanvas_.Pixels());
    const QImage& shown = tilingView->Frame();
    if (shown.constBits() != bits || shown.width() != settings.Width || shown.height() != settings.Height) {
        // A new view only when the buffer changed (a resize); the pixels are not copied.
        tilingView->SetFrame(QImage(bits, settings.Width, settings.Height,
                                   static_cast<qsizetype>(settings.Width) * 4, QImage::Format_RGB32));
    }
    ++framesDrawn_;
}

void MainWindow::paintTiling() {
    if (PaintSuppressed) return;
    DrawFrame();
    tilingView->repaint();
}

Color MainWindow::PixelAt(int x, int y) const {
    const QImage& frame = tilingView->Frame();
    if (!frame.valid(x, y)) return kWhite;
    return FromQRgb(frame.pixel(x, y));
}

void MainWindow::mousePressed(int x, int y) {
    HandlePress(Editor, State, CurrentFrameSettings(), x, y, PixelAt(x, y));
}

void MainWindow::mouseMoved(int x, int y) {
    if (DragStep(Editor, State, CurrentFrameSettings(), x, y)) paintTiling();
}

void MainWindow::mouseReleased() {
    if (HandleRelease(Editor)) paintTiling();
}

}  // namespace tilora
