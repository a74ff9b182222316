#include "app/legend_dock.h"

#include <QPainter>

#include "qtsupport/legend_painter.h"

namespace qm {

namespace {

bool SameClasses(const LegendRanges& a, const LegendRanges& b) {
  if (a.Classes.size() != b.Classes.size()) return false;
  for (std::size_t i = 0; i < a.Classes.size(); ++i)
    if (a.Classes[i].Name != b.Classes[i].Name || a.Classes[i].Colour != b.Classes[i].Colour)
      return false;
  return true;
}

bool SameRanges(const LegendRanges& a, const LegendRanges& b) {
  return a.Bar == b.Bar && a.Title == b.Title && a.HasDepth == b.HasDepth && a.HMin == b.HMin &&
         a.HMax == b.HMax && a.HasTerrain == b.HasTerrain && a.ZMin == b.ZMin && a.ZMax == b.ZMax &&
         a.ArrowPixels == b.ArrowPixels && SameClasses(a, b);
}

}  // namespace

LegendView::LegendView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LegendView"));
  setAccessibleName(QStringLiteral("Legend"));
  setAccessibleDescription(QString::fromStdString(LegendDescription(ranges_)));
  setAutoFillBackground(false);
}

void LegendView::SetRanges(const LegendRanges& ranges) {
  if (SameRanges(ranges, ranges_)) return;
  ranges_ = ranges;
  const QString description = QString::fromStdString(LegendDescription(ranges_));
  setAccessibleDescription(description);
  setToolTip(description);
  updateGeometry();
  update();
}

QSize LegendView::sizeHint() const {
  return LegendSizeHint(fontMetrics(), ranges_);
}

QSize LegendView::minimumSizeHint() const {
  return {sizeHint().width(), sizeHint().height() / 2};
}

void LegendView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  LegendStyle style;
  style.Font = font();
  style.Text = palette().color(QPalette::WindowText);
  style.Background = palette().color(QPalette::Window);
  PaintLegend(painter, rect(), ranges_, style);
}

LegendDock::LegendDock(QWidget* parent)
    : QDockWidget(QStringLiteral("Legend"), parent), view_(new LegendView) {
  setObjectName(QStringLiteral("Legend"));
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  setWidget(view_);
  toggleViewAction()->setText(QStringLiteral("&Legend"));
}

}  // namespace qm
