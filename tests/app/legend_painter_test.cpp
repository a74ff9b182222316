// The legend's picture: its scales are the frames' own colour words.
#include "qtsupport/legend_painter.h"

#include <QFontDatabase>
#include <QTest>
#include <map>
#include <set>

#include "core/render/colour_ramp.h"
#include "core/render/colouring.h"
#include "core/render/sequential_ramp.h"

using namespace qm;

namespace {

// The frames' colour word for every colour index, from the colouring itself:
// over a range of 1 to 256, depth 1 + i has index i, and so has terrain 1 + i;
// they are the ramp's own words (empty if not).
std::map<uint32_t, int> RampIndices(bool terrain) {
  Grid values(256, 1);
  for (int i = 0; i < 256; ++i) values.Data()[i] = static_cast<float>(1 + i);
  FrameImage image(256, 1);
  RenderParams params{1.0f, 256.0f, 0.001f, terrain ? &values : nullptr, 1.0f, 256.0f};
  RenderFrame(image, terrain ? nullptr : &values, params);
  std::map<uint32_t, int> indices;
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<uint32_t>(i);
    if (image.Words()[i] != (terrain ? TerrainGrey(index) : WaterColour(index))) return {};
    indices.emplace(image.Words()[i], i);
  }
  return indices;
}

LegendRanges BothRanges() {
  LegendRanges ranges;
  ranges.HasDepth = true;
  ranges.HMin = 0.0f;
  ranges.HMax = 2.5f;
  ranges.HasTerrain = true;
  ranges.ZMin = 101.25f;
  ranges.ZMax = 245.5f;
  return ranges;
}

LegendStyle Style() {
  LegendStyle style;
  style.Font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  return style;
}

uint32_t WordAt(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0x00ffffffu;
}

}  // namespace

class LegendPainterTest : public QObject {
  Q_OBJECT

 private slots:
  void DepthBarIsTheRampFromRedToBlue();
  void CountingMapsShowTheSequentialRamp();
  void TerrainStripIsTheGreysFromBlackToWhite();
  void MissingRangesDrawNoScale();
  void SizeHintHoldsTheTexts();
  void ScaleArrowIsAsLongAsOneMetrePerSecond();
  void ClassesAreSwatchesWorstAtTheTop();
};

// Every row of the bar is one colour word of the frames' ramp, the indices
// fall from 255 at the top to 0 at the bottom, and a tall bar shows them all.
void LegendPainterTest::DepthBarIsTheRampFromRedToBlue() {
  const std::map<uint32_t, int> ramp = RampIndices(false);
  QCOMPARE(ramp.size(), std::size_t{256});
  const QImage image = LegendImage(QSize(140, 420), BothRanges(), Style());
  const QRect bar = LayOutLegend(image.rect(), QFontMetrics(Style().Font, &image)).DepthBar;
  QVERIFY(bar.height() >= 256);
  std::set<int> seen;
  int previous = 256;
  for (int y = bar.top(); y <= bar.bottom(); ++y) {
    const uint32_t word = WordAt(image, bar.left(), y);
    for (int x = bar.left(); x <= bar.right(); ++x) QCOMPARE(WordAt(image, x, y), word);
    auto found = ramp.find(word);
    QVERIFY2(found != ramp.end(), qPrintable(QString::number(word, 16)));
    QVERIFY(found->second <= previous);
    previous = found->second;
    seen.insert(found->second);
  }
  QCOMPARE(WordAt(image, bar.left(), bar.top()), 0xFF0000u);
  QCOMPARE(WordAt(image, bar.left(), bar.bottom()), 0x0000FFu);
  QCOMPARE(seen.size(), std::size_t{256});
}

// Arrival and duration: each row is the sequential ramp's word of its value,
// from the last frame at the top to the first at the bottom.
void LegendPainterTest::CountingMapsShowTheSequentialRamp() {
  for (LegendBar kind : {LegendBar::Arrival, LegendBar::Duration}) {
    LegendRanges ranges = BothRanges();
    ranges.Bar = kind;
    ranges.HMin = kind == LegendBar::Arrival ? 0.0f : 1.0f;
    ranges.HMax = ranges.HMin + 29.0f;
    const QImage image = LegendImage(QSize(140, 420), ranges, Style());
    const QRect bar = LayOutLegend(image.rect(), QFontMetrics(Style().Font, &image)).DepthBar;
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
      const double down = double(y - bar.top()) / (bar.height() - 1);
      const auto value = static_cast<float>(ranges.HMax - (ranges.HMax - ranges.HMin) * down);
      const auto index = static_cast<uint32_t>(ColourIndex(value, ranges.HMin, ranges.HMax));
      QCOMPARE(WordAt(image, bar.left() + 3, y), SequentialColour(index));
    }
  }
}

void LegendPainterTest::TerrainStripIsTheGreysFromBlackToWhite() {
  const std::map<uint32_t, int> greys = RampIndices(true);
  QCOMPARE(greys.size(), std::size_t{256});
  const QImage image = LegendImage(QSize(300, 300), BothRanges(), Style());
  const QRect strip = LayOutLegend(image.rect(), QFontMetrics(Style().Font, &image)).TerrainStrip;
  QVERIFY(strip.width() >= 256);
  int previous = -1;
  for (int x = strip.left(); x <= strip.right(); ++x) {
    const uint32_t word = WordAt(image, x, strip.top());
    QCOMPARE(WordAt(image, x, strip.bottom()), word);
    auto found = greys.find(word);
    QVERIFY2(found != greys.end(), qPrintable(QString::number(word, 16)));
    QVERIFY(found->second >= previous);
    previous = found->second;
  }
  QCOMPARE(WordAt(image, strip.left(), strip.top()), 0x000000u);
  QCOMPARE(WordAt(image, strip.right(), strip.top()), 0xFFFFFFu);
}

// Without ranges nothing of a scale is drawn: no pure blue, red or grey run.
void LegendPainterTest::MissingRangesDrawNoScale() {
  const QImage image = LegendImage(QSize(140, 300), LegendRanges{}, Style());
  const LegendGeometry geometry = LayOutLegend(image.rect(), QFontMetrics(Style().Font, &image));
  int ramp = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const uint32_t word = WordAt(image, x, y);
      ramp += word == 0xFF0000u || word == 0x0000FFu;
    }
  }
  QCOMPARE(ramp, 0);
  QCOMPARE(WordAt(image, geometry.TerrainStrip.right(), geometry.TerrainStrip.center().y()),
           0xFFFFFFu);  // the background
}

void LegendPainterTest::SizeHintHoldsTheTexts() {
  const QFontMetrics metrics(Style().Font);
  LegendRanges ranges = BothRanges();
  ranges.ZMin = -12345.75f;
  ranges.ZMax = 98765.25f;
  const QSize hint = LegendSizeHint(metrics, ranges);
  QVERIFY(hint.width() > metrics.horizontalAdvance(QStringLiteral("-12345.75  98765.25")));
  const LegendGeometry geometry = LayOutLegend(QRect(QPoint(0, 0), hint), metrics);
  QVERIFY(geometry.DepthBar.height() >= 100);
  QVERIFY(geometry.TerrainStrip.bottom() < hint.height());
}

// The arrow is drawn as the picture's arrows are: its dark line spans
// exactly ArrowPixels pixels, below the terrain, with the legend grown to
// hold it; without arrows there is none.
void LegendPainterTest::ScaleArrowIsAsLongAsOneMetrePerSecond() {
  const QFontMetrics metrics(Style().Font);
  const QSize without = LegendSizeHint(metrics, BothRanges());
  QVERIFY(LayOutLegend(QRect(QPoint(0, 0), without), metrics).ScaleArrow.isEmpty());
  for (double pixels : {12.0, 40.0}) {
    LegendRanges ranges = BothRanges();
    ranges.ArrowPixels = pixels;
    const QSize hint = LegendSizeHint(metrics, ranges);
    QVERIFY(hint.height() > without.height());
    const QImage image = LegendImage(hint, ranges, Style()).convertToFormat(QImage::Format_RGB32);
    const LegendGeometry geometry = LayOutLegend(image.rect(), metrics, pixels);
    const QRect arrow = geometry.ScaleArrow;
    QCOMPARE(arrow.width(), static_cast<int>(pixels));
    QVERIFY(arrow.top() > geometry.TerrainStrip.bottom());
    QVERIFY(arrow.bottom() < image.height());
    const int y = arrow.top() + arrow.height() / 2;
    int dark = 0, first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x) {
      if (WordAt(image, x, y) != 0x141414u) continue;
      ++dark;
      first = std::min(first, x);
      last = std::max(last, x);
    }
    QCOMPARE(first, arrow.left());
    QCOMPARE(last, arrow.right());
    QCOMPARE(dark, arrow.width());
  }
}

// A class map's legend: one swatch of each class's own colour, the worst at
// the top, and no ramp.
void LegendPainterTest::ClassesAreSwatchesWorstAtTheTop() {
  LegendRanges ranges = BothRanges();
  ranges.Bar = LegendBar::Classes;
  ranges.Classes = {{"Low", 0x00c000u},
                    {"Moderate", 0xffff00u},
                    {"Significant", 0xff8000u},
                    {"Extreme", 0xc00000u}};
  const QImage image = LegendImage(QSize(160, 420), ranges, Style());
  const QRect bar = LayOutLegend(image.rect(), QFontMetrics(Style().Font, &image)).DepthBar;
  std::vector<uint32_t> seen;
  int ramp = 0;
  for (int y = bar.top(); y <= bar.bottom(); ++y) {
    const uint32_t word = WordAt(image, bar.left() + 3, y);
    ramp += word == 0xFF0000u || word == 0x0000FFu;
    for (const LegendClass& c : ranges.Classes)
      if (word == c.Colour && (seen.empty() || seen.back() != word)) seen.push_back(word);
  }
  QCOMPARE(seen, (std::vector<uint32_t>{0xc00000u, 0xff8000u, 0xffff00u, 0x00c000u}));
  QCOMPARE(ramp, 0);
  QVERIFY(LegendSizeHint(QFontMetrics(Style().Font), ranges).width() >
          QFontMetrics(Style().Font).horizontalAdvance(QStringLiteral("Significant")));
}

QTEST_MAIN(LegendPainterTest)
#include "legend_painter_test.moc"
