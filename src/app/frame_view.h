// The image area: one frame picture at ZoomSixteenths/16 screen pixels per
// cell, cell (0, 0) at the top-left corner, nearest neighbour, any size. Only
// the cells under the pixels being painted are coloured.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/render/frame_picture.h"
#include "core/sequence/run_quantities.h"
#include "core/view/arrow_layout.h"
#include "core/view/flow_traces.h"
#include "core/work/thread_pool.h"

namespace qm {

class FrameView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int32_t kUnitZoom = 16;

  explicit FrameView(QWidget* parent = nullptr);
  ~FrameView() override;

  // Shows `picture` (may be null) at `zoomSixteenths`, sizes the view to
  // match and repaints before returning. The view holds the picture's cells
  // while it shows them, so whoever gave it may replace or release its own.
  // Without a picture the view keeps its size and shows only the background.
  void Display(std::shared_ptr<const FramePicture> picture, int32_t zoomSixteenths);

  const FramePicture* Image() const { return picture_.get(); }
  // Said in the middle of the view while it shows no picture: why it has none.
  void SetNote(const QString& note);
  const QString& Note() const { return note_; }
  // A cross where the pointer is over another view beside this one; none:
  // no cross.
  void SetPointerMark(std::optional<QPoint> pixel);
  std::optional<QPoint> PointerMark() const { return mark_; }
  int32_t ZoomSixteenths() const { return zoom_; }

  // The view's size for a picture of cols x rows cells, truncated.
  static QSize DisplaySize(int32_t cols, int32_t rows, int32_t zoomSixteenths);

  // The velocity of the picture shown, for its arrows and traces (null
  // cells: none, as for a flood map). Takes effect at the next paint.
  void SetFlow(VelocityCells velocity);
  // Arrows over the water, one every `ArrowStyle().spacing` view pixels.
  void ShowArrows(bool on);
  bool ArrowsShown() const { return arrows_; }
  // Moving traces: particles advanced and drawn about 30 times a second.
  void ShowTraces(bool on);
  bool TracesShown() const { return tracesOn_; }
  const FlowTraces& Traces() const { return traces_; }
  const ArrowStyle& Arrows() const { return arrowStyle_; }

 signals:
  // The pointer's position in whole pixels from the view's top-left corner; it
  // may lie outside the view while a button held over it drags beyond it.
  void MouseMoved(int32_t x, int32_t y);
  // The pointer is no longer over the view: over the space beside it, a
  // dock, the status bar or outside the window.
  void MouseLeft();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void FillPixels(const QRect& exposed);
  QRect MarkArea() const;
  // The arrows and traces over the exposed area, into its pixels.
  void DrawFlow(const QRect& exposed);
  bool FlowOf(FlowCells& flow) const;
  ViewWindow WindowOf(const QRect& area) const;
  void AdvanceTraces();

  std::shared_ptr<const FramePicture> picture_;
  int32_t zoom_ = kUnitZoom;
  QString note_;
  std::optional<QPoint> mark_;
  QImage pixels_;                      // the exposed area being painted, kept for the next paint
  std::unique_ptr<ThreadPool> bands_;  // colours a big area's rows in parallel
  VelocityCells velocity_;
  bool arrows_ = false;
  bool tracesOn_ = false;
  ArrowStyle arrowStyle_;
  TraceStyle traceStyle_;
  FlowTraces traces_;
  QTimer traceTimer_;
  QElapsedTimer traceClock_;
};

}  // namespace qm
