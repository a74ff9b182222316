// The window as a desktop viewer: the keyboard's commands whichever control
// has the focus, the wheel and the middle button on the image, the frame
// slider and its label, dropped files, the legend, the file list's names and
// what is remembered between runs.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <set>

#include "app/flood_docks.h"
#include "app/frame_bar.h"
#include "app/legend_dock.h"
#include "app/path_combo_box.h"
#include "app/plot_view.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

namespace {

// 300 x 200 cells, each with its own depth: the picture is large enough to
// scroll at 200 %.
QString BigFrame(const GridFolder& folder) {
  std::vector<double> depths;
  for (int i = 0; i < 300 * 200; ++i) depths.push_back(1.0 + i * 0.001);
  return folder.Write("big.asc", GridText(300, 200, depths));
}

void Activate(TestWindow& w) {
  w.Win->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.Win.get()));
}

QWidget* Control(TestWindow& w, const QString& name) {
  if (name == QLatin1String("FrameSlider")) return w.Win->FrameSliderBar->Slider();
  return w.Win->findChild<QWidget*>(name);
}

// The cell under viewport pixel `at`, as the readout names it.
QPoint CellAt(TestWindow& w, QPoint at) {
  const QPoint pixel = w.Win->MainImage->mapFrom(w.Win->ScrollBox->viewport(), at);
  w.MoveMouse(pixel.x(), pixel.y());
  const QStringList parts = w.Win->PanelText(2).split(u' ', Qt::SkipEmptyParts);
  return {parts.value(1).toInt(), parts.value(2).toInt()};
}

QPoint ScrollPosition(TestWindow& w) {
  return {w.Win->ScrollBox->horizontalScrollBar()->value(),
          w.Win->ScrollBox->verticalScrollBar()->value()};
}

void Wheel(TestWindow& w, QPoint at, int notches, Qt::KeyboardModifiers modifiers) {
  QWidget* viewport = w.Win->ScrollBox->viewport();
  QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(),
                    QPoint(0, 120 * notches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

void Drop(TestWindow& w, const QList<QUrl>& urls, bool expectAccepted = true) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = w.Win->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.Win.get(), &enter);
  QCOMPARE(enter.isAccepted(), expectAccepted);
  if (!expectAccepted) return;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.Win.get(), &drop);
  QVERIFY(drop.isAccepted());
  QCoreApplication::processEvents();  // the files open once the drop has ended
}

QList<QUrl> Urls(const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  return urls;
}

}  // namespace

class WindowDesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void MenusShowShortcutsAndDialogsEndInAnEllipsis();
  void FrameAndZoomKeys_data();
  void FrameAndZoomKeys();
  void CommandKeys();
  void KeysDuringPlayback_data();
  void KeysDuringPlayback();
  void CtrlWheelKeepsTheCellUnderThePointer();
  void WheelScrollsAndMiddleDragPans();
  void ZoomButtonsKeepTheCentre();
  void ZoomUnderARestingPointerReadsTheCellBeneathIt();
  void SliderAndLabel();
  void DroppedFiles();
  void OneFileDroppedOnFrames_data();
  void OneFileDroppedOnFrames();
  void LegendFollowsTheLoads();
  void RememberedAcrossRuns();
  void FileListShowsTheNames();
  void ViewMenuOpensAndClosesEveryDock();
  void DocksComeBackOnlyWithSomethingToShow();
  void RateAndZoomKeptAcrossRuns();
  void FirstWindowIsSizedForItsPicture();
  void WindowKeepsItsSizeAsItFills();
};

void WindowDesktopTest::MenusShowShortcutsAndDialogsEndInAnEllipsis() {
  TestWindow w;
  QStringList top;
  for (QAction* menu : w.Win->MainMenu->actions()) top << menu->text();
  QCOMPARE(top, QStringList({"&File", "&View", "F&rames"}));
  struct Item {
    QAction* action;
    const char* text;
    const char* shortcut;
  };
  const Item items[] = {
      {w.Win->Open1, "&Open\u2026", "Ctrl+O"},
      {w.Win->LoadDEM, "&Load DEM\u2026", "Ctrl+D"},
      {w.Win->Exit1, "E&xit", "Ctrl+Q"},
      {w.Win->ZoomInItem, "Zoom &In", "Ctrl++"},
      {w.Win->ZoomOutItem, "Zoom &Out", "Ctrl+-"},
      {w.Win->ActualSizeItem, "&Actual Size", "Ctrl+0"},
      {w.Win->FitToWindowItem, "&Fit to Window", "Ctrl+9"},
      {w.Win->RefreshItem, "&Refresh", "F5"},
      {w.Win->Legend->toggleViewAction(), "&Legend", ""},
      {w.Win->PreviousItem, "&Previous Frame", "Left"},
      {w.Win->NextItem, "&Next Frame", "Right"},
      {w.Win->FirstItem, "&First Frame", "Home"},
      {w.Win->LastItem, "&Last Frame", "End"},
      {w.Win->PlayItem, "&Play", "Space"},
  };
  for (const Item& item : items) {
    QCOMPARE(item.action->text(), QString::fromUtf8(item.text));
    QCOMPARE(item.action->shortcut().toString(), QString::fromLatin1(item.shortcut));
  }
  QCOMPARE(w.Win->View->actions().contains(w.Win->Legend->toggleViewAction()), true);
}

void WindowDesktopTest::FrameAndZoomKeys_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("frame");  // from frame 1 of 3; -1: the list's last entry
  QTest::addColumn<int>("zoom");   // from 32
  struct Key {
    const char* name;
    int key;
    int modifiers;
    int frame, zoom;
    bool typing;  // a key the rate box uses itself
  };
  const Key keys[] = {
      {"Right", Qt::Key_Right, 0, 2, 32, true},
      {"Left", Qt::Key_Left, 0, 0, 32, true},
      {"PageDown", Qt::Key_PageDown, 0, 2, 32, false},
      {"PageUp", Qt::Key_PageUp, 0, 0, 32, false},
      {"Home", Qt::Key_Home, 0, 0, 32, true},
      {"End", Qt::Key_End, 0, 2, 32, true},
      {"Space", Qt::Key_Space, 0, 2, 32, true},  // plays through to the last frame
      {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, 1, 64, false},
      {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, 1, 64, false},
      {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, 1, 16, false},
      {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, 1, 16, false},
  };
  for (const char* focus : {"ScrollBox", "FileListBox", "FwdBtn", "FrameSlider", "FPSBox"}) {
    const bool rateBox = QLatin1String(focus) == QLatin1String("FPSBox");
    for (const Key& key : keys) {
      const bool kept = rateBox && key.typing;
      // The list moves through its own entries with these keys; only End
      // differs, reaching the flood maps after the last frame.
      const bool listEnd =
          QLatin1String(focus) == QLatin1String("FileListBox") && key.key == Qt::Key_End;
      const QByteArray row = QByteArray(key.name) + " on " + focus;
      QTest::newRow(row.constData()) << QString::fromLatin1(focus) << key.key << key.modifiers
                                     << (kept      ? 1
                                         : listEnd ? -1
                                                   : key.frame)
                                     << (kept ? 32 : key.zoom);
    }
  }
}

void WindowDesktopTest::FrameAndZoomKeys() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, frame);
  QFETCH(int, zoom);
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  w.Win->FwdBtn->click();
  w.Win->ZoomInButton->click();
  Activate(w);
  QWidget* control = Control(w, focus);
  QVERIFY(control);
  control->setFocus();
  QTRY_VERIFY(control->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                  static_cast<Qt::KeyboardModifiers>(modifiers));
  QTRY_VERIFY(!w.Win->Playing());  // Space plays from the event loop
  if (frame < 0) {  // the list's own End: its last entry, a flood map after the frames
    QCOMPARE(w.Win->FileListBox->currentIndex(), w.Win->FileListBox->count() - 1);
    QCOMPARE(w.Win->Cursor().Frame(), 1);
    return;
  }
  QCOMPARE(w.Win->Cursor().Frame(), frame);
  QCOMPARE(w.Win->FileListBox->currentIndex(), frame);
  QCOMPARE(w.Win->FrameSliderBar->Slider()->value(), frame);
  QCOMPARE(w.Win->MainImage->Image()->h, w.Win->Sequence().PictureOf(frame).h);
  QCOMPARE(w.Win->ZoomSixteenths(), zoom);
  QCOMPARE(w.Win->MainImage->ZoomSixteenths(), zoom);
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
}

// Open, Load DEM, Refresh and Exit, from the image area and from the rate box.
void WindowDesktopTest::CommandKeys() {
  for (const char* focus : {"ScrollBox", "FPSBox"}) {
    GridFolder folder;
    TestWindow w;
    const QStringList frames = ThreeFrames(folder);
    Activate(w);
    Control(w, QString::fromLatin1(focus))->setFocus();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    w.Chooser->Frames.push_back(frames);
    press(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.Win->Sequence().FrameCount(), 3);
    w.Chooser->Terrains.push_back(folder.Write("dem.asc", GridText(2, 1, {5, 6})));
    press(Qt::Key_D, Qt::ControlModifier);
    QVERIFY(w.Win->Sequence().HasTerrain());
    folder.Write("h1.asc", GridText(2, 1, {3.0, 0.0}));  // frame 0 now as deep as frame 2
    press(Qt::Key_F5);
    const auto held = qm::testing::Frames(w.Win->Sequence());
    QCOMPARE(held[0].image.Words()[0], held[2].image.Words()[0]);
    QCOMPARE(w.Chooser->StartFolders.size(), 2);
    QVERIFY(w.Win->isVisible());
    press(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.Win->isVisible());
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  }
}

void WindowDesktopTest::KeysDuringPlayback_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("frame");
  QTest::newRow("Space stops") << int(Qt::Key_Space) << 0;
  QTest::newRow("End stops, then goes last") << int(Qt::Key_End) << 2;
  QTest::newRow("Right stops, then steps") << int(Qt::Key_Right) << 1;
}

// Space plays and Space again stops; the other frame keys stop, then act.
void WindowDesktopTest::KeysDuringPlayback() {
  QFETCH(int, key);
  QFETCH(int, frame);
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  Activate(w);
  w.Win->ScrollBox->setFocus();
  w.Clock->IdleNs = 3'600'000'000'000;  // each frame is held for an hour
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTest::qWait(20);
  QVERIFY(w.Win->Playing());
  QCOMPARE(w.Win->Cursor().Frame(), 0);
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
  QVERIFY(!w.Win->Playing());
  QCOMPARE(w.Win->Cursor().Frame(), frame);
  QCOMPARE(w.Win->FrameSliderBar->Slider()->value(), frame);
  QVERIFY(w.Messages.isEmpty());
}

// Ctrl+wheel doubles or halves the zoom per notch; the cell under the pointer
// stays under it, as the readout and the scroll position both show.
void WindowDesktopTest::CtrlWheelKeepsTheCellUnderThePointer() {
  GridFolder folder;
  TestWindow w;
  w.Open({BigFrame(folder)});
  w.Win->ZoomInButton->click();
  w.Win->ZoomInButton->click();
  QScrollBar* across = w.Win->ScrollBox->horizontalScrollBar();
  QScrollBar* down = w.Win->ScrollBox->verticalScrollBar();
  across->setValue(400);
  down->setValue(240);
  QCOMPARE(ScrollPosition(w), QPoint(400, 240));
  const QPoint at(150, 90);
  const QPoint cell = CellAt(w, at);
  QCOMPARE(cell, QPoint((400 + 150) / 4, (240 + 90) / 4));

  struct Step {
    int notches, zoom;
  };
  for (Step step : {Step{1, 128}, Step{1, 256}, Step{-2, 64}, Step{1, 128}, Step{-1, 64}}) {
    const int before = w.Win->ZoomSixteenths();
    // The image pixel under the pointer scales with the zoom.
    const QPoint scrolled = (ScrollPosition(w) + at) * step.zoom / before - at;
    Wheel(w, at, step.notches, Qt::ControlModifier);
    QCOMPARE(w.Win->ZoomSixteenths(), step.zoom);
    QCOMPARE(w.Win->MainImage->size(), QSize(300 * step.zoom / 16, 200 * step.zoom / 16));
    QCOMPARE(CellAt(w, at), cell);
    QCOMPARE(ScrollPosition(w), scrolled);
  }
  QVERIFY(w.Messages.isEmpty());
}

void WindowDesktopTest::WheelScrollsAndMiddleDragPans() {
  GridFolder folder;
  TestWindow w;
  w.Open({BigFrame(folder)});
  w.Win->ZoomInButton->click();
  w.Win->ZoomInButton->click();
  const QPoint before = ScrollPosition(w);
  Wheel(w, QPoint(50, 50), -1, Qt::NoModifier);  // one notch down
  QCOMPARE(w.Win->ZoomSixteenths(), 64);
  QVERIFY(ScrollPosition(w).y() > before.y());
  QCOMPARE(ScrollPosition(w).x(), before.x());

  const QPoint start = ScrollPosition(w);
  QWidget* image = w.Win->MainImage;
  const QPoint grab(200, 150);
  QTest::mousePress(image, Qt::MiddleButton, Qt::NoModifier, grab);
  QMouseEvent move(QEvent::MouseMove, QPointF(grab - QPoint(30, 20)),
                   QPointF(image->mapToGlobal(grab - QPoint(30, 20))), Qt::NoButton,
                   Qt::MiddleButton, Qt::NoModifier);
  QApplication::sendEvent(image, &move);
  QCOMPARE(ScrollPosition(w), start + QPoint(30, 20));
  QTest::mouseRelease(image, Qt::MiddleButton, Qt::NoModifier, grab);
  QCOMPARE(w.Win->ZoomSixteenths(), 64);
}

void WindowDesktopTest::ZoomButtonsKeepTheCentre() {
  GridFolder folder;
  TestWindow w;
  w.Open({BigFrame(folder)});
  w.Win->ZoomInButton->click();
  w.Win->ZoomInButton->click();
  w.Win->ScrollBox->horizontalScrollBar()->setValue(120);
  w.Win->ScrollBox->verticalScrollBar()->setValue(70);
  const QPoint centre = w.Win->ScrollBox->viewport()->rect().center();
  const QPoint cell = CellAt(w, centre);
  w.Win->ZoomInButton->click();
  QCOMPARE(CellAt(w, centre), cell);
  w.Win->ZoomOutButton->click();
  QCOMPARE(CellAt(w, centre), cell);
  QCOMPARE(ScrollPosition(w), QPoint(120, 70));
  QCOMPARE(w.Win->FrameSliderBar->ZoomLabel()->text(), QStringLiteral("400 %"));
  w.Win->ZoomOutButton->click();
  QCOMPARE(w.Win->FrameSliderBar->ZoomLabel()->text(), QStringLiteral("200 %"));
}

// The pointer does not move while the view zooms and scrolls beneath it: the
// readout names the cell that is under it now.
void WindowDesktopTest::ZoomUnderARestingPointerReadsTheCellBeneathIt() {
  GridFolder folder;
  TestWindow w;
  w.Open({BigFrame(folder)});
  w.Win->ZoomInButton->click();
  w.Win->ZoomInButton->click();
  w.Win->ScrollBox->horizontalScrollBar()->setValue(400);
  w.Win->ScrollBox->verticalScrollBar()->setValue(240);
  const QPoint at(150, 90);
  const QPoint cell = CellAt(w, at);  // the pointer rests here from now on
  const auto readCell = [&w] {
    const QStringList parts = w.Win->PanelText(2).split(u' ', Qt::SkipEmptyParts);
    return QPoint(parts.value(1).toInt(), parts.value(2).toInt());
  };
  const auto cellBeneath = [&w, at] {
    const QPoint pixel = w.Win->MainImage->mapFrom(w.Win->ScrollBox->viewport(), at);
    return pixel * 16 / w.Win->ZoomSixteenths();
  };
  Wheel(w, at, 1, Qt::ControlModifier);  // keeps this cell under the pointer
  QCOMPARE(w.Win->ZoomSixteenths(), 128);
  QCOMPARE(readCell(), cell);
  w.Win->ZoomOutButton->click();  // keeps the centre: another cell comes beneath
  QCOMPARE(w.Win->ZoomSixteenths(), 64);
  QVERIFY(cellBeneath() != cell);
  QCOMPARE(readCell(), cellBeneath());
  QVERIFY(w.Messages.isEmpty());
}

void WindowDesktopTest::SliderAndLabel() {
  GridFolder folder;
  TestWindow w;
  QSlider* slider = w.Win->FrameSliderBar->Slider();
  QLabel* label = w.Win->FrameSliderBar->Label();
  QVERIFY(!slider->isEnabled());
  QVERIFY(label->text().isEmpty());
  QCOMPARE(w.Win->FrameSliderBar->ZoomLabel()->text(), QStringLiteral("100 %"));
  // Under the tool bar, across the window.
  QVERIFY(w.Win->FrameSliderBar->y() >= w.Win->MainToolBar->geometry().bottom());
  QVERIFY(w.Win->FrameSliderBar->y() < w.Win->ScrollBox->y());

  w.Open(ThreeFrames(folder));
  QVERIFY(slider->isEnabled());
  QCOMPARE(slider->minimum(), 0);
  QCOMPARE(slider->maximum(), 2);
  QCOMPARE(label->text(), QStringLiteral("Frame 1 of 3 \u00b7 h1.asc"));
  for (int frame : {2, 0, 1}) {
    slider->setSliderDown(true);  // dragging: every position shows its frame
    slider->setSliderPosition(frame);
    QCOMPARE(w.Win->Cursor().Frame(), frame);
    QCOMPARE(w.Win->FileListBox->currentIndex(), frame);
    QCOMPARE(w.Win->MainImage->Image()->h, w.Win->Sequence().PictureOf(frame).h);
    QCOMPARE(label->text(), QStringLiteral("Frame %1 of 3 \u00b7 h%1.asc").arg(frame + 1));
    slider->setSliderDown(false);
  }
  w.Win->FwdBtn->click();
  QCOMPARE(slider->value(), 2);
  QCOMPARE(label->text(), QStringLiteral("Frame 3 of 3 \u00b7 h3.asc"));
  QVERIFY(w.Messages.isEmpty());
}

void WindowDesktopTest::DroppedFiles() {
  GridFolder folder;
  TestWindow w;
  const QStringList frames = ThreeFrames(folder);
  Drop(w, {QUrl::fromLocalFile(folder.Folder()), QUrl(QStringLiteral("https://example.org/h.asc"))},
       false);
  QCOMPARE(w.Win->Sequence().FrameCount(), 0);
  Drop(w, Urls({frames[2], frames[0], frames[1]}));
  QCOMPARE(w.ListItems(), frames);  // sorted as Open sorts them
  QVERIFY(w.Drops->Asked.isEmpty());
  // Nothing open but a terrain: one file is a frame without asking.
  TestWindow terrainOnly;
  terrainOnly.LoadTerrain(folder.Write("dem.asc", GridText(2, 1, {5, 6})));
  Drop(terrainOnly, Urls({frames[0]}));
  QCOMPARE(terrainOnly.ListItems(), QStringList{frames[0]});
  QVERIFY(terrainOnly.Win->Sequence().HasTerrain());
  QVERIFY(terrainOnly.Drops->Asked.isEmpty());
  QVERIFY(w.Messages.isEmpty() && terrainOnly.Messages.isEmpty());
}

void WindowDesktopTest::OneFileDroppedOnFrames_data() {
  QTest::addColumn<int>("answer");
  QTest::newRow("terrain") << int(DroppedFileUse::Terrain);
  QTest::newRow("frame") << int(DroppedFileUse::Frame);
  QTest::newRow("cancelled") << int(DroppedFileUse::Nothing);
}

void WindowDesktopTest::OneFileDroppedOnFrames() {
  QFETCH(int, answer);
  const auto use = static_cast<DroppedFileUse>(answer);
  GridFolder folder;
  TestWindow w;
  const QStringList frames = ThreeFrames(folder);
  w.Open(frames);
  const QString dem = folder.Write("dem.asc", GridText(2, 1, {5, 6}));
  Snapshot before = TakeSnapshot(w);
  w.Drops->Answers.push_back(use);
  Drop(w, Urls({dem}));
  QCOMPARE(w.Drops->Asked, QStringList{dem});
  switch (use) {
    case DroppedFileUse::Terrain:
      QVERIFY(w.Win->Sequence().HasTerrain());
      QCOMPARE(w.ListItems(), frames);
      QCOMPARE(w.Win->PanelText(1), QStringLiteral("Z Range:  5.00    6.00"));
      break;
    case DroppedFileUse::Frame:
      QVERIFY(!w.Win->Sequence().HasTerrain());
      QCOMPARE(w.ListItems(), QStringList{dem});
      break;
    case DroppedFileUse::Nothing:
      QCOMPARE(TakeSnapshot(w), before);
      break;
  }
  QVERIFY(w.Messages.isEmpty());
}

void WindowDesktopTest::LegendFollowsTheLoads() {
  GridFolder folder;
  TestWindow w;
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  LegendDock* dock = w.Win->Legend;
  QVERIFY(dock->isVisible());
  QCOMPARE(w.Win->dockWidgetArea(dock), Qt::RightDockWidgetArea);
  QVERIFY(dock->geometry().left() >= w.Win->ScrollBox->geometry().right());
  LegendView* view = dock->View();
  QCOMPARE(view->accessibleName(), QStringLiteral("Legend"));
  QCOMPARE(view->accessibleDescription(), QStringLiteral("No depths. No terrain."));

  w.Open(ThreeFrames(folder));
  QCOMPARE(view->accessibleDescription(),
           QStringLiteral("Depth from 0.00 (blue) to 3.00 (red). No terrain."));
  w.LoadTerrain(folder.Write("dem.asc", GridText(2, 1, {101.25, 245.5})));
  QCOMPARE(view->accessibleDescription(),
           QStringLiteral("Depth from 0.00 (blue) to 3.00 (red). Terrain from 101.25 (black) to "
                          "245.50 (white)."));
  // The deepest cell's word is the legend's top row, the shallowest its bottom.
  const QImage legend = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::set<uint32_t> words;
  for (int y = 0; y < legend.height(); ++y) {
    for (int x = 0; x < legend.width(); ++x) words.insert(Word(legend, x, y));
  }
  for (const qm::testing::HeldFrame& frame : qm::testing::Frames(w.Win->Sequence())) {
    QVERIFY(words.count(frame.image.Words()[0]));  // wet
    QVERIFY(words.count(frame.image.Words()[1]));  // terrain
  }

  // Frames with no counted cell have no depth range to show.
  w.Open({folder.Write("dry.asc", GridText(2, 1, {-9999, -9999}))});
  QCOMPARE(view->accessibleDescription(),
           QStringLiteral("No depths. Terrain from 101.25 (black) to 245.50 (white)."));

  w.Win->Legend->toggleViewAction()->trigger();
  QVERIFY(!dock->isVisible());
  w.Win->Legend->toggleViewAction()->trigger();
  QVERIFY(dock->isVisible());
}

void WindowDesktopTest::RememberedAcrossRuns() {
  QTemporaryDir settings;
  const QString file = settings.filePath(QStringLiteral("settings.ini"));
  GridFolder frames, terrain;
  {
    TestWindow w(file);
    QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
    w.Win->resize(700, 560);
    w.Win->move(120, 80);
    w.Win->Legend->toggleViewAction()->trigger();
    w.Open(ThreeFrames(frames));
    w.LoadTerrain(terrain.Write("dem.asc", GridText(2, 1, {5, 6})));
    w.Win->close();
  }
  TestWindow again(file);
  QVERIFY(QTest::qWaitForWindowExposed(again.Win.get()));
  QCOMPARE(again.Win->size(), QSize(700, 560));
  QCOMPARE(again.Win->pos(), QPoint(120, 80));
  QVERIFY(!again.Win->Legend->isVisible());
  QVERIFY(!again.Win->Legend->toggleViewAction()->isChecked());
  again.Win->Open1->trigger();
  TestWindow third(file);
  third.Win->LoadDEM->trigger();
  QCOMPARE(again.Chooser->StartFolders, QStringList{frames.Folder()});
  QCOMPARE(third.Chooser->StartFolders, QStringList{terrain.Folder()});
}

namespace {

// A 300 x 200 frame and terrain, the bundled sample's size.
QStringList SampleSized(const GridFolder& folder) {
  std::vector<double> ground(300 * 200), water(300 * 200, 0.0);
  for (std::size_t i = 0; i < ground.size(); ++i) ground[i] = 100.0 + static_cast<double>(i % 300);
  water[0] = 1.5;
  return {folder.Write("dem.asc", GridText(300, 200, ground)),
          folder.Write("h-0001.asc", GridText(300, 200, water))};
}

QAction* ViewItem(TestWindow& w, const QString& name) {
  for (QAction* item : w.Win->View->actions())
    if (item->objectName() == name) return item;
  return nullptr;
}

}  // namespace

// View > Legend, Hydrograph and Profile open and close their docks, and a
// dock the user closed stays closed while the frames step.
void WindowDesktopTest::ViewMenuOpensAndClosesEveryDock() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  FloodDocks& flood = *w.Win->flood_;
  const struct {
    const char* name;
    const char* text;
    QDockWidget* dock;
    std::function<void()> fill;
  } docks[] = {
      {"LegendItem", "&Legend", w.Win->Legend, [] {}},
      {"HydrographItem", "&Hydrograph", flood.HydrographDock(),
       [&] { flood.TogglePinAt(QPoint(0, 0)); }},
      {"ProfileItem", "P&rofile", flood.ProfileDock(),
       [&] { flood.ProfileBetween(QPointF(0, 0), QPointF(1.5, 0.5)); }},
  };
  for (const auto& d : docks) {
    QAction* item = ViewItem(w, QString::fromLatin1(d.name));
    QVERIFY2(item, d.name);
    QCOMPARE(item->text(), QString::fromLatin1(d.text));
    QVERIFY(item->isCheckable());
    d.fill();
    QVERIFY2(d.dock->isVisible(), d.name);
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY2(!d.dock->isVisible(), d.name);
    QVERIFY(!item->isChecked());
    w.Win->FwdBtn->click();
    w.Win->RefreshBtn->click();
    QVERIFY2(!d.dock->isVisible(), d.name);  // closed stays closed
    item->trigger();
    QVERIFY2(d.dock->isVisible(), d.name);
  }
}

// The plots' pins and lines are not kept: their docks do not come back
// empty at the next start, while the legend comes back as it was left.
void WindowDesktopTest::DocksComeBackOnlyWithSomethingToShow() {
  QTemporaryDir settings;
  const QString file = settings.filePath(QStringLiteral("settings.ini"));
  GridFolder folder;
  const QStringList frames = ThreeFrames(folder);
  {
    TestWindow w(file);
    w.Open(frames);
    w.Win->flood_->TogglePinAt(QPoint(0, 0));
    w.Win->flood_->ProfileBetween(QPointF(0, 0), QPointF(1.5, 0.5));
    QVERIFY(w.Win->flood_->HydrographDock()->isVisible());
    QVERIFY(w.Win->flood_->ProfileDock()->isVisible());
    w.Win->close();
  }
  TestWindow again(file);
  again.Win->OpenAtStart(std::nullopt, frames);
  QVERIFY(QTest::qWaitForWindowExposed(again.Win.get()));
  QVERIFY(!again.Win->flood_->HydrographDock()->isVisible());
  QVERIFY(!again.Win->flood_->ProfileDock()->isVisible());
  QVERIFY(again.Win->Legend->isVisible());
}

void WindowDesktopTest::RateAndZoomKeptAcrossRuns() {
  QTemporaryDir settings;
  const QString file = settings.filePath(QStringLiteral("settings.ini"));
  GridFolder folder;
  const QStringList frames = ThreeFrames(folder);
  {
    TestWindow w(file);
    w.Open(frames);
    QLineEdit* edit = w.Win->FPSBox->lineEdit();
    edit->setText(QStringLiteral("2.5"));
    emit edit->textEdited(edit->text());
    w.Win->ZoomInButton->click();
    w.Win->ZoomInButton->click();
    QCOMPARE(w.Win->ZoomSixteenths(), 64);
    w.Win->close();
  }
  {
    TestWindow again(file);
    QCOMPARE(again.Win->FPSBox->currentText(), QStringLiteral("2.5"));
    QCOMPARE(again.Win->FrameRate(), 2.5f);
    again.Win->OpenAtStart(std::nullopt, frames);
    QCOMPARE(again.Win->ZoomSixteenths(), 64);
    QCOMPARE(again.Win->MainImage->size(), QSize(8, 4));
  }
  // Values no window writes are left alone.
  QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("view/zoom"), 24);
  QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("view/rate"), QStringLiteral("0"));
  TestWindow odd(file);
  odd.Win->OpenAtStart(std::nullopt, frames);
  QCOMPARE(odd.Win->ZoomSixteenths(), 16);
  QCOMPARE(odd.Win->FrameRate(), 10.0f);
}

// Without settings, the window is sized for the frames given at start: the
// whole 300 x 200 sample at 100 % or more, with the legend, within 80 % of
// the screen. The next start keeps the size the user left.
void WindowDesktopTest::FirstWindowIsSizedForItsPicture() {
  QTemporaryDir settings;
  const QString file = settings.filePath(QStringLiteral("settings.ini"));
  GridFolder folder;
  const QStringList sample = SampleSized(folder);
  {
    TestWindow w(file);
    w.Win->OpenAtStart(sample[0], {sample[1]});
    QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
    QTest::qWait(20);
    const QSize shown = w.Win->MainImage->size();
    QVERIFY2(shown.width() >= 300 && shown.height() >= 200,
             qPrintable(QString::number(shown.width())));
    QWidget* viewport = w.Win->ScrollBox->viewport();
    QVERIFY(shown.width() <= viewport->width() && shown.height() <= viewport->height());
    QVERIFY(!w.Win->ScrollBox->horizontalScrollBar()->isVisible());
    QVERIFY(!w.Win->ScrollBox->verticalScrollBar()->isVisible());
    QVERIFY(w.Win->Legend->isVisible());
    QVERIFY(w.Win->Legend->width() >= w.Win->Legend->View()->minimumSizeHint().width());
    const QSize screen = w.Win->screen()->availableGeometry().size();
    QVERIFY(w.Win->width() <= screen.width() * 0.8 + 1 || w.Win->width() <= 300 + 400);
    QVERIFY(w.Win->height() <= screen.height() * 0.8 + 1 || shown.height() == 200);
    QVERIFY(w.Win->frameGeometry().right() <= w.Win->screen()->availableGeometry().right());
    w.Win->resize(650, 520);
    w.Win->close();
  }
  TestWindow again(file);
  again.Win->OpenAtStart(sample[0], {sample[1]});
  QCOMPARE(again.Win->size(), QSize(650, 520));
}

// The window keeps the size it has while the legend, the readout and the
// plots' docks fill for the first time.
void WindowDesktopTest::WindowKeepsItsSizeAsItFills() {
  GridFolder folder;
  TestWindow w;
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  const QSize size = w.Win->size();
  const QStringList sample = SampleSized(folder);
  const struct {
    const char* what;
    std::function<void()> step;
  } steps[] = {
      {"terrain", [&] { w.LoadTerrain(sample[0]); }},
      {"frames", [&] { w.Open({sample[1]}); }},
      {"readout", [&] { QTest::mouseMove(w.Win->MainImage, QPoint(150, 100)); }},
      {"zoom", [&] { w.Win->ZoomInButton->click(); }},
      {"hydrograph", [&] { w.Win->flood_->TogglePinAt(QPoint(20, 20)); }},
      {"profile", [&] { w.Win->flood_->ProfileBetween(QPointF(0, 0), QPointF(200, 150)); }},
  };
  for (const auto& step : steps) {
    step.step();
    QTest::qWait(30);
    QVERIFY2(w.Win->size() == size, step.what);
    if (QLatin1String(step.what) == QLatin1String("readout"))
      QVERIFY(!w.Win->PanelText(4).isEmpty());
  }
  // The plots' axis titles show whole at the docks' first size.
  for (const PlotView* plot : {w.Win->flood_->HydrographPlot(), w.Win->flood_->ProfileHPlot(),
                               w.Win->flood_->ProfileZPlot()})
    QVERIFY2(plot->TitlesFit(), qPrintable(plot->objectName()));
}

// A long folder loses its middle in the closed list and in its entries, never
// the file's name; the tooltips hold the whole path.
void WindowDesktopTest::FileListShowsTheNames() {
  GridFolder folder;
  QString deep = folder.Folder();
  for (int i = 0; i < 6; ++i) deep += QStringLiteral("/a-rather-long-folder-name-%1").arg(i);
  QVERIFY(QDir().mkpath(deep));
  QFile file(deep + QStringLiteral("/h-0012.asc"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(GridText(2, 1, {1.0, 0.0}).toUtf8());
  file.close();
  TestWindow w;
  w.Open({file.fileName()});
  auto* list = qobject_cast<PathComboBox*>(w.Win->FileListBox);
  QVERIFY(list);
  QCOMPARE(w.ListItems(), QStringList{file.fileName()});
  const QString shown = list->ShownText();
  QVERIFY2(shown.endsWith(QStringLiteral("/h-0012.asc")), qPrintable(shown));
  QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
  QVERIFY(shown.startsWith(file.fileName().left(4)));
  QCOMPARE(list->itemData(0, Qt::ToolTipRole).toString(), file.fileName());
  QCOMPARE(list->toolTip(), file.fileName());
  QCOMPARE(list->view()->textElideMode(), Qt::ElideMiddle);
}

QTEST_MAIN(WindowDesktopTest)
#include "window_desktop_test.moc"
