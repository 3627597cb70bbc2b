/*
 * Produces the quick guide and the about text. It draws a small picture of each edge-type notation
 * with QPainter and builds an HTML text whose table refers to those pictures through "notation:"
 * URLs. A dialog shows both, and CreateGuideWindow registers every picture under its URL in the
 * text browser's document before setting the HTML. The picture helpers build edges as cubic Bézier
 * paths and place them with QTransform in screen coordinates, where y grows downward. Angles
 * passed to the helpers are counter-clockwise as seen on screen, which is why rotations are
 * negated.
 */
#include "shell/guide.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>

#ifndef TILORA_VERSION
// Without a version supplied by the build, the about text shows "?".
#define TILORA_VERSION "?"
#endif

namespace tilora {

namespace {

const QColor kEdgeColour(0, 0, 128);      // an edge of the tile, navy like the base outline
const QColor kImageColour(205, 90, 0);    // the edge it is mapped to
const QColor kSecondEdge(0, 120, 60);     // the second pair of G1/G2
const QColor kTileFill(232, 240, 255);    // the inside of the tile
// The same size is written into each img tag of GuideHtml, so the pictures are shown at 1:1.
constexpr int kPictureWidth = 170;
constexpr int kPictureHeight = 100;

// An edge without symmetry of its own, from (0, 0) to (length, 0): a large
// bump on one side near its start and a small one on the other side.
QPainterPath Edge(double length) {
    // Two cubic segments meet at 55% of the length. Negative y lies above the line on screen, so
    // the first segment bulges up by about a third of the length and the second bulges down by
    // less than a fifth. For length 64 they join at x = 35.2.
    QPainterPath p(QPointF(0, 0));
    p.cubicTo(QPointF(0.20 * length, -0.32 * length), QPointF(0.45 * length, -0.30 * length),
              QPointF(0.55 * length, 0));
    p.cubicTo(QPointF(0.65 * length, 0.18 * length), QPointF(0.85 * length, 0.14 * length),
              QPointF(length, 0));
    return p;
}

// An edge that a half-turn about its midpoint maps onto itself: a bump on
// one side in its first half, the same bump turned in its second.
QPainterPath HalfTurnEdge(double length, bool secondHalf) {
    // The first half runs from 0 to length/2, with one bump above the line.
    QPainterPath first(QPointF(0, 0));
    first.cubicTo(QPointF(0.10 * length, -0.30 * length), QPointF(0.35 * length, -0.28 * length),
                  QPointF(0.5 * length, 0));
    if (!secondHalf) return first;
    QTransform turn;
    // Translating by length and then turning by 180° maps (x, y) to (length − x, −y), a half-turn
    // about the midpoint (length/2, 0). The turned first half runs from length back to the
    // midpoint; toReversed makes it run from the midpoint to length, so the two halves together go
    // from 0 to length.
    turn.translate(length, 0);
    turn.rotate(180);
    return turn.map(first).toReversed();
}

void StrokePath(QPainter& p, const QPainterPath& path, const QColor& colour) {
    // Round caps and joins keep the 2.5-pixel strokes smooth where adjoining edges meet.
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void Dot(QPainter& p, QPointF at) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(at, 3.5, 3.5);
}

// angleDegrees is the direction the arrow points in screen terms, clockwise with y down. The head
// reaches 8 pixels back from the tip and 4 to each side; a half head keeps only one side, as the
// glide uses. Example: angle 0 and tip (100, 50) give the triangle (100, 50), (92, 54), (92, 46).
void ArrowHead(QPainter& p, QPointF tip, double angleDegrees, bool half = false) {
    const double a = qDegreesToRadians(angleDegrees);
    const QPointF back(-std::cos(a) * 8, -std::sin(a) * 8);
    const QPointF side(-std::sin(a) * 4, std::cos(a) * 4);
    QPolygonF head;
    head << tip << tip + back + side;
    if (!half) head << tip + back - side;
    else head << tip + back;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(head);
}

void Caption(QPainter& p, const QRectF& r, const QString& text) {
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
}

// Two edges meeting at a corner; the second is the first turned by the given
// angle (counter-clockwise on the screen) about the corner.
void DrawCornerTurn(QPainter& p, QPointF corner, double firstDirection, double turn) {
    // rotate(-firstDirection) turns the counter-clockwise argument into Qt's clockwise screen
    // rotation. The second frame turns a further -turn, so both edges start at the corner.
    const double length = 64;
    QTransform first;
    first.translate(corner.x(), corner.y());
    first.rotate(-firstDirection);
    QTransform second = first;
    second.rotate(-turn);
    // The triangle from the corner to the ends of both edges is filled as the tile before the
    // edges are stroked over it.
    QPainterPath tile;
    tile.moveTo(corner);
    tile.lineTo(first.map(QPointF(length, 0)));
    tile.lineTo(second.map(QPointF(length, 0)));
    tile.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kTileFill);
    p.drawPath(tile);
    StrokePath(p, first.map(Edge(length)), kEdgeColour);
    StrokePath(p, second.map(Edge(length)), kImageColour);
    // The arc of the turn, from the first edge to the second.
    const double radius = 24;
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::NoBrush);
    const QRectF box(corner.x() - radius, corner.y() - radius, 2 * radius, 2 * radius);
    // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock. The arc starts
    // 12° past the first edge and spans turn − 24°, leaving 12° free at each end. For C4, with 0
    // and 90, it runs from 12° to 78°, that is a start of 192 and a span of 1056 sixteenths.
    p.drawArc(box, qRound((firstDirection + 12) * 16), qRound((turn - 24) * 16));
    // The arrowhead sits at the arc's end angle, with y negated for the screen. Its direction
    // −angle − 90 is the counter-clockwise tangent there in ArrowHead's clockwise terms, for
    // example −168 for an end at 78°.
    const double end = qDegreesToRadians(firstDirection + turn - 12);
    ArrowHead(p, corner + QPointF(std::cos(end) * radius, -std::sin(end) * radius), -(firstDirection + turn - 12) - 90);
    Dot(p, corner);
    // The caption below the corner gives the turn in degrees, such as "90°".
    Caption(p, QRectF(corner.x() - 30, corner.y() + 4, 60, 16), QStringLiteral("%1°").arg(turn));
}

// A glide reflection: the axis dashed, the edge beside it, its mirror image
// moved along the axis, and a half arrow showing the move.
void DrawGlide(QPainter& p, QPointF axisStart, QPointF axisEnd, const QColor& edge, const QColor& image) {
    const QLineF axis(axisStart, axisEnd);
    // QLineF::angle is counter-clockwise in degrees with 0 at three o'clock, so rotate(-direction)
    // lines up the frame's x axis with the axis.
    const double direction = axis.angle();  // counter-clockwise, degrees
    QTransform frame;
    frame.translate(axisStart.x(), axisStart.y());
    frame.rotate(-direction);
    // In the frame: the axis is the x axis, the edge lies above it.
    const double length = axis.length();
    // The edge is 55% as long as the axis and starts at 5% of it, 18 pixels to one side. Its image
    // starts at 40%, 18 pixels to the other side, flipped by scale(1, −1). For the G picture the
    // axis is 150 long, so the edge is 82.5 long and the glide runs from x = 17.5 to x = 70.
    const double edgeLength = 0.55 * length;
    const double offset = 18;
    QTransform original = frame;
    original.translate(0.05 * length, -offset);
    QTransform mirrored = frame;
    mirrored.translate(0.40 * length, offset);
    mirrored.scale(1, -1);
    p.setPen(QPen(Qt::black, 1.2, Qt::DashLine));
    p.drawLine(axis);
    StrokePath(p, original.map(Edge(edgeLength)), edge);
    StrokePath(p, mirrored.map(Edge(edgeLength)), image);
    // The glide: from the start of the edge to the start of its image, along the axis.
    const QPointF from = frame.map(QPointF(0.05 * length, 0));
    const QPointF to = frame.map(QPointF(0.40 * length, 0));
    p.setPen(QPen(Qt::black, 1.6));
    p.drawLine(from, to);
    // -direction converts the axis angle into ArrowHead's clockwise screen angle; the half head
    // marks the glide.
    ArrowHead(p, to, -direction, true);
}

}  // namespace

// The letters are in the same order as the rows of GuideHtml; each becomes the URL "notation:"
// followed by the letter.
QStringList NotationLetters() {
    return {QStringLiteral("T"),  QStringLiteral("C"), QStringLiteral("C3"),   QStringLiteral("C4"),
            QStringLiteral("C6"), QStringLiteral("G"), QStringLiteral("G1/G2")};
}

QImage NotationPicture(const QString& letter) {
    // Any other letter gives a null image.
    if (!NotationLetters().contains(letter)) return {};
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (letter == QLatin1String("T")) {
        // Two opposite edges of a tile: the second is the first, moved.
        const double left = 35, shift = 90, top = 12, length = 70;
        QTransform first;
        first.translate(left, top);
        // rotate(90) makes the edge run straight down from (35, 12). In that rotated frame,
        // translate(0, −shift) moves 90 pixels to the right on screen, so the second edge is the
        // first one shifted without turning.
        first.rotate(90);
        QTransform second = first;
        second.translate(0, -shift);
        QPainterPath tile = first.map(Edge(length));
        // The tile outline goes down the first edge and back up the reversed second one, and
        // closeSubpath joins them across the top.
        tile.connectPath(second.map(Edge(length)).toReversed());
        tile.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kTileFill);
        p.drawPath(tile);
        StrokePath(p, first.map(Edge(length)), kEdgeColour);
        StrokePath(p, second.map(Edge(length)), kImageColour);
        p.setPen(QPen(Qt::black, 1.6));
        // The arrow runs from x = 49 to x = 119 at y = 59, 12 pixels below the middle of the
        // edges.
        p.drawLine(QPointF(left + 14, top + length / 2 + 12), QPointF(left + shift - 6, top + length / 2 + 12));
        ArrowHead(p, QPointF(left + shift - 6, top + length / 2 + 12), 0);
    } else if (letter == QLatin1String("C")) {
        // The edge spans x = 25 to 145 at y = 55, so the centre of the half-turn is (85, 55).
        const double left = 25, length = 120, y = 55;
        QTransform at;
        at.translate(left, y);
        StrokePath(p, at.map(HalfTurnEdge(length, false)), kEdgeColour);
        StrokePath(p, at.map(HalfTurnEdge(length, true)), kImageColour);
        const QPointF middle(left + length / 2, y);
        // Half a turn about the midpoint.
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::NoBrush);
        // A 180° arc of radius 16 from 30° to 210°, ending in an arrowhead at 210° that points
        // along the counter-clockwise tangent, −300 in ArrowHead's terms.
        p.drawArc(QRectF(middle.x() - 16, middle.y() - 16, 32, 32), 30 * 16, 180 * 16);
        ArrowHead(p, middle + QPointF(std::cos(qDegreesToRadians(210.0)) * 16, -std::sin(qDegreesToRadians(210.0)) * 16), -300);
        Dot(p, middle);
        Caption(p, QRectF(0, 80, kPictureWidth, 16), QStringLiteral("180° um die Mitte"));
    } else if (letter == QLatin1String("C3")) {
        // At 120° the second edge, 64 long, reaches back to x = 48 plus its bump; the corners for
        // C4 and C6 sit further left because their second edges lean less far back.
        DrawCornerTurn(p, QPointF(80, 72), 0, 120);
    } else if (letter == QLatin1String("C4")) {
        DrawCornerTurn(p, QPointF(60, 80), 0, 90);
    } else if (letter == QLatin1String("C6")) {
        DrawCornerTurn(p, QPointF(55, 80), 0, 60);
    } else if (letter == QLatin1String("G")) {
        DrawGlide(p, QPointF(10, 50), QPointF(160, 50), kEdgeColour, kImageColour);
    } else {
        // Only "G1/G2" reaches this branch, since other letters returned earlier. It draws a
        // horizontal glide on the left and a vertical one on the right, the second pair in green
        // with a lighter green image.
        DrawGlide(p, QPointF(4, 42), QPointF(96, 42), kEdgeColour, kImageColour);
        DrawGlide(p, QPointF(134, 6), QPointF(134, 94), kSecondEdge, kSecondEdge.lighter(150));
        Caption(p, QRectF(20, 82, 60, 16), QStringLiteral("G1"));
        Caption(p, QRectF(100, 82, 30, 16), QStringLiteral("G2"));
    }
    return image;
}

QString GuideHtml() {
    struct Row {
        const char* letter;
        const char* text;
    };
    // Each row pairs a notation letter with its UTF-8 HTML text; the letter also names the picture
    // resource.
    const Row rows[] = {
        {"T", "<b>T – Verschiebung.</b> Die Kante wird ohne Drehung auf eine andere Kante der Kachel verschoben; "
              "T-Kanten kommen paarweise vor."},
        {"C", "<b>C – halbe Drehung.</b> Die Kante ist punktsymmetrisch zu ihrer Mitte: eine halbe Drehung um die "
              "Mitte bildet sie auf sich selbst ab. Ziehen Sie einen Punkt der einen Hälfte, folgt der Gegenpunkt "
              "der anderen."},
        {"C3", "<b>C3 – Drehung um 120°.</b> Zwei benachbarte Kanten gehen durch eine Drehung um ihre gemeinsame "
               "Ecke ineinander über; drei Kacheln treffen sich an dieser Ecke."},
        {"C4", "<b>C4 – Drehung um 90°.</b> Wie C3, mit einer Vierteldrehung; vier Kacheln treffen sich an der "
               "Ecke."},
        {"C6", "<b>C6 – Drehung um 60°.</b> Wie C3, mit einer Sechsteldrehung; sechs Kacheln treffen sich an der "
               "Ecke."},
        {"G", "<b>G – Gleitspiegelung.</b> Die Kante wird an einer Achse (gestrichelt) gespiegelt und entlang der "
              "Achse verschoben. G-Kanten kommen paarweise vor."},
        {"G1/G2", "<b>G1, G2 – zwei Gleitspiegelungen.</b> Zwei Paare von Kanten, jedes durch seine eigene "
                  "Gleitspiegelung verbunden: die beiden G1-Kanten miteinander, die beiden G2-Kanten "
                  "miteinander."},
    };
    QString notation;
    for (const Row& r : rows) {
        // Each img tag uses the URL that CreateGuideWindow registers, with the picture's own width
        // and height.
        notation += QStringLiteral("<tr><td style=\"padding:4px\"><img src=\"notation:%1\" width=\"%2\" "
                                   "height=\"%3\"></td><td style=\"padding:4px\" valign=\"middle\">%4</td></tr>")
                        .arg(QString::fromLatin1(r.letter))
                        .arg(kPictureWidth)
                        .arg(kPictureHeight)
                        .arg(QString::fromUtf8(r.text));
    }
    // The collected rows replace the single %1 placeholder inside the table element.
    return QStringLiteral(
               "<h2>Tilora-Heesch-Konstruktionen</h2>"
               "<p>Tilora entwirft Parkettierungen im Stil von M. C. Escher: Kopien einer einzigen Kachel "
               "füllen die Ebene lückenlos und ohne Überlappung. Welche Kopien wie liegen – verschoben, gedreht "
               "oder gleitgespiegelt – legt der <b>Heesch-Typ</b> fest, den Sie links in der Liste wählen.</p>"
               "<h3>Eine Kachel formen</h3>"
               "<p>Die <b>Anfangsmasche</b> ist die Ausgangskachel; ihr Umriss ist dunkelblau, auf ihm liegen "
               "die <b>türkisen Hilfspunkte</b>. Ziehen Sie einen Hilfspunkt mit der Maus: die Punkte, die die "
               "Symmetrie des Typs an ihn bindet, folgen, und das ganze Parkett wird sofort neu gezeichnet.</p>"
               "<p><b>Punkte je Strecke</b> legt fest, wie viele Hilfspunkte jede Kante hat, "
               "<b>Darstellungsgröße</b> den Maßstab. Ein anderer Typ oder eine andere Zahl von Punkten beginnt "
               "eine neue Kachel. Unter <b>Beispiele</b> finden Sie zwölf fertige Entwürfe.</p>"
               "<h3>In die Kachel zeichnen</h3>"
               "<p><b>Ansicht → Zeichnen</b> (Taste D) zeigt die Zeichenleiste: mit <b>Freihand</b>, "
               "<b>Linie</b>, <b>Ellipse</b> und <b>Fläche</b> zeichnen Sie Augen, Flossen und Linien in die "
               "Anfangsmasche; jede Kopie zeigt sie, gedreht und gespiegelt wie die Kachel. <b>Auswählen</b> "
               "wählt eine Verzierung per Klick, Ziehen verschiebt sie, Entf löscht sie; Linie, Breite und "
               "Füllung gelten für die ausgewählte oder die nächste. Eine Fläche schließt ein Doppelklick oder "
               "die Eingabetaste. Esc beendet das Zeichnen; <b>Ansicht → Verzierungen anzeigen</b> blendet "
               "die Verzierungen zum Formen des Umrisses aus.</p>"
               "<h3>Die Typnamen</h3>"
               "<p>Ein Name wie „10: Dreieck CC3C3“ nennt Heeschs Typnummer, die Grundform der Kachel und "
               "der Reihe nach die Art ihrer Kanten: hier eine C-Kante und zwei C3-Kanten. „6xC3“ heißt sechs "
               "C3-Kanten. In den Bildern ist eine Kante blau, die Kante, auf die sie abgebildet wird, orange.</p>"
               "<table>%1</table>"
               "<h3>Färbungen</h3>"
               "<p><b>keine Färbung</b>: alle Kacheln weiß, nur die Umrisse. <b>Farbabstufung</b>: jede Kachel "
               "bekommt nach ihrer Lage einen Ton zwischen Gelb und Blau. <b>Einzelfarben</b>: die Kacheln in "
               "den vier Farben, die Sie mit „Farbe 1“ bis „Farbe 4“ wählen.</p>"
               "<h3>Dateien und Bilder</h3>"
               "<p><b>Datei → Öffnen…</b> (Strg+O) lädt eine Kachel (.tlr), <b>Speichern</b> (Strg+S) schreibt "
               "sie in ihre Datei, <b>Speichern unter…</b> (Strg+Umschalt+S) in eine neue. "
               "<b>Bild exportieren…</b> (Strg+E) speichert das gezeigte Bild als PNG (dieselben Pixel) oder "
               "SVG (Vektoren). Die drei Knöpfe oben links tun dasselbe.</p>"
               "<h3>Tastatur</h3>"
               "<p>Tab führt von oben nach unten durch die Bedienelemente; die Pfeiltasten ändern Liste, "
               "Zahlenfelder und Färbung. Alt mit dem unterstrichenen Buchstaben öffnet ein Menü; F1 zeigt "
               "diese Anleitung.</p>")
        .arg(notation);
}

QDialog* CreateGuideWindow(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("guideWindow"));
    dialog->setWindowTitle(QStringLiteral("Kurzanleitung – Tilora-Heesch-Konstruktionen"));
    auto* layout = new QVBoxLayout(dialog);
    auto* text = new QTextBrowser(dialog);
    text->setObjectName(QStringLiteral("guideText"));
    // Links are not followed, so clicking one does not replace the guide's text.
    text->setOpenLinks(false);
    // The same seven letters that GuideHtml writes into its img tags are registered here as image
    // resources of the document.
    for (const QString& letter : NotationLetters())
        text->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("notation:") + letter),
                                      NotationPicture(letter));
    text->setHtml(GuideHtml());
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button emits rejected. close() only hides a dialog that is not set to delete on
    // close, so this one stays a child of parent.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    // Example: an available screen area of 1366 × 728 bounds the size to 1326 × 648, giving 680 ×
    // 648. When no screen is found, it stays 680 × 720.
    QSize size(680, 720);
    if (const QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size() - QSize(40, 80));
    dialog->resize(size);
    return dialog;
}

QString AboutText() {
    // %1 receives the build version and %2 the version of the Qt library at run time, from
    // qVersion.
    return QStringLiteral(
               "<h3>Tilora-Heesch-Konstruktionen</h3>"
               "<p>Version %1</p>"
               "<p>Parkettierungen im Stil von M. C. Escher entwerfen, nach Heeschs Kacheltypen.</p>"
               "<p>Heinrich Heesch hat 28 Typen von Kacheln beschrieben, deren gleiche Kopien – nur "
               "verschoben, gedreht oder gleitgespiegelt – die Ebene lückenlos und ohne Überlappung füllen; "
               "Tilora bietet alle 28, zwei davon in je drei Ausgangsformen.</p>"
               "<p>Lizenz: © 2026 das Tilora-Team, alle Rechte vorbehalten.<br>"
               "Erstellt mit Qt %2.</p>")
        .arg(QStringLiteral(TILORA_VERSION), QString::fromLatin1(qVersion()));
}

}  // namespace tilora
