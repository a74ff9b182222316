// The image area: sizes at every zoom, the picture cell for cell, and the
// pointer readout that names the cell under the pointer.
#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <set>

#include "app/legend_dock.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

namespace {

// 10 x 6 cells, all wet with different depths, so every cell has its own colour.
QString TenBySix(const GridFolder& folder) {
  std::vector<double> depths;
  // The 60 depths run from 0.5 to 6.4 in steps of 0.1, and starting above zero keeps the first
  // cell wet too.
  for (int i = 0; i < 60; ++i) depths.push_back(0.5 + i * 0.1);
  return folder.Write("frame.asc", GridText(10, 6, depths));
}

// Positive steps click zoom in, negative steps click zoom out and zero clicks nothing, because a
// loop whose limit is not above zero never starts. With -3 the first loop is skipped and the
// second runs three times.
void Zoom(TestWindow& w, int steps) {
  for (int i = 0; i < steps; ++i) w.Win->ZoomInButton->click();
  for (int i = 0; i < -steps; ++i) w.Win->ZoomOutButton->click();
}

}  // namespace

class WindowDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void ZoomLevels_data();
  void ZoomLevels();
  void ExposedPartOnly();
  void ZoomWithNothingShown();
  void LoadResetsZoom();
  void Readout_data();
  void Readout();
  void ReadoutClearsWhenNoCellIsUnderThePointer();
  void FitToWindowShowsTheWholeFrameCentred();
};

// The expected size is cells * zoom / 16, rounded down: at zoom 4 the 10 x 6 grid gives 2.5 x 1.5,
// hence 2 x 1. A click doubles or halves the zoom within 1 to 256, and the two "stays" rows click
// once more at a limit.
void WindowDisplayTest::ZoomLevels_data() {
  QTest::addColumn<int>("steps");  // zoom-in clicks, or zoom-out clicks when negative
  QTest::addColumn<int>("zoom");
  QTest::addColumn<QSize>("size");
  QTest::newRow("as loaded") << 0 << 16 << QSize(10, 6);
  QTest::newRow("in 1") << 1 << 32 << QSize(20, 12);
  QTest::newRow("in 2") << 2 << 64 << QSize(40, 24);
  QTest::newRow("in 3") << 3 << 128 << QSize(80, 48);
  QTest::newRow("in 4") << 4 << 256 << QSize(160, 96);
  QTest::newRow("in 5 stays") << 5 << 256 << QSize(160, 96);
  QTest::newRow("out 1") << -1 << 8 << QSize(5, 3);
  QTest::newRow("out 2 truncates") << -2 << 4 << QSize(2, 1);
  QTest::newRow("out 3") << -3 << 2 << QSize(1, 0);
  QTest::newRow("out 4") << -4 << 1 << QSize(0, 0);
  QTest::newRow("out 5 stays") << -5 << 1 << QSize(0, 0);
}

// Screen pixel (x, y) shows cell (x * 16 / zoom, y * 16 / zoom), with the
// frame's pixel words unchanged.
void WindowDisplayTest::ZoomLevels() {
  QFETCH(int, steps);
  QFETCH(int, zoom);
  QFETCH(QSize, size);
  GridFolder folder;
  TestWindow w;
  w.Open({TenBySix(folder)});
  QVERIFY(w.Win->Cursor().Picture());
  const FrameImage image = qm::testing::ShownImage(w.Win->Cursor().Shown());
  const FrameImage* frame = &image;
  std::set<uint32_t> distinct(frame->Words(), frame->Words() + frame->PixelCount());
  QCOMPARE(distinct.size(), frame->PixelCount());

  Zoom(w, steps);
  QCOMPARE(w.Win->ZoomSixteenths(), zoom);
  QCOMPARE(w.Win->MainImage->size(), size);
  if (size.isEmpty()) return;
  QImage picture = w.Grab();
  QCOMPARE(picture.size(), size);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      QCOMPARE(Word(picture, x, y), frame->Row(y * 16 / zoom)[x * 16 / zoom]);
    }
  }
}

// A repaint of part of the view draws the cells of that part.
void WindowDisplayTest::ExposedPartOnly() {
  GridFolder folder;
  TestWindow w;
  w.Open({TenBySix(folder)});
  Zoom(w, 1);
  const FrameImage image = qm::testing::ShownImage(w.Win->Cursor().Shown());
  const FrameImage* frame = &image;
  const QRect part(5, 3, 9, 6);
  QImage picture = w.Win->MainImage->grab(part).toImage();
  QCOMPARE(picture.size(), part.size());
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) {
      QCOMPARE(Word(picture, x, y), frame->Row((part.top() + y) / 2)[(part.left() + x) / 2]);
    }
  }
}

void WindowDisplayTest::ZoomWithNothingShown() {
  TestWindow w;
  Zoom(w, 2);
  // The click counts differ on purpose to this check: if they took effect, the zoom would end at 8
  // rather than back at 16.
  Zoom(w, -3);
  QCOMPARE(w.Win->ZoomSixteenths(), 16);
  QCOMPARE(w.Win->MainImage->size(), QSize(200, 200));
}

void WindowDisplayTest::LoadResetsZoom() {
  GridFolder folder;
  TestWindow w;
  QString frame = TenBySix(folder);
  w.Open({frame});
  Zoom(w, 2);
  w.Open({frame});
  QCOMPARE(w.Win->ZoomSixteenths(), 16);
  QCOMPARE(w.Win->MainImage->size(), QSize(10, 6));
  // The second open already reset the zoom, so it has to be moved off 16 again before the refresh
  // can show a reset of its own.
  Zoom(w, 1);
  w.Win->RefreshBtn->click();
  QCOMPARE(w.Win->ZoomSixteenths(), 16);
  QCOMPARE(w.Win->MainImage->size(), QSize(10, 6));
}

void WindowDisplayTest::Readout_data() {
  QTest::addColumn<bool>("terrain");
  QTest::addColumn<bool>("frames");
  QTest::addColumn<int>("steps");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("map");
  QTest::addColumn<QString>("value");
  QTest::newRow("zoomed in, no terrain") << false << true << 1 << 101 << 45 << "File:   50   22"
                                         << "Map:   501250.0  4100250.0"
                                         << "H:   0.500";
  QTest::newRow("zoomed in, with terrain") << true << true << 1 << 101 << 45 << "File:   50   22"
                                           << "Map:   501250.0  4100250.0"
                                           << "H:   0.500  Z: 123.250";
  QTest::newRow("zoomed out, a pixel spans two cells")
      << false << true << -1 << 10 << 0 << "File:   20    0"
      << "Map:   500500.0  4100800.0"
      << "H:   0.000";
  // Dragged beyond the picture: no cell is under the pointer, nothing is named.
  QTest::newRow("dragged just left of the view") << false << true << 1 << -1 << 0 << ""
                                                 << ""
                                                 << "";
  QTest::newRow("dragged far left of the view") << false << true << 1 << -40 << 0 << ""
                                                << ""
                                                << "";
  QTest::newRow("dragged below and right of the view") << false << true << 1 << 200 << 70 << ""
                                                       << ""
                                                       << "";
  QTest::newRow("a NODATA cell") << true << true << 1 << 4 << 0 << "File:    2    0"
                                 << "Map:   500050.0  4100800.0"
                                 << "H: no data  Z: 100.000";
  QTest::newRow("terrain only") << true << false << 0 << 0 << 0 << "File:    0    0"
                                << "Map:   500000.0  4100800.0"
                                << "H:   0.000  Z: 200.000";
  QTest::newRow("nothing loaded") << false << false << 0 << 7 << 7 << ""
                                  << ""
                                  << "";
}

// 64 x 32 cells of 25 m from (500000, 4100000); water 0.5 and terrain 123.25
// in column 50, row 22.
void WindowDisplayTest::Readout() {
  QFETCH(bool, terrain);
  QFETCH(bool, frames);
  QFETCH(int, steps);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(QString, file);
  QFETCH(QString, map);
  QFETCH(QString, value);
  GridFolder folder;
  TestWindow w;
  const int cell = 22 * 64 + 50;
  if (terrain) {
    std::vector<double> ground(64 * 32, 100.0);
    ground[0] = 200.0;
    ground[cell] = 123.25;
    w.LoadTerrain(folder.Write("dem.asc", GridText(64, 32, ground, 500000, 4100000, 25)));
  }
  if (frames) {
    std::vector<double> water(64 * 32, 0.0);
    water[cell] = 0.5;
    water[1] = 1.0;
    water[2] = -9999.0;  // the file's NODATA
    w.Open({folder.Write("h.asc", GridText(64, 32, water, 500000, 4100000, 25))});
  }
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  Zoom(w, steps);
  w.MoveMouse(x, y, x < 0 || x > w.Win->MainImage->width() ? Qt::LeftButton : Qt::NoButton);
  QCOMPARE(w.Win->PanelText(2), file);
  QCOMPARE(w.Win->PanelText(3), map);
  QCOMPARE(w.Win->PanelText(4), value);
}

// The pointer moved from the picture to the space beside it, the legend, the
// status bar and out of the window, and a zoom out that leaves the resting
// pointer beside the shrunk picture: each time the readout names no cell.
void WindowDisplayTest::ReadoutClearsWhenNoCellIsUnderThePointer() {
  GridFolder folder;
  TestWindow w;
  w.Open({TenBySix(folder)});
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  const auto readout = [&] {
    return QStringList{w.Win->PanelText(2), w.Win->PanelText(3), w.Win->PanelText(4)};
  };
  const QStringList empty{"", "", ""};
  QWidget* viewport = w.Win->ScrollBox->viewport();
  struct Away {
    const char* what;
    QWidget* to;
    QPoint at;
  };
  const Away aways[] = {{"beside the picture", viewport, {150, 100}},
                        {"over the legend", w.Win->Legend, {20, 40}},
                        {"over the status bar", w.Win->StatusBar, {300, 5}}};
  for (const Away& away : aways) {
    QTest::mouseMove(w.Win->MainImage, QPoint(3, 2));
    QTRY_COMPARE(w.Win->PanelText(2), QStringLiteral("File:    3    2"));
    QTest::mouseMove(away.to, away.at);
    QTRY_VERIFY2(readout() == empty, away.what);
  }
  QTest::mouseMove(w.Win->MainImage, QPoint(3, 2));
  QTRY_COMPARE(w.Win->PanelText(2), QStringLiteral("File:    3    2"));
  QEvent leave(QEvent::Leave);  // out of the window
  QApplication::sendEvent(w.Win->MainImage, &leave);
  QCOMPARE(readout(), empty);

  Zoom(w, 1);
  QTest::mouseMove(w.Win->MainImage, QPoint(19, 11));
  QTRY_COMPARE(w.Win->PanelText(2), QStringLiteral("File:    9    5"));
  Zoom(w, -1);  // the picture now ends at (10, 6); the pointer rests at (19, 11)
  QCOMPARE(w.Win->MainImage->size(), QSize(10, 6));
  QCOMPARE(readout(), empty);
  Zoom(w, 1);  // under the pointer again
  QCOMPARE(w.Win->PanelText(2), QStringLiteral("File:    9    5"));
}

// Fit to Window takes the largest zoom level that shows the whole frame
// without scroll bars, in a wide or a tall window; a picture smaller than the
// view sits in its middle, and the readout still names the cell under the
// pointer there.
void WindowDisplayTest::FitToWindowShowsTheWholeFrameCentred() {
  GridFolder folder;
  TestWindow w;
  std::vector<double> depths(100 * 60, 0.5);
  w.Open({folder.Write("wide.asc", GridText(100, 60, depths))});
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  QWidget* viewport = w.Win->ScrollBox->viewport();
  for (const QSize window : {QSize(600, 500), QSize(900, 400), QSize(500, 900)}) {
    w.Win->resize(window);
    QTest::qWait(20);
    w.Win->FitToWindowItem->trigger();
    const int32_t zoom = w.Win->ZoomSixteenths();
    QVERIFY(zoom > 0 && (zoom & (zoom - 1)) == 0);
    const QSize shown = w.Win->MainImage->size();
    QCOMPARE(shown, QSize(100 * zoom / 16, 60 * zoom / 16));
    QTRY_VERIFY(!w.Win->ScrollBox->horizontalScrollBar()->isVisible());
    QVERIFY(!w.Win->ScrollBox->verticalScrollBar()->isVisible());
    QVERIFY(shown.width() <= viewport->width() && shown.height() <= viewport->height());
    // The next level would not fit.
    QVERIFY(100 * zoom / 8 > viewport->width() || 60 * zoom / 8 > viewport->height());
  }
  w.Win->ActualSizeItem->trigger();
  QCOMPARE(w.Win->MainImage->size(), QSize(100, 60));
  const QPoint at = w.Win->MainImage->pos();
  QVERIFY(std::abs(at.x() - (viewport->width() - 100) / 2) <= 1);
  QVERIFY(std::abs(at.y() - (viewport->height() - 60) / 2) <= 1);
  QTest::mouseMove(viewport, at + QPoint(30, 20));
  QTRY_COMPARE(w.Win->PanelText(2), QStringLiteral("File:   30   20"));
}

QTEST_MAIN(WindowDisplayTest)
#include "window_display_test.moc"
