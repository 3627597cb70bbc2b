#include "shell/drawing_toolbar.hpp"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

#include "edit/decoration_edit.hpp"
#include "shell/qpainter_canvas.hpp"

namespace tilora {

namespace {

// The entries of the two colour lists.
enum LineColourEntry { kFixedLine = 0, kDarkerLine = 1 };
enum FillEntry { kNoFill = 0, kFixedFill = 1, kDarkerFill = 2 };

QIcon SwatchIcon(Color c) {
    QPixmap pm(16, 16);
    pm.fill(ToQColor(c));
    QPainter p(&pm);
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

    m_tools = new QActionGroup(this);
    m_tools->setExclusive(true);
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

    addWidget(new QLabel(QStringLiteral(" Linie "), this));
    m_lineColourCombo = new QComboBox(this);
    m_lineColourCombo->setObjectName(QStringLiteral("lineColourCombo"));
    m_lineColourCombo->addItems({QStringLiteral("feste Farbe"), QStringLiteral("dunkler als die Kachel")});
    m_lineColourCombo->setToolTip(QStringLiteral("Die Farbe der Linie: fest oder aus der Farbe jeder Kachel"));
    addWidget(m_lineColourCombo);
    m_lineColourButton = new QToolButton(this);
    m_lineColourButton->setObjectName(QStringLiteral("lineColourButton"));
    m_lineColourButton->setToolTip(QStringLiteral("Die feste Farbe der Linie wählen"));
    addWidget(m_lineColourButton);
    addWidget(new QLabel(QStringLiteral(" Breite "), this));
    m_lineWidthSpin = new QDoubleSpinBox(this);
    m_lineWidthSpin->setObjectName(QStringLiteral("lineWidthSpin"));
    m_lineWidthSpin->setRange(0.2, 20.0);
    m_lineWidthSpin->setSingleStep(0.5);
    m_lineWidthSpin->setDecimals(1);
    m_lineWidthSpin->setValue(1.5);
    m_lineWidthSpin->setToolTip(
        QStringLiteral("Die Breite der Linie in Einheiten der Kachel: sie wächst und schrumpft mit der Kachel"));
    addWidget(m_lineWidthSpin);
    addWidget(new QLabel(QStringLiteral(" Füllung "), this));
    m_fillCombo = new QComboBox(this);
    m_fillCombo->setObjectName(QStringLiteral("fillCombo"));
    m_fillCombo->addItems({QStringLiteral("keine"), QStringLiteral("Farbe"), QStringLiteral("dunkler als die Kachel")});
    m_fillCombo->setToolTip(QStringLiteral("Die Füllung von Ellipsen und Flächen"));
    addWidget(m_fillCombo);
    m_fillColourButton = new QToolButton(this);
    m_fillColourButton->setObjectName(QStringLiteral("fillColourButton"));
    m_fillColourButton->setToolTip(QStringLiteral("Die feste Farbe der Füllung wählen"));
    addWidget(m_fillColourButton);
    addSeparator();

    m_deleteAction = new QAction(QStringLiteral("Löschen"), this);
    m_deleteAction->setObjectName(QStringLiteral("deleteDecorationAction"));
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_deleteAction->setStatusTip(QStringLiteral("Die ausgewählte Verzierung löschen (Entf)"));
    m_deleteAction->setToolTip(QStringLiteral("Die ausgewählte Verzierung löschen (Entf)"));
    m_deleteAction->setEnabled(false);
    addAction(m_deleteAction);

    updateSwatches();
    connect(m_lineColourCombo, &QComboBox::currentIndexChanged, this, [this] { emit styleEdited(); });
    connect(m_fillCombo, &QComboBox::currentIndexChanged, this, [this] { emit styleEdited(); });
    connect(m_lineWidthSpin, &QDoubleSpinBox::valueChanged, this, [this] { emit styleEdited(); });
    connect(m_lineColourButton, &QToolButton::clicked, this, [this] { chooseColour(false); });
    connect(m_fillColourButton, &QToolButton::clicked, this, [this] { chooseColour(true); });
}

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

void DrawingToolBar::setTool(DrawingTool tool) {
    for (QAction* a : m_tools->actions())
        if (a->data().toInt() == static_cast<int>(tool)) a->setChecked(true);
}

Decoration DrawingToolBar::style() const {
    Decoration d;
    d.LineWidth = m_lineWidthSpin->value();
    d.LineColour = {m_lineColourCombo->currentIndex() == kDarkerLine, m_lineColour};
    d.Filled = m_fillCombo->currentIndex() != kNoFill;
    d.FillColour = {m_fillCombo->currentIndex() == kDarkerFill, m_fillColour};
    return d;
}

void DrawingToolBar::showStyle(const Decoration& d) {
    const QSignalBlocker b1(m_lineColourCombo), b2(m_lineWidthSpin), b3(m_fillCombo);
    m_lineWidthSpin->setValue(d.LineWidth);
    m_lineColourCombo->setCurrentIndex(d.LineColour.DarkerThanTile ? kDarkerLine : kFixedLine);
    m_lineColour = d.LineColour.Fixed;
    if (CanBeFilled(d.Kind)) {
        m_fillCombo->setCurrentIndex(!d.Filled ? kNoFill : d.FillColour.DarkerThanTile ? kDarkerFill : kFixedFill);
        m_fillColour = d.FillColour.Fixed;
    }
    updateSwatches();
}

void DrawingToolBar::chooseColour(bool fill) {
    if (!pickColour) return;
    const std::optional<QColor> chosen = pickColour(ToQColor(fill ? m_fillColour : m_lineColour));
    if (!chosen || !chosen->isValid()) return;
    const Color c = FromQRgb(chosen->rgb());
    {
        // One edit: the colour and the entry that uses it.
        const QSignalBlocker b1(m_lineColourCombo), b2(m_fillCombo);
        if (fill) {
            m_fillColour = c;
            m_fillCombo->setCurrentIndex(kFixedFill);
        } else {
            m_lineColour = c;
            m_lineColourCombo->setCurrentIndex(kFixedLine);
        }
    }
    updateSwatches();
    emit styleEdited();
}

void DrawingToolBar::updateSwatches() {
    m_lineColourButton->setIcon(SwatchIcon(m_lineColour));
    m_fillColourButton->setIcon(SwatchIcon(m_fillColour));
}

}  // namespace tilora
