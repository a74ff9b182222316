#include "app/frame_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/platform/usable_cores.h"
#include "core/view/flow_drawing.h"
#include "qtsupport/flow_painter.h"

namespace qm {

namespace {

// The traces move about 30 times a second, whatever the playback rate.
constexpr int kTraceTickMs = 33;
constexpr int kMarkArm = 6;  // pixels of the pointer's cross each way

// Rows coloured per task; an area of more pixels than kParallelPixels is
// shared among a few threads of the view's own, so that a load running on
// the window's pool never delays a paint.
constexpr int kBandRows = 32;
constexpr qsizetype kParallelPixels = 1 << 17;
constexpr unsigned kPaintThreads = 4;

int32_t ScreenToCell(int64_t pixel, int32_t zoomSixteenths) {
  return static_cast<int32_t>(pixel * FrameView::kUnitZoom / zoomSixteenths);
}

int ScaledLength(int32_t cells, int32_t zoomSixteenths) {
  int64_t length = static_cast<int64_t>(cells) * zoomSixteenths / FrameView::kUnitZoom;
  return static_cast<int>(std::min<int64_t>(length, QWIDGETSIZE_MAX));
}

// The distinct cells of the screen columns, and which of them each column shows.
struct ColumnCells {
  std::vector<int32_t> cells;
  std::vector<uint32_t> pick;
};

ColumnCells CellsOfColumns(int left, int width, int32_t zoom) {
  ColumnCells out;
  out.pick.resize(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    const int32_t cell = ScreenToCell(left + i, zoom);
    if (out.cells.empty() || out.cells.back() != cell) out.cells.push_back(cell);
    out.pick[static_cast<std::size_t>(i)] = static_cast<uint32_t>(out.cells.size() - 1);
  }
  return out;
}

}  // namespace

FrameView::FrameView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  traceTimer_.setInterval(kTraceTickMs);
  connect(&traceTimer_, &QTimer::timeout, this, &FrameView::AdvanceTraces);
}

FrameView::~FrameView() = default;

QSize FrameView::DisplaySize(int32_t cols, int32_t rows, int32_t zoomSixteenths) {
  return {ScaledLength(cols, zoomSixteenths), ScaledLength(rows, zoomSixteenths)};
}

void FrameView::Display(std::shared_ptr<const FramePicture> picture, int32_t zoomSixteenths) {
  picture_ = std::move(picture);
  zoom_ = zoomSixteenths;
  if (picture_) setFixedSize(DisplaySize(picture_->Width(), picture_->Height(), zoom_));
  repaint();
}

// The view paints every pixel of itself, so nothing is painted beneath it first.
void FrameView::paintEvent(QPaintEvent* event) {
  const QRect exposed = event->rect() & rect();
  if (exposed.isEmpty()) return;
  QPainter painter(this);
  if (!picture_ || picture_->PixelCount() == 0) {
    painter.fillRect(exposed, palette().window());
    if (!note_.isEmpty()) painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, note_);
    return;
  }
  try {
    if (pixels_.size() != exposed.size()) pixels_ = QImage(exposed.size(), QImage::Format_RGB32);
    if (pixels_.isNull()) throw std::bad_alloc();
    FillPixels(exposed);
  } catch (...) {
    // No memory for the pixels, or cells that no longer colour: the command
    // that caused it is the one to report it.
    painter.fillRect(exposed, palette().window());
    return;
  }
  DrawFlow(exposed);
  painter.drawImage(exposed.topLeft(), pixels_);
  if (mark_ && MarkArea().intersects(exposed)) {
    for (const auto& [colour, width] : {std::pair(Qt::white, 3), std::pair(Qt::black, 1)}) {
      painter.setPen(QPen(colour, width));
      painter.drawLine(*mark_ - QPoint(kMarkArm, 0), *mark_ + QPoint(kMarkArm, 0));
      painter.drawLine(*mark_ - QPoint(0, kMarkArm), *mark_ + QPoint(0, kMarkArm));
    }
  }
}

QRect FrameView::MarkArea() const {
  if (!mark_) return {};
  const int reach = kMarkArm + 2;
  return QRect(*mark_ - QPoint(reach, reach), *mark_ + QPoint(reach, reach));
}

void FrameView::SetPointerMark(std::optional<QPoint> pixel) {
  if (pixel == mark_) return;
  update(MarkArea());
  mark_ = pixel;
  update(MarkArea());
}

void FrameView::SetNote(const QString& note) {
  if (note == note_) return;
  note_ = note;
  update();
}

void FrameView::SetFlow(VelocityCells velocity) {
  velocity_ = std::move(velocity);
}

void FrameView::ShowArrows(bool on) {
  arrows_ = on;
  update();
}

void FrameView::ShowTraces(bool on) {
  tracesOn_ = on;
  traces_.Clear();
  if (on) {
    traceClock_.start();
    traceTimer_.start();
  } else {
    traceTimer_.stop();
  }
  update();
}

bool FrameView::FlowOf(FlowCells& flow) const {
  if (!picture_ || !picture_->h || !velocity_.vx || !velocity_.vy) return false;
  const std::size_t n = picture_->PixelCount();
  if (velocity_.vx->CellCount() != n || velocity_.vy->CellCount() != n) return false;
  flow = {picture_->Width(),
          picture_->Height(),
          {picture_->h->Data(), n},
          {velocity_.vx->Data(), n},
          {velocity_.vy->Data(), n}};
  flow.wet = picture_->params.WetThreshold;
  flow.depthNoData = picture_->params.HNoData;
  return true;
}

ViewWindow FrameView::WindowOf(const QRect& area) const {
  return {zoom_, static_cast<double>(area.x()), static_cast<double>(area.y()),
          static_cast<double>(area.width()), static_cast<double>(area.height())};
}

void FrameView::DrawFlow(const QRect& exposed) {
  FlowCells flow;
  if ((!arrows_ && !tracesOn_) || !FlowOf(flow)) return;
  const PixelWords pixels = PixelsOf(pixels_);
  if (arrows_) {
    // Laid out a spacing beyond the area, so arrows that reach into it from
    // outside are drawn too; the drawing keeps to the area.
    const int n = arrowStyle_.spacing;
    std::vector<Arrow> arrows =
        LayOutArrows(flow, WindowOf(exposed.adjusted(-n, -n, n, n)), arrowStyle_);
    for (Arrow& a : arrows) {
      a.x -= n;
      a.y -= n;
    }
    DrawArrows(pixels, arrows);
  }
  if (tracesOn_) DrawTraces(pixels, traces_.Traces(), WindowOf(exposed));
}

void FrameView::AdvanceTraces() {
  const double seconds = static_cast<double>(traceClock_.restart()) / 1000.0;
  FlowCells flow;
  const QRect seen = visibleRegion().boundingRect();
  if (!FlowOf(flow) || seen.isEmpty()) {
    traces_.Clear();
    return;
  }
  // A long pause (a load, a dialog) restarts the particles' motion, not jumps it.
  traces_.Advance(flow, WindowOf(seen), traceStyle_, std::min(seconds, 0.1));
  update(seen);
}

// A screen row that shows the same cells as the row above it is a copy of it.
void FrameView::FillPixels(const QRect& exposed) {
  const ColumnCells columns = CellsOfColumns(exposed.left(), exposed.width(), zoom_);
  const std::size_t rowBytes = columns.pick.size() * sizeof(uint32_t);
  const int height = exposed.height();
  const int bands = (height + kBandRows - 1) / kBandRows;
  const auto fillBand = [&](std::size_t band) {
    RowColourer colourer(*picture_);
    std::vector<uint32_t> words(columns.cells.size());
    const int from = static_cast<int>(band) * kBandRows;
    const int to = std::min(height, from + kBandRows);
    int32_t previous = -1;
    for (int y = from; y < to; ++y) {
      const int32_t row = ScreenToCell(exposed.top() + y, zoom_);
      auto* line = reinterpret_cast<uint32_t*>(pixels_.scanLine(y));
      if (row == previous) {
        std::memcpy(line, pixels_.constScanLine(y - 1), rowBytes);
        continue;
      }
      colourer.Fill(row, columns.cells.data(), columns.cells.size(), words.data());
      for (std::size_t x = 0; x < columns.pick.size(); ++x)
        line[x] = 0xff000000u | words[columns.pick[x]];
      previous = row;
    }
  };
  // Scan lines are written through scanLine() of one shared image: detach it first.
  (void)pixels_.bits();
  if (static_cast<qsizetype>(exposed.width()) * height < kParallelPixels || bands < 2) {
    for (int b = 0; b < bands; ++b) fillBand(static_cast<std::size_t>(b));
    return;
  }
  if (!bands_) bands_ = std::make_unique<ThreadPool>(std::min(kPaintThreads, UsableCores()));
  bands_->ParallelFor(static_cast<std::size_t>(bands), fillBand);
}

void FrameView::mouseMoveEvent(QMouseEvent* event) {
  QPointF at = event->position();
  emit MouseMoved(static_cast<int32_t>(std::floor(at.x())),
                  static_cast<int32_t>(std::floor(at.y())));
}

void FrameView::leaveEvent(QEvent*) {
  emit MouseLeft();
}

}  // namespace qm
