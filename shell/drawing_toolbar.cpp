/*
 * Builds the drawing tool bar: exclusive tool actions, a line colour menu with a width field, a
 * fill colour menu and a delete action. The style is the checked entries together with the two
 * stored colours m_lineColour and m_fillColour. style() reads them into a Decoration, and
 * showStyle writes a decoration back without emitting styleEdited. After any change of entry or
 * colour, updateSwatches must run so that the button icons match. User edits reach the window
 * through toolChanged and styleEdited, and colour choice goes through the pickColour callback.
 */
#include "shell/drawing_toolbar.hpp"

#include <QAction>
#include <QActionGroup>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

#include "edit/decoration_edit.hpp"
#include "shell/qpainter_canvas.hpp"

namespace tilora {

namespace {

// The swatch of a colour, or of "dunkler als die Kachel" (a grey ramp), or
// of no fill (white, crossed out).
enum class Swatch { Fixed, Darker, None };

// Draws a 16×16 swatch on white. The black frame at 0..15 is drawn for every kind, so a white
// fixed colour still shows. Only Fixed uses c.
QIcon SwatchIcon(Swatch kind, Color c) {
    QPixmap pm(16, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    switch (kind) {
        case Swatch::Fixed: p.fillRect(0, 0, 16, 16, ToQColor(c)); break;
        case Swatch::Darker: {
            // The ramp runs from dark grey on the left to light grey on the right, standing for a
            // colour taken from each tile.
            QLinearGradient ramp(0, 0, 16, 0);
            ramp.setColorAt(0, QColor(40, 40, 40));
            ramp.setColorAt(1, QColor(200, 200, 200));
            p.fillRect(0, 0, 16, 16, ramp);
            break;
        }
        case Swatch::None:
            p.setPen(QPen(Qt::red, 1.5));
            p.drawLine(2, 14, 14, 2);
            break;
    }
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

}  // namespace

DrawingToolBar::DrawingToolBar(QWidget* parent) : QToolBar(QStringLiteral("Zeichnen"), parent) {
    setObjectName(QStringLiteral("drawingToolBar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);

    // The group is exclusive, so checking one tool unchecks the previous one.
    m_tools = new QActionGroup(this);
    m_tools->setExclusive(true);
    // setChecked fires toggled here, but m_tool already starts as Freehand, so construction emits
    // no toolChanged.
    addTool("freehandTool", QStringLiteral("Freihand"), QStringLiteral("Mit gedrückter Maustaste frei zeichnen"),
            DrawingTool::Freehand)
        ->setChecked(true);
    addTool("lineTool", QStringLiteral("Linie"), QStringLiteral("Eine gerade Linie ziehen"), DrawingTool::Line);
    addTool("ellipseTool", QStringLiteral("Ellipse"),
            QStringLiteral("Eine Ellipse aufziehen (mit Umschalt: einen Kreis), etwa für Augen"),
            DrawingTool::Ellipse);
    addTool("shapeTool", QStringLiteral("Fläche"),
            QStringLiteral("Eine geschlossene Fläche: Punkte anklicken, Doppelklick oder Eingabe schließt sie; "
                           "oder frei umfahren"),
            DrawingTool::Shape);
    addTool("selectTool", QStringLiteral("Auswählen"),
            QStringLiteral("Eine Verzierung anklicken, um sie zu ändern, zu verschieben oder zu löschen"),
            DrawingTool::Select);
    addSeparator();

    m_lineEntries = new QActionGroup(this);
    m_lineFixed = makeEntry("lineFixedAction", QStringLiteral("Farbe"));
    m_lineDarker = makeEntry("lineDarkerAction", QStringLiteral("dunkler als die Kachel"));
    // By default the line uses the fixed colour, which starts as kBlack.
    m_lineFixed->setChecked(true);
    auto* linePick = new QAction(QStringLiteral("Farbe wählen…"), this);
    linePick->setObjectName(QStringLiteral("lineColourPickAction"));
    m_lineButton = addColourMenu("lineColourButton", QStringLiteral("Linie"),
                                 QStringLiteral("Die Farbe der Linie: fest oder aus der Farbe jeder Kachel"),
                                 {m_lineFixed, m_lineDarker}, m_lineEntries, linePick);
    // A picked line colour also checks the fixed entry, in one edit.
    connect(linePick, &QAction::triggered, this, [this] { chooseColour(false); });

    addWidget(new QLabel(QStringLiteral(" Breite "), this));
    m_lineWidthSpin = new QDoubleSpinBox(this);
    m_lineWidthSpin->setObjectName(QStringLiteral("lineWidthSpin"));
    // The width is in tile units from 0.2 to 20. The spin box clamps a value outside this range
    // that showStyle passes in.
    m_lineWidthSpin->setRange(0.2, 20.0);
    m_lineWidthSpin->setSingleStep(0.5);
    m_lineWidthSpin->setDecimals(1);
    m_lineWidthSpin->setValue(1.5);
    // A typed width counts when it is complete (Enter, or leaving the field).
    m_lineWidthSpin->setKeyboardTracking(false);
    m_lineWidthSpin->setToolTip(
        QStringLiteral("Die Breite der Linie in Einheiten der Kachel: sie wächst und schrumpft mit der Kachel"));
    addWidget(m_lineWidthSpin);

    m_fillEntries = new QActionGroup(this);
    m_fillNone = makeEntry("fillNoneAction", QStringLiteral("keine"));
    m_fillFixed = makeEntry("fillFixedAction", QStringLiteral("Farbe"));
    m_fillDarker = makeEntry("fillDarkerAction", QStringLiteral("dunkler als die Kachel"));
    // By default there is no fill, and the fixed fill colour starts as kWhite.
    m_fillNone->setChecked(true);
    auto* fillPick = new QAction(QStringLiteral("Farbe wählen…"), this);
    fillPick->setObjectName(QStringLiteral("fillColourPickAction"));
    m_fillButton = addColourMenu("fillColourButton", QStringLiteral("Füllung"),
                                 QStringLiteral("Die Füllung von Ellipsen und Flächen"),
                                 {m_fillNone, m_fillFixed, m_fillDarker}, m_fillEntries, fillPick);
    connect(fillPick, &QAction::triggered, this, [this] { chooseColour(true); });
    addSeparator();

    m_deleteAction = new QAction(QStringLiteral("Löschen"), this);
    m_deleteAction->setObjectName(QStringLiteral("deleteDecorationAction"));
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_deleteAction->setStatusTip(QStringLiteral("Die ausgewählte Verzierung löschen (Entf)"));
    m_deleteAction->setToolTip(QStringLiteral("Die ausgewählte Verzierung löschen (Entf)"));
    m_deleteAction->setEnabled(false);
    addAction(m_deleteAction);

    // The icons are set before the signals are connected, so the buttons show the initial entries
    // from the start.
    updateSwatches();
    // QActionGroup::triggered fires on user activation, not on setChecked. So the checks made by
    // showStyle and chooseColour reach neither this handler nor styleEdited, and both of those
    // methods refresh the swatches themselves.
    for (QActionGroup* g : {m_lineEntries, m_fillEntries})
        connect(g, &QActionGroup::triggered, this, [this] {
            updateSwatches();
            emit styleEdited();
        });
    // With keyboard tracking off, this fires only for finished input. showStyle blocks the spin
    // box while it sets the value.
    connect(m_lineWidthSpin, &QDoubleSpinBox::valueChanged, this, [this] { emit styleEdited(); });
}

// The entry is checkable and owned by the tool bar, and it joins no group until addColourMenu adds
// it.
QAction* DrawingToolBar::makeEntry(const char* name, const QString& text) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    return a;
}

// Each entry goes into both the exclusive group and the menu, so choosing one in the menu unchecks
// the others. pick sits below a separator outside the group and is never checked. InstantPopup
// opens the menu on any click of the button.
QToolButton* DrawingToolBar::addColourMenu(const char* name, const QString& text, const QString& tip,
                                           const QList<QAction*>& entries, QActionGroup* group, QAction* pick) {
    auto* menu = new QMenu(this);
    group->setExclusive(true);
    for (QAction* a : entries) {
        group->addAction(a);
        menu->addAction(a);
    }
    menu->addSeparator();
    menu->addAction(pick);
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    addWidget(button);
    return button;
}

// The tool is stored as int data so that setTool can find the action. toggled fires for the action
// turned on and for the one turned off, and only the first of these gets past the check.
QAction* DrawingToolBar::addTool(const char* name, const QString& text, const QString& tip, DrawingTool tool) {
    QAction* a = addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setToolTip(tip);
    a->setStatusTip(tip);
    m_tools->addAction(a);
    connect(a, &QAction::toggled, this, [this, tool](bool on) {
        if (!on || m_tool == tool) return;
        m_tool = tool;
        emit toolChanged();
    });
    a->setData(static_cast<int>(tool));
    return a;
}

// Checks the action whose data matches tool. The exclusive group unchecks the rest, and the
// toggled handler emits toolChanged only if the tool differs. A value with no action checks
// nothing.
void DrawingToolBar::setTool(DrawingTool tool) {
    for (QAction* a : m_tools->actions())
        if (a->data().toInt() == static_cast<int>(tool)) a->setChecked(true);
}

// Both colours are always passed, and DarkerThanTile decides which one counts. Filled is false
// only while "keine" is checked.
Decoration DrawingToolBar::style() const {
    Decoration d;
    d.LineWidth = m_lineWidthSpin->value();
    d.LineColour = {m_lineDarker->isChecked(), m_lineColour};
    d.Filled = !m_fillNone->isChecked();
    d.FillColour = {m_fillDarker->isChecked(), m_fillColour};
    return d;
}

// setChecked emits no triggered, so only the spin box needs a signal blocker.
void DrawingToolBar::showStyle(const Decoration& d) {
    {
        const QSignalBlocker b(m_lineWidthSpin);
        m_lineWidthSpin->setValue(d.LineWidth);
    }
    // The fixed colours stay for the entries that do not use them.
    (d.LineColour.DarkerThanTile ? m_lineDarker : m_lineFixed)->setChecked(true);
    if (!d.LineColour.DarkerThanTile) m_lineColour = d.LineColour.Fixed;
    // A decoration that cannot be filled leaves the fill entries and the fill colour as they were.
    if (CanBeFilled(d.Kind)) {
        (!d.Filled ? m_fillNone : d.FillColour.DarkerThanTile ? m_fillDarker : m_fillFixed)->setChecked(true);
        if (d.Filled && !d.FillColour.DarkerThanTile) m_fillColour = d.FillColour.Fixed;
    }
    updateSwatches();
}

// Without a pickColour callback this does nothing. A cancelled pick (nullopt) or an invalid colour
// leaves everything unchanged.
void DrawingToolBar::chooseColour(bool fill) {
    if (!pickColour) return;
    const std::optional<QColor> chosen = pickColour(ToQColor(fill ? m_fillColour : m_lineColour));
    if (!chosen || !chosen->isValid()) return;
    // QColor::rgb() gives an opaque value, so the alpha of the chosen colour is not carried over.
    const Color c = FromQRgb(chosen->rgb());
    // One edit: the colour and the entry that uses it.
    if (fill) {
        m_fillColour = c;
        m_fillFixed->setChecked(true);
    } else {
        m_lineColour = c;
        m_lineFixed->setChecked(true);
    }
    updateSwatches();
    emit styleEdited();
}

void DrawingToolBar::updateSwatches() {
    m_lineButton->setIcon(SwatchIcon(m_lineDarker->isChecked() ? Swatch::Darker : Swatch::Fixed, m_lineColour));
    m_fillButton->setIcon(SwatchIcon(m_fillNone->isChecked()     ? Swatch::None
                                     : m_fillDarker->isChecked() ? Swatch::Darker
                                                                 : Swatch::Fixed,
                                     m_fillColour));
}

}  // namespace tilora
