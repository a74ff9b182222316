// Follow: the window watches the folder of its frames while a model writes
// them. New frames join, changed ones are read again, and whatever goes wrong
// is said in the status bar: following never raises a message box.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "app/command_line.h"
#include "app/main_win.h"
#include "app/status_line.h"
#include "core/follow/folder_follower.h"

namespace qm {

void TMainWin::FollowClick() {
  if (Follow1->isChecked())
    StartFollowing();
  else
    StopFollowing();
}

void TMainWin::OpenFollowingAtStart(const std::optional<QString>& terrain, QStringList frames) {
  OpenStartFiles(terrain, {});
  if (frames.size() > 1) {
    QStringList paths;
    for (const QString& frame : frames) paths << StartLocation(frame);
    std::vector<std::string> names;
    for (const QString& path : paths) names.push_back(QFile::encodeName(path).toStdString());
    const StepOrder steps(names, order_);
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return steps.Less(a, b); });
    const QString newest = QFile::decodeName(QByteArray::fromStdString(names.back()));
    try {
      Remember(paths.front(), Dialog::Frames);
      OpenFrames(paths);
    } catch (const LoadError&) {
      paths.removeAll(newest);
      frames = paths;
    }
    if (sequence_.HasFrames()) frames.clear();
  } else if (frames.size() == 1 && QFileInfo::exists(frames.front())) {
    const QString path = QFileInfo(frames.front()).absoluteFilePath();
    try {
      Remember(path, Dialog::Frames);
      OpenFrames({path});
    } catch (const LoadError&) {
      // The model has only begun it: it opens once complete.
      ShowAtStart();
      WaitForStartFile(path);
      return;
    }
    frames.clear();
  }
  OpenStartFiles(std::nullopt, frames);
  ShowAtStart();
  StartFollowing();
}

void TMainWin::WaitForStartFile(const QString& path) {
  Follow1->setChecked(true);
  followPending_ = false;
  Watch(std::make_unique<FolderFollower>(std::vector{QFile::encodeName(path).toStdString()}, false,
                                         followTiming_, FolderWatch::NowNs()));
}

void TMainWin::Watch(std::unique_ptr<FolderFollower> follower) {
  follower_ = std::move(follower);
  follower_->SetVariable(sequence_.Variable());
  lastTimeout_.clear();
  folderWatch_->Start(follower_->Folders());
  folderWatch_->WatchFiles(follower_->Tracker().Paths());
  FollowLook();  // whatever came while nobody looked
}

void TMainWin::SetFollowTiming(const FollowTiming& timing) {
  followTiming_ = timing;
}

void TMainWin::StartFollowing() {
  Follow1->setChecked(true);
  if (!sequence_.HasFrames()) {
    followPending_ = true;  // from the next Open
    ShowFollowStatus("Follow starts with the next Open");
    return;
  }
  followPending_ = false;
  Watch(std::make_unique<FolderFollower>(sequence_.FileNames(), true, followTiming_,
                                         FolderWatch::NowNs()));
}

void TMainWin::StopFollowing() {
  Follow1->setChecked(false);
  followPending_ = false;
  folderWatch_->Stop();
  follower_.reset();
  lastTimeout_.clear();
  ShowFollowStatus(std::string());
}

// A new Open follows the new files; Refresh and Load DEM keep following.
void TMainWin::FollowNewSequence() {
  if (follower_ || followPending_) StartFollowing();
}

void TMainWin::FollowLook() {
  if (!follower_) return;
  const int64_t now = FolderWatch::NowNs();
  // A command owns the sequence, or a clip is read from it: look again after.
  if (loader_->Busy() || animation_->Busy()) {
    folderWatch_->WakeAt(now + 100'000'000);
    return;
  }
  try {
    if (sequence_.HasFrames()) {
      MergeWhatCame(now);
    } else if (OpenWhenComplete(now)) {
      return;  // following started again on the new sequence
    }
    ShowFollowStatus(FollowStatusText());
    folderWatch_->WatchFiles(follower_->Tracker().Paths());
  } catch (const std::exception& error) {
    lastTimeout_ = error.what();
    ShowFollowStatus(lastTimeout_);
  }
  folderWatch_->WakeAt(follower_->Tracker().NextWake());
}

void TMainWin::MergeWhatCame(int64_t now) {
  const bool onLast = cursor_.Frame() == sequence_.FrameCount() - 1;
  const std::size_t gone = follower_->Tracker().GonePaths().size();
  FollowStep step = follower_->Step(sequence_, order_, &pool_, now, cursor_.Shown());
  const MergeResult& merge = step.merge;
  cursor_.Set(std::move(step.merge.shown));
  const bool changed = !merge.joined.empty() || !merge.replaced.empty();
  if (changed) lastTimeout_.clear();
  if (!step.timeouts.empty()) lastTimeout_ = step.timeouts.back();
  if (!merge.joined.empty()) {
    if (onLast) cursor_.Pick(sequence_.FrameCount() - 1);  // the view moves with the run
    FillFileList();
  }
  if (changed) {
    mapPicture_.reset();                  // the flood maps take the new frames in
    SetPanel(0, sequence_.HRangeText());  // the H range may have widened
    FormPaint();                          // with the frame label and the legend
  } else if (follower_->Tracker().GonePaths().size() != gone) {
    SyncDesktop();  // the label tells of a vanished file
  }
}

// Before any frame: the files that read completely open as the sequence.
bool TMainWin::OpenWhenComplete(int64_t now) {
  follower_->Look(now);
  const std::vector<FrameGrid> read = follower_->ReadDue(now, &pool_);
  if (!read.empty()) {
    QStringList paths;
    for (const FrameGrid& frame : read)
      paths << QFile::decodeName(QByteArray::fromStdString(frame.path));
    paths.removeDuplicates();  // a file of many frames comes once a frame; Open reads them all
    MergeResult opened;
    try {
      OpenFrames(paths);
    } catch (const std::exception& error) {
      for (const FrameGrid& frame : read) opened.refused.emplace_back(frame.path, error.what());
    }
    if (sequence_.HasFrames()) return true;
    follower_->Merged(opened, now);
  }
  const std::vector<std::string> timeouts = follower_->Tracker().TakeTimeouts(now);
  if (!timeouts.empty()) lastTimeout_ = timeouts.back();
  return false;
}

std::string TMainWin::FollowStatusText() const {
  std::string text = follower_->Tracker().WaitingText();
  if (text.empty()) text = lastTimeout_;
  if (text.empty()) text = follower_->StatusText();
  return text;
}

void TMainWin::ShowFollowStatus(const std::string& text) {
  FollowStatus->setText(QString::fromStdString(text));
  FollowStatus->setToolTip(FollowStatus->text());  // a narrow window cuts the label short
  FollowStatus->setVisible(!text.empty());
  FitStatusBar();
}

}  // namespace qm
