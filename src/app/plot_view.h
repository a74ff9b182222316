// A small line plot drawn with QPainter: a few series over one x axis, with
// round-number ticks and an optional vertical marker. Leaner than a charting
// library for what the flood docks need: thousands of points, repainted at
// the playback rate, exactly the values given (NaN leaves a gap).
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace qm {

struct PlotSeries {
  std::vector<double> x;
  std::vector<double> y;  // NaN: no value, the line breaks
  QColor colour;
  Qt::PenStyle style = Qt::SolidLine;  // tells apart series of one colour
};

// A line of the legend: a sample of the style and what it stands for.
struct PlotLegendEntry {
  QString name;
  Qt::PenStyle style = Qt::SolidLine;
  bool operator==(const PlotLegendEntry&) const = default;
};

class PlotView : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(QWidget* parent = nullptr);

  void SetSeries(std::vector<PlotSeries> series);
  void SetMarker(std::optional<double> x);  // a vertical line, e.g. the current frame
  // Drawn in the plot's top right corner; none: no legend.
  void SetLegend(std::vector<PlotLegendEntry> legend);
  const std::vector<PlotLegendEntry>& Legend() const { return legend_; }
  void SetAxisTitles(const QString& x, const QString& y);
  // Said in the middle while there are no series: how to get some.
  void SetEmptyText(const QString& text);

  const std::vector<PlotSeries>& Series() const { return series_; }
  std::optional<double> Marker() const { return marker_; }
  const QString& XTitle() const { return xTitle_; }
  const QString& YTitle() const { return yTitle_; }
  // Whether both axis titles show whole at the plot's size.
  bool TitlesFit() const;

  QSize sizeHint() const override { return {360, 180}; }
  // Small enough that two plots in a dock never make the window grow.
  QSize minimumSizeHint() const override { return {120, 60}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect PlotArea() const;
  QRect XTitleRect(const QRect& area) const;
  QRect YTitleRect() const;
  void DrawLegend(QPainter& painter, const QRect& area) const;

  std::vector<PlotSeries> series_;
  std::optional<double> marker_;
  std::vector<PlotLegendEntry> legend_;
  QString xTitle_;
  QString yTitle_;
  QString emptyText_;
};

}  // namespace qm
