#include "app/plot_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/legend_ticks.h"

namespace qm {
namespace {

struct Span {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return lo > hi; }
  // A flat span gets room around its one value.
  Span Padded() const {
    if (Empty()) return {0.0, 1.0};
    if (lo == hi) return {lo - 0.5, hi + 0.5};
    return *this;
  }
};

// Maps values of a span onto pixels, the span's low end at `from`.
struct Axis {
  Span span;
  double from;
  double to;
  double At(double v) const { return from + (v - span.lo) / (span.hi - span.lo) * (to - from); }
};

}  // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotView::SetSeries(std::vector<PlotSeries> series) {
  series_ = std::move(series);
  update();
}

void PlotView::SetMarker(std::optional<double> x) {
  if (x == marker_) return;
  marker_ = x;
  update();
}

void PlotView::SetAxisTitles(const QString& x, const QString& y) {
  xTitle_ = x;
  yTitle_ = y;
  update();
}

// Room on the left for the widest tick text, a line above for the y title,
// two lines below for the ticks and the x title.
QRect PlotView::PlotArea() const {
  const QFontMetrics metrics = fontMetrics();
  const int left = metrics.horizontalAdvance(QStringLiteral("-0000.00")) + 8;
  const int bottom = 2 * metrics.height() + 6;
  return rect().adjusted(left, metrics.height() + 6, -12, -bottom);
}

QRect PlotView::XTitleRect(const QRect& area) const {
  const QFontMetrics metrics = fontMetrics();
  return {4, area.bottom() + metrics.height() + 4, width() - 8, metrics.height()};
}

QRect PlotView::YTitleRect() const {
  return {4, 2, width() - 8, fontMetrics().height()};
}

bool PlotView::TitlesFit() const {
  const QFontMetrics metrics = fontMetrics();
  const QRect area = PlotArea();
  return metrics.horizontalAdvance(xTitle_) <= XTitleRect(area).width() &&
         metrics.horizontalAdvance(yTitle_) <= YTitleRect().width() &&
         XTitleRect(area).bottom() <= rect().bottom();
}

void PlotView::SetLegend(std::vector<PlotLegendEntry> legend) {
  if (legend == legend_) return;
  legend_ = std::move(legend);
  update();
}

// On a box of the base colour, so that it reads over the lines.
void PlotView::DrawLegend(QPainter& painter, const QRect& area) const {
  if (legend_.empty()) return;
  const QFontMetrics metrics = fontMetrics();
  constexpr int kSample = 24, kGap = 4;
  int widest = 0;
  for (const PlotLegendEntry& e : legend_)
    widest = std::max(widest, metrics.horizontalAdvance(e.name));
  const int line = metrics.height();
  const QRect box(area.right() - widest - kSample - 3 * kGap, area.top() + kGap,
                  widest + kSample + 2 * kGap, static_cast<int>(legend_.size()) * line + kGap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(box, palette().base());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(box);
  for (std::size_t i = 0; i < legend_.size(); ++i) {
    const int y = box.top() + kGap / 2 + static_cast<int>(i) * line;
    painter.setPen(QPen(palette().color(QPalette::Text), 2, legend_[i].style));
    painter.drawLine(box.left() + kGap, y + line / 2, box.left() + kGap + kSample, y + line / 2);
    painter.drawText(box.left() + 2 * kGap + kSample, y + metrics.ascent(), legend_[i].name);
  }
}

void PlotView::SetEmptyText(const QString& text) {
  emptyText_ = text;
  update();
}

void PlotView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  if (series_.empty() && !emptyText_.isEmpty()) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
    return;
  }
  const QFontMetrics metrics = fontMetrics();
  Span xs, ys;
  for (const PlotSeries& s : series_) {
    for (double v : s.x) xs.Add(v);
    for (double v : s.y) ys.Add(v);
  }
  xs = xs.Padded();
  ys = ys.Padded();
  const QRect area = PlotArea();
  if (area.width() < 10 || area.height() < 10) return;
  const Axis ax{xs, double(area.left()), double(area.right())};
  const Axis ay{ys, double(area.bottom()), double(area.top())};

  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(area);
  painter.setPen(palette().color(QPalette::Text));
  for (const LegendTick& t : LegendTicks(float(xs.lo), float(xs.hi))) {
    const int px = int(std::lround(ax.At(t.Value)));
    painter.drawLine(px, area.bottom(), px, area.bottom() + 3);
    const QString text = QString::fromStdString(t.Text);
    painter.drawText(px - metrics.horizontalAdvance(text) / 2, area.bottom() + 4 + metrics.ascent(),
                     text);
  }
  // In a short plot every other tick goes, until their texts stand apart.
  const std::vector<LegendTick> yTicks = LegendTicks(float(ys.lo), float(ys.hi));
  const std::size_t every = TickStride(yTicks.size(), area.height(), metrics.height());
  for (std::size_t i = 0; i < yTicks.size(); i += every) {
    const LegendTick& t = yTicks[i];
    const int py = int(std::lround(ay.At(t.Value)));
    painter.drawLine(area.left() - 3, py, area.left(), py);
    const QString text = QString::fromStdString(t.Text);
    painter.drawText(area.left() - 5 - metrics.horizontalAdvance(text), py + metrics.ascent() / 2,
                     text);
  }
  // The titles above the plot and under its ticks, cut short where too long.
  const QRect xTitle = XTitleRect(area);
  painter.drawText(xTitle, Qt::AlignHCenter,
                   metrics.elidedText(xTitle_, Qt::ElideRight, xTitle.width()));
  const QRect yTitle = YTitleRect();
  painter.drawText(yTitle, Qt::AlignLeft,
                   metrics.elidedText(yTitle_, Qt::ElideRight, yTitle.width()));

  painter.setClipRect(area.adjusted(-2, -2, 2, 2));
  painter.setRenderHint(QPainter::Antialiasing);
  for (const PlotSeries& s : series_) {
    QPainterPath path;
    bool drawing = false;
    const std::size_t n = std::min(s.x.size(), s.y.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isfinite(s.y[i])) {
        drawing = false;
        continue;
      }
      const QPointF p(ax.At(s.x[i]), ay.At(s.y[i]));
      if (drawing) {
        path.lineTo(p);
      } else {
        path.moveTo(p);
        path.addEllipse(p, 1.5, 1.5);  // a lone value still shows
        path.moveTo(p);
      }
      drawing = true;
    }
    painter.setPen(QPen(s.colour, 2, s.style));
    painter.drawPath(path);
  }
  DrawLegend(painter, area);
  if (marker_ && std::isfinite(*marker_)) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    const double px = ax.At(*marker_);
    painter.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
  }
}

}  // namespace qm
