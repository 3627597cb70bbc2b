// The tool bar of the drawing mode: the tools that draw decorations in the
// base tile or select them, and the line and fill of the decoration to draw
// next or of the one selected.
#pragma once

#include <QColor>
#include <QToolBar>
#include <functional>
#include <optional>

#include "model/decoration.hpp"

class QAction;
class QActionGroup;
class QDoubleSpinBox;
class QToolButton;

namespace tilora {

enum class DrawingTool { Freehand, Line, Ellipse, Shape, Select };

class DrawingToolBar final : public QToolBar {
    Q_OBJECT
public:
    explicit DrawingToolBar(QWidget* parent);

    DrawingTool tool() const { return m_tool; }
    void setTool(DrawingTool tool);

    // The line and fill the controls show, as a decoration without points.
    Decoration style() const;
    // Shows the line and, for ellipses and shapes, the fill of decoration in
    // the controls, without styleEdited.
    void showStyle(const Decoration& decoration);

    // "Verzierung löschen" (Entf); the window enables it while a decoration
    // is selected.
    QAction* deleteAction() const { return m_deleteAction; }

    // Opens the colour picker with a colour; nullopt when cancelled. The
    // window passes its own dialog on.
    std::function<std::optional<QColor>(const QColor& initial)> pickColour;

signals:
    void toolChanged();
    // The user changed the line or the fill.
    void styleEdited();

private:
    QAction* addTool(const char* name, const QString& text, const QString& tip, DrawingTool tool);
    // A button with a menu of exclusive entries and "Farbe wählen…".
    QToolButton* addColourMenu(const char* name, const QString& text, const QString& tip,
                               const QList<QAction*>& entries, QActionGroup* group, QAction* pick);
    QAction* makeEntry(const char* name, const QString& text);
    void chooseColour(bool fill);
    void updateSwatches();

    DrawingTool m_tool = DrawingTool::Freehand;
    QActionGroup* m_tools = nullptr;
    // The line: "Farbe" (fixed) or "dunkler als die Kachel".
    QToolButton* m_lineButton = nullptr;
    QActionGroup* m_lineEntries = nullptr;
    QAction* m_lineFixed = nullptr;
    QAction* m_lineDarker = nullptr;
    QDoubleSpinBox* m_lineWidthSpin = nullptr;
    // The fill: "keine", "Farbe" (fixed) or "dunkler als die Kachel".
    QToolButton* m_fillButton = nullptr;
    QActionGroup* m_fillEntries = nullptr;
    QAction* m_fillNone = nullptr;
    QAction* m_fillFixed = nullptr;
    QAction* m_fillDarker = nullptr;
    QAction* m_deleteAction = nullptr;
    Color m_lineColour = kBlack;
    Color m_fillColour = kWhite;
};

}  // namespace tilora
