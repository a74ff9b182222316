// The mouse on the image area beyond pointing: Ctrl+wheel asks for a zoom
// about the pointer, the middle button drags the view. The wheel alone is
// left to the scroll area, which scrolls.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

class QScrollArea;
class QWidget;

namespace qm {

class ViewMouse : public QObject {
  Q_OBJECT

 public:
  // Watches the area's viewport and `image`, the widget inside it.
  ViewMouse(QScrollArea* area, QWidget* image);

 signals:
  // Zoom in (`steps` > 0) or out by that many powers of two, keeping what is
  // under `anchor` (viewport pixels) in place.
  void ZoomSteps(int steps, QPoint anchor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Wheel(QEvent* event);
  bool Pan(QObject* watched, QEvent* event);

  QScrollArea* area_;
  QWidget* image_;
  int wheelRest_ = 0;  // eighths of a degree not yet a whole step
  bool panning_ = false;
  QPointF panStart_;
  QPoint scrollStart_;
};

}  // namespace qm
