// File > Export Animation: the clip is written in the background while the
// window stays usable; Cancel, a load meanwhile and a missing ffmpeg leave no
// file and say why.
#include <QAction>
#include <QDir>
#include <QImageReader>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

namespace {

constexpr int kWaitMs = 60000;

// `count` frames of cols x rows, each wet over a different band.
QStringList BigFrames(const GridFolder& folder, int count, int cols, int rows) {
  QStringList paths;
  for (int f = 0; f < count; ++f) {
    std::vector<double> values(static_cast<std::size_t>(cols * rows), 0.0);
    for (int i = 0; i < cols * rows; ++i) {
      values[static_cast<std::size_t>(i)] =
          (i % cols + f * 7) % 50 < 20 ? 0.5 + (i % 13) * 0.1 : 0.0;
    }
    paths << folder.Write(QStringLiteral("h%1.asc").arg(f, 2, 10, QLatin1Char('0')),
                          GridText(cols, rows, values));
  }
  return paths;
}

// The names in `dir`, hidden files included: a partial clip would show.
QStringList AllNamesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

AnimationRequest Request(const QString& path, VideoFormat format, int first, int last, int scale) {
  AnimationRequest r;
  r.Path = path;
  r.Format = format;
  r.First = first;
  r.Last = last;
  r.Scale = scale;
  return r;
}

}  // namespace

class WindowAnimationTest : public QObject {
  Q_OBJECT

 private slots:
  void WritesTheChosenFramesWhileTheWindowStaysUsable();
  void CancelLeavesNoFileAndLoadsWaitForTheClip();
  void WithoutFfmpegSaysSoAtOnce();
  void ClosingTheWindowStopsTheClipFirst();
  void TheDialogShowsTheSizeThatPlaysEverywhere();
  void ArrowsOfTheViewGoIntoTheClip();
};

// The offered scale gives way on a grid too wide for it; one the user types
// is kept and warned of. The dialog says so before anything is written.
void WindowAnimationTest::TheDialogShowsTheSizeThatPlaysEverywhere() {
  TestWindow w;
  GridFolder grids;
  w.Open(BigFrames(grids, 1, 2000, 2));
  w.Win->ExportAnimation1->trigger();  // cancelled: no answer queued
  QCOMPARE(w.Animation->Shown.size(), std::size_t{1});
  QCOMPARE(w.Animation->Shown[0].Scale, kDefaultClipScale);
  QVERIFY2(w.Animation->Sizes[0].contains(QStringLiteral("made at 1 pixel a cell")),
           qPrintable(w.Animation->Sizes[0]));
  AnimationRequest r = Request(QDir(grids.Folder()).filePath(QStringLiteral("clip.mp4")),
                               VideoFormat::Mp4, 0, 0, kDefaultClipScale);
  r.Legend = false;
  QCOMPARE(w.Animation->SizeText(r),
           QStringLiteral("2000 x 2\nclip.mp4: made at 1 pixel a cell, 2000 x 2, to play "
                          "everywhere (at 2 pixels a cell it would be 4000 x 4, more than 3840 "
                          "x 2160)"));
  r.Scale = 3;
  QCOMPARE(w.Animation->SizeText(r),
           QStringLiteral("6000 x 6\nclip.mp4: 6000 x 6 is more than the 3840 x 2160 that "
                          "plays everywhere: browsers and hardware decoders may refuse it"));
  r.Scale = 1;
  QCOMPARE(w.Animation->SizeText(r), QStringLiteral("2000 x 2"));
}

void WindowAnimationTest::WritesTheChosenFramesWhileTheWindowStaysUsable() {
  TestWindow w;
  GridFolder grids;
  w.Open(ThreeFrames(grids));
  QTemporaryDir out;
  const QString clip = out.filePath(QStringLiteral("Flut ä (2).gif"));
  w.Animation->Answers.push_back(Request(clip, VideoFormat::Gif, 1, 2, 8));
  w.Win->ExportAnimation1->trigger();
  QCOMPARE(w.Animation->Shown.size(), std::size_t{1});
  QCOMPARE(w.Animation->Shown[0].First, 0);
  QCOMPARE(w.Animation->Shown[0].Last, 2);
  // The bar says what it writes; the end is said in the status bar.
  QProgressBar* bar = w.Win->Animation().ProgressBar();
  QCOMPARE(bar->format(), QStringLiteral("Writing Flut ä (2).gif: %p%"));
  QCOMPARE(bar->accessibleName(), QStringLiteral("Writing Flut ä (2).gif"));
  QVERIFY(bar->isTextVisible());
  // Stepping goes on while the clip is written.
  w.Win->FwdBtn->click();
  QCOMPARE(w.Win->Cursor().Frame(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(!w.Win->Animation().Busy(), kWaitMs);
  QCOMPARE(w.Messages, QStringList());
  QImageReader reader(clip);
  QCOMPARE(reader.format(), QByteArray("gif"));
  QCOMPARE(reader.imageCount(), 2);
  QVERIFY(reader.size().width() > 16);  // 2 cells of 8 pixels, and the legend beside them
  QCOMPARE(AllNamesIn(out.path()), QStringList({QStringLiteral("Flut ä (2).gif")}));
  const QString said = w.Win->NoticeStatus->text();
  QVERIFY2(said.startsWith(QStringLiteral("Wrote Flut ä (2).gif, ")), qPrintable(said));
  QVERIFY2(said.endsWith(QStringLiteral(" bytes")) || said.endsWith(QStringLiteral(" KB")),
           qPrintable(said));
  QVERIFY(w.Win->NoticeStatus->isVisible());
}

void WindowAnimationTest::CancelLeavesNoFileAndLoadsWaitForTheClip() {
  TestWindow w;
  GridFolder grids;
  const QStringList frames = BigFrames(grids, 20, 300, 200);
  w.Open(frames);
  QTemporaryDir out;
  w.Animation->Answers.push_back(
      Request(out.filePath(QStringLiteral("long.mp4")), VideoFormat::Mp4, 0, 19, 8));
  w.Win->ExportAnimation1->trigger();
  QVERIFY(w.Win->Animation().Busy());
  QTRY_VERIFY_WITH_TIMEOUT(w.Win->Animation().ProgressBar()->value() >= 1, kWaitMs);
  // A load would replace the frames being written: refused, and said so.
  w.Open(frames);
  QCOMPARE(w.Messages.size(), 1);
  QVERIFY2(w.Messages[0].contains(QStringLiteral("animation is being written")),
           qPrintable(w.Messages[0]));
  w.Win->Animation().CancelButton()->click();
  QTRY_VERIFY_WITH_TIMEOUT(!w.Win->Animation().Busy(), kWaitMs);
  QCOMPARE(w.Messages.size(), 1);  // a cancel is no error
  QCOMPARE(w.Win->NoticeStatus->text(),
           QStringLiteral("Export cancelled: long.mp4 was not written"));
  QCOMPARE(AllNamesIn(out.path()), QStringList());
  QVERIFY(!w.Win->Animation().ProgressBar()->isVisible());
}

void WindowAnimationTest::WithoutFfmpegSaysSoAtOnce() {
  TestWindow w;
  GridFolder grids;
  w.Open(ThreeFrames(grids));
  QTemporaryDir out;
  QTemporaryDir noPrograms;
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", noPrograms.path().toLocal8Bit());
  w.Animation->Answers.push_back(
      Request(out.filePath(QStringLiteral("clip.webm")), VideoFormat::WebM, 0, 2, 2));
  w.Win->ExportAnimation1->trigger();
  qputenv("PATH", path);
  QVERIFY(!w.Win->Animation().Busy());
  QCOMPARE(w.Messages.size(), 1);
  QVERIFY2(w.Messages[0].contains(QStringLiteral("Debian package ffmpeg")),
           qPrintable(w.Messages[0]));
  QCOMPARE(AllNamesIn(out.path()), QStringList());
}

void WindowAnimationTest::ClosingTheWindowStopsTheClipFirst() {
  QTemporaryDir out;
  {
    TestWindow w;
    GridFolder grids;
    w.Open(BigFrames(grids, 20, 300, 200));
    w.Animation->Answers.push_back(
        Request(out.filePath(QStringLiteral("closed.webm")), VideoFormat::WebM, 0, 19, 8));
    w.Win->ExportAnimation1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(w.Win->Animation().ProgressBar()->value() >= 1, kWaitMs);
    w.Win->close();
    QVERIFY(!w.Win->Animation().Busy());
    QCOMPARE(w.Messages, QStringList());
  }  // the window and its frames go; nothing may read them after
  QCOMPARE(AllNamesIn(out.path()), QStringList());
}

// While View > Arrows is on, the clip's frames have the arrows too.
void WindowAnimationTest::ArrowsOfTheViewGoIntoTheClip() {
  TestWindow w;
  GridFolder grids;
  std::vector<double> depth, vx, vy;
  for (int i = 0; i < 48 * 24; ++i) {
    depth.push_back(0.5);
    vx.push_back(1.0);
    vy.push_back(0.0);
  }
  grids.Write(QStringLiteral("res-0001.Vx"), GridText(48, 24, vx));
  grids.Write(QStringLiteral("res-0001.Vy"), GridText(48, 24, vy));
  w.Open({grids.Write(QStringLiteral("res-0001.wd"), GridText(48, 24, depth))});
  QTemporaryDir out;
  auto darkPixels = [&](const QString& name) {
    AnimationRequest r = Request(out.filePath(name), VideoFormat::Gif, 0, 0, 1);
    r.Legend = r.Label = false;  // the label's box would cover the arrows
    w.Animation->Answers.push_back(r);
    w.Win->ExportAnimation1->trigger();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!w.Win->Animation().Busy(), kWaitMs); }();
    const QImage frame =
        QImageReader(out.filePath(name)).read().convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) {
        const QRgb p = frame.pixel(x, y);
        dark += std::abs(qRed(p) - 0x14) <= 2 && std::abs(qGreen(p) - 0x14) <= 2 &&
                std::abs(qBlue(p) - 0x14) <= 2;
      }
    return dark;
  };
  QCOMPARE(darkPixels(QStringLiteral("plain.gif")), 0);
  w.Win->Arrows1->trigger();
  QVERIFY(darkPixels(QStringLiteral("arrows.gif")) >= 2 * 12);  // two arrows of 1 m/s
  QCOMPARE(w.Messages, QStringList());
}

QTEST_MAIN(WindowAnimationTest)
#include "window_animation_test.moc"
