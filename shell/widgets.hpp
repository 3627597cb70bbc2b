// The few control behaviours the window relies on, on top of Qt widgets:
// spin edits that run their change handler inside the setting call, a list
// whose selection set by the program raises no event, colour swatches and
// the drawing area.
#pragma once

#include <QImage>
#include <QPainter>
#include <QListWidget>
#include <QSpinBox>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/design.hpp"

namespace tilora {

// A spin edit: the value stays within minimum..maximum and moves by 1, with
// the arrow buttons or the up and down keys only; typing, page keys and the
// mouse wheel do nothing. Its change signal is QSpinBox::valueChanged, which
// fires synchronously inside setValue() and only when the value changes.
class StepSpinBox final : public QSpinBox {
    Q_OBJECT
public:
    StepSpinBox(int minimum, int maximum, int value, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// A single-selection list. A selection change by mouse or keyboard emits
// UserSelectionChanged; SelectFromCode() changes the selection silently.
// A click never leaves the list without a selected entry.
class TypeListWidget final : public QListWidget {
    Q_OBJECT
public:
    explicit TypeListWidget(QWidget* parent);

    void SelectFromCode(int row);
    // The text of the selected entry, or an empty string.
    QString SelectedText() const;

signals:
    void UserSelectionChanged();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    bool fromCode_ = false;
};

// A filled square with a black border.
class ColourSwatch final : public QWidget {
public:
    explicit ColourSwatch(QWidget* parent);
    void SetFillColor(Color c);
    Color FillColor() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color fill_ = kWhite;
};

// The drawing area. It shows the frame it is given (drawn at device
// pixels: the frame's device pixel ratio is the screen's) and passes its
// mouse events on in device pixels; the window decides what they mean.
// While a button is held, Qt keeps sending the moves and the release here,
// also from outside. Moves without a button arrive too (for the hover).
//
// Navigation is recognised here: the wheel asks to zoom about the cursor,
// the middle button or Space + left button drag the view; those presses
// are not passed on as OnMouseDown.
class TilingView final : public QWidget {
public:
    explicit TilingView(QWidget* parent);
    ~TilingView() override;

    std::function<void()> OnPaint;  // runs before the frame is shown
    std::function<void(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(int x, int y)> OnMouseUp;
    std::function<void()> OnMouseLeave;  // the cursor has left the view
    // Wheel at device pixel (x, y); steps > 0 zooms in (one notch: 1).
    std::function<void(double x, double y, double steps)> OnWheelZoom;
    // A pan drag moved by (dx, dy) device pixels.
    std::function<void(int dx, int dy)> OnPan;
    // Draws editing aids over the frame (the painter works in
    // device-independent pixels, clipped to the part being repainted).
    std::function<void(QPainter& painter)> OnOverlay;

    // The frame to show; the area outside it is white.
    void SetFrame(QImage frame) { frame_ = std::move(frame); }
    const QImage& Frame() const { return frame_; }
    // The area in device pixels (the size a frame must have).
    QSize DeviceSize() const;
    double PixelRatio() const { return devicePixelRatioF(); }

    // Rings the handle a press would take (device pixels, radius of its
    // disc), or nothing.
    void SetHoverRing(std::optional<QPoint> centre, int radius);
    std::optional<QPoint> HoverRing() const { return hover_; }
    bool Panning() const { return panning_; }

    // Asks for a new frame without drawing it now: OnPaint draws it at the
    // next paint, so that mouse moves arriving before that are merged and
    // only the latest position is drawn.
    void RequestFrame() {
        frameWanted_ = true;
        update();
    }
    // Whether a frame was asked for and not drawn yet.
    bool FrameWanted() const { return frameWanted_; }
    // Tells that the frame has just been drawn (whatever asked for it).
    void FrameDrawn() { frameWanted_ = false; }

    // Where a frame of width x height device pixels drawn now, during a
    // paint of the whole area, can put its pixels itself: the area's place
    // in the window's backing store (rows stride pixels apart, 0xFFRRGGBB).
    // Null when there is no such place (a part of the area is painted, the
    // backing store has another layout or size); then the view copies the
    // frame given by SetFrame. Once taken, the view takes the frame to be in
    // place and does not copy it.
    std::uint32_t* TakePresentRows(int width, int height, std::ptrdiff_t& stride);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect RingRect(QPoint centre, int radius) const;
    void PaintOverlay(QPainter& painter);

    // The backing store's rows of the area while a whole paint may take them.
    struct PresentRows {
        std::uint32_t* pixels = nullptr;
        std::ptrdiff_t stride = 0;
        QSize size;
    };
    PresentRows PresentRowsOf(QPainter& painter, const QPaintEvent* event) const;

    QImage frame_;
    PresentRows present_;
    bool presentTaken_ = false;
    bool frameWanted_ = false;
    std::optional<QPoint> hover_;
    int hoverRadius_ = 4;
    bool spaceHeld_ = false;
    bool panning_ = false;
    QPoint panFrom_;  // device pixels
};

}  // namespace tilora
