// Shared pieces of the window tests: scripted dialogs, captured messages, an
// injected clock, small grid files in a temporary folder, and a snapshot of
// everything the user can see.
#pragma once

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/main_win_test_access.h"
#include "sequence_snapshot.h"

namespace qm::test {

class ScriptedChooser : public FileChooser {
 public:
  std::deque<QStringList> Frames;  // answers of the Open dialog
  std::deque<TimeSettings> Times;  // its time setting; none: as shown
  std::vector<TimeSettings> ShownTimes;
  std::deque<QString> Terrains;   // answers of Load DEM; empty: cancel
  std::deque<QString> Addresses;  // answers of Open URL; none: cancel
  QStringList StartFolders;       // where each dialog started

  FramesChoice ChooseFramesToOpen(const QString& startDir, const TimeSettings& time) override;
  std::optional<QString> ChooseTerrain(const QString& startDir) override;
  std::optional<QString> ChooseAddress(const QString& last) override;
};

// Answers the variable question with the names queued; none: cancel.
class ScriptedVariableChooser : public VariableChooser {
 public:
  std::deque<QString> Answers;
  QStringList Asked;  // the variables each question offered, joined by ","

  std::optional<QString> Choose(const QString& file, const QStringList& variables) override;
};

// Answers File > Export Animation with the requests queued; none: cancel.
class ScriptedAnimationAsker : public AnimationAsker {
 public:
  std::deque<AnimationRequest> Answers;
  std::vector<AnimationRequest> Shown;  // what each dialog showed first
  QStringList Sizes;                    // the size each dialog showed first
  ClipSizeText SizeText;                // the last dialog's, for other choices

  std::optional<AnimationRequest> Ask(const AnimationRequest& initial, int32_t frameCount,
                                      const ClipSizeText& sizeText) override;
};

class CapturedMessages : public MessageSink {
 public:
  explicit CapturedMessages(QStringList& out) : out_(out) {}
  void ShowError(const QString& message) override { out_ << message; }

 private:
  QStringList& out_;
};

// Answers to the question a dropped file raises, in turn; none left: Nothing.
class ScriptedDropQuestion : public DropQuestion {
 public:
  std::deque<DroppedFileUse> Answers;
  QStringList Asked;  // the files asked about

  DroppedFileUse AskAboutFile(const QString& path) override;
};

// Time stands still except in SleepUntilNs, which jumps to the deadline.
class FakeClock : public PlaybackClock {
 public:
  int64_t Now = 5'000'000'000;
  std::vector<int64_t> Deadlines;
  std::function<void()> OnSleep;  // sees the window as it is during each wait

  int64_t NowNs() override { return Now; }
  void SleepUntilNs(int64_t deadline) override;
  // How long the event loop waits for other events before each deadline
  // (real time); SleepUntilNs then jumps to the deadline.
  int64_t IdleNs = 0;
  int64_t IdleBeforeNs(int64_t) override { return IdleNs; }
};

// Esri ASCII grid text; `values` row by row from the north.
QString GridText(int cols, int rows, const std::vector<double>& values, double xll = 0.0,
                 double yll = 0.0, double cellSize = 1.0, double noData = -9999.0);

class GridFolder {
 public:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString Write(const QString& name, const QString& text) const;
  QString Folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// Three 2 x 1 frames, h1.asc to h3.asc, whose wet cells (1, 2 and 3 deep) tell
// them apart.
QStringList ThreeFrames(const GridFolder& folder);

// A window with scripted dialogs, captured messages, a fake clock and
// settings of its own: a fresh file, or `settingsFile` to share one between
// windows as between runs.
struct TestWindow {
  explicit TestWindow(const QString& settingsFile = QString());
  ~TestWindow();

  void Open(const QStringList& paths);    // File > Open, choosing `paths`
  void LoadTerrain(const QString& path);  // File > Load DEM, choosing `path`
  void MoveMouse(int x, int y, Qt::MouseButtons buttons = Qt::NoButton);
  QImage Grab() const;  // the image area as drawn
  // The frame list's entries that name frames, and the flood maps after them.
  QStringList ListItems() const;
  QStringList MapEntries() const;

  std::unique_ptr<QTemporaryDir> SettingsDir;  // when no file was given
  ScriptedChooser* Chooser;
  ScriptedVariableChooser* Variables;
  FakeClock* Clock;
  ScriptedDropQuestion* Drops;
  ScriptedAnimationAsker* Animation;
  QStringList Messages;
  std::unique_ptr<TMainWinTestAccess> Win;
};

// Everything a user can see of the window's data, for before/after checks.
struct Snapshot {
  QStringList Items;
  int ListIndex = -1;
  QStringList Panels;
  QSize ViewSize;
  int32_t Zoom = 0;
  int32_t Current = 0;
  std::vector<uint32_t> Words;  // the frame the view shows
  QStringList FileNames;

  bool operator==(const Snapshot&) const = default;
};
Snapshot TakeSnapshot(TestWindow& window);
char* toString(const Snapshot& snapshot);

// The 0x00RRGGBB word at (x, y) of a grabbed picture.
uint32_t Word(const QImage& picture, int x, int y);

}  // namespace qm::test
