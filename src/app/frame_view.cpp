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

// Rows copied per drawing step, so that a large exposed area never needs one
// large temporary picture.
constexpr int kBandRows = 64;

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

void FrameView::paintEvent(QPaintEvent* event) {
  if (!image_ || image_->PixelCount() == 0) return;
  QRect exposed = event->rect() & rect();
  if (exposed.isEmpty()) return;
  std::vector<int32_t> columns(static_cast<std::size_t>(exposed.width()));
  for (int i = 0; i < exposed.width(); ++i) {
    columns[static_cast<std::size_t>(i)] = ScreenToCell(exposed.left() + i, zoom_);
  }
  QPainter painter(this);
  for (int top = exposed.top(); top <= exposed.bottom(); top += kBandRows) {
    int bottom = std::min(top + kBandRows - 1, exposed.bottom());
    PaintBand(painter, QRect(QPoint(exposed.left(), top), QPoint(exposed.right(), bottom)),
              columns);
  }
}

void FrameView::PaintBand(QPainter& painter, const QRect& band,
                          const std::vector<int32_t>& columns) const {
  QImage picture(band.size(), QImage::Format_RGB32);
  for (int y = 0; y < band.height(); ++y) {
    const uint32_t* cells = image_->Row(ScreenToCell(band.top() + y, zoom_));
    auto* pixels = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    for (std::size_t x = 0; x < columns.size(); ++x) {
      pixels[x] = 0xff000000u | cells[columns[x]];
    }
  }
  painter.drawImage(band.topLeft(), picture);
}

void FrameView::mouseMoveEvent(QMouseEvent* event) {
  QPointF at = event->position();
  emit MouseMoved(static_cast<int32_t>(std::floor(at.x())),
                  static_cast<int32_t>(std::floor(at.y())));
}

}  // namespace qm
