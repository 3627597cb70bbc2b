/*
 * Builds the main window as a fixed-geometry side panel of controls beside a drawing area, and
 * routes each control's signal to a handler that updates the shared ProgramState and redraws. The
 * constructor builds the widgets before it binds their events. The first show runs FormActivate,
 * which seeds the state from the controls and draws the first frame. Every redraw goes through
 * DrawFrame, which renders into an off-screen canvas that the drawing area shows without copying.
 * PaintSuppressed lets ApplyTile change several controls while holding back the redraws their
 * signals would start, and file choices and error messages go through the replaceable Dialogs
 * callbacks.
 */
#include "shell/utilora.hpp"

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

// The client size the constructor resizes to; the outer sizes below stand for the window with its
// frame and are used only to centre it on the screen.
constexpr int kClientWidth = 1059;
constexpr int kClientHeight = 653;
constexpr int kOuterWidth = 1075;
constexpr int kOuterHeight = 692;
constexpr int kSidePanelWidth = 233;
// Row height given to every list item's size hint, so the list keeps compact rows whatever the
// font.
constexpr int kListItemHeight = 14;
// The open and save dialogs offer only this filter, and the suffix is appended when the user types
// a name without an ending.
const char* const kFileFilter = "Tilora (*.tlr)";
const char* const kFileSuffix = "tlr";

// Uses the view's explicit length, so the text need not be null-terminated.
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
    // The label never shrinks below its design rectangle: a 78-pixel design with a 90-pixel size
    // hint becomes 90 wide, and one with a 60-pixel hint stays 78.
    l->resize(std::max(r.width(), need.width()), std::max(r.height(), need.height()));
    return l;
}

// Renders the embedded SVG at five square sizes so the platform can pick the closest; if the
// resource does not load, the icon is returned empty.
QIcon ProgramIcon() {
    // The resource must be registered before the ":/" path can resolve.
    InitShellResources();
    QSvgRenderer svg(QStringLiteral(":/tilora/tilora.svg"));
    QIcon icon;
    if (!svg.isValid()) return icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        // A new pixmap holds undefined pixels, so it is cleared to transparent first; parts the
        // SVG does not cover then stay see-through.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p);
        // The painter is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// Encodes the path in the local 8-bit file-name encoding, so the std::string that reaches the
// storage layer names the same file the dialog chose.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Runs an open or save dialog with the given filters; the default suffix
// follows the chosen filter. A save dialog asks before replacing a file.
// Returns the chosen file, or an empty string when cancelled.
QString RunFileDialog(QWidget* parent, bool save, const QStringList& filters, const QStringList& suffixes) {
    QFileDialog dlg(parent);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
    // suffixes must hold at least one entry; the first one applies until the user picks another
    // filter.
    dlg.setDefaultSuffix(suffixes.front());
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString& filter) {
        // Filters and suffixes are paired by index: choosing "SVG-Grafik (*.svg)" at index 1 makes
        // "svg" the default, so a typed "bild" is saved as "bild.svg".
        const qsizetype k = filters.indexOf(filter);
        if (k >= 0 && k < suffixes.size()) dlg.setDefaultSuffix(suffixes[k]);
    });
    // Turns overwrite confirmation on explicitly for save dialogs.
    if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().front();
}

}  // namespace

// Fills every Dialogs callback with a standard Qt dialog; the window only ever reaches dialogs
// through these members.
WindowDialogs StandardDialogs() {
    WindowDialogs d;
    d.PickColor = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, parent);
        // A cancelled colour dialog gives an invalid colour, which becomes an empty optional.
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    // The lists are captured by value in the lambdas below, so they outlive this function.
    const QStringList tileFilter{QString::fromLatin1(kFileFilter)};
    const QStringList tileSuffix{QString::fromLatin1(kFileSuffix)};
    d.OpenFileName = [=](QWidget* parent) { return RunFileDialog(parent, false, tileFilter, tileSuffix); };
    d.SaveFileName = [=](QWidget* parent) { return RunFileDialog(parent, true, tileFilter, tileSuffix); };
    d.ExportFileName = [](QWidget* parent) {
        return RunFileDialog(parent, true, {QStringLiteral("PNG-Bild (*.png)"), QStringLiteral("SVG-Grafik (*.svg)")},
                             {QStringLiteral("png"), QStringLiteral("svg")});
    };
    d.ShowError = [](QWidget* parent, const QString& message) {
        // A modal critical box titled with the program name; exec blocks until it is dismissed.
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kProgramTitle), message, QMessageBox::Ok,
                        parent);
        box.exec();
    };
    return d;
}

TTiloraForm1::TTiloraForm1() {
    setObjectName(QStringLiteral("TiloraForm1"));
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    setWindowIcon(ProgramIcon());
    // A white window colour only shows when the background is filled automatically.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Widgets must exist before BindEvents can connect them.
    BuildControls();
    BindEvents();

    resize(kClientWidth, kClientHeight);
    if (const QScreen* s = screen()) {
        const QRect a = s->availableGeometry();
        // Centres on the available screen area using the outer size: on a 1920 × 1040 area at the
        // origin this gives (1920 − 1075) / 2 = 422 and (1040 − 692) / 2 = 174.
        move(a.x() + (a.width() - kOuterWidth) / 2, a.y() + (a.height() - kOuterHeight) / 2);
    }
}

// The panel and drawing area sit in layouts, but every side-panel control is placed at a fixed
// pixel rectangle inside Panel4.
void TTiloraForm1::BuildControls() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    TiloraPanel = new QWidget(this);
    TiloraPanel->setObjectName(QStringLiteral("TiloraPanel"));
    TiloraPanel->setFont(PanelFont());
    outer->addWidget(TiloraPanel);

    auto* row = new QHBoxLayout(TiloraPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel4 = new QWidget(TiloraPanel);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // With a fixed panel width and stretch factor 1 on the drawing area, all extra width from a
    // resize goes to the drawing area.
    Panel4->setFixedWidth(kSidePanelWidth);
    Panel4->setAutoFillBackground(true);
    QPalette grey = Panel4->palette();
    grey.setColor(QPalette::Window, QColor(240, 240, 240));
    Panel4->setPalette(grey);
    row->addWidget(Panel4);

    Paintbox1 = new TPaintBox(TiloraPanel);
    Paintbox1->setObjectName(QStringLiteral("Paintbox1"));
    Paintbox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(Paintbox1, 1);

    QWidget* p = Panel4;

    Label7 = MakeLabel(p, "Label7", QStringLiteral("Heesch-Typ"), QRect(16, 20, 78, 14));
    QFont bold = Label7->font();
    bold.setBold(true);
    Label7->setFont(bold);
    // Bold text needs more width, so the width is measured again after the font change while the
    // height stays 14.
    Label7->resize(std::max(78, Label7->sizeHint().width()), 14);
    QPalette navy = Label7->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Label7->setPalette(navy);

    // Flat, icon-only buttons that take no keyboard focus, which keeps them out of the tab chain
    // below.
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
    SButton1 = makePictureButton("SButton1", LoadGlyph(), QStringLiteral("Daten laden"), QRect(173, 18, 23, 23));
    SButton2 = makePictureButton("SButton2", SaveGlyph(), QStringLiteral("Daten speichern"),
                                 QRect(196, 18, 23, 23));
    SButton3 = makePictureButton("SButton3", ExportGlyph(), QStringLiteral("Bild exportieren"),
                                 QRect(150, 18, 23, 23));

    Listbox1 = new TListBox(p);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setGeometry(16, 48, 201, 172);
    Listbox1->setUniformItemSizes(true);
    // Rows follow the sorted label order rather than type numbers, which is why SelectTypeEntry
    // looks rows up by text.
    for (std::string_view label : SortedLabels()) {
        auto* item = new QListWidgetItem(U(label), Listbox1);
        item->setSizeHint(QSize(0, kListItemHeight));
    }

    Checkbox2 = new QCheckBox(QStringLiteral("Anfangsmasche anzeigen"), p);
    Checkbox2->setObjectName(QStringLiteral("Checkbox2"));
    Checkbox2->setGeometry(24, 232, 185, 17);
    Checkbox2->setChecked(true);

    Checkbox1 = new QCheckBox(QStringLiteral("Hilfspunkte anzeigen"), p);
    Checkbox1->setObjectName(QStringLiteral("Checkbox1"));
    Checkbox1->setGeometry(24, 252, 185, 17);
    Checkbox1->setChecked(true);

    Label4 = MakeLabel(p, "Label4", QStringLiteral("Darstellungsgröße"), QRect(24, 280, 115, 14));
    // SEdit3Change turns this value into DisplayScale as value × 0.2, so 5 gives the 1.0 that
    // FormActivate starts with.
    SEdit3 = new TSpinEdit(3, 12, 5, p);
    SEdit3->setObjectName(QStringLiteral("SEdit3"));
    SEdit3->setGeometry(152, 276, 57, 23);

    Label2 = MakeLabel(p, "Label2", QStringLiteral("Punkte je Strecke"), QRect(24, 304, 111, 14));
    SEdit2 = new TSpinEdit(7, 19, 9, p);
    SEdit2->setObjectName(QStringLiteral("SEdit2"));
    SEdit2->setGeometry(152, 302, 57, 23);

    RadioGroup1 = new QGroupBox(QStringLiteral("Färbung"), p);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(24, 328, 185, 73);
    // The ids 0 to 2 given below become FrameSettings::Colouring through checkedId.
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    const QString items[3] = {QStringLiteral("keine Färbung"), QStringLiteral("Farbabstufung"),
                              QStringLiteral("Einzelfarben")};
    // The items share the room below the group's title evenly.
    auto* column = new QVBoxLayout(RadioGroup1);
    column->setContentsMargins(8, 0, 4, 2);
    column->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(items[i], RadioGroup1);
        rb->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        column->addWidget(rb);
        RadioGroup1Items->addButton(rb, i);
    }
    // Signals from this check reach no handler, since BindEvents has not run yet.
    RadioGroup1Items->button(kGradient)->setChecked(true);

    // Four colour buttons in a 2 × 2 grid; each swatch sits 72 pixels to the right of its button.
    const QPoint buttonPos[4] = {{16, 416}, {120, 416}, {16, 448}, {120, 448}};
    for (int k = 0; k < 4; ++k) {
        // Buttons are numbered 1 to 4 while the arrays use 0 to 3; FarbbuttonClick receives the
        // 1-based number.
        Farbbutton[k] = new QPushButton(QStringLiteral("Farbe %1").arg(k + 1), p);
        Farbbutton[k]->setObjectName(QStringLiteral("Farbbutton%1").arg(k + 1));
        Farbbutton[k]->setGeometry(QRect(buttonPos[k], QSize(65, 25)));
        Farbe[k] = new TShape(p);
        Farbe[k]->setObjectName(QStringLiteral("Farbe%1").arg(k + 1));
        Farbe[k]->setGeometry(QRect(buttonPos[k] + QPoint(72, 0), QSize(25, 25)));
    }

    Label5 = MakeLabel(p, "Label5",
                       QStringLiteral("Verschieben der blauen Hilfs-\npunkte mit der Maus verändert \ndie Maschen"),
                       QRect(16, 488, 199, 42));

    Label3 = MakeLabel(p, "Label3", QStringLiteral("Beispiele"), QRect(24, 544, 56, 14));
    SEdit1 = new TSpinEdit(1, kExampleCount, 1, p);
    SEdit1->setObjectName(QStringLiteral("SEdit1"));
    SEdit1->setGeometry(88, 540, 49, 23);

    // Keyboard focus order.
    QWidget* order[] = {Listbox1,
                        Checkbox1,
                        Checkbox2,
                        RadioGroup1Items->button(0),
                        RadioGroup1Items->button(1),
                        RadioGroup1Items->button(2),
                        Farbbutton[0],
                        Farbbutton[1],
                        Farbbutton[2],
                        Farbbutton[3],
                        SEdit1,
                        SEdit2,
                        SEdit3};
    // Chains each widget to the next, so 13 entries make 12 setTabOrder calls.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TTiloraForm1::BindEvents() {
    connect(Listbox1, &TListBox::UserSelectionChanged, this, [this] { Listbox1Click(); });
    connect(Checkbox1, &QCheckBox::toggled, this, [this] { Paintbox1Paint(); });
    connect(Checkbox2, &QCheckBox::toggled, this, [this] { Paintbox1Paint(); });
    // idToggled fires both for the button turned off and for the one turned on; reacting only to
    // checked gives one redraw per change.
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) Paintbox1Paint();
    });
    connect(SEdit1, &QSpinBox::valueChanged, this, [this] { SEdit1Change(); });
    connect(SEdit2, &QSpinBox::valueChanged, this, [this] { SEdit2Change(); });
    connect(SEdit3, &QSpinBox::valueChanged, this, [this] { SEdit3Change(); });
    for (int k = 0; k < 4; ++k)
        connect(Farbbutton[k], &QPushButton::clicked, this, [this, k] { FarbbuttonClick(k + 1); });
    connect(SButton1, &QToolButton::clicked, this, [this] { SButton1Click(); });
    connect(SButton2, &QToolButton::clicked, this, [this] { SButton2Click(); });
    connect(SButton3, &QToolButton::clicked, this, [this] { SButton3Click(); });

    Paintbox1->OnPaint = [this] {
        // The toolkit's own repaints (after a resize) get a full frame too.
        if (activated_ && !State.PaintSuppressed && Paintbox1->Frame().size() != Paintbox1->size()) DrawFrame();
    };
    Paintbox1->OnMouseDown = [this](int x, int y) { Paintbox1MouseDown(x, y); };
    Paintbox1->OnMouseMove = [this](int x, int y) { Paintbox1MouseMove(x, y); };
    Paintbox1->OnMouseUp = [this](int, int) { Paintbox1MouseUp(); };
}

void TTiloraForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // activated_ makes FormActivate run on the first show only; later shows, such as restoring
    // from minimised, keep the current state.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TTiloraForm1::FormActivate() {
    Listbox1->SelectFromCode(0);
    // Point count and lattice constants must be set before Listbox1Click builds the outline from
    // them.
    SetPointsPerSegment(State, SEdit2->value());
    State.DisplayScale = 1.0;
    for (int k = 0; k < 4; ++k) Farbe[k]->SetFillColor(State.TileColors[k]);
    InitLatticeConstants(State);
    State.DragIndex = 0;
    // Cleared so that the paint at the end of Listbox1Click goes through.
    State.PaintSuppressed = false;
    Listbox1Click();
}

void TTiloraForm1::Listbox1Click() {
    // The byte array is a named local so the string_view built from it stays valid during the
    // call.
    const QByteArray label = Listbox1->SelectedText().toUtf8();
    // Rebuilds the outline from the selected type, replacing any points the user had dragged.
    BuildInitialOutline(State, Liste2Position(std::string_view(label.constData(), label.size())));
    Paintbox1Paint();
}

// A new point count changes the outline itself, so the list handler rebuilds it instead of only
// repainting.
void TTiloraForm1::SEdit2Change() {
    SetPointsPerSegment(State, SEdit2->value());
    Listbox1Click();
}

void TTiloraForm1::SEdit3Change() {
    // A value of 7, for example, gives a scale of 1.4.
    State.DisplayScale = SEdit3->value() * 0.2;
    Paintbox1Paint();
}

void TTiloraForm1::FarbbuttonClick(int k) {
    // The dialog opens with the last colour chosen from any button, not the colour of this
    // button's swatch.
    const std::optional<QColor> chosen = Dialogs.PickColor(this, colorDialogColor_);
    // Cancelling leaves state, swatch and drawing unchanged.
    if (!chosen || !chosen->isValid()) return;
    colorDialogColor_ = *chosen;
    const Color c = FromQRgb(chosen->rgb());
    State.TileColors[k - 1] = c;
    Farbe[k - 1]->SetFillColor(c);
    Paintbox1Paint();
}

// Type t maps to label index t − 1 (type 3 reads entry 2); the matching row is found by text, and
// an out-of-range type or a label with no row leaves the selection as it is.
void TTiloraForm1::SelectTypeEntry(int t) {
    if (t < 1 || t > kTypeCount) return;
    const QString label = U(Liste2Labels()[static_cast<std::size_t>(t - 1)]);
    for (int row = 0; row < Listbox1->count(); ++row) {
        if (Listbox1->item(row)->text() == label) {
            Listbox1->SelectFromCode(row);
            return;
        }
    }
}

void TTiloraForm1::ApplyTile(const TileData& tile, bool letPendingEventsRun) {
    State.TileType = tile.TileType;
    // setValue and Listbox1Click below would each draw a half-applied state, so painting is held
    // back until the stored points are in place.
    State.PaintSuppressed = true;
    // Queued events run while painting is still suppressed, so none of them draws.
    if (letPendingEventsRun) QCoreApplication::processEvents();
    SelectTypeEntry(tile.TileType);
    // Runs SEdit2Change (which rebuilds the outline) if the shown value
    // changes. The spin edit keeps the value within its range, and the state
    // takes the value it shows, so an out-of-range stored number never
    // reaches the outline layout.
    SEdit2->setValue(tile.PointsPerSegment);
    SetPointsPerSegment(State, SEdit2->value());
    // Builds the base outline for the type and point count (without drawing); the stored points
    // then overwrite it.
    Listbox1Click();
    State.PaintSuppressed = false;
    State.LastPointIndex = tile.LastPointIndex;
    // Copies no more than the file has or the outline holds: LastPointIndex 35 with 40 stored
    // points copies 36, provided the capacity allows it.
    const int count = std::min<int>({tile.LastPointIndex + 1, static_cast<int>(tile.Points.size()), kOutlineCapacity});
    for (int i = 0; i < count; ++i) State.Outline[static_cast<std::size_t>(i)] = tile.Points[static_cast<std::size_t>(i)];
    // The one redraw after all changes are in place.
    Paintbox1Paint();
}

void TTiloraForm1::SButton1Click() {
    const QString path = Dialogs.OpenFileName(this);
    if (path.isEmpty()) return;
    // The whole file is read and checked before anything changes.
    const TileResult r = LoadTileFile(LocalPath(path));
    // On a failed load only the message is shown; the state stays as it was.
    if (!r.tile) {
        Dialogs.ShowError(this, QString::fromStdString(r.error));
        return;
    }
    ApplyTile(*r.tile, false);
}

void TTiloraForm1::SButton2Click() {
    const QString path = Dialogs.SaveFileName(this);
    if (path.isEmpty()) return;
    // An empty string from SaveTileFile means success.
    const std::string error = SaveTileFile(LocalPath(path), State);
    if (!error.empty()) Dialogs.ShowError(this, QString::fromStdString(error));
}

// Writes the frame the drawing area shows: as PNG the same pixels, as SVG the
// same frame drawn as vectors.
void TTiloraForm1::SButton3Click() {
    const QString path = Dialogs.ExportFileName(this);
    if (path.isEmpty()) return;
    QString error;
    // The format comes from the path's ending; a name with any other ending falls through to the
    // message below.
    switch (ExportFormatOf(path)) {
        // PNG takes the shown frame as it is, so the file has the drawing area's exact size and
        // pixels.
        case ExportFormat::Png: error = SavePng(Paintbox1->Frame(), path); break;
        case ExportFormat::Svg: error = SaveSvg(State, CurrentFrameSettings(), path); break;
        case ExportFormat::Unknown:
            error = QStringLiteral("„%1“: Bilder werden als PNG (.png) oder SVG (.svg) exportiert.").arg(path);
            break;
    }
    if (!error.isEmpty()) Dialogs.ShowError(this, error);
}

// Pending events are allowed to run here (unlike a file load) before the example's controls are
// set.
void TTiloraForm1::SEdit1Change() { ApplyTile(Example(SEdit1->value()), true); }

FrameSettings TTiloraForm1::CurrentFrameSettings() const {
    FrameSettings s;
    s.Width = Paintbox1->width();
    s.Height = Paintbox1->height();
    // checkedId is the 0–2 id given when the radio buttons were added.
    s.Colouring = RadioGroup1Items->checkedId();
    s.ShowHandles = Checkbox1->isChecked();
    s.ShowBaseOutline = Checkbox2->isChecked();
    return s;
}

// One complete frame into the off-screen canvas the size of the drawing
// area, which the drawing area then shows in one step.
void TTiloraForm1::DrawFrame() {
    const FrameSettings settings = CurrentFrameSettings();
    // The canvas always matches the drawing area's current size.
    frameCanvas_.Reset(settings.Width, settings.Height);
    Paintbox1Paintwmf(State, settings, frameCanvas_);
    uchar* bits = reinterpret_cast<uchar*>(frameCanvas_.Pixels());
    const QImage& shown = Paintbox1->Frame();
    // The shown image refers to the canvas buffer itself, so while its address and size stay the
    // same a redraw updates the displayed pixels in place.
    if (shown.constBits() != bits || shown.width() != settings.Width || shown.height() != settings.Height) {
        // A new view only when the buffer changed (a resize); the pixels are not copied.
        Paintbox1->SetFrame(QImage(bits, settings.Width, settings.Height,
                                   static_cast<qsizetype>(settings.Width) * 4, QImage::Format_RGB32));
    }
    ++framesDrawn_;
}

void TTiloraForm1::Paintbox1Paint() {
    // While suppressed, nothing is drawn and the old frame stays on screen.
    if (State.PaintSuppressed) return;
    DrawFrame();
    // repaint draws at once instead of queueing an update, so the new frame is visible before the
    // handler returns.
    Paintbox1->repaint();
}

Color TTiloraForm1::PixelAt(int x, int y) const {
    const QImage& frame = Paintbox1->Frame();
    // Points outside the frame read as white; the colour found is what HandlePress receives for
    // the press.
    if (!frame.valid(x, y)) return kWhite;
    return FromQRgb(frame.pixel(x, y));
}

void TTiloraForm1::Paintbox1MouseDown(int x, int y) {
    HandlePress(State, x, y, Paintbox1->width(), Paintbox1->height(), PixelAt(x, y));
}

void TTiloraForm1::Paintbox1MouseMove(int x, int y) {
    // Redraws only when DragStep reports that the drag moved something.
    if (DragStep(State, x, y, Paintbox1->width(), Paintbox1->height())) Paintbox1Paint();
}

void TTiloraForm1::Paintbox1MouseUp() {
    // Redraws only when HandleRelease reports a change.
    if (HandleRelease(State)) Paintbox1Paint();
}

}  // namespace tilora
