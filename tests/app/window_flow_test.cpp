// Velocity in the window: View > Arrows draws arrows over the water only, as
// many on screen at 100 % as at 200 %; View > Traces moves them; the readout
// gives the speed, bearing, rating and class of the cell under the pointer.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "app/flood_docks.h"
#include "app/legend_dock.h"
#include "app/plot_view.h"
#include "core/flood/hazard_map_image.h"
#include "core/sequence/run_hazard.h"
#include "window_test_support.h"

namespace qm::test {
namespace {

constexpr uint32_t kArrowLine = 0x141414;

// A LISFLOOD-FP-style frame of cols x rows cells: wet (0.5 m) west of
// `wetCols`, flowing east at 1.5 m/s.
QString WriteFlowFrame(const GridFolder& folder, int cols, int rows, int wetCols) {
  std::vector<double> depth, vx, vy;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      depth.push_back(c < wetCols ? 0.5 : 0.0);
      vx.push_back(1.5);
      vy.push_back(0.0);
    }
  folder.Write("res-0001.Vx", GridText(cols, rows, vx));
  folder.Write("res-0001.Vy", GridText(cols, rows, vy));
  return folder.Write("res-0001.wd", GridText(cols, rows, depth));
}

// Two frames of 4 x 2 cells, wet (0.5 m) west of column 2, flowing east at
// 1 m/s in the first and 2 m/s in the second.
QStringList WriteFlowRun(const GridFolder& folder) {
  QStringList frames;
  for (int k = 1; k <= 2; ++k) {
    const QString name = QStringLiteral("res-000%1").arg(k);
    folder.Write(name + ".Vx", GridText(4, 2, std::vector<double>(8, k)));
    folder.Write(name + ".Vy", GridText(4, 2, std::vector<double>(8, 0.0)));
    frames << folder.Write(name + ".wd", GridText(4, 2, {0.5, 0.5, 0, 0, 0.5, 0.5, 0, 0}));
  }
  return frames;
}

// Arrows in a grabbed picture: for each row holding arrow shafts (dark runs
// of 5 pixels or more), how many there are.
std::vector<int> ShaftsByRow(const QImage& picture) {
  std::vector<int> rows;
  for (int y = 0; y < picture.height(); ++y) {
    int runs = 0, run = 0;
    for (int x = 0; x <= picture.width(); ++x) {
      const bool dark = x < picture.width() && Word(picture, x, y) == kArrowLine;
      if (dark) {
        ++run;
      } else {
        if (run >= 5) ++runs;
        run = 0;
      }
    }
    if (runs > 0) rows.push_back(runs);
  }
  return rows;
}

}  // namespace

class WindowFlowTest : public QObject {
  Q_OBJECT

 private slots:
  void ArrowsOverWaterOnlyAndAsManyAtEveryZoom();
  void TracesMove();
  void ReadoutGivesFlowAndHazard();
  void LegendScaleArrowWhileArrowsShow();
  void HazardMapsInTheList();
  void PlotsOfSpeedAndRating();
};

void WindowFlowTest::ArrowsOverWaterOnlyAndAsManyAtEveryZoom() {
  GridFolder folder;
  TestWindow w;
  w.Win->resize(900, 700);
  w.Open({WriteFlowFrame(folder, 1200, 900, 1200)});
  QVERIFY(ShaftsByRow(w.Win->ScrollBox->viewport()->grab().toImage()).empty());
  w.Win->Arrows1->trigger();
  std::vector<std::size_t> rows;
  std::vector<int> perRow;
  for (int zoomIn : {0, 1}) {
    if (zoomIn) w.Win->ZoomInButton->click();
    const QImage seen =
        w.Win->ScrollBox->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::vector<int> shafts = ShaftsByRow(seen);
    QVERIFY(!shafts.empty());
    rows.push_back(shafts.size());
    perRow.push_back(*std::max_element(shafts.begin(), shafts.end()));
    QVERIFY(std::abs(perRow.back() - seen.width() / 24) <= 1);
  }
  QVERIFY(rows[1] + 1 >= rows[0] && rows[1] <= rows[0] + 1);
  QVERIFY(std::abs(perRow[1] - perRow[0]) <= 1);

  // Dry land east of column 100 gets none.
  GridFolder dry;
  w.Open({WriteFlowFrame(dry, 200, 100, 100)});
  const QImage picture = w.Grab();
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 100 * picture.width() / 200 + 2; x < picture.width(); ++x)
      QVERIFY2(Word(picture, x, y) != kArrowLine, "an arrow over dry land");
  QVERIFY(!ShaftsByRow(picture).empty());
}

void WindowFlowTest::TracesMove() {
  GridFolder folder;
  TestWindow w;
  w.Open({WriteFlowFrame(folder, 200, 100, 200)});
  QVERIFY(!w.Win->MainImage->TracesShown());
  w.Win->Traces1->trigger();
  QTest::qWait(150);
  const std::size_t count = w.Win->MainImage->Traces().Traces().size();
  QVERIFY(count > 5);
  const QImage before = w.Grab();
  QTest::qWait(150);
  QVERIFY(w.Grab() != before);
  w.Win->Traces1->trigger();
  QVERIFY(!w.Win->MainImage->TracesShown());
}

void WindowFlowTest::ReadoutGivesFlowAndHazard() {
  GridFolder folder;
  TestWindow w;
  w.Open({WriteFlowFrame(folder, 20, 10, 10)});
  w.MoveMouse(2, 2);  // a wet cell: 0.5 x (1.5 + 0.5) + 1 = 2.0, Significant
  QVERIFY2(w.Win->PanelText(4).contains("V: 1.500 m/s to 090\u00b0 E  HR: 2.000 Significant"),
           qPrintable(w.Win->PanelText(4)));
  w.MoveMouse(15, 2);  // dry: no flow
  QVERIFY2(!w.Win->PanelText(4).contains("V:"), qPrintable(w.Win->PanelText(4)));
}

// The scale arrow stands for the arrows drawn: none without them, none over
// a frame without velocity, and as long as 1 m/s is on the view.
void WindowFlowTest::LegendScaleArrowWhileArrowsShow() {
  GridFolder folder, still;
  TestWindow w;
  w.Open({WriteFlowFrame(folder, 20, 10, 10)});
  auto arrowPixels = [&w] { return w.Win->Legend->View()->Ranges().ArrowPixels; };
  QCOMPARE(arrowPixels(), 0.0);
  w.Win->Arrows1->trigger();
  QCOMPARE(arrowPixels(), w.Win->MainImage->Arrows().pixelsPerMetrePerSecond);
  QVERIFY(arrowPixels() > 0.0);
  w.Win->ZoomInButton->click();
  QCOMPARE(arrowPixels(), w.Win->MainImage->Arrows().pixelsPerMetrePerSecond);
  QVERIFY(w.Win->Legend->View()->accessibleDescription().contains("1 m/s"));
  w.Open({still.Write("h1.asc", GridText(2, 1, {0.5, 0.0}))});
  QCOMPARE(arrowPixels(), 0.0);
  w.Open({WriteFlowFrame(folder, 20, 10, 10)});
  QVERIFY(arrowPixels() > 0.0);
  w.Win->Arrows1->trigger();
  QCOMPARE(arrowPixels(), 0.0);
}

// The hazard maps follow the flood maps in the list: each as the core makes
// it, with its legend and readout; a frame without velocity is named and
// the frame stays shown.
void WindowFlowTest::HazardMapsInTheList() {
  GridFolder folder;
  const QStringList frames = WriteFlowRun(folder);
  TestWindow w;
  w.Open(frames);
  QCOMPARE(w.MapEntries(),
           (QStringList{"Maximum depth", "Arrival (frame)", "Duration (frames)", "Maximum speed",
                        "Maximum hazard rating", "Worst hazard class (UK)"}));
  for (int i = 0; i < 4; ++i) w.Win->ZoomInButton->click();  // 16 pixels a cell
  const Workspace& run = w.Win->Sequence();
  const HazardMaps maps = RunHazardMaps(run, kDefaultDebrisFactor);
  // Cell 0, 0 at 2 m/s and 0.5 m: HR 0.5 x 2.5 + 1 = 2.25, Extreme.
  const char* readouts[] = {"Max V:   2.000 m/s", "Max HR:   2.250", "Worst: Extreme"};
  const LegendBar bars[] = {LegendBar::MaxSpeed, LegendBar::MaxRating, LegendBar::Classes};
  for (HazardMap map : kHazardMaps) {
    const int i = static_cast<int>(map);
    w.Win->FileListBox->setCurrentIndex(2 + 3 + i);
    emit w.Win->FileListBox->activated(2 + 3 + i);
    const FrameImage want = ColourPicture(
        HazardMapPicture(maps, map, HazardScheme::Uk, run.SharedDem(), run.ColourParams()));
    const QImage got = w.Grab();
    for (int32_t row = 0; row < 2; ++row)
      for (int32_t col = 0; col < 4; ++col)
        QCOMPARE(Word(got, col * 16 + 8, row * 16 + 8), want.Row(row)[col]);
    w.MoveMouse(8, 8);
    QVERIFY2(w.Win->PanelText(4).startsWith(QString::fromLatin1(readouts[i])),
             qPrintable(w.Win->PanelText(4)));
    QCOMPARE(w.Win->findChild<QLabel*>(QStringLiteral("FrameLabel"))->text(),
             QString::fromStdString(HazardMapEntryName(map, HazardScheme::Uk)));
    QCOMPARE(w.Win->Legend->View()->Ranges().Bar, bars[i]);
  }
  QCOMPARE(w.Win->Legend->View()->Ranges().Classes.size(), std::size_t{4});
  QCOMPARE(w.Messages, QStringList());

  // Without the second frame's .Vx the run has no velocity: no hazard maps
  // are offered, and the load says which frame lacks it.
  QFile::remove(folder.Path(QStringLiteral("res-0002.Vx")));
  TestWindow missing;
  missing.Open(frames);
  QCOMPARE(missing.MapEntries().size(), 3);
  QVERIFY2(missing.Win->NoticeStatus->text().contains(QStringLiteral("res-0002")),
           qPrintable(missing.Win->NoticeStatus->text()));
}

// Pinned cells plot their depth, speed or rating as chosen; the profile adds
// the speed of the frame shown; a run without velocity offers neither.
void WindowFlowTest::PlotsOfSpeedAndRating() {
  GridFolder folder;
  TestWindow w;
  w.Open(WriteFlowRun(folder));
  for (int i = 0; i < 4; ++i) w.Win->ZoomInButton->click();  // 16 pixels a cell
  FloodDocks& docks = *w.Win->flood_;
  docks.TogglePinAt({8, 8});   // cell 0, 0: wet
  docks.TogglePinAt({40, 8});  // cell 2, 0: dry
  QComboBox* box = docks.HydrographQuantity();
  QVERIFY(box->isVisibleTo(docks.HydrographDock()));
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* title;
    std::vector<double> wet, dry;
  } cases[] = {{"H", {0.5, 0.5}, {0.0, 0.0}},
               {"V (m/s)", {1.0, 2.0}, {kNaN, kNaN}},
               {"HR", {0.5 * 1.5 + 1, 0.5 * 2.5 + 1}, {kNaN, kNaN}}};
  for (int i = 0; i < 3; ++i) {
    box->setCurrentIndex(i);
    const std::vector<PlotSeries>& series = docks.HydrographPlot()->Series();
    QCOMPARE(series.size(), std::size_t{2});
    QCOMPARE(docks.HydrographPlot()->YTitle(), QString::fromLatin1(cases[i].title));
    for (std::size_t k = 0; k < 2; ++k) {
      QCOMPARE(series[0].y[k], cases[i].wet[k]);
      QCOMPARE(std::isnan(series[1].y[k]), std::isnan(cases[i].dry[k]));
    }
  }
  QVERIFY(docks.HydrographCsvText().starts_with("frame,file,h_0_0,speed_0_0,hr_0_0,h_2_0"));

  // Along row 0 at 16 pixels a cell: wet columns 0 and 1 at the frame's speed.
  docks.ProfileBetween({2, 8}, {62, 8});
  QVERIFY(docks.ProfileVPlot()->isVisibleTo(docks.ProfileDock()));
  for (double speed : {1.0, 2.0}) {
    const std::vector<PlotSeries>& v = docks.ProfileVPlot()->Series();
    QCOMPARE(v.size(), std::size_t{1});
    QCOMPARE(v[0].y.front(), speed);
    QVERIFY(std::isnan(v[0].y.back()));
    w.Win->FwdBtn->click();
  }
  QVERIFY(docks.ProfileCsvText().starts_with("distance,col,row,h,z,speed\n"));

  GridFolder still;
  TestWindow plain;
  plain.Open({still.Write("h1.asc", GridText(2, 1, {0.5, 0.0}))});
  FloodDocks& depthOnly = *plain.Win->flood_;
  depthOnly.TogglePinAt({0, 0});
  depthOnly.ProfileBetween({0, 0}, {1, 0});
  QVERIFY(!depthOnly.HydrographQuantity()->isVisibleTo(depthOnly.HydrographDock()));
  QVERIFY(!depthOnly.ProfileVPlot()->isVisibleTo(depthOnly.ProfileDock()));
  QVERIFY(depthOnly.ProfileCsvText().starts_with("distance,col,row,h,z\n"));
}

}  // namespace qm::test

QTEST_MAIN(qm::test::WindowFlowTest)
#include "window_flow_test.moc"
