// The legend as a picture: the depth ramp as a vertical bar with round-number
// ticks, below it the terrain greys with the terrain's range, and while
// arrows are drawn the arrow of 1 m/s. Drawn with a QPainter on any device,
// so the window and exported pictures share it.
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
  QRect ScaleArrow;    // the arrow's line, tail at the left; empty without one
};

// `arrowPixels` is the ranges' ArrowPixels.
LegendGeometry LayOutLegend(const QRect& area, const QFontMetrics& metrics,
                            double arrowPixels = 0.0);
// Large enough for the texts of `ranges` and a bar of useful height.
QSize LegendSizeHint(const QFontMetrics& metrics, const LegendRanges& ranges);

// Every pixel of the bar and the strip is a colour word of the frames'
// colouring: row r of the bar shows the value r/(height-1) of the way down
// from HMax to HMin, column c of the strip the value c/(width-1) of the way
// from ZMin to ZMax. A missing range is said in words instead. The scale
// arrow is drawn as the picture's arrows are, ArrowPixels long, with "1 m/s".
void PaintLegend(QPainter& painter, const QRect& area, const LegendRanges& ranges,
                 const LegendStyle& style);
QImage LegendImage(const QSize& size, const LegendRanges& ranges, const LegendStyle& style);

}  // namespace qm
