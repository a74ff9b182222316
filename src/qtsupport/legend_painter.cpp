#include "qtsupport/legend_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/render/colour_ramp.h"
#include "core/render/colouring.h"
#include "core/render/sequential_ramp.h"
#include "core/text/legend_ticks.h"
#include "core/view/flow_drawing.h"

namespace qm {

namespace {

constexpr int kMargin = 6;
constexpr int kBarWidth = 16;
constexpr int kTickLength = 4;
constexpr int kTickGap = 3;
constexpr int kStripHeight = 12;
constexpr int kGap = 4;
constexpr int kBarHintHeight = 200;

// The value `step` of `steps` of the way from `from` to `to`, both ends exact.
float ValueAlong(float from, float to, int step, int steps) {
  if (step <= 0 || steps <= 0) return from;
  if (step >= steps) return to;
  const double t = static_cast<double>(step) / steps;
  return static_cast<float>(from + (static_cast<double>(to) - from) * t);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The colour of index c on the bar's ramp.
uint32_t BarColour(LegendBar bar, uint32_t c) {
  return bar == LegendBar::Depth ? WaterColour(c) : SequentialColour(c);
}

// Ticks of a bar that counts frames fall on whole frames; a class map has
// none.
std::vector<LegendTick> BarTicks(const LegendRanges& ranges) {
  if (ranges.Bar == LegendBar::Classes) return {};
  if (CountsFramesBar(ranges.Bar) && !ranges.TimeTicks.empty()) return ranges.TimeTicks;
  std::vector<LegendTick> ticks = LegendTicks(ranges.HMin, ranges.HMax);
  if (CountsFramesBar(ranges.Bar)) {
    std::erase_if(ticks, [](const LegendTick& t) { return t.Value != std::floor(t.Value); });
    for (LegendTick& t : ticks) t.Text = std::to_string(static_cast<int64_t>(t.Value));
  }
  return ticks;
}

QImage DepthBarImage(const QSize& size, float lo, float hi, LegendBar bar) {
  QImage image(size, QImage::Format_RGB32);
  for (int r = 0; r < size.height(); ++r) {
    const float value = ValueAlong(hi, lo, r, size.height() - 1);
    const uint32_t word =
        0xff000000u | BarColour(bar, static_cast<uint32_t>(ColourIndex(value, lo, hi)));
    std::fill_n(reinterpret_cast<uint32_t*>(image.scanLine(r)), size.width(), word);
  }
  return image;
}

QImage TerrainStripImage(const QSize& size, float lo, float hi) {
  QImage image(size, QImage::Format_RGB32);
  auto* first = reinterpret_cast<uint32_t*>(image.scanLine(0));
  for (int c = 0; c < size.width(); ++c) {
    first[c] = 0xff000000u | TerrainGrey(static_cast<uint32_t>(
                                 ColourIndex(ValueAlong(lo, hi, c, size.width() - 1), lo, hi)));
  }
  for (int r = 1; r < size.height(); ++r) {
    std::copy_n(first, size.width(), reinterpret_cast<uint32_t*>(image.scanLine(r)));
  }
  return image;
}

// A one-pixel frame just outside `rect`, so that the scale's own pixels stay exact.
void Outline(QPainter& painter, const QRect& rect, const QColor& colour) {
  painter.setPen(colour);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect.adjusted(-1, -1, 0, 0));
}

int TickRow(const QRect& bar, double value, float lo, float hi) {
  const double down = (static_cast<double>(hi) - value) / (static_cast<double>(hi) - lo);
  return bar.top() + static_cast<int>(std::lround(down * (bar.height() - 1)));
}

// The row of class i from the top: a swatch as wide as the bar, one line
// high, with the class's name beside it.
QRect ClassSwatch(const QRect& bar, int i, const QFontMetrics& metrics) {
  const int line = metrics.height();
  return {bar.left(), bar.top() + i * (line + kGap), bar.width(), line};
}

// The worst class at the top, as the bars have their largest value there.
void PaintClasses(QPainter& painter, const QRect& bar, const LegendRanges& ranges,
                  const QFontMetrics& metrics) {
  const int count = static_cast<int>(ranges.Classes.size());
  for (int i = 0; i < count; ++i) {
    const LegendClass& c = ranges.Classes[static_cast<std::size_t>(count - 1 - i)];
    const QRect swatch = ClassSwatch(bar, i, metrics);
    if (swatch.bottom() > bar.bottom()) break;  // the rest do not fit
    painter.fillRect(swatch, QColor::fromRgb(0xff000000u | c.Colour));
    Outline(painter, swatch, painter.pen().color());
    const QRect label(swatch.right() + 1 + kTickLength + kTickGap, swatch.top(),
                      metrics.horizontalAdvance(Text(c.Name)) + 1, swatch.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, Text(c.Name));
  }
}

void PaintDepth(QPainter& painter, const QRect& bar, const LegendRanges& ranges,
                const QFontMetrics& metrics) {
  if (ranges.Bar == LegendBar::Classes) return PaintClasses(painter, bar, ranges, metrics);
  if (!ranges.HasDepth || bar.height() < 2) {
    painter.drawText(
        QRect(bar.left(), bar.top(), metrics.horizontalAdvance(QStringLiteral("No depths")) + 1,
              metrics.height()),
        Qt::AlignLeft | Qt::AlignTop, QStringLiteral("No depths"));
    return;
  }
  painter.drawImage(bar.topLeft(), DepthBarImage(bar.size(), ranges.HMin, ranges.HMax, ranges.Bar));
  Outline(painter, bar, painter.pen().color());
  const int labelLeft = bar.right() + 1 + kTickLength + kTickGap;
  // On a short bar every other tick goes, until their texts stand apart.
  const std::vector<LegendTick> ticks = BarTicks(ranges);
  const std::size_t every = TickStride(ticks.size(), bar.height(), metrics.height());
  for (std::size_t i = 0; i < ticks.size(); i += every) {
    const LegendTick& tick = ticks[i];
    const int y = ranges.HMin == ranges.HMax ? bar.bottom()
                                             : TickRow(bar, tick.Value, ranges.HMin, ranges.HMax);
    painter.drawLine(bar.right() + 1, y, bar.right() + kTickLength, y);
    const QRect label(labelLeft, y - metrics.height() / 2,
                      metrics.horizontalAdvance(Text(tick.Text)) + 1, metrics.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, Text(tick.Text));
  }
}

void PaintTerrain(QPainter& painter, const QRect& strip, const LegendRanges& ranges,
                  const QFontMetrics& metrics) {
  const QRect labels(strip.left(), strip.bottom() + 1 + kGap / 2, strip.width(), metrics.height());
  if (!ranges.HasTerrain || strip.width() < 2) {
    painter.drawText(QRect(strip.topLeft(), labels.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("No terrain"));
    return;
  }
  painter.drawImage(strip.topLeft(), TerrainStripImage(strip.size(), ranges.ZMin, ranges.ZMax));
  Outline(painter, strip, painter.pen().color());
  painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, Text(LegendValueText(ranges.ZMin)));
  painter.drawText(labels, Qt::AlignRight | Qt::AlignTop, Text(LegendValueText(ranges.ZMax)));
}

int ArrowLengthOf(double arrowPixels) {
  return arrowPixels > 0.0 ? std::max(1, static_cast<int>(std::lround(arrowPixels))) : 0;
}

// The room the scale arrow and its text take beneath the terrain.
int ScaleArrowHeight(double arrowPixels, const QFontMetrics& metrics) {
  return arrowPixels > 0.0 ? kGap + metrics.height() : 0;
}

int ScaleArrowWidth(double arrowPixels, const QFontMetrics& metrics) {
  if (arrowPixels <= 0.0) return 0;
  return 1 + ArrowLengthOf(arrowPixels) + 1 + kGap +
         metrics.horizontalAdvance(QString::fromUtf8(kScaleArrowText));
}

// With the picture's own arrow drawing, on a clear image whose drawn pixels
// are made opaque, so it lies over any background.
void PaintScaleArrow(QPainter& painter, const QRect& line, const QFontMetrics& metrics) {
  if (line.isEmpty()) return;
  QImage arrow(line.width() + 2, line.height() + 2, QImage::Format_ARGB32_Premultiplied);
  arrow.fill(Qt::transparent);
  auto* words = reinterpret_cast<uint32_t*>(arrow.bits());
  const double y = 1 + line.height() / 2;
  DrawArrows({words, arrow.width(), arrow.height(), arrow.bytesPerLine() / 4},
             {{1 + (line.width() - 1) / 2.0, y, static_cast<double>(line.width() - 1), 0.0}});
  for (int i = 0; i < arrow.width() * arrow.height(); ++i)
    if (words[i] != 0) words[i] |= 0xff000000u;
  painter.drawImage(line.left() - 1, line.top() - 1, arrow);
  const QRect text(line.right() + 1 + kGap, line.top(),
                   metrics.horizontalAdvance(QString::fromUtf8(kScaleArrowText)) + 1,
                   line.height());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kScaleArrowText));
}

}  // namespace

LegendGeometry LayOutLegend(const QRect& area, const QFontMetrics& metrics, double arrowPixels) {
  const int line = metrics.height();
  const QRect inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  // From the bottom: the scale arrow, the terrain's labels, its strip, its title.
  const int arrowRoom = ScaleArrowHeight(arrowPixels, metrics);
  const QRect arrow = arrowPixels > 0.0 ? QRect(inner.left() + 1, inner.bottom() + 1 - line,
                                                ArrowLengthOf(arrowPixels), line)
                                        : QRect();
  const int stripTop = inner.bottom() + 1 - arrowRoom - line - kGap / 2 - kStripHeight;
  const QRect strip(inner.left() + 1, stripTop, std::max(0, inner.width() - 2), kStripHeight);
  // Half a line above and below the bar leaves room for its end labels.
  const int barTop = inner.top() + line + line / 2;
  const int barBottom = stripTop - kGap - line - kGap - line / 2;
  const QRect bar(inner.left() + 1, barTop, kBarWidth, std::max(0, barBottom - barTop + 1));
  return {bar, strip, arrow};
}

QSize LegendSizeHint(const QFontMetrics& metrics, const LegendRanges& ranges) {
  int labels = std::max(metrics.horizontalAdvance(QStringLiteral("No depths")),
                        metrics.horizontalAdvance(QString::fromUtf8(LegendTitle(ranges))));
  for (const LegendTick& tick : BarTicks(ranges)) {
    labels = std::max(labels, metrics.horizontalAdvance(Text(tick.Text)));
  }
  for (const LegendClass& c : ranges.Classes)
    labels = std::max(labels, metrics.horizontalAdvance(Text(c.Name)));
  const int depthWidth = 1 + kBarWidth + kTickLength + kTickGap + labels;
  const int terrainWidth = metrics.horizontalAdvance(Text(LegendValueText(ranges.ZMin))) +
                           metrics.horizontalAdvance(Text(LegendValueText(ranges.ZMax))) +
                           metrics.horizontalAdvance(QStringLiteral("  ")) + 2;
  const int width =
      std::max({depthWidth, terrainWidth, metrics.horizontalAdvance(QStringLiteral("Terrain")),
                metrics.horizontalAdvance(QStringLiteral("No terrain")),
                ScaleArrowWidth(ranges.ArrowPixels, metrics)});
  const int line = metrics.height();
  const int height = line + line / 2 + kBarHintHeight + line / 2 + kGap + line + kGap +
                     kStripHeight + kGap / 2 + line + ScaleArrowHeight(ranges.ArrowPixels, metrics);
  return {width + 2 * kMargin, height + 2 * kMargin};
}

void PaintLegend(QPainter& painter, const QRect& area, const LegendRanges& ranges,
                 const LegendStyle& style) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(style.Font);
  if (style.Background.alpha() > 0) painter.fillRect(area, style.Background);
  painter.setPen(style.Text);
  const QFontMetrics metrics(style.Font, painter.device());
  const LegendGeometry geometry = LayOutLegend(area, metrics, ranges.ArrowPixels);
  const int line = metrics.height();
  const int left = area.left() + kMargin;
  painter.drawText(QRect(left, area.top() + kMargin, area.width() - 2 * kMargin, line),
                   Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(LegendTitle(ranges)));
  PaintDepth(painter, geometry.DepthBar, ranges, metrics);
  painter.drawText(
      QRect(left, geometry.TerrainStrip.top() - kGap - line, area.width() - 2 * kMargin, line),
      Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Terrain"));
  PaintTerrain(painter, geometry.TerrainStrip, ranges, metrics);
  PaintScaleArrow(painter, geometry.ScaleArrow, metrics);
  painter.restore();
}

QImage LegendImage(const QSize& size, const LegendRanges& ranges, const LegendStyle& style) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PaintLegend(painter, QRect(QPoint(0, 0), size), ranges, style);
  return image;
}

}  // namespace qm
