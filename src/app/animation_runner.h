// Writes a clip on a thread of its own while the window stays usable: a
// progress bar and a Cancel button in the status bar until it ends.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/sequence/load_command.h"

class QProgressBar;
class QToolButton;
class QStatusBar;

namespace qm {

class AnimationRunner : public QObject {
  Q_OBJECT

 public:
  // Runs on the runner's thread; reports through the progress it is given.
  using Job = std::function<void(LoadProgress&)>;

  explicit AnimationRunner(QStatusBar* statusBar);
  ~AnimationRunner() override;  // cancels and waits

  // Starts `job`; `what` names it in the bar's tip. Does nothing while busy.
  void Start(const QString& what, Job job);
  bool Busy() const { return thread_.joinable(); }
  // Asks the job to stop; Finished follows.
  void Cancel();
  // Cancels and waits for the end, Finished included.
  void CancelAndWait();

  QProgressBar* ProgressBar() const { return bar_; }
  QToolButton* CancelButton() const { return cancel_; }

 signals:
  // The job ended: an empty error when it wrote its clip or was cancelled.
  void Finished(bool cancelled, const QString& error);

 private:
  void Poll();
  void End();
  void ShowWidgets(bool shown);

  QProgressBar* bar_;
  QToolButton* cancel_;
  QTimer poll_;
  LoadProgress progress_;
  std::atomic<bool> done_{false};
  std::string error_;  // written by the thread before done_
  bool cancelled_ = false;
  std::thread thread_;
};

}  // namespace qm
