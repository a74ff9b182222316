#include "app/view_mouse.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace qm {

namespace {

constexpr int kWheelStep = 120;  // one notch, in eighths of a degree

}  // namespace

ViewMouse::ViewMouse(QScrollArea* area, QWidget* image)
    : QObject(area), area_(area), image_(image) {
  area_->viewport()->installEventFilter(this);
  image_->installEventFilter(this);
}

bool ViewMouse::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched == area_->viewport()) return Wheel(event);
  return Pan(watched, event);
}

// Wheel events over the image reach the viewport too, in its coordinates.
bool ViewMouse::Wheel(QEvent* event) {
  auto* wheel = static_cast<QWheelEvent*>(event);
  if (!(wheel->modifiers() & Qt::ControlModifier)) {
    wheelRest_ = 0;
    return false;
  }
  const QPoint delta = wheel->angleDelta();
  wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
  const int steps = wheelRest_ / kWheelStep;
  wheelRest_ -= steps * kWheelStep;
  if (steps != 0) emit ZoomSteps(steps, wheel->position().toPoint());
  wheel->accept();
  return true;
}

// Global positions: the image moves under the pointer while it pans.
bool ViewMouse::Pan(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::MiddleButton) return false;
      panning_ = true;
      panStart_ = press->globalPosition();
      scrollStart_ = {area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value()};
      area_->viewport()->setCursor(Qt::ClosedHandCursor);
      return true;
    }
    case QEvent::MouseMove: {
      if (!panning_) return false;
      auto* move = static_cast<QMouseEvent*>(event);
      const QPoint moved = (move->globalPosition() - panStart_).toPoint();
      area_->horizontalScrollBar()->setValue(scrollStart_.x() - moved.x());
      area_->verticalScrollBar()->setValue(scrollStart_.y() - moved.y());
      return watched != image_;  // the readout goes on following the pointer
    }
    case QEvent::MouseButtonRelease: {
      auto* release = static_cast<QMouseEvent*>(event);
      if (release->button() != Qt::MiddleButton || !panning_) return false;
      panning_ = false;
      area_->viewport()->unsetCursor();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace qm
