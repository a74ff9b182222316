// Open, Refresh and Load DEM through the window: what they show on success,
// and that a failure or a cancelled dialog leaves everything as it was.
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/time_choice.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

namespace {

QString WriteFrame(const GridFolder& folder, const QString& name, double depth) {
  return folder.Write(name, GridText(2, 1, {depth, 0.0}));
}

QString WriteTerrain(const GridFolder& folder, const QString& name, int cols = 2, int rows = 1) {
  std::vector<double> ground;
  for (int i = 0; i < cols * rows; ++i) ground.push_back(10.0 + i);
  return folder.Write(name, GridText(cols, rows, ground));
}

// One message, naming the file.
bool OneMessageNaming(const QStringList& messages, const QString& path) {
  return messages.size() == 1 && messages[0].contains(QFileInfo(path).fileName());
}

}  // namespace

class WindowLoadingTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(!QApplication::overrideCursor()); }
  void cleanup() { QVERIFY(!QApplication::overrideCursor()); }  // the arrow is back

  void OpenSortsAndShowsFirstFrame();
  void OpenFailureKeepsEverything_data();
  void OpenFailureKeepsEverything();
  void CancelledDialogsChangeNothing();
  void RefreshRereadsAndKeepsTheCurrentFrame();
  void RefreshOfHalfWrittenFileKeepsEverything();
  void RefreshWithoutFramesChangesNothing();
  void TerrainUnderSequence();
  void TerrainOnlyView();
  void TerrainFailureKeepsEverything();
  void DialogsStartWhereTheLastFileWasChosen();
  void OpenDialogsModelTimeIsTheRunsSetting();
  void TimeChoiceRowReadsAndRefuses();
};

void WindowLoadingTest::OpenSortsAndShowsFirstFrame() {
  GridFolder folder;
  TestWindow w;
  QString a = WriteFrame(folder, "H_01.asc", 1.0);
  QString b = WriteFrame(folder, "h_02.asc", 2.0);
  QString c = WriteFrame(folder, "h_10.asc", 3.0);
  w.Open({c, a, b});
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(w.ListItems(), QStringList({a, b, c}));
  QCOMPARE(w.Win->FileListBox->currentIndex(), 0);
  QCOMPARE(w.Win->Cursor().Frame(), 0);
  QCOMPARE(w.Win->PanelText(0), QString::fromStdString(w.Win->Sequence().HRangeText()));
  QVERIFY(w.Win->PanelText(0).startsWith(QStringLiteral("H Range: ")));
  QVERIFY(w.Win->PanelText(1).isEmpty());
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
  QCOMPARE(w.Win->MainImage->size(), QSize(2, 1));
}

void WindowLoadingTest::OpenFailureKeepsEverything_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");  // empty: the file does not exist
  QTest::newRow("missing") << "gone.asc"
                           << "";
  QTest::newRow("other dimensions") << "wide.asc" << GridText(3, 1, {1, 1, 1});
  QTest::newRow("half written") << "short.asc" << GridText(2, 1, {1, 1}).section(u' ', 0, -2);
  QTest::newRow("not a grid") << "notes.asc"
                              << "hello\n";
}

void WindowLoadingTest::OpenFailureKeepsEverything() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  GridFolder folder;
  TestWindow w;
  w.Open({WriteFrame(folder, "a.asc", 1.0), WriteFrame(folder, "b.asc", 2.0)});
  w.Win->FwdBtn->click();
  Snapshot before = TakeSnapshot(w);
  QString bad = text.isEmpty() ? folder.Path(name) : folder.Write(name, text);
  w.Open({WriteFrame(folder, "c.asc", 1.0), bad});
  QVERIFY2(OneMessageNaming(w.Messages, bad), qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(TakeSnapshot(w), before);
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
}

void WindowLoadingTest::CancelledDialogsChangeNothing() {
  GridFolder folder;
  TestWindow w;
  w.Open({WriteFrame(folder, "a.asc", 1.0)});
  w.LoadTerrain(WriteTerrain(folder, "dem.asc"));
  Snapshot before = TakeSnapshot(w);
  w.Open({});
  w.LoadTerrain(QString());
  QCOMPARE(TakeSnapshot(w), before);
  QVERIFY(w.Messages.isEmpty());
}

void WindowLoadingTest::RefreshRereadsAndKeepsTheCurrentFrame() {
  GridFolder folder;
  TestWindow w;
  QString a = WriteFrame(folder, "a.asc", 1.0);
  QString b = WriteFrame(folder, "b.asc", 2.0);
  w.Open({a, b});
  w.Win->FwdBtn->click();
  w.Win->ZoomInButton->click();
  QString oldRange = w.Win->PanelText(0);
  WriteFrame(folder, "a.asc", 4.0);
  WriteFrame(folder, "b.asc", 8.0);
  w.Win->RefreshBtn->click();
  QVERIFY(w.Messages.isEmpty());
  QCOMPARE(w.Win->Cursor().Frame(), 1);
  QCOMPARE(w.Win->FileListBox->currentIndex(), 1);
  // The pointer resting on the picture reads the new value (the zoom stays now).
  w.MoveMouse(0, 0);
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("H:   8.000"));
  WriteFrame(folder, "b.asc", 16.0);
  w.Win->RefreshBtn->click();
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("H:  16.000"));
  WriteFrame(folder, "b.asc", 8.0);
  w.Win->RefreshBtn->click();
  QCOMPARE(w.Win->PanelText(0), QString::fromStdString(w.Win->Sequence().HRangeText()));
  QVERIFY(w.Win->PanelText(0) != oldRange);
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
  QCOMPARE(w.Win->ZoomSixteenths(), 16);
  QCOMPARE(w.ListItems(), QStringList({a, b}));
}

void WindowLoadingTest::RefreshOfHalfWrittenFileKeepsEverything() {
  GridFolder folder;
  TestWindow w;
  w.Open({WriteFrame(folder, "a.asc", 1.0), WriteFrame(folder, "b.asc", 2.0)});
  w.Win->FwdBtn->click();
  Snapshot before = TakeSnapshot(w);
  WriteFrame(folder, "a.asc", 5.0);
  QString b = folder.Write("b.asc", GridText(2, 1, {1.0}).section(u' ', 0, -2));
  w.Win->RefreshBtn->click();
  QVERIFY2(OneMessageNaming(w.Messages, b), qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(TakeSnapshot(w), before);
}

void WindowLoadingTest::RefreshWithoutFramesChangesNothing() {
  GridFolder folder;
  TestWindow w;
  Snapshot empty = TakeSnapshot(w);
  w.Win->RefreshBtn->click();
  QCOMPARE(TakeSnapshot(w), empty);
  w.LoadTerrain(WriteTerrain(folder, "dem.asc", 3, 2));
  w.Win->ZoomInButton->click();
  Snapshot terrainOnly = TakeSnapshot(w);
  w.Win->RefreshBtn->click();
  QCOMPARE(TakeSnapshot(w), terrainOnly);
  QVERIFY(w.Messages.isEmpty());
}

void WindowLoadingTest::TerrainUnderSequence() {
  GridFolder folder;
  TestWindow w;
  w.Open({WriteFrame(folder, "a.asc", 1.0), WriteFrame(folder, "b.asc", 2.0)});
  w.Win->FwdBtn->click();
  w.Win->ZoomInButton->click();
  Snapshot before = TakeSnapshot(w);
  w.LoadTerrain(WriteTerrain(folder, "dem.asc"));
  QVERIFY(w.Messages.isEmpty());
  Snapshot after = TakeSnapshot(w);
  QCOMPARE(after.Panels[1], QString::fromStdString(w.Win->Sequence().ZRangeText()));
  QVERIFY(after.Panels[1].startsWith(QStringLiteral("Z Range: ")));
  QVERIFY(after.Words != before.Words);  // the dry cell shows the ground now
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
  QCOMPARE(after.Zoom, 16);  // every load shows scale 1
  QCOMPARE(after.ViewSize, QSize(w.Win->Sequence().GridCols(), w.Win->Sequence().GridRows()));
  after.Words = before.Words;
  after.Panels[1] = before.Panels[1];
  after.Zoom = before.Zoom;
  after.ViewSize = before.ViewSize;
  QCOMPARE(after, before);  // frame, list and panel 0 stay
}

void WindowLoadingTest::TerrainOnlyView() {
  GridFolder folder;
  TestWindow w;
  w.LoadTerrain(WriteTerrain(folder, "small.asc", 3, 2));
  QVERIFY(w.Messages.isEmpty());
  QVERIFY(w.Win->Sequence().TerrainOnly());
  QCOMPARE(w.Win->Sequence().FrameCount(), 0);
  QCOMPARE(w.Win->FileListBox->count(), 0);
  QCOMPARE(w.Win->MainImage->size(), QSize(3, 2));
  QVERIFY(w.Win->PanelText(0).isEmpty());
  QVERIFY(w.Win->PanelText(1).startsWith(QStringLiteral("Z Range: ")));
  w.Win->ZoomInButton->click();
  QCOMPARE(w.Win->MainImage->size(), QSize(6, 4));

  w.LoadTerrain(WriteTerrain(folder, "big.asc", 5, 4));  // rebuilt for the new size
  QCOMPARE(w.Win->MainImage->size(), QSize(5, 4));
  QCOMPARE(w.Win->ZoomSixteenths(), 16);
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());

  QString frame = WriteFrame(folder, "h.asc", 1.0);
  w.LoadTerrain(WriteTerrain(folder, "dem.asc"));
  w.Open({frame});  // a sequence replaces the terrain-only view, over the terrain
  QVERIFY(!w.Win->Sequence().TerrainOnly());
  QVERIFY(w.Win->Sequence().HasTerrain());
  QCOMPARE(w.ListItems(), QStringList{frame});
}

void WindowLoadingTest::TerrainFailureKeepsEverything() {
  GridFolder folder;
  TestWindow w;
  w.Open({WriteFrame(folder, "a.asc", 1.0)});
  w.LoadTerrain(WriteTerrain(folder, "dem.asc"));
  Snapshot before = TakeSnapshot(w);
  QString bad = folder.Write("bad.asc", QStringLiteral("ncols 2\nnrows\n"));
  w.LoadTerrain(bad);
  QVERIFY2(OneMessageNaming(w.Messages, bad), qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(TakeSnapshot(w), before);
  w.Messages.clear();
  w.LoadTerrain(folder.Path("missing.asc"));
  QCOMPARE(w.Messages.size(), 1);
  QCOMPARE(TakeSnapshot(w), before);
}

void WindowLoadingTest::DialogsStartWhereTheLastFileWasChosen() {
  GridFolder first, second;
  TestWindow w;
  w.Open({WriteFrame(first, "a.asc", 1.0)});
  w.LoadTerrain(WriteTerrain(second, "dem.asc"));
  w.Open({});
  w.LoadTerrain(QString());
  QCOMPARE(w.Chooser->StartFolders,
           QStringList({QString(), first.Folder(), second.Folder(), second.Folder()}));
}

// The model time chosen in the Open dialog is kept for the next Open; an
// Open that is refused leaves the open frames their times and the setting.
void WindowLoadingTest::OpenDialogsModelTimeIsTheRunsSetting() {
  GridFolder folder;
  const QStringList run = {WriteFrame(folder, QStringLiteral("h-0000.asc"), 1.0),
                           WriteFrame(folder, QStringLiteral("h-0001.asc"), 2.0)};
  const QString bad = folder.Write("bad.asc", QStringLiteral("ncols 2\nnrows\n"));
  TestWindow w;
  TimeSettings minutes;
  minutes.unitSeconds = 60;
  w.Chooser->Times.push_back(minutes);
  w.Open(run);
  QCOMPARE(w.Win->Sequence().Times().Text(1), std::string("1 min"));
  TimeSettings step;
  step.stepSeconds = 300;
  w.Chooser->Times.push_back(step);
  w.Open({bad});
  QCOMPARE(w.Messages.size(), 1);
  QCOMPARE(w.Win->Sequence().Times().Text(1), std::string("1 min"));
  w.Open(run);
  QCOMPARE(w.Chooser->ShownTimes.size(), std::size_t{3});
  QCOMPARE(w.Chooser->ShownTimes[0].unitSeconds, std::optional<double>());
  QCOMPARE(w.Chooser->ShownTimes[2].unitSeconds, std::optional<double>(60));
}

void WindowLoadingTest::TimeChoiceRowReadsAndRefuses() {
  TimeChoice row;
  QString problem;
  QVERIFY(!row.Step()->isEnabled());
  QVERIFY(!row.Settings(problem)->unitSeconds && !row.Settings(problem)->stepSeconds);
  row.Kind()->setCurrentIndex(3);  // hours
  QCOMPARE(row.Settings(problem)->unitSeconds, std::optional<double>(3600));
  row.Kind()->setCurrentIndex(row.Kind()->count() - 1);  // a step
  QVERIFY(row.Step()->isEnabled());
  row.Step()->setText(QStringLiteral("5 min"));
  QCOMPARE(row.Settings(problem)->stepSeconds, std::optional<double>(300));
  row.Step()->setText(QStringLiteral("often"));
  QVERIFY(!row.Settings(problem));
  QVERIFY2(problem.contains(QStringLiteral("'often'")), qPrintable(problem));
  // What it shows first is the run's setting.
  TimeSettings shown;
  shown.unitSeconds = 60;
  row.SetSettings(shown);
  QCOMPARE(row.Kind()->currentIndex(), 2);
  QVERIFY(!row.Step()->isEnabled());
  shown = {};
  shown.stepSeconds = 1800;
  row.SetSettings(shown);
  QCOMPARE(row.Settings(problem)->stepSeconds, std::optional<double>(1800));
}

QTEST_MAIN(WindowLoadingTest)
#include "window_loading_test.moc"
