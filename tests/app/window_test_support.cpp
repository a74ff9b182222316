#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>

namespace qm::test {

FramesChoice ScriptedChooser::ChooseFramesToOpen(const QString& startDir,
                                                 const TimeSettings& time) {
  StartFolders << startDir;
  ShownTimes.push_back(time);
  FramesChoice answer;
  answer.time = time;
  if (!Times.empty()) {
    answer.time = Times.front();
    Times.pop_front();
  }
  if (Frames.empty()) return answer;
  answer.paths = Frames.front();
  Frames.pop_front();
  return answer;
}

std::optional<QString> ScriptedChooser::ChooseAddress(const QString&) {
  if (Addresses.empty()) return std::nullopt;
  QString answer = Addresses.front();
  Addresses.pop_front();
  return answer;
}

std::optional<QString> ScriptedChooser::ChooseTerrain(const QString& startDir) {
  StartFolders << startDir;
  if (Terrains.empty()) return std::nullopt;
  QString answer = Terrains.front();
  Terrains.pop_front();
  if (answer.isEmpty()) return std::nullopt;
  return answer;
}

DroppedFileUse ScriptedDropQuestion::AskAboutFile(const QString& path) {
  Asked << path;
  if (Answers.empty()) return DroppedFileUse::Nothing;
  DroppedFileUse answer = Answers.front();
  Answers.pop_front();
  return answer;
}

void FakeClock::SleepUntilNs(int64_t deadline) {
  Deadlines.push_back(deadline);
  if (OnSleep) OnSleep();
  Now = std::max(Now, deadline);
}

QString GridText(int cols, int rows, const std::vector<double>& values, double xll, double yll,
                 double cellSize, double noData) {
  QString text = QStringLiteral(
                     "ncols %1\nnrows %2\nxllcorner %3\nyllcorner %4\ncellsize %5\n"
                     "NODATA_value %6\n")
                     .arg(cols)
                     .arg(rows)
                     .arg(xll, 0, 'f', 3)
                     .arg(yll, 0, 'f', 3)
                     .arg(cellSize, 0, 'f', 3)
                     .arg(noData, 0, 'f', 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::size_t i = static_cast<std::size_t>(r * cols + c);
      text += QString::number(i < values.size() ? values[i] : 0.0, 'g', 9);
      text += c + 1 < cols ? u' ' : u'\n';
    }
  }
  return text;
}

QString GridFolder::Write(const QString& name, const QString& text) const {
  QString path = Path(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write a fixture");
  file.write(text.toUtf8());
  return path;
}

QStringList ThreeFrames(const GridFolder& folder) {
  return {folder.Write("h1.asc", GridText(2, 1, {1.0, 0.0})),
          folder.Write("h2.asc", GridText(2, 1, {2.0, 0.0})),
          folder.Write("h3.asc", GridText(2, 1, {3.0, 0.0}))};
}

std::optional<AnimationRequest> ScriptedAnimationAsker::Ask(const AnimationRequest& initial,
                                                            int32_t frameCount,
                                                            const ClipSizeText& sizeText) {
  Shown.push_back(initial);
  Sizes << sizeText(initial);
  SizeText = sizeText;
  if (Answers.empty() || frameCount <= 0) return std::nullopt;
  AnimationRequest answer = Answers.front();
  Answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedVariableChooser::Choose(const QString&,
                                                       const QStringList& variables) {
  Asked << variables.join(u',');
  if (Answers.empty()) return std::nullopt;
  QString answer = Answers.front();
  Answers.pop_front();
  return answer;
}

TestWindow::TestWindow(const QString& settingsFile) {
  QString settingsPath = settingsFile;
  if (settingsPath.isEmpty()) {
    SettingsDir = std::make_unique<QTemporaryDir>();
    settingsPath = SettingsDir->filePath(QStringLiteral("settings.ini"));
  }
  auto chooser = std::make_unique<ScriptedChooser>();
  auto variables = std::make_unique<ScriptedVariableChooser>();
  Variables = variables.get();
  auto clock = std::make_unique<FakeClock>();
  auto drops = std::make_unique<ScriptedDropQuestion>();
  auto animation = std::make_unique<ScriptedAnimationAsker>();
  Chooser = chooser.get();
  Clock = clock.get();
  Drops = drops.get();
  Animation = animation.get();
  WindowServices services;
  services.Drops = std::move(drops);
  services.Settings = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
  services.Animation = std::move(animation);
  services.Chooser = std::move(chooser);
  services.Variables = std::move(variables);
  services.Errors = std::make_unique<CapturedMessages>(Messages);
  services.Clock = std::move(clock);
  Win = std::make_unique<TMainWinTestAccess>(std::move(services));
  Win->show();
}

TestWindow::~TestWindow() = default;

void TestWindow::Open(const QStringList& paths) {
  Chooser->Frames.push_back(paths);
  Win->Open1->trigger();
}

void TestWindow::LoadTerrain(const QString& path) {
  Chooser->Terrains.push_back(path);
  Win->LoadDEM->trigger();
}

void TestWindow::MoveMouse(int x, int y, Qt::MouseButtons buttons) {
  QPointF at(x, y);
  QMouseEvent move(QEvent::MouseMove, at, Win->MainImage->mapToGlobal(at), Qt::NoButton, buttons,
                   Qt::NoModifier);
  QApplication::sendEvent(Win->MainImage, &move);
}

QImage TestWindow::Grab() const {
  return Win->MainImage->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QStringList TestWindow::ListItems() const {
  QStringList items;
  const int frames = std::min(Win->FileListBox->count(), int{Win->Sequence().FrameCount()});
  for (int i = 0; i < frames; ++i) items << Win->FileListBox->itemText(i);
  return items;
}

QStringList TestWindow::MapEntries() const {
  QStringList items;
  for (int i = Win->Sequence().FrameCount(); i < Win->FileListBox->count(); ++i)
    items << Win->FileListBox->itemText(i);
  return items;
}

Snapshot TakeSnapshot(TestWindow& window) {
  TMainWinTestAccess& win = *window.Win;
  Snapshot s;
  s.Items = window.ListItems();
  s.ListIndex = win.FileListBox->currentIndex();
  for (int i = 0; i < kStatusPanels; ++i) s.Panels << win.PanelText(i);
  s.ViewSize = win.MainImage->size();
  s.Zoom = win.ZoomSixteenths();
  s.Current = win.Cursor().Frame();
  if (win.Cursor().Picture()) {
    const FrameImage image = qm::testing::ShownImage(win.Cursor().Shown());
    s.Words.assign(image.Words(), image.Words() + image.PixelCount());
  }
  for (const std::string& name : win.Sequence().FileNames()) {
    s.FileNames << QString::fromStdString(name);
  }
  return s;
}

char* toString(const Snapshot& s) {
  QString text = QStringLiteral(
                     "items [%1] index %2 panels [%3] view %4x%5 zoom %6 current %7 "
                     "words %8")
                     .arg(s.Items.join(u','))
                     .arg(s.ListIndex)
                     .arg(s.Panels.join(u'|'))
                     .arg(s.ViewSize.width())
                     .arg(s.ViewSize.height())
                     .arg(s.Zoom)
                     .arg(s.Current)
                     .arg(s.Words.size());
  return qstrdup(text.toUtf8().constData());
}

uint32_t Word(const QImage& picture, int x, int y) {
  return picture.pixel(x, y) & 0x00ffffffu;
}

}  // namespace qm::test
