#include "shell/widgets.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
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
    setMouseTracking(true);
    // Space is seen wherever the keyboard focus is, while the cursor is here.
    qApp->installEventFilter(this);
}

TilingView::~TilingView() { qApp->removeEventFilter(this); }

QSize TilingView::DeviceSize() const {
    const double r = devicePixelRatioF();
    return QSize(static_cast<int>(std::lround(width() * r)), static_cast<int>(std::lround(height() * r)));
}

void TilingView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // A frame drawn for this paint may put its pixels straight into the
    // window's backing store (TakePresentRows); otherwise they are copied
    // once from the frame, only the part Qt asks for. The frame has the
    // screen's pixel ratio, so its pixels are the device's.
    present_ = PresentRowsOf(p, event);
    presentTaken_ = false;
    if (OnPaint) OnPaint();
    const bool inPlace = presentTaken_;
    present_ = PresentRows{};
    presentTaken_ = false;
    if (!inPlace) {
        const QRect area = event->rect();
        const QSize device = DeviceSize();
        if (frame_.width() < device.width() || frame_.height() < device.height()) p.fillRect(area, Qt::white);
        if (!frame_.isNull()) {
            const double r = frame_.devicePixelRatio();
            p.drawImage(QRectF(area), frame_, QRectF(area.x() * r, area.y() * r, area.width() * r, area.height() * r));
        }
    }
    PaintOverlay(p);
    if (hover_) {
        // a dark ring around the disc and a white one inside it, visible on
        // every tile colour
        const double r = devicePixelRatioF();
        const QPointF c((hover_->x() + 0.5) / r, (hover_->y() + 0.5) / r);
        const double radius = (hoverRadius_ + 0.5) / r;
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 128), 2.0));
        p.drawEllipse(c, radius + 4, radius + 4);
        p.setPen(QPen(Qt::white, 1.0));
        p.drawEllipse(c, radius + 2, radius + 2);
    }
}

// The painter of a widget paints into the window's backing store; where
// that is an image of 32-bit pixels (as on the usual platforms) and the
// paint covers the whole area at whole device pixels, the area's rows in it.
TilingView::PresentRows TilingView::PresentRowsOf(QPainter& painter, const QPaintEvent* event) const {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return {};
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return {};
    // the whole area, no child widget over it
    if (event->region().rectCount() != 1 || event->rect() != rect()) return {};
    for (const QObject* child : children())
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible()) return {};
    // the area at whole device pixels: a scale by the pixel ratio and a shift
    const QTransform t = painter.deviceTransform();
    const double r = devicePixelRatioF();
    if (t.type() > QTransform::TxScale || t.m11() != r || t.m22() != r) return {};
    const double dx = t.dx(), dy = t.dy();
    const QSize size = DeviceSize();
    if (dx != std::floor(dx) || dy != std::floor(dy) || dx < 0 || dy < 0 || dx + size.width() > image->width() ||
        dy + size.height() > image->height() || image->bytesPerLine() % 4 != 0)
        return {};
    const std::ptrdiff_t stride = image->bytesPerLine() / 4;
    auto* first = reinterpret_cast<std::uint32_t*>(image->bits());
    return PresentRows{first + static_cast<std::ptrdiff_t>(dy) * stride + static_cast<std::ptrdiff_t>(dx), stride, size};
}

std::uint32_t* TilingView::TakePresentRows(int width, int height, std::ptrdiff_t& stride) {
    if (present_.pixels == nullptr || present_.size != QSize(width, height)) return nullptr;
    presentTaken_ = true;
    stride = present_.stride;
    return present_.pixels;
}

// The editing aids of the drawing mode, over the frame and under the ring.
void TilingView::PaintOverlay(QPainter& p) {
    if (!OnOverlay) return;
    // The painter's state is kept (a copy Qt allocates) only for the ring
    // drawn after the aids.
    if (!hover_) {
        OnOverlay(p);
        return;
    }
    p.save();
    OnOverlay(p);
    p.restore();
}

QRect TilingView::RingRect(QPoint centre, int radius) const {
    const double r = devicePixelRatioF();
    const int reach = static_cast<int>(std::ceil((radius + 1) / r)) + 8;
    const QPoint c(static_cast<int>(centre.x() / r), static_cast<int>(centre.y() / r));
    return QRect(c.x() - reach, c.y() - reach, 2 * reach + 1, 2 * reach + 1);
}

void TilingView::SetHoverRing(std::optional<QPoint> centre, int radius) {
    if (centre == hover_ && radius == hoverRadius_) return;
    if (hover_) update(RingRect(*hover_, hoverRadius_));
    hover_ = centre;
    hoverRadius_ = radius;
    if (hover_) update(RingRect(*hover_, hoverRadius_));
}

namespace {
int DeviceX(const QWidget* w, const QPointF& p) {
    return static_cast<int>(std::floor(p.x() * w->devicePixelRatioF()));
}
int DeviceY(const QWidget* w, const QPointF& p) {
    return static_cast<int>(std::floor(p.y() * w->devicePixelRatioF()));
}
}  // namespace

void TilingView::mousePressEvent(QMouseEvent* event) {
    const QPoint at(DeviceX(this, event->position()), DeviceY(this, event->position()));
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_)) {
        panning_ = true;
        panFrom_ = at;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (OnMouseDown) OnMouseDown(at.x(), at.y());
}

void TilingView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at(DeviceX(this, event->position()), DeviceY(this, event->position()));
    if (panning_) {
        const QPoint d = at - panFrom_;
        panFrom_ = at;
        if (OnPan && !d.isNull()) OnPan(d.x(), d.y());
        return;
    }
    if (OnMouseMove) OnMouseMove(at.x(), at.y());
}

// A ring shows the handle a press would take: none once the cursor is gone.
void TilingView::leaveEvent(QEvent* event) {
    SetHoverRing(std::nullopt, 0);
    if (OnMouseLeave) OnMouseLeave();
    QWidget::leaveEvent(event);
}

void TilingView::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_) {
        if (event->buttons() & (Qt::MiddleButton | Qt::LeftButton)) return;
        panning_ = false;
        if (spaceHeld_) setCursor(Qt::OpenHandCursor);
        else unsetCursor();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (OnMouseUp) OnMouseUp(DeviceX(this, event->position()), DeviceY(this, event->position()));
}

void TilingView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0 && OnWheelZoom)
        OnWheelZoom(event->position().x() * devicePixelRatioF(), event->position().y() * devicePixelRatioF(), steps);
    event->accept();
}

bool TilingView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space) return false;
    if (event->type() == QEvent::KeyPress) {
        if (!spaceHeld_ && !(isVisible() && underMouse())) return false;
        if (!spaceHeld_) {
            spaceHeld_ = true;
            if (!panning_) setCursor(Qt::OpenHandCursor);
        }
        return true;  // also the repeats: the list under the focus does not see them
    }
    if (!spaceHeld_ || key->isAutoRepeat()) return spaceHeld_;
    spaceHeld_ = false;
    if (!panning_) unsetCursor();
    return true;
}

}  // namespace tilora
