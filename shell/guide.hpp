// The help texts: the Kurzanleitung window with its pictures of the edge
// letters, and the text of "Über Tilora".
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace tilora {

// The letters of the type names that the guide draws, in its order:
// "T", "C", "C3", "C4", "C6", "G", "G1/G2".
QStringList NotationLetters();

// A small picture of what the letter means for the edges of a tile (about
// 160 x 100 pixels, white background); a null image for an unknown letter.
QImage NotationPicture(const QString& letter);

// The guide as rich text; its pictures are the resources "notation:<letter>".
QString GuideHtml();

// A new, not yet shown Kurzanleitung window (object name "guideWindow")
// that closes with its button or Esc and is deleted when the parent is.
QDialog* CreateGuideWindow(QWidget* parent);

// The rich text of "Über Tilora": name, version, licence, Heesch's types.
QString AboutText();

}  // namespace tilora
