// The image area: one frame image at ZoomSixteenths/16 screen pixels per cell,
// cell (0, 0) at the top-left corner, nearest neighbour, any size.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "core/raster/frame_image.h"

namespace qm {

class FrameView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int32_t kUnitZoom = 16;

  explicit FrameView(QWidget* parent = nullptr);

  // Shows `image` (not owned, may be null) at `zoomSixteenths`, sizes the view
  // to match and repaints before returning. Without an image the view keeps
  // its size and shows only the background.
  void Display(const FrameImage* image, int32_t zoomSixteenths);
  // Goes on showing a private copy of the current picture, so that whoever owns
  // the image may replace or release it meanwhile; without memory for the copy,
  // shows nothing meanwhile.
  void Detach() noexcept;

  const FrameImage* Image() const { return image_; }
  int32_t ZoomSixteenths() const { return zoom_; }

  // The view's size for an image of cols x rows cells, truncated.
  static QSize DisplaySize(int32_t cols, int32_t rows, int32_t zoomSixteenths);

 signals:
  // The pointer's position in whole pixels from the view's top-left corner; it
  // may lie outside the view while a button held over it drags beyond it.
  void MouseMoved(int32_t x, int32_t y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void FillBand(const QRect& band, const std::vector<int32_t>& columns);

  const FrameImage* image_ = nullptr;
  FrameImage copy_;  // the picture kept by Detach
  int32_t zoom_ = kUnitZoom;
  QImage picture_;  // the band being painted, kept for the next paint
};

}  // namespace qm
