#include "app/difference_legend.h"

#include <QPainter>

#include "core/text/legend_text.h"

namespace qm {

namespace {

constexpr int kBarWidth = 160;
constexpr int kBarHeight = 10;
constexpr int kMargin = 4;

}  // namespace

DifferenceLegend::DifferenceLegend(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DifferenceLegend"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DifferenceLegend::SetRange(const DifferenceRange& range) {
  if (range.Limit == range_.Limit && range.Tolerance == range_.Tolerance) return;
  range_ = range;
  const QString text = QString::fromStdString(DifferenceLegendText(range_));
  setToolTip(text);
  setAccessibleDescription(text);
  update();
}

QSize DifferenceLegend::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  return {kBarWidth + 2 * kMargin, kBarHeight + metrics.height() + 2 * kMargin};
}

// Column c of the bar is the difference c/(width-1) of the way from -limit
// to +limit, coloured as the view colours it.
void DifferenceLegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect bar(kMargin, kMargin, kBarWidth, kBarHeight);
  for (int c = 0; c < bar.width(); ++c) {
    const float d =
        range_.Limit * (2.0f * static_cast<float>(c) / static_cast<float>(bar.width() - 1) - 1.0f);
    painter.setPen(QColor::fromRgb(DivergingColour(d, range_)));
    painter.drawLine(bar.left() + c, bar.top(), bar.left() + c, bar.bottom());
  }
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect texts(bar.left(), bar.bottom() + 1, bar.width(), fontMetrics().height());
  const QString limit = QString::fromStdString(LegendValueText(range_.Limit));
  painter.drawText(texts, Qt::AlignLeft, QStringLiteral("-") + limit);
  painter.drawText(texts, Qt::AlignHCenter, QStringLiteral("0"));
  painter.drawText(texts, Qt::AlignRight, QStringLiteral("+") + limit);
}

}  // namespace qm
