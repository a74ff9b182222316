// The legend as a picture: the depth ramp as a vertical bar with round-number
// ticks, and below it the terrain greys with the terrain's range. Drawn with
// a QPainter on any device, so the window and exported pictures share it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

#include "core/text/legend_text.h"

class QFontMetrics;
class QPainter;

namespace qm {

struct LegendStyle {
  QFont Font;
  QColor Text = Qt::black;
  QColor Background = Qt::white;  // a transparent colour paints none
};

// Where the two colour scales go within the legend's area.
struct LegendGeometry {
  QRect DepthBar;      // red at the top row, blue at the bottom row
  QRect TerrainStrip;  // black at the left column, white at the right one
};

LegendGeometry LayOutLegend(const QRect& area, const QFontMetrics& metrics);
// Large enough for the texts of `ranges` and a bar of useful height.
QSize LegendSizeHint(const QFontMetrics& metrics, const LegendRanges& ranges);

// Every pixel of the bar and the strip is a colour word of the frames'
// colouring: row r of the bar shows the value r/(height-1) of the way down
// from HMax to HMin, column c of the strip the value c/(width-1) of the way
// from ZMin to ZMax. A missing range is said in words instead.
void PaintLegend(QPainter& painter, const QRect& area, const LegendRanges& ranges,
                 const LegendStyle& style);
QImage LegendImage(const QSize& size, const LegendRanges& ranges, const LegendStyle& style);

}  // namespace qm
