#include "shell/widgets.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "shell/qpainter_canvas.hpp"

namespace tilora {

// ---- StepSpinBox ----

StepSpinBox::StepSpinBox(int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent) {
    setRange(minimum, maximum);
    setSingleStep(1);
    setValue(value);
    setAccelerated(false);
    // The shown number cannot be typed over; the arrows still step it.
    lineEdit()->setReadOnly(true);
}

void StepSpinBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        QSpinBox::keyPressEvent(event);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // QSpinBox would jump by ten steps here.
        event->accept();
        return;
    default:
        QSpinBox::keyPressEvent(event);
    }
}

void StepSpinBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

// ---- TypeListWidget ----

TypeListWidget::TypeListWidget(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A sunken two-pixel border, so that the list shows whole entries.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // After the selection itself has changed (a mouse press makes the entry
    // current before it selects it).
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!fromCode_) emit UserSelectionChanged();
    });
}

void TypeListWidget::SelectFromCode(int row) {
    fromCode_ = true;
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    fromCode_ = false;
}

QString TypeListWidget::SelectedText() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

QItemSelectionModel::SelectionFlags TypeListWidget::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    QItemSelectionModel::SelectionFlags f = QListWidget::selectionCommand(index, event);
    if (index.isValid() && (f & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::ClearAndSelect;
    return f;
}

// ---- ColourSwatch ----

ColourSwatch::ColourSwatch(QWidget* parent) : QWidget(parent) {}

void ColourSwatch::SetFillColor(Color c) {
    fill_ = c;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(fill_));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- TilingView ----

TilingView::TilingView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void TilingView::paintEvent(QPaintEvent* event) {
    if (OnPaint) OnPaint();
    QPainter p(this);
    // Only the part Qt asks for: the frame's pixels are copied once into the
    // window's backing store, which is what the screen shows.
    const QRect area = event->rect();
    if (frame_.width() < width() || frame_.height() < height()) p.fillRect(area, Qt::white);
    if (!frame_.isNull()) p.drawImage(area.topLeft(), frame_, area);
}

namespace {
int PixelX(const QMouseEvent* e) { return static_cast<int>(std::floor(e->position().x())); }
int PixelY(const QMouseEvent* e) { return static_cast<int>(std::floor(e->position().y())); }
}  // namespace

void TilingView::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(PixelX(event), PixelY(event));
}

void TilingView::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(PixelX(event), PixelY(event));
}

void TilingView::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) OnMouseUp(PixelX(event), PixelY(event));
}

}  // namespace tilora
