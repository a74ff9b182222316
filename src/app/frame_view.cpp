#include "app/frame_view.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace qm {

namespace {

// Rows filled per drawing step, so that a large exposed area never needs one
// large temporary picture, and the one in use stays in the cache.
constexpr int kBandRows = 32;

int32_t ScreenToCell(int64_t pixel, int32_t zoomSixteenths) {
  return static_cast<int32_t>(pixel * FrameView::kUnitZoom / zoomSixteenths);
}

int ScaledLength(int32_t cells, int32_t zoomSixteenths) {
  int64_t length = static_cast<int64_t>(cells) * zoomSixteenths / FrameView::kUnitZoom;
  return static_cast<int>(std::min<int64_t>(length, QWIDGETSIZE_MAX));
}

}  // namespace

FrameView::FrameView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize FrameView::DisplaySize(int32_t cols, int32_t rows, int32_t zoomSixteenths) {
  return {ScaledLength(cols, zoomSixteenths), ScaledLength(rows, zoomSixteenths)};
}

void FrameView::Display(const FrameImage* image, int32_t zoomSixteenths) {
  image_ = image;
  zoom_ = zoomSixteenths;
  if (image_ != &copy_) copy_ = FrameImage();
  if (image_) setFixedSize(DisplaySize(image_->Width(), image_->Height(), zoom_));
  repaint();
}

// Without the memory for a copy the view shows its background until the next
// Display: the command that needs the memory is the one to report it.
void FrameView::Detach() noexcept {
  if (!image_ || image_ == &copy_) return;
  try {
    copy_ = FrameImage(image_->Width(), image_->Height());
  } catch (const std::bad_alloc&) {
    image_ = nullptr;
    return;
  }
  std::memcpy(copy_.Words(), image_->Words(), image_->PixelCount() * sizeof(uint32_t));
  image_ = &copy_;
}

// The view paints every pixel of itself, so nothing is painted beneath it first.
void FrameView::paintEvent(QPaintEvent* event) {
  QRect exposed = event->rect() & rect();
  if (exposed.isEmpty()) return;
  QPainter painter(this);
  if (!image_ || image_->PixelCount() == 0) {
    painter.fillRect(exposed, palette().window());
    return;
  }
  std::vector<int32_t> columns(static_cast<std::size_t>(exposed.width()));
  for (int i = 0; i < exposed.width(); ++i) {
    columns[static_cast<std::size_t>(i)] = ScreenToCell(exposed.left() + i, zoom_);
  }
  if (picture_.width() != exposed.width())
    picture_ = QImage(exposed.width(), kBandRows, QImage::Format_RGB32);
  for (int top = exposed.top(); top <= exposed.bottom(); top += kBandRows) {
    const QRect band(QPoint(exposed.left(), top),
                     QPoint(exposed.right(), std::min(top + kBandRows - 1, exposed.bottom())));
    if (picture_.isNull()) {
      painter.fillRect(band, palette().window());  // no memory for the picture
      continue;
    }
    FillBand(band, columns);
    painter.drawImage(band.topLeft(), picture_, QRect(QPoint(0, 0), band.size()));
  }
}

// A screen row that shows the same cells as the row above it is a copy of it.
void FrameView::FillBand(const QRect& band, const std::vector<int32_t>& columns) {
  const auto rowBytes = columns.size() * sizeof(uint32_t);
  const bool unit = zoom_ == kUnitZoom;
  int32_t previous = -1;
  for (int y = 0; y < band.height(); ++y) {
    const int32_t row = ScreenToCell(band.top() + y, zoom_);
    auto* pixels = reinterpret_cast<uint32_t*>(picture_.scanLine(y));
    if (row == previous) {
      std::memcpy(pixels, picture_.constScanLine(y - 1), rowBytes);
      continue;
    }
    const uint32_t* cells = image_->Row(row);
    if (unit) {
      const uint32_t* run = cells + columns.front();
      for (std::size_t x = 0; x < columns.size(); ++x) pixels[x] = 0xff000000u | run[x];
    } else {
      for (std::size_t x = 0; x < columns.size(); ++x) pixels[x] = 0xff000000u | cells[columns[x]];
    }
    previous = row;
  }
}

void FrameView::mouseMoveEvent(QMouseEvent* event) {
  QPointF at = event->position();
  emit MouseMoved(static_cast<int32_t>(std::floor(at.x())),
                  static_cast<int32_t>(std::floor(at.y())));
}

}  // namespace qm
