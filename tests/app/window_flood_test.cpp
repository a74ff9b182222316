// The flood in the window: the maps at the end of the frame list, the
// hydrograph of pinned cells and the profile along a dragged line, each
// checked against the grids and against the core's own computation.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "app/flood_docks.h"
#include "app/legend_dock.h"
#include "app/plot_view.h"
#include "core/flood/flood_map_image.h"
#include "window_test_support.h"

namespace qm::test {
namespace {

// Three 3 x 2 frames over a 3 x 2 terrain; cell (0, 0) is NODATA throughout,
// (2, 0) never wet, (1, 1) wet from frame 1.
const std::vector<std::vector<double>> kFrames = {{-9999, 0.5, 0.0, 1.0, 0.0, 0.25},
                                                  {-9999, 0.75, 0.0, 2.0, 0.5, -9999},
                                                  {-9999, 0.25, 0.0, 1.5, 1.0, 0.125}};

struct FloodWindow {
  explicit FloodWindow(const TimeSettings& time = {}) {
    w.Win->SetTimeSettings(time);
    QStringList paths;
    for (std::size_t k = 0; k < kFrames.size(); ++k) {
      paths << folder.Write(QStringLiteral("h%1.asc").arg(k),
                            GridText(3, 2, kFrames[k], 100.0, 200.0, 10.0));
    }
    w.LoadTerrain(folder.Write(QStringLiteral("dem.asc"),
                               GridText(3, 2, {10, 11, 12, 13, 14, 15}, 100.0, 200.0, 10.0)));
    w.Open(paths);
    for (int i = 0; i < 4; ++i) w.Win->ZoomInButton->click();  // 16 pixels a cell
  }
  void Pick(int entry) {
    w.Win->FileListBox->setCurrentIndex(entry);
    emit w.Win->FileListBox->activated(entry);
  }
  void Press(QPointF at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w.Win->MainImage->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, keys);
    QApplication::sendEvent(w.Win->MainImage, &e);
  }
  void Release(QPointF at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseButtonRelease, at, w.Win->MainImage->mapToGlobal(at), Qt::LeftButton,
                  Qt::NoButton, keys);
    QApplication::sendEvent(w.Win->MainImage, &e);
  }
  void Click(QPointF at) {
    Press(at);
    Release(at);
  }
  FloodDocks& Docks() { return *w.Win->flood_; }
  const Workspace& Seq() { return w.Win->Sequence(); }

  GridFolder folder;
  TestWindow w;
};

// The frame current at each paint of a widget.
class PaintedFrames : public QObject {
 public:
  PaintedFrames(QWidget* view, const FrameCursor& cursor) : cursor_(cursor) {
    view->installEventFilter(this);
  }
  std::vector<int32_t> frames;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) frames.push_back(cursor_.Frame());
    return false;
  }

 private:
  const FrameCursor& cursor_;
};

// The CSV field of a cell: its value, or empty for no data.
QString Field(double cell) {
  return cell == -9999 ? QString() : QString::number(cell);
}

}  // namespace

class WindowFloodTest : public QObject {
  Q_OBJECT

 private slots:
  void MapsFollowTheFramesInTheList();
  void HydrographOfPinnedCellsFollowsTheFrame();
  void ProfileAlongADraggedLineFollowsStepping();
  void PlaybackPaintsEachFrameOnce_data();
  void PlaybackPaintsEachFrameOnce();
  void ModelTimeWhereverAFrameIsNamed();
};

void WindowFloodTest::MapsFollowTheFramesInTheList() {
  FloodWindow f;
  QCOMPARE(f.w.MapEntries(),
           (QStringList{QStringLiteral("Maximum depth"), QStringLiteral("Arrival (frame)"),
                        QStringLiteral("Duration (frames)")}));
  const char* readouts[] = {"Max H:   2.000  Z:  13.000", "Arrival:    1  Z:  13.000",
                            "Wet for:    3  Z:  13.000"};
  for (FloodMap map : kFloodMaps) {
    f.Pick(EntryOfFloodMap(map, 3));
    QCOMPARE(f.w.Win->Cursor().Frame(), 0);
    // Every cell as the core colours the map.
    const FrameImage want = ColourPicture(
        FloodMapPicture(f.Seq().Maps(), map, f.Seq().SharedDem(), f.Seq().ColourParams()));
    const QImage got = f.w.Grab();
    for (int32_t row = 0; row < 2; ++row) {
      for (int32_t col = 0; col < 3; ++col)
        QCOMPARE(Word(got, col * 16 + 8, row * 16 + 8), want.Row(row)[col]);
    }
    f.w.MoveMouse(8, 24);  // cell 0, 1
    QCOMPARE(f.w.Win->PanelText(4), QString::fromLatin1(readouts[static_cast<int>(map)]));
    // The label names the map, which stands for all frames, not frame 1.
    QCOMPARE(f.w.Win->findChild<QLabel*>(QStringLiteral("FrameLabel"))->text(),
             QString::fromLatin1(FloodMapEntryName(map)));
    // The legend shows the map's own ramp and range.
    const LegendRanges& legend = f.w.Win->Legend->View()->Ranges();
    const LegendBar bars[] = {LegendBar::Depth, LegendBar::Arrival, LegendBar::Duration};
    QCOMPARE(legend.Bar, bars[static_cast<int>(map)]);
    if (map == FloodMap::Duration) QCOMPARE(legend.HMax, 3.0f);
  }
  // Stepping goes back to the frames, from the current one.
  f.w.Win->FwdBtn->click();
  QCOMPARE(f.w.Win->Cursor().Frame(), 1);
  QCOMPARE(f.w.Win->FileListBox->currentIndex(), 1);
  QCOMPARE(f.w.Win->MainImage->Image(), f.w.Win->Cursor().Picture());
  QCOMPARE(f.w.Win->Legend->View()->Ranges().Bar, LegendBar::Depth);
  f.w.MoveMouse(8, 24);
  QCOMPARE(f.w.Win->PanelText(4), QStringLiteral("H:   2.000  Z:  13.000"));
  QVERIFY(f.w.Win->findChild<QLabel*>(QStringLiteral("FrameLabel"))
              ->text()
              .startsWith(QStringLiteral("Frame 2 of 3")));
}

void WindowFloodTest::HydrographOfPinnedCellsFollowsTheFrame() {
  FloodWindow f;
  QVERIFY(!f.Docks().HydrographDock()->isVisibleTo(f.w.Win.get()));
  f.Click({24, 8});  // cell 1, 0
  QVERIFY(f.Docks().HydrographDock()->isVisibleTo(f.w.Win.get()));
  QCOMPARE(f.Docks().HydrographDock()->windowTitle(), QStringLiteral("Hydrograph: 1,0 (Z 11.000)"));
  f.w.MoveMouse(40, 24);  // cell 2, 1, then H
  QTest::keyClick(f.w.Win.get(), Qt::Key_H);
  f.Click({8, 8});  // cell 0, 0: no data in any frame
  const std::vector<PlotSeries>& series = f.Docks().HydrographPlot()->Series();
  QCOMPARE(series.size(), std::size_t{3});
  QVERIFY(series[0].colour != series[1].colour);
  const int cells[] = {1, 5, 0};
  for (std::size_t s = 0; s < 3; ++s) {
    for (std::size_t k = 0; k < 3; ++k) {
      const double want = kFrames[k][static_cast<std::size_t>(cells[s])];
      QCOMPARE(series[s].x[k], static_cast<double>(k + 1));  // frames count from 1
      if (want == -9999) {
        QVERIFY(std::isnan(series[s].y[k]));
      } else {
        QCOMPARE(series[s].y[k], want);
      }
    }
  }
  QCOMPARE(f.Docks().HydrographPlot()->Marker(), std::optional<double>(1.0));
  f.w.Win->FwdBtn->click();
  QCOMPARE(f.Docks().HydrographPlot()->Marker(), std::optional<double>(2.0));

  // Copy as CSV from the dock's menu, cell by cell against the grids.
  auto* copy =
      f.Docks().HydrographDock()->findChild<QAction*>(QStringLiteral("HydrographDockCopy"));
  QVERIFY(copy);
  copy->trigger();
  const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines[0], QStringLiteral("frame,file,h_1_0,h_2_1,h_0_0"));
  for (int k = 0; k < 3; ++k) {
    QStringList expected = {QString::number(k + 1), QStringLiteral("h%1.asc").arg(k)};
    for (int c : cells)
      expected << Field(kFrames[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)]);
    QCOMPARE(lines[k + 1], expected.join(u','));
  }
  // A second click unpins; the last one gone hides the dock.
  for (QPointF at : {QPointF(24, 8), QPointF(40, 24), QPointF(8, 8)}) f.Click(at);
  QVERIFY(!f.Docks().HydrographDock()->isVisibleTo(f.w.Win.get()));
}

void WindowFloodTest::ProfileAlongADraggedLineFollowsStepping() {
  FloodWindow f;
  // From the middle of cell 0, 0 to the middle of cell 2, 1, Shift held.
  f.Press({8, 8}, Qt::ShiftModifier);
  f.w.MoveMouse(30, 16, Qt::LeftButton);
  f.Release({40, 24}, Qt::ShiftModifier);
  QVERIFY(f.Docks().ProfileDock()->isVisibleTo(f.w.Win.get()));
  QVERIFY(f.Docks().Pins().Empty());  // a drag pins nothing
  const MapPoint a{105, 215}, b{125, 205};
  for (int frame = 0; frame < 3; ++frame) {
    const std::string want = ProfileCsv(ProfileAlong(f.Seq().Maps().georef, a, b, f.Seq().Cells(),
                                                     frame, f.Seq().DemGrid(), std::nullopt));
    QCOMPARE(QString::fromStdString(f.Docks().ProfileCsvText()), QString::fromStdString(want));
    QVERIFY(f.Docks().ProfileDock()->windowTitle().startsWith(
        QStringLiteral("Profile: frame %1,").arg(frame + 1)));
    // And against the grids: each line's cell holds its h and z.
    const QStringList lines = QString::fromStdString(want).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 4);  // 22.4 long: three steps, four samples
    for (int i = 1; i < lines.size(); ++i) {
      const QStringList field = lines[i].split(u',');
      const int col = field[1].toInt();
      const int row = field[2].toInt();
      const auto cell = static_cast<std::size_t>(row * 3 + col);
      QCOMPARE(field[3], Field(kFrames[static_cast<std::size_t>(frame)][cell]));
      QCOMPARE(field[4], QString::number(10 + row * 3 + col));
    }
    const std::vector<PlotSeries>& h = f.Docks().ProfileHPlot()->Series();
    QCOMPARE(h.size(), std::size_t{1});
    QCOMPARE(h[0].x.back(), std::hypot(20.0, 10.0));
    f.w.Win->FwdBtn->click();
  }
}

// The marks over the map are painted with the frame beneath them, not again.
void WindowFloodTest::PlaybackPaintsEachFrameOnce_data() {
  QTest::addColumn<QString>("marks");
  QTest::newRow("nothing marked") << "none";
  QTest::newRow("a pinned cell") << "pin";
  QTest::newRow("a profile line") << "line";
}

void WindowFloodTest::PlaybackPaintsEachFrameOnce() {
  QFETCH(QString, marks);
  FloodWindow f;
  QVERIFY(QTest::qWaitForWindowExposed(f.w.Win.get()));
  if (marks == "pin") f.Click({24, 8});
  if (marks == "line") {
    f.Press({8, 8}, Qt::ShiftModifier);
    f.w.MoveMouse(30, 16, Qt::LeftButton);
    f.Release({40, 24}, Qt::ShiftModifier);
  }
  QTest::qWait(50);  // a dock shown lays the window out again
  PaintedFrames painted(f.w.Win->MainImage, f.w.Win->Cursor());
  f.w.Win->PlayBtn->click();
  QTRY_VERIFY(!f.w.Win->Playing());
  QTest::qWait(50);
  QCOMPARE(painted.frames, (std::vector<int32_t>{0, 1, 2}));
  QCOMPARE(f.w.Win->MainImage->Image(), f.w.Win->Cursor().Picture());
}

// h0 to h2 as steps of 30 min: the label, the hydrograph's axis, the
// profile's title, the maps' readout and legend and the CSV say the time.
void WindowFloodTest::ModelTimeWhereverAFrameIsNamed() {
  TimeSettings time;
  time.stepSeconds = 1800;
  FloodWindow f(time);
  f.w.Win->FwdBtn->click();
  QVERIFY2(f.w.Win->findChild<QLabel*>(QStringLiteral("FrameLabel"))
               ->text()
               .endsWith(QStringLiteral(" \u00B7 h1.asc \u00B7 30 min")),
           qPrintable(f.w.Win->findChild<QLabel*>(QStringLiteral("FrameLabel"))->text()));

  f.Click({24, 8});  // pins cell 1, 0
  const PlotView* plot = f.Docks().HydrographPlot();
  QCOMPARE(plot->XTitle(), QStringLiteral("time (min)"));
  QCOMPARE(plot->Series().at(0).x, (std::vector<double>{0, 30, 60}));
  QCOMPARE(plot->Marker(), std::optional<double>(30));
  const QString csv = QString::fromStdString(f.Docks().HydrographCsvText());
  QVERIFY2(csv.startsWith(QStringLiteral("frame,time,file,h\n1,0,h0.asc,0.5\n2,1800,h1.asc,")),
           qPrintable(csv));

  f.Press({8, 8}, Qt::ShiftModifier);
  f.w.MoveMouse(30, 16, Qt::LeftButton);
  f.Release({40, 24}, Qt::ShiftModifier);
  QVERIFY2(f.Docks().ProfileDock()->windowTitle().startsWith(
               QStringLiteral("Profile: frame 2 \u00B7 30 min, ")),
           qPrintable(f.Docks().ProfileDock()->windowTitle()));

  // Cell 0, 1 is wet from the first frame to the last.
  const struct {
    FloodMap map;
    const char* readout;
    const char* title;
  } maps[] = {{FloodMap::Arrival, "Arrival: 0 s  Z:  13.000", "Arrival (time)"},
              {FloodMap::Duration, "Wet for: 1 h 30 min  Z:  13.000", "Duration (time)"}};
  for (const auto& m : maps) {
    f.Pick(EntryOfFloodMap(m.map, 3));
    f.w.MoveMouse(8, 24);
    QCOMPARE(f.w.Win->PanelText(4), QString::fromLatin1(m.readout));
    const LegendRanges& legend = f.w.Win->Legend->View()->Ranges();
    QCOMPARE(LegendTitle(legend), m.title);
    QVERIFY(!legend.TimeTicks.empty());
  }
}

}  // namespace qm::test

QTEST_MAIN(qm::test::WindowFloodTest)
#include "window_flood_test.moc"
