#include "qtsupport/clip_frame.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "core/video/frame_pixels.h"

namespace qm {
namespace {

// White text on a dark box in the top-left corner, sized to the frame so it
// reads the same at any scale.
void DrawLabel(QImage& picture, PixelSize frame, const std::string& text) {
  QPainter painter(&picture);
  QFont font;
  font.setPixelSize(std::clamp(frame.height / 16, 10, 48));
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

}  // namespace

PixelSize ClipFrameSize(const FrameImage& image, const ClipLook& look) {
  return ScaledSize(image, look.scale);
}

void ComposeClipFrame(const FrameImage& image, const ClipLook& look, const std::string& label,
                      PixelSize encoded, uint8_t* rgb) {
  PutScaledFrame(image, look.scale, encoded, rgb);
  if (!look.label) return;
  QImage picture(rgb, encoded.width, encoded.height, 3 * encoded.width, QImage::Format_RGB888);
  DrawLabel(picture, ClipFrameSize(image, look), label);
}

}  // namespace qm
