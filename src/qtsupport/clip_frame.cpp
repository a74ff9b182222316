#include "qtsupport/clip_frame.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "core/video/frame_pixels.h"
#include "core/view/flow_drawing.h"
#include "qtsupport/legend_painter.h"

namespace qm {
namespace {

// Text sized to the frame, so it reads the same at any scale.
QFont ClipFont(PixelSize frame) {
  QFont font;
  font.setPixelSize(std::clamp(frame.height / 16, 10, 48));
  return font;
}

// White text on a dark box in the top-left corner of the frame.
void DrawLabel(QPainter& painter, PixelSize frame, const std::string& text) {
  const QFont font = ClipFont(frame);
  painter.setFont(font);
  const QString label = QString::fromStdString(text);
  const QFontMetrics metrics(font);
  const int margin = std::max(2, font.pixelSize() / 3);
  const QRect box(0, 0, std::min(frame.width, metrics.horizontalAdvance(label) + 2 * margin),
                  std::min(frame.height, metrics.height() + 2 * margin));
  painter.fillRect(box, QColor(0, 0, 0, 170));
  painter.setPen(Qt::white);
  painter.drawText(box.adjusted(margin, margin, -margin, -margin), Qt::AlignLeft | Qt::AlignVCenter,
                   label);
}

QImage Legend(const ClipLook& look, PixelSize frame) {
  LegendStyle style;
  style.Font = ClipFont(frame);
  style.Font.setPixelSize(std::max(10, style.Font.pixelSize() * 3 / 4));
  const QSize hint = LegendSizeHint(QFontMetrics(style.Font), look.ranges);
  // As tall as the frame, its bar shorter than the hint's if need be; only a
  // frame too low for a readable bar makes the clip taller.
  const int height = frame.height >= hint.height() / 2 ? frame.height : hint.height();
  return LegendImage(QSize(hint.width(), height), look.ranges, style)
      .convertToFormat(QImage::Format_RGB888);
}

// The image at `scale` with the arrows drawn into its words, so that they are
// one pixel wide at every scale, as on screen.
FrameImage WithArrows(const FrameImage& image, int32_t scale, const std::vector<Arrow>& arrows) {
  FrameImage scaled(image.Width() * scale, image.Height() * scale);
  for (int32_t y = 0; y < scaled.Height(); ++y) {
    const uint32_t* from = image.Row(y / scale);
    uint32_t* to = scaled.Row(y);
    for (int32_t x = 0; x < scaled.Width(); ++x) to[x] = from[x / scale];
  }
  DrawArrows({scaled.Words(), scaled.Width(), scaled.Height(), scaled.Width()}, arrows);
  return scaled;
}

}  // namespace

ClipComposer::ClipComposer(const ClipLook& look, PixelSize cells)
    : look_(look),
      frame_{std::max(1, cells.width / look.shrink) * look.scale,
             std::max(1, cells.height / look.shrink) * look.scale},
      size_(frame_) {
  if (!look_.legend) return;
  legend_ = Legend(look_, frame_);
  size_ = {frame_.width + legend_.width(), std::max(frame_.height, legend_.height())};
}

void ClipComposer::Compose(const FrameImage& image, const std::string& label, PixelSize encoded,
                           uint8_t* rgb, const std::vector<Arrow>& arrows) const {
  if (arrows.empty())
    PutScaledFrame(image, look_.scale, encoded, rgb);
  else
    PutScaledFrame(WithArrows(image, look_.scale, arrows), 1, encoded, rgb);
  if (!look_.label && !look_.legend) return;
  QImage picture(rgb, encoded.width, encoded.height, 3 * encoded.width, QImage::Format_RGB888);
  QPainter painter(&picture);
  if (look_.legend) painter.drawImage(frame_.width, 0, legend_);
  if (look_.label) DrawLabel(painter, frame_, label);
}

}  // namespace qm
